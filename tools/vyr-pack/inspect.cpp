// Reads a Vyr.sp back for a person: container header, header words, segments, scenario area.
#include "inspect.h"

#include <zip.h>

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <string>
#include <vector>

#include "build.h"
#include "layout.h"

namespace pack {
namespace {

// ok is false for whatever should be listed as a problem; text is the description shown in either
// case.
struct BlockInfo {
  bool ok = false;
  std::string text;
};

// Describes a one-member data.dat ZIP block.
BlockInfo DescribeBlock(const uint8_t* data, size_t size) {
  if (size == 0) return {false, "empty (not a ZIP block)"};
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the buffer, which stays with the caller and must remain valid
  // until the archive is closed.
  zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
  if (!src) return {false, "not a ZIP block"};
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) {
    // An archive that opens takes over the source, so it is freed by hand just on this path. The
    // message is formatted before zip_error_fini, which releases the error's data.
    zip_source_free(src);
    std::string text = fmt::format("not a ZIP block ({})", zip_error_strerror(&err));
    zip_error_fini(&err);
    return {false, text};
  }
  BlockInfo info;
  zip_int64_t n = zip_get_num_entries(za, 0);
  zip_int64_t index = zip_name_locate(za, "data.dat", 0);
  zip_stat_t st;
  if (index < 0) {
    info = {false, fmt::format("ZIP block of {} member(s) without data.dat", n)};
  } else if (zip_stat_index(za, zip_uint64_t(index), 0, &st) != 0) {
    info = {false, "data.dat cannot be examined"};
  } else {
    // Read it through, so that a damaged member shows here and not in the game.
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(index), 0);
    zip_uint64_t total = 0;
    bool readOk = f != nullptr;
    std::vector<char> buf(8192);
    // Ends on 0 at the end of the member or on a negative result for an error, which includes a
    // checksum mismatch at the end. The byte count is then compared with the size the archive
    // states.
    while (readOk) {
      zip_int64_t got = zip_fread(f, buf.data(), buf.size());
      if (got < 0) readOk = false;
      if (got <= 0) break;
      total += zip_uint64_t(got);
    }
    if (f) zip_fclose(f);
    if (!readOk || total != st.size)
      info = {false, "data.dat does not decompress"};
    else
      info = {n == 1, fmt::format("data.dat {} bytes{}", st.size,
                                  n == 1 ? "" : fmt::format(" (+{} other members)", n - 1))};
  }
  zip_close(za);
  return info;
}

// Header words are read as signed, so a stored 0xFFFFFFFF becomes -1 and the range checks below
// catch it as negative. A word beyond the image reads as 0.
int32_t Word(const Bytes& image, size_t offset) {
  return int32_t(GetBE32(image, offset));
}

}  // namespace

