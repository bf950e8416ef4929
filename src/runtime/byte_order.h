// Byte order of the handset's files: every word is big-endian, save the little-endian length
// at the start of Vyr.sp. One header for the game and for the content builder, which includes
// it too, so both sides read and write words the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vyr {

inline uint32_t ReadBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint32_t ReadBE16(const uint8_t* p) {
  return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

inline void WriteBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Bounded forms for blocks of untrusted length: bytes past the end read as zero.
inline uint32_t ReadBE32At(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t w = 0;
  for (size_t i = 0; i < 4; ++i) {
    w = w << 8 | (offset < bytes.size() && i < bytes.size() - offset ? bytes[offset + i] : 0u);
  }
  return w;
}

inline uint32_t ReadBE16At(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t w = 0;
  for (size_t i = 0; i < 2; ++i) {
    w = w << 8 | (offset < bytes.size() && i < bytes.size() - offset ? bytes[offset + i] : 0u);
  }
  return w;
}

}  // namespace vyr
