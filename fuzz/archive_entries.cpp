// Fuzzes reading an archive in memory as the unpacking would write it: every entry it keeps
// names a place below the destination, and a failure keeps nothing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/archive.h"
#include "runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::OpenLogFile("/dev/null", "");
  std::freopen("/dev/null", "w", stdout);  // the per-entry messages
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<vyr::ArchiveEntry> entries;
  const auto failure = vyr::ReadArchiveEntries(data, size, "Vyr.jar", entries);
  if (failure && !entries.empty()) __builtin_trap();
  for (const auto& e : entries) {
    if (e.path.empty() || e.path.has_root_path()) __builtin_trap();
    for (const auto& part : e.path) {
      const std::string name = part.string();
      if (name.empty() || name == "." || name == ".." || name.find_first_of(":\\") != name.npos)
        __builtin_trap();
    }
    if (e.directory && !e.bytes.empty()) __builtin_trap();
  }
  return 0;
}
