// Fuzzes reading an archive in memory as the unpacking would write it: every entry it keeps
// names a place below the destination, and a failure keeps nothing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "resources/archive.h"
#include "runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::SetLogQuiet(true);
  std::freopen("/dev/null", "w", stdout);  // the per-entry messages
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<vyr::ArchiveEntry> entries;
  const auto failure = vyr::ReadArchiveEntries(data, size, "Vyr.jar", entries);
  FUZZ_CHECK(!failure || entries.empty());
  for (const auto& e : entries) {
    FUZZ_CHECK(!e.path.empty() && !e.path.has_root_path());
    for (const auto& part : e.path) {
      const std::string name = part.string();
      FUZZ_CHECK(!name.empty() && name != "." && name != ".." &&
                 name.find_first_of(":\\") == name.npos);
    }
    FUZZ_CHECK(!e.directory || e.bytes.empty());
  }
  return 0;
}
