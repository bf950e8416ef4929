// A minimal GIF89a writer: one image, a global colour table, and LZW data that resets its
// table before it would need wider codes, so every code has the same width.
#include "gif_maker.h"

#include <algorithm>

namespace vyr::test {
namespace {

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

class BitWriter {
 public:
  void Put(uint32_t code, int bits) {
    acc_ |= code << used_;
    used_ += bits;
    while (used_ >= 8) {
      bytes.push_back(uint8_t(acc_));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  void Flush() {
    if (used_ > 0) bytes.push_back(uint8_t(acc_));
    acc_ = used_ = 0;
  }
  std::vector<uint8_t> bytes;

 private:
  uint32_t acc_ = 0;
  int used_ = 0;
};

}  // namespace

std::vector<uint8_t> MakeGif(const GifPicture& picture) {
  int sizeBits = 1;
  while ((1u << sizeBits) < picture.palette.size()) ++sizeBits;
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, picture.width);
  Put16(out, picture.height);
  out.push_back(uint8_t(0x80 | 7 << 4 | (sizeBits - 1)));
  out.push_back(0);
  out.push_back(0);
  for (uint32_t i = 0; i < (1u << sizeBits); ++i) {
    const uint32_t c = i < picture.palette.size() ? picture.palette[i] : 0;
    out.push_back(uint8_t(c >> 16));
    out.push_back(uint8_t(c >> 8));
    out.push_back(uint8_t(c));
  }
  if (picture.transparent >= 0) {
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0, 0, uint8_t(picture.transparent), 0});
  }
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, picture.width);
  Put16(out, picture.height);
  out.push_back(0);

  const int minCodeSize = sizeBits < 2 ? 2 : sizeBits;
  const int codeBits = minCodeSize + 1;
  const uint32_t clear = 1u << minCodeSize;
  out.push_back(uint8_t(minCodeSize));
  BitWriter bits;
  uint32_t sinceClear = clear;  // forces a clear code first
  for (uint8_t index : picture.pixels) {
    // Each literal after the first adds a table entry; clear before the width would grow.
    if (sinceClear >= clear - 2) {
      bits.Put(clear, codeBits);
      sinceClear = 0;
    }
    bits.Put(index, codeBits);
    ++sinceClear;
  }
  bits.Put(clear + 1, codeBits);
  bits.Flush();
  for (size_t i = 0; i < bits.bytes.size(); i += 255) {
    const size_t n = std::min<size_t>(255, bits.bytes.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), bits.bytes.begin() + i, bits.bytes.begin() + i + n);
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

}  // namespace vyr::test
