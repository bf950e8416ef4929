// Splits a fuzz input into pieces, so one input can feed several tables and numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "resources/scratchpad.h"

namespace vyr::fuzz {

// A property every input must keep; a broken one names itself before the crash, so a finding
// says which property failed and not only that one did.
[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
  std::abort();
}
#define FUZZ_CHECK(condition) \
  ((condition) ? void() : ::vyr::fuzz::Fail(#condition, __FILE__, __LINE__))

struct Reader {
  const uint8_t* data;
  size_t size;

  // A two-byte big-endian length, then that many bytes (cut at the end of the input).
  std::vector<uint8_t> Piece() {
    if (size < 2) return {};
    size_t n = size_t(data[0]) << 8 | data[1];
    data += 2, size -= 2;
    if (n > size) n = size;
    std::vector<uint8_t> out(data, data + n);
    data += n, size -= n;
    return out;
  }
  // A piece read as a big-endian word (its first four bytes).
  int32_t Word() {
    const auto p = Piece();
    uint32_t v = 0;
    for (size_t i = 0; i < p.size() && i < 4; ++i) v = v << 8 | p[i];
    return int32_t(v);
  }
  // One byte, 0 at the end of the input.
  int32_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

// Makes `to` `size` bytes long and copies `from` into it at `at`. Under the address sanitizer a
// copy through std::copy or a vector's assignment becomes a byte-by-byte memmove, which for a
// whole image costs more than the code under test; memcpy keeps the sanitizer's range checks
// and copies at full speed.
inline void CopyInto(std::vector<uint8_t>& to, size_t size, size_t at,
                     std::span<const uint8_t> from) {
  to.resize(size);
  if (!from.empty()) std::memcpy(to.data() + at, from.data(), from.size());
}

// Empties the scratchpad store and gives it a zeroed image of `size` bytes in the storage the
// last input used: a fresh allocation of an image this large costs more than a parser's run.
inline void ResetStoreKeepingImage(size_t size) {
  std::vector<uint8_t> image = std::move(Store.Scratchpad);
  ResetScratchpadStore();
  image.assign(size, 0);
  Store.Scratchpad = std::move(image);
}

}  // namespace vyr::fuzz
