// The scratchpad store: the handset's persistent block read from Vyr.sp, its header words, the
// data segments decoded from it, the auxiliary table, and the safe rewrite of the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "resources/fatal_error.h"
#include "resources/scratchpad_layout.h"

namespace vyr {

// Layout of the image (offsets into the image, which starts at file offset 64).
constexpr int32_t kFileHeaderSize = 64;
constexpr int32_t kHeaderWords = 75;      // persisted header words
constexpr int32_t kHeaderWordCount = 77;  // plus the two run-time words
constexpr int32_t kSaveRecordOffset = 300;
constexpr int32_t kSaveRecordWords = 437;
constexpr int32_t kSegmentBase = 3544;
constexpr int32_t kSegmentCount = 37;
constexpr int32_t kAuxTableOffset = 409600;
constexpr int32_t kAuxTableWords = 255;
constexpr int32_t kMinImageSize = kAuxTableOffset + kAuxTableWords * 4;

// Segments stored as they are; every other segment is a one-member data.dat ZIP block.
bool IsRawSegment(int32_t k);

struct ScratchpadStore {
  std::vector<uint8_t> Scratchpad;  // the image; its size is fixed when the file is loaded
  std::array<int32_t, kHeaderWordCount> ScratchpadHeader{};
  std::array<std::vector<uint8_t>, kSegmentCount> DataSegments;
  std::array<int32_t, kAuxTableWords> AuxTable{};
};
extern ScratchpadStore Store;
// Empties the store (and forgets that this run's backup was taken).
void ResetScratchpadStore();

// Result of the last installer or online operation: 0 success or running, 1 failed.
inline int32_t& TaskStatus() {
  return Store.ScratchpadHeader[kHeaderTaskStatus];
}

// One big-endian word of the image; offsets outside it read 0 and write nothing (logged once).
int32_t ReadWordBE(int64_t offset);
void WriteWordBE(int64_t offset, int32_t value);

// Reads `path` into `image` and checks that the layout fits it. A header length that
// disagrees with the file size is only logged; the file size wins.
FatalResult ReadScratchpadFile(const std::filesystem::path& path, std::vector<uint8_t>& image);
// The same over the file's bytes already in memory; `path` names the file in the messages.
FatalResult ParseScratchpadFile(const std::filesystem::path& path, std::span<const uint8_t> file,
                                std::vector<uint8_t>& image);
// The checks behind the refusal of a damaged save: size, segment sizes, scenario blocks.
FatalResult CheckScratchpadLayout(const std::vector<uint8_t>& image);
// Start-up: loads Vyr.sp into the store; a file that cannot be used ends the run unwritten.
void LoadScratchpadFile();

// Rewrites the file with the image: temporary file beside it, flushed to disk, renamed over
// it, so the file on disk is always a whole old or whole new image. A path that is a symbolic
// link is followed: the file it points to is rewritten that way and the link stays. Returns
// false (logged, the old file kept) when the file is missing or cannot be written.
bool WriteScratchpadFileAt(const std::filesystem::path& path);
bool WriteScratchpadFile();

// Stores header words 0..74 and the auxiliary table into the image, then writes the file.
bool FlushHeader();
// Sets persisted header word `word` to `value` and, when that changes it, flushes the header;
// true when the file holds the value.
bool StoreHeaderWord(int32_t word, int32_t value);
// Header words 0..74 and the auxiliary table from the image.
void LoadHeader();
// Fills DataSegments from the image as the header words describe it.
FatalResult TryLoadDataSegments();
void LoadDataSegments();

// Keeps three generations of the file as it was before this run wrote it: .bak1 newest,
// .bak3 oldest, beside the file a symbolic link points to. Runs once per process; every write makes
// sure it ran. A file equal to .bak1 is not rotated in again, so relaunching without playing keeps
// the older generations.
bool BackUpScratchpadFileAt(const std::filesystem::path& path);
bool BackUpScratchpadFile();

// Test seam at the file layer: called before each chunk of a save is written; returning
// false makes that chunk fail as a write error would. Null removes it.
using SaveWriteHook = std::function<bool(uint64_t offset, uint64_t length)>;
void SetSaveWriteHook(SaveWriteHook hook);

// The file back end of a save: puts the file's new bytes (the 64-byte head, then the image) at
// `path`, or returns false (logged) with the old file kept. The standard back end takes the
// backups, writes a temporary file beside the file, flushes it to disk and renames it over;
// tests and fuzzing put one that keeps the bytes in memory. Null restores the standard one.
using ScratchpadFileWriter =
    std::function<bool(const std::filesystem::path& path, std::span<const uint8_t> head,
                       std::span<const uint8_t> image)>;
void SetScratchpadFileWriter(ScratchpadFileWriter writer);

}  // namespace vyr
