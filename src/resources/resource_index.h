// The resource index: every file below Vyr/data in memory, found by its path relative to Vyr/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resources/fatal_error.h"

namespace vyr {

// Path semantics for keys: '/' and '\' are one separator and a run of separators counts as
// one; everything else, letter case included, compares exactly.
struct ResourcePathHash {
  size_t operator()(std::string_view path) const;
};
struct ResourcePathEqual {
  bool operator()(std::string_view a, std::string_view b) const;
};
using ResourceMap =
    std::unordered_map<std::string, std::vector<uint8_t>, ResourcePathHash, ResourcePathEqual>;

struct ResourceRecord {
  ResourceMap ResourceIndex;  // filled once at boot, never changed afterwards
};
extern ResourceRecord Resources;
void ResetResources();

// Loads every regular file below `vyrDir`/data, keyed relative to `vyrDir`.
FatalResult TryBuildResourceIndex(const std::filesystem::path& vyrDir);
// The same for Vyr/ in the data directory; a missing tree or unreadable file ends the run.
void BuildResourceIndex();

// The bytes stored under `key`, or null when there is none.
const std::vector<uint8_t>* FindResource(std::string_view key);

}  // namespace vyr
