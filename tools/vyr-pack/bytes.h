// Checked byte-order helpers for the files the builder writes: big-endian words everywhere
// except the little-endian length at the start of Vyr.sp. The byte order is the game's own.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/byte_order.h"

namespace pack {

using Bytes = std::vector<uint8_t>;

inline void PutBE32(Bytes& out, size_t offset, int64_t value) {
  if (offset + 4 > out.size()) throw std::runtime_error("internal: word written past the image");
  vyr::WriteBE32(out.data() + offset, static_cast<uint32_t>(value));
}

inline void AppendBE32(Bytes& out, int64_t value) {
  out.resize(out.size() + 4);
  PutBE32(out, out.size() - 4, value);
}

inline uint32_t GetBE32(const Bytes& in, size_t offset) {
  if (offset + 4 > in.size()) return 0;
  return vyr::ReadBE32(in.data() + offset);
}

inline uint32_t GetLE32(const Bytes& in, size_t offset) {
  if (offset + 4 > in.size()) return 0;
  return vyr::ReadLE32(in.data() + offset);
}

inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Errors carry the source file or manifest key at fault, for the person editing the content.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace pack
