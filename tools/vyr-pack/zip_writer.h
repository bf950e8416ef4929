// ZIP output: the one-member data.dat blocks of the scratchpad and the Vyr.jar archive.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bytes.h"

namespace pack {

// A complete ZIP archive in memory holding `content` as its only member, named data.dat.
Bytes MakeDataDatBlock(const Bytes& content);

// Writes a ZIP archive with the given members (name, bytes) in this order. Names ending in '/'
// are directory entries. Every entry carries the same fixed time stamp, so that equal sources
// give byte-equal archives.
void WriteZipFile(const std::filesystem::path& path,
                  const std::vector<std::pair<std::string, Bytes>>& members);

}  // namespace pack
