// Fuzzes the conversion and cutting of Shift-JIS game text.
#include <cstdlib>
#include <span>

#include "fuzz_input.h"
#include "runtime/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  const std::span<const uint8_t> bytes(data, size);
  const std::string utf8 = SjisToUtf8(bytes);
  // At most 128 UTF-16 units, each at most three UTF-8 bytes.
  FUZZ_CHECK(utf8.size() <= kSjisLineUnits * 3);
  for (size_t limit : {size_t(0), size / 2, size, size + 3}) {
    const size_t cut = SjisCut(bytes, limit);
    FUZZ_CHECK(cut <= limit && cut <= size);
  }
  return 0;
}
