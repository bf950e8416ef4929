// Helpers for writes that must survive a crash or power loss.
#pragma once

#include <filesystem>

namespace vyr {

// Flushes a directory's entries to disk, so a rename inside it is durable.
void SyncDirectory(const std::filesystem::path& dir);

}  // namespace vyr
