// Byte-order helpers for the files the builder writes: big-endian words everywhere except the
// little-endian length at the start of Vyr.sp.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pack {

using Bytes = std::vector<uint8_t>;

inline void PutBE32(Bytes& out, size_t offset, int64_t value) {
  if (offset + 4 > out.size()) throw std::runtime_error("internal: word written past the image");
  uint32_t v = static_cast<uint32_t>(value);
  out[offset] = static_cast<uint8_t>(v >> 24);
  out[offset + 1] = static_cast<uint8_t>(v >> 16);
  out[offset + 2] = static_cast<uint8_t>(v >> 8);
  out[offset + 3] = static_cast<uint8_t>(v);
}

inline void AppendBE32(Bytes& out, int64_t value) {
  out.resize(out.size() + 4);
  PutBE32(out, out.size() - 4, value);
}

inline uint32_t GetBE32(const Bytes& in, size_t offset) {
  if (offset + 4 > in.size()) return 0;
  return (uint32_t(in[offset]) << 24) | (uint32_t(in[offset + 1]) << 16) |
         (uint32_t(in[offset + 2]) << 8) | uint32_t(in[offset + 3]);
}

inline uint32_t GetLE32(const Bytes& in, size_t offset) {
  if (offset + 4 > in.size()) return 0;
  return uint32_t(in[offset]) | (uint32_t(in[offset + 1]) << 8) | (uint32_t(in[offset + 2]) << 16) |
         (uint32_t(in[offset + 3]) << 24);
}

inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Errors carry the source file or manifest key at fault, for the person editing the content.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace pack
