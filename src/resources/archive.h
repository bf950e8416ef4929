// ZIP reading for the handset files: unpacking Vyr.jar into Vyr/, and the one-member
// data.dat blocks stored in the scratchpad and in the data files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/fatal_error.h"

namespace vyr {

// Unpacks `archivePath` into `destination`. Everything is written into a temporary directory
// beside the destination and renamed into place only when every entry was copied whole, so a
// failure leaves no partial tree behind. Entries that cannot be opened are skipped (with their
// message); names that are absolute, have ".." components, drive letters or colons are not
// written. A failure is returned; the caller decides how to end.
FatalResult ExtractArchive(const std::filesystem::path& archivePath,
                           const std::filesystem::path& destination);

// One entry of an archive read in memory: its path below the destination, and for a file
// its bytes.
struct ArchiveEntry {
  std::filesystem::path path;
  bool directory = false;
  std::vector<uint8_t> bytes;
};

// Reads the archive [bytes, bytes + size) as ExtractArchive would unpack it, with the same
// skipped names and the same failures, into `out` instead of a folder (each directory once). On
// failure `out` is left empty. `archiveName` names the archive in the messages.
FatalResult ReadArchiveEntries(const uint8_t* bytes, size_t size, std::string_view archiveName,
                               std::vector<ArchiveEntry>& out);

// Reads the member data.dat of the ZIP block [bytes, bytes + length) into `out`. On failure
// returns the log line that names the step that failed, and `out` is left empty.
std::optional<std::string> TryUnzipDataDat(const uint8_t* bytes, int64_t length,
                                           std::vector<uint8_t>& out);

// As above, but a damaged block ends the run: logged, told to the player (naming `source`, the
// file the block came from) and status 1.
void UnzipDataDat(const uint8_t* bytes, int64_t length, std::vector<uint8_t>& out,
                  std::string_view source = "Vyr.sp");

}  // namespace vyr
