// Writers for the handset files the tests feed to the game's readers.
#include "handset_files.h"

#include <cstdlib>
#include <fstream>

#include <zlib.h>

#include "resources/scratchpad.h"
#include "test_support.h"
#include "runtime/byte_order.h"

namespace vyr::test {
namespace {
// Low byte first, and bits above the sixteenth are dropped: 0x1234 becomes 34 12. Le32 builds on
// this by writing the low half before the high half.
void Le16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Le32(std::string& s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}
}  // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries) {
  std::string out, central;
  for (const auto& e : entries) {
    const uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()))) +
        e.crcDelta;
    // Taken before the local header is appended, since the central record must point at that
    // header's first byte.
    const uint32_t offset = uint32_t(out.size());
    // The local header and the central record share this run of fields in the same order, so it is
    // built once and a wrong checksum or flag appears in both.
    std::string common;
    Le16(common, 20);  // version needed
    Le16(common, e.flags);
    Le16(common, e.method);
    Le16(common, 0);     // time
    Le16(common, 0x21);  // date: 1980-01-01
    Le32(common, crc);
    // Compressed and plain size are equal because the data goes in raw, whatever method the entry
    // claims.
    Le32(common, uint32_t(e.data.size()));
    Le32(common, uint32_t(e.data.size()));
    Le16(common, uint32_t(e.name.size()));
    Le16(common, 0);  // extra length
    Le32(out, 0x04034b50);
    out += common + e.name + e.data;
    Le32(central, 0x02014b50);
    Le16(central, 20);  // version made by
    central += common;
    Le16(central, 0);  // comment length
    Le16(central, 0);  // disk
    Le16(central, 0);  // internal attributes
    // 0x10 is the MS-DOS directory attribute, set for names ending in a slash; the empty test must
    // come first because back() needs a character.
    Le32(central, e.name.empty() || e.name.back() != '/' ? 0 : 0x10);
    Le32(central, offset);
    central += e.name;
  }
  const uint32_t centralOffset = uint32_t(out.size());
  out += central;
  Le32(out, 0x06054b50);
  Le16(out, 0);
  Le16(out, 0);
  Le16(out, uint32_t(entries.size()));
  Le16(out, uint32_t(entries.size()));
  Le32(out, uint32_t(central.size()));
  Le32(out, centralOffset);
  Le16(out, 0);
  return out;
}

std::string DataDatBlock(const std::string& contents) {
  return MakeZip({{"data.dat", contents}});
}

void WriteTreeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path, bytes);
}

bool RunPython(const std::string& script) {
  const auto file = std::filesystem::path(VYR_TEST_TMP) / "script.py";
  std::filesystem::create_directories(file.parent_path());
  WriteFile(file, script);
  // The shell returns a non-zero status both for a missing interpreter and for a failing script,
  // so callers can't tell the two apart.
  return std::system(("python3 '" + file.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

ImageSpec StandardImage() {
  ImageSpec spec;
  for (int32_t k = 0; k < kSegmentCount; ++k) {
    if (IsRawSegment(k)) {
      spec.segments.push_back(std::string(size_t(k == 1 ? 0 : k), char(k)));
    } else {
      // Segment 2 is still a complete archive of non-zero length; only its member is empty.
      spec.segments.push_back(DataDatBlock(k == 2 ? "" : "segment " + std::to_string(k)));
    }
  }
  return spec;
}

void PutWord(std::vector<uint8_t>& image, size_t offset, int32_t value) {
  // Header words are big-endian, unlike the ZIP fields, and the offset counts bytes, so word 49 is
  // at 196.
  WriteBE32(image.data() + offset, uint32_t(value));
}

std::vector<uint8_t> MakeImage(const ImageSpec& spec) {
  std::vector<uint8_t> image(spec.size, 0);
  size_t offset = kSegmentBase;
  for (size_t k = 0; k < spec.segments.size(); ++k) {
    // Only lengths are stored: segments lie back to back from kSegmentBase, so a segment's start
    // is that base plus the lengths before it. The image size must have room for them all.
    PutWord(image, 4 * k, int32_t(spec.segments[k].size()));
    std::copy(spec.segments[k].begin(), spec.segments[k].end(), image.begin() + offset);
    offset += spec.segments[k].size();
  }
  for (int i = 0; i < 8; ++i) PutWord(image, 4 * (40 + i), spec.blockSizes[i]);
  PutWord(image, 4 * 48, spec.scenarioBase);
  PutWord(image, 4 * 49, spec.dataPresent);
  return image;
}

std::string SpFile(const std::vector<uint8_t>& image, int64_t lengthField) {
  std::string out;
  // Any negative value selects the real size, while 0 is written as given. This field is
  // little-endian; with the 60 filler bytes it puts image word 58 at file byte 64 + 232 = 296.
  Le32(out, uint32_t(lengthField < 0 ? int64_t(image.size()) : lengthField));
  out += std::string(60, char(0xFF));
  out.append(reinterpret_cast<const char*>(image.data()), image.size());
  return out;
}

}  // namespace vyr::test