// Returns the number of problems, so 0 means none were found. Apart from a file too short for the
// container header, a problem is recorded and the report goes on, so one run shows as much as
// possible.
int Inspect(const std::filesystem::path& file, std::ostream& out) {
  Bytes bytes = ReadFileBytes(file);
  std::vector<std::string> problems;
  fmt::print(out, "{}: {} bytes\n", file.string(), bytes.size());
  if (bytes.size() < size_t(kFileHeaderSize)) {
    fmt::print(out, "problems:\n  shorter than the {}-byte container header\n", kFileHeaderSize);
    return 1;
  }
  uint32_t length = GetLE32(bytes, 0);
  // The length field counts the image without the container header.
  size_t imageSize = bytes.size() - kFileHeaderSize;
  fmt::print(out, "length field: {} ({})\n", length,
             length == imageSize ? "matches the file" : "DOES NOT match the file");
  if (length != imageSize)
    problems.push_back(fmt::format("length field {} but {} image bytes", length, imageSize));
  bool filler = true;
  for (int i = 4; i < kFileHeaderSize; ++i) filler &= bytes[size_t(i)] == 0xFF;
  fmt::print(out, "container fields 1..15: {}\n", filler ? "all 0xFF" : "not all 0xFF");
  if (!filler) problems.push_back("container bytes 4..63 are not all 0xFF");
  Bytes image(bytes.begin() + kFileHeaderSize, bytes.end());
  // Taken before the padding below, so the segment checks measure against the bytes that are
  // really in the file and not against added zeros.
  const size_t realSize = image.size();
  if (realSize < size_t(kMinImageSize)) {
    problems.push_back(fmt::format("image of {} bytes is shorter than the {} the layout needs",
                                   realSize, kMinImageSize));
    // Read the rest of the layout as zeros, so the summary can go on without leaving the data.
    image.resize(size_t(kMinImageSize), 0);
  }

  fmt::print(out, "header words 37..74:\n");
  for (int i = 37; i < kHeaderWords; i += 8) {
    std::string line = "  ";
    for (int j = i; j < std::min(i + 8, kHeaderWords); ++j)
      line += fmt::format("{:>3}:{:<9}", j, Word(image, size_t(j) * 4));
    fmt::print(out, "{}\n", line);
  }
  fmt::print(out, "data present (word 49): {}\n", Word(image, 49 * 4));

  fmt::print(out, "segments (from {}):\n", kSegmentsOffset);
  // The header stores sizes but no positions, so a segment starts where the sizes before it end:
  // after sizes 100 and 40, the third begins 140 bytes in. 64 bits keep offset + size from
  // overflowing on a bad size word.
  int64_t offset = kSegmentsOffset;
  for (int k = 0; k < kSegmentCount; ++k) {
    int32_t size = Word(image, size_t(k) * 4);
    bool raw = IsRawSegment(k);
    std::string what;
    if (size < 0 || offset + size > int64_t(realSize)) {
      what = "OUT OF BOUNDS";
      problems.push_back(
          fmt::format("segment {}: size {} at {} leaves the image", k, size, offset));
    } else if (raw) {
      what = "";
    } else {
      BlockInfo info = DescribeBlock(image.data() + offset, size_t(size));
      what = info.text;
      // An empty segment that is not raw is reported here, as DescribeBlock does not accept size
      // 0. Raw segments get the bounds check alone.
      if (!info.ok) problems.push_back(fmt::format("segment {}: {}", k, info.text));
    }
    fmt::print(out, "  {:>2}  at {:>6}  {:>7} bytes  {:<3}  {}\n", k, offset, size,
               raw ? "raw" : "zip", what);
    // A segment that is out of bounds does not move the offset, so the next one is looked for at
    // the same place.
    if (size > 0 && offset + size <= int64_t(realSize)) offset += size;
  }
  fmt::print(out, "segments end at {}\n", offset);
  if (offset > kAuxOffset) problems.push_back("the segments run into the auxiliary table");

  int32_t base = Word(image, size_t(kWordScenarioBase) * 4);
  fmt::print(out, "scenario area at {} (word 48):\n", base);
  // The lines below add base to their offsets when reading the image, so the area is read just
  // when base passes this test. An overlap with the segments is reported too, but does not stop
  // the listing.
  if (base < 0 || int64_t(base) + kRankingOffset > kAuxOffset) {
    problems.push_back(fmt::format("scenario base {} puts the area outside the image", base));
  } else {
    if (base < offset) problems.push_back("the scenario area overlaps the data segments");
    // Size 0 means the block is absent and is no problem here, unlike in the segment list. Other
    // sizes must lie within the room before the bytes are examined; at is relative to the scenario
    // base.
    auto zipBlock = [&](const std::string& name, int64_t at, int32_t size, int32_t room) {
      std::string what;
      if (size == 0) {
        what = "none";
      } else if (size < 0 || size > room) {
        what = "SIZE OUT OF RANGE";
        problems.push_back(fmt::format("{}: size {} outside 0..{}", name, size, room));
      } else {
        BlockInfo info = DescribeBlock(image.data() + base + at, size_t(size));
        what = info.text;
        if (!info.ok) problems.push_back(fmt::format("{}: {}", name, info.text));
      }
      fmt::print(out, "  {:<22} at +{:<6} {:>6} bytes  {}\n", name, at, size, what);
    };
    for (const auto& r : kAreaRegions) {
      // A negative sizeWord marks a region without a stored size, which is then described by its
      // content.
      if (r.sizeWord >= 0) {
        zipBlock(r.name, r.offset, Word(image, size_t(r.sizeWord) * 4), r.room);
      } else {
        size_t used = 0;
        // The whole room is scanned because zeros may lie between used bytes: 5, 0, 7 followed by
        // zeros counts as 3 bytes.
        for (int i = 0; i < r.room; ++i)
          if (image[size_t(base + r.offset + i)]) used = size_t(i) + 1;
        fmt::print(out, "  {:<22} at +{:<6} {:>6} bytes  {}\n", r.name, r.offset, r.room,
                   used ? fmt::format("{} bytes up to the last non-zero one", used) : "all zero");
      }
    }
    // The five message blocks lie one behind another and share one room, so a block of 100 bytes
    // leaves 100 fewer for the rest. A size out of range is reported and does not move the
    // position.
    int64_t at = kScenarioMessagesOffset;
    for (int i = 0; i < 5; ++i) {
      int32_t size = Word(image, size_t(kWordScenarioMessages + i) * 4);
      int32_t room = int32_t(kScenarioMessagesOffset + kScenarioMessagesRoom - at);
      zipBlock(fmt::format("scenario_messages[{}]", i), at, size, room);
      if (size > 0 && size <= room) at += size;
    }
  }

  std::string aux;
  for (int i = 0; i < kAuxWords; ++i) {
    int32_t v = Word(image, size_t(kAuxOffset) + size_t(i) * 4);
    // Pairs of word index and signed value; zero words are left out to keep the line short.
    if (v) aux += fmt::format(" {}:{}", i, v);
  }
  fmt::print(out, "auxiliary table non-zero words:{}\n", aux.empty() ? " none" : aux);

  if (!problems.empty()) {
    fmt::print(out, "problems:\n");
    for (const auto& p : problems) fmt::print(out, "  {}\n", p);
  } else {
    fmt::print(out, "no problems found\n");
  }
  return int(problems.size());
}

}  // namespace pack
