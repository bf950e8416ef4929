// Loading, checking and rewriting Vyr.sp, and the header, segment and auxiliary-table views.
#include "resources/scratchpad.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "resources/archive.h"
#include "resources/durable_files.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/byte_order.h"

namespace vyr {
namespace fs = std::filesystem;

// Reads a save file into memory, checks its layout, decodes its parts and writes the whole image
// back through a temporary file and a rename. The image, the native-order header words, the
// auxiliary table and the decoded segments share one global store. Loading goes in order: the
// image is read and checked first, then the header words are taken from it, then the segments are
// cut out by the sizes in those words. Saving runs the other way: header words and table are
// stored into the image, then the file is replaced. Changes made to decoded segments are not
// packed back into the image here.
ScratchpadStore Store;

namespace {

bool backupTaken = false;
SaveWriteHook saveWriteHook;
ScratchpadFileWriter fileWriter;

// Anything larger than this is not a handset scratchpad.
constexpr int64_t kMaxImageSize = 64 << 20;
constexpr size_t kWriteChunk = 64 << 10;

// Does no range check, so callers must have established that four bytes exist at the offset.
// ReadWordBE tests its offset first, and CheckScratchpadLayout tests the minimum size before it
// reads a segment size.
int32_t WordAt(const std::vector<uint8_t>& image, int64_t offset) {
  return int32_t(ReadBE32(image.data() + offset));
}

// Where a save file's bytes live: a Vyr.sp that is a symbolic link (players keep saves in
// synced folders) is written, and backed up, beside the file it points to, and renamed over
// that file, so the link stays a link and the synced copy is the one that changes.
fs::path SaveFileTarget(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::canonical(path, ec);
  // A link whose target cannot be resolved falls back to the link's own path. With the standard
  // back end the save then stops at the regular-file test in WriteScratchpadFileAt.
  return ec ? path : target;
}

FatalError Refusal(const fs::path& path, std::string_view what) {
  return {fmt::format("{}: {}", path.string(), what),
          fmt::format("The save file {} cannot be used: {}. The game has changed nothing; "
                      "restore a backup ({}.bak1 to .bak3) or the handset's own copy.",
                      path.string(), what, SaveFileTarget(path).string())};
}

// Lets a unique_ptr close the stream on every return path. The pointer skips its deleter when
// null, so a failed fopen leads to no fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Writes all of [data, data + length) at file position `offset`, through the test seam.
bool WriteAll(int fd, const uint8_t* data, size_t length, uint64_t offset) {
  while (length > 0) {
    // A minimum image of 410620 bytes, when each write completes, goes out as six chunks of 65536
    // bytes and one of 17404. The hook is asked before each one, so a test can make a write fail
    // partway through the file.
    const size_t chunk = std::min(length, kWriteChunk);
    if (saveWriteHook && !saveWriteHook(offset, chunk)) {
      errno = EIO;
      return false;
    }
    const ssize_t n = ::write(fd, data, chunk);
    // An interrupted write has moved nothing forward, so the loop tries the same chunk again, and
    // the hook is asked again for the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the caller's log line.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    // write may accept fewer bytes than asked. Advancing by n rather than by chunk makes the next
    // round start at the first unwritten byte.
    data += n;
    length -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

// Copies `from` to `to` through a temporary file, so `to` is never half a copy.
bool CopyFileWhole(const fs::path& from, const fs::path& to, std::string& error) {
  const fs::path temp = fs::path(to.string() + ".tmp");
  std::error_code ec;
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    // The copy is flushed before the rename, so the final name does not come to stand for bytes
    // still waiting in the cache. If the reopen fails, the flush is skipped and the rename still
    // goes ahead.
    const int fd = ::open(temp.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    fs::rename(temp, to, ec);
  }
  if (ec) {
    // The message is taken before the clean-up because remove reuses ec and would overwrite the
    // cause.
    error = ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool SameContents(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // A failed size query returns the largest uintmax_t, so two missing files would compare equal.
  // Testing ec as well makes that case count as different.
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::unique_ptr<std::FILE, FileCloser> fa(std::fopen(a.c_str(), "rb"));
  std::unique_ptr<std::FILE, FileCloser> fb(std::fopen(b.c_str(), "rb"));
  if (!fa || !fb) return false;
  char ba[8192], bb[8192];
  for (;;) {
    const size_t na = std::fread(ba, 1, sizeof ba, fa.get());
    const size_t nb = std::fread(bb, 1, sizeof bb, fb.get());
    if (na != nb || std::memcmp(ba, bb, na) != 0) return false;
    if (na == 0) return true;
  }
}

}  // namespace

// The answer depends on the segment number alone, not on the bytes. TryLoadDataSegments uses it to
// choose between copying and unzipping, so the list must agree with how the file stores each
// segment.
bool IsRawSegment(int32_t k) {
  switch (k) {
    case 1:
    case 3:
    case 8:
    case 12:
    case 13:
    case 16:
    case 18:
    case 20:
    case 26:
    case 28:
    case 32:
    case 34:
    case 35:
      return true;
    default:
      return false;
  }
}

// Installed write hooks and file writers stay in place; the image, header words, segments, table
// and backup flag are cleared.
void ResetScratchpadStore() {
  Store = ScratchpadStore{};
  backupTaken = false;
}

int32_t ReadWordBE(int64_t offset) {
  // The size is made signed before 4 is taken off. An empty image then gives a limit of -4 and
  // every offset is refused, where unsigned arithmetic would wrap to a huge limit. For 410620
  // bytes the last accepted offset is 410616.
  if (offset < 0 || offset > int64_t(Store.Scratchpad.size()) - 4) {
    LogWarnOnce(fmt::format("ReadWordBE {}", offset),
                fmt::format("Scratchpad word read outside the image at {}", offset));
    return 0;
  }
  return WordAt(Store.Scratchpad, offset);
}

void WriteWordBE(int64_t offset, int32_t value) {
  if (offset < 0 || offset > int64_t(Store.Scratchpad.size()) - 4) {
    LogWarnOnce(fmt::format("WriteWordBE {}", offset),
                fmt::format("Scratchpad word write outside the image at {}", offset));
    return;
  }
  WriteBE32(Store.Scratchpad.data() + offset, uint32_t(value));
}

FatalResult ReadScratchpadFile(const fs::path& path, std::vector<uint8_t>& image) {
  std::error_code ec;
  // On Linux fopen can open a folder for reading, so folders are caught here and get a clear
  // message instead of a later read error.
  if (fs::is_directory(path, ec)) return Refusal(path, "it is a folder, not a file");
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return Refusal(path, fmt::format("it could not be opened ({})", std::strerror(errno)));
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return Refusal(path, "it could not be read");
  const int64_t size = std::ftell(f.get());
  // Refused before reading, so a huge file is never held in memory.
  if (size - kFileHeaderSize > kMaxImageSize) {
    return Refusal(path, fmt::format("it is too large ({} bytes) for a handset save", size));
  }
  // A failed ftell gives -1, which becomes an empty buffer. The read is then skipped and
  // ParseScratchpadFile refuses the file as too short.
  std::vector<uint8_t> file(size_t(std::max<int64_t>(size, 0)), 0);
  if (std::fseek(f.get(), 0, SEEK_SET) != 0 ||
      (!file.empty() && std::fread(file.data(), 1, file.size(), f.get()) != file.size())) {
    return Refusal(path, "it could not be read completely");
  }
  return ParseScratchpadFile(path, file, image);
}

FatalResult ParseScratchpadFile(const fs::path& path, std::span<const uint8_t> file,
                                std::vector<uint8_t>& image) {
  const int64_t size = int64_t(file.size());
  if (size < kFileHeaderSize) {
    return Refusal(path,
                   fmt::format("it is too short ({} bytes) to hold the 64-byte header", size));
  }
  if (size - kFileHeaderSize > kMaxImageSize) {
    return Refusal(path, fmt::format("it is too large ({} bytes) for a handset save", size));
  }
  const uint32_t length = ReadLE32(file.data());
  const int64_t actual = size - kFileHeaderSize;
  if (int64_t(length) != actual) {
    LogWarn("File length mismatch: predicted {}, actual {}", length, actual);
  }
  std::vector<uint8_t> bytes(file.begin() + kFileHeaderSize, file.end());
  if (auto refusal = CheckScratchpadLayout(bytes)) {
    return Refusal(path, refusal->logLine);
  }
  // The caller's image is replaced only here, after every check has passed, so a refusal leaves it
  // as it was.
  image = std::move(bytes);
  return std::nullopt;
}

FatalResult CheckScratchpadLayout(const std::vector<uint8_t>& image) {
  auto fail = [](std::string what) { return FatalError{what, what}; };
  const int64_t size = int64_t(image.size());
  if (size < kMinImageSize) {
    return fail(fmt::format("it is too short: {} bytes of data where the layout needs at least {}",
                            size, kMinImageSize));
  }
  // Segments lie back to back from 3544, with no stored offsets. Sizes of 1000 and 2000 for the
  // first two put the third at 6544. A segment may end exactly at 409600, where the auxiliary
  // table begins. The running end is 64-bit, so large sizes cannot overflow it before the test.
  int64_t end = kSegmentBase;
  for (int32_t k = 0; k < kSegmentCount; ++k) {
    const int32_t length = WordAt(image, 4 * k);
    if (length < 0) return fail(fmt::format("data segment {} has a negative size ({})", k, length));
    end += length;
    if (end > kAuxTableOffset) {
      return fail(fmt::format("data segment {} (size {}) runs past the end of the data area at {}",
                              k, length, kAuxTableOffset));
    }
  }
  const int64_t base = WordAt(image, 4 * kHeaderScenarioBase);
  if (base < 0 || base + kScenarioFixedSize > size) {
    return fail(
        fmt::format("the scenario area base {} puts the scenario area outside the {} "
                    "bytes of data",
                    base, size));
  }
  for (const auto& region : kScenarioRegions) {
    // A negative size word marks a region that has no length in the header, so there is nothing to
    // measure for it here.
    if (region.SizeWord < 0) continue;
    const int32_t length = WordAt(image, 4 * region.SizeWord);
    if (length < 0 || base + region.Offset + length > size) {
      return fail(
          fmt::format("the scenario block of header word {} (size {}) lies outside the "
                      "data",
                      region.SizeWord, length));
    }
  }
  // The five message blocks lie one after another.
  int64_t messagesEnd = base + kScenarioMessagesRegion.Offset;
  for (int32_t word = kHeaderScenarioMessagesSizes;
       word < kHeaderScenarioMessagesSizes + kScenarioMessageBlocks; ++word) {
    const int32_t length = WordAt(image, 4 * word);
    // Each block starts where the previous one ended, so the sum must be tested after every block.
    // A negative length is added first but refused before the sum is used again.
    messagesEnd += length;
    if (length < 0 || messagesEnd > size) {
      return fail(
          fmt::format("the scenario block of header word {} (size {}) lies outside the "
                      "data",
                      word, length));
    }
  }
  return std::nullopt;
}

void LoadScratchpadFile() {
  std::vector<uint8_t> image;
  if (auto error = ReadScratchpadFile(DataPath("Vyr.sp"), image)) EndWithFatalError(*error);
  Store.Scratchpad = std::move(image);
}

namespace {

// The standard file back end: backups first, then a temporary file beside `path`, flushed to
// disk and renamed over it.
bool WriteFileDurably(const fs::path& path, const uint8_t (&head)[kFileHeaderSize]) {
  BackUpScratchpadFileAt(path);
  const fs::path temp = fs::path(path.string() + ".tmp");
  struct stat st {};
  // The temporary file is created with the old file's permission bits, because the rename puts a
  // new file in its place.
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  bool ok = fd >= 0;
  const char* step = "create";
  if (ok) {
    step = "write";
    ok = WriteAll(fd, head, sizeof head, 0) &&
         WriteAll(fd, Store.Scratchpad.data(), Store.Scratchpad.size(), sizeof head);
    if (ok) {
      step = "flush";
      ok = ::fsync(fd) == 0;
    }
    // close may change errno, so the value from a failed write or flush is put back for the log
    // line below. Only when all went well before does a failing close become the reported step.
    const int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
      step = "close";
      ok = false;
    } else {
      errno = savedErrno;
    }
  }
  if (ok) {
    step = "replace";
    ok = ::rename(temp.c_str(), path.c_str()) == 0;
  }
  if (!ok) {
    LogError("Could not save {}: {} failed on {} ({}); the previous file is kept", path.string(),
             step, temp.string(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  // The rename changes the parent directory, which flushing the file itself does not cover.
  SyncDirectory(path.parent_path());
  return true;
}

}  // namespace

bool WriteScratchpadFileAt(const fs::path& given) {
  // A linked save is written beside its target, so the link itself stays in place.
  const fs::path path = SaveFileTarget(given);
  std::error_code ec;
  // An installed writer need not keep anything on disk, so the existence test applies to the
  // standard back end alone.
  if (!fileWriter && !fs::is_regular_file(path, ec)) {
    LogError("Could not save: {} is missing", path.string());
    return false;
  }
  if (Store.Scratchpad.size() < size_t(kMinImageSize)) {
    // Nothing (or not a whole image) was loaded: writing it would replace the player's file.
    LogError("Could not save {}: no scratchpad image is loaded", path.string());
    return false;
  }
  uint8_t head[kFileHeaderSize];
  const uint32_t length = uint32_t(Store.Scratchpad.size());
  // The length is little-endian, unlike the big-endian words of the image: 410620 is written as
  // the bytes FC 43 06 00. The remaining 60 header bytes are filled with FF.
  WriteLE32(head, length);
  std::memset(head + 4, 0xFF, sizeof head - 4);
  if (fileWriter) return fileWriter(path, head, Store.Scratchpad);
  return WriteFileDurably(path, head);
}

bool WriteScratchpadFile() {
  return WriteScratchpadFileAt(DataPath("Vyr.sp"));
}

bool FlushHeader() {
  // Without this test each WriteWordBE below would drop its word on an empty image.
  if (Store.Scratchpad.size() < size_t(kMinImageSize)) {
    LogError("Could not save: no scratchpad image is loaded");
    return false;
  }
  // The file is written once, after both the header words and the auxiliary table are stored:
  // the result on disk is the same as writing after each, with half the writes.
  for (int32_t w = 0; w < kHeaderWords; ++w) WriteWordBE(4 * w, Store.ScratchpadHeader[w]);
  for (int32_t w = 0; w < kAuxTableWords; ++w) {
    WriteWordBE(kAuxTableOffset + 4 * w, Store.AuxTable[w]);
  }
  return WriteScratchpadFile();
}

bool StoreHeaderWord(int32_t word, int32_t value) {
  // Words 75 and 76 exist only at run time and are refused here. Word 74 ends at byte 299, just
  // before the save record at 300.
  if (word < 0 || word >= kHeaderWords) return false;
  if (Store.ScratchpadHeader[word] == value) return true;
  Store.ScratchpadHeader[word] = value;
  return FlushHeader();
}

// Needs the image loaded first, and must run before TryLoadDataSegments, which takes its sizes
// from these words. The two run-time words keep their values.
void LoadHeader() {
  // The auxiliary table is taken from the image, which holds the file's bytes unchanged
  // until the first write.
  for (int32_t w = 0; w < kHeaderWords; ++w) Store.ScratchpadHeader[w] = ReadWordBE(4 * w);
  for (int32_t w = 0; w < kAuxTableWords; ++w) {
    Store.AuxTable[w] = ReadWordBE(kAuxTableOffset + 4 * w);
  }
}

FatalResult TryLoadDataSegments() {
  const int64_t size = int64_t(Store.Scratchpad.size());
  int64_t offset = kSegmentBase;
  for (int32_t k = 0; k < kSegmentCount; ++k) {
    const int64_t length = Store.ScratchpadHeader[k];
    auto& segment = Store.DataSegments[k];
    if (length < 0 || offset + length > size) {
      segment.clear();
      const std::string what = fmt::format("data segment {} (size {}) lies outside the data", k,
                                           Store.ScratchpadHeader[k]);
      return Refusal(DataPath("Vyr.sp"), what);
    }
    const uint8_t* start = Store.Scratchpad.data() + offset;
    if (IsRawSegment(k)) {
      segment.assign(start, start + length);
    } else if (auto line = TryUnzipDataDat(start, length, segment)) {
      FatalError error =
          Refusal(DataPath("Vyr.sp"), fmt::format("data segment {} is damaged ({})", k, *line));
      error.logLine = *line;
      return error;
    }
    // Advances by the stored size, which for a zipped segment is its packed size and not the
    // length after decoding.
    offset += length;
  }
  return std::nullopt;
}

void LoadDataSegments() {
  if (auto error = TryLoadDataSegments()) EndWithFatalError(*error);
}

bool BackUpScratchpadFileAt(const fs::path& given) {
  if (backupTaken) return true;
  backupTaken = true;
  const fs::path path = SaveFileTarget(given);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return true;  // nothing to keep yet
  auto generation = [&](int n) { return fs::path(path.string() + ".bak" + std::to_string(n)); };
  if (SameContents(path, generation(1))) return true;
  // Goes from the older generation to the newer: .bak2 replaces .bak3, then .bak1 becomes .bak2,
  // leaving .bak1 free for the new copy. In the opposite order .bak1 would overwrite .bak2 before
  // it had moved on.
  for (int n = 2; n >= 1; --n) {
    if (fs::exists(generation(n), ec)) fs::rename(generation(n), generation(n + 1), ec);
    if (ec) {
      LogWarn("Could not rotate the backup {}: {}", generation(n).string(), ec.message());
      return false;
    }
  }
  std::string error;
  if (!CopyFileWhole(path, generation(1), error)) {
    LogWarn("Could not back up {} to {}: {}", path.string(), generation(1).string(), error);
    return false;
  }
  LogInfo("Backed up {} to {}", path.string(), generation(1).string());
  return true;
}

bool BackUpScratchpadFile() {
  return BackUpScratchpadFileAt(DataPath("Vyr.sp"));
}

// The hook is consulted in WriteAll, so it has no effect while a replacement file writer is
// installed.
void SetSaveWriteHook(SaveWriteHook hook) {
  saveWriteHook = std::move(hook);
}

// A replacement writer bypasses the backups, the temporary file and the rename, but still receives
// an image only when it has at least the minimum size.
void SetScratchpadFileWriter(ScratchpadFileWriter writer) {
  fileWriter = std::move(writer);
}

}  // namespace vyr
