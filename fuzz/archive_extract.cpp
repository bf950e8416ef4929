// Fuzzes unpacking an archive: any input is written as Vyr.jar and unpacked; nothing may be
// written outside the destination and a failure may leave nothing behind.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "resources/archive.h"
#include "runtime/log.h"

namespace fs = std::filesystem;

static fs::path root;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // tmpfs when there is one: the unpacking flushes every file it writes.
  std::string pattern =
      (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/vyr-fuzz-XXXXXX");
  if (!mkdtemp(pattern.data())) std::abort();
  root = pattern;
  std::atexit([] { fs::remove_all(root); });
  std::freopen("/dev/null", "w", stdout);  // the per-entry messages
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::SetLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path jar = root / "Vyr.jar";
  const fs::path box = root / "box";
  {
    std::ofstream out(jar, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  fs::create_directories(box / "inner");
  const auto failure = vyr::ExtractArchive(jar, box / "inner" / "Vyr");
  // Only the destination may have appeared, and only when the unpacking succeeded.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(box / "inner")) {
    FUZZ_CHECK(!failure && e.path().filename() == "Vyr");
    ++entries;
  }
  size_t outside = 0;
  for (const auto& e : fs::directory_iterator(box)) outside += e.path().filename() != "inner";
  for (const auto& e : fs::directory_iterator(root)) {
    outside += e.path().filename() != "box" && e.path().filename() != "Vyr.jar";
  }
  FUZZ_CHECK(outside == 0 && entries <= 1);
  fs::remove_all(box);
  return 0;
}
