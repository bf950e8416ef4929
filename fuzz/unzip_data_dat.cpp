// Fuzzes reading the data.dat member of a ZIP block held in memory.
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "resources/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  const auto failure = vyr::TryUnzipDataDat(data, int64_t(size), out);
  FUZZ_CHECK(!failure || out.empty());
  return 0;
}
