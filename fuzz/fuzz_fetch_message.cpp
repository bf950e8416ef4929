// FetchMessage over arbitrary tables: a scratchpad image with any header words, message
// segments and data files of any bytes, any number, source and argument.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/messages.h"
#include "resources/resource_index.h"
#include "resources/scratchpad.h"

namespace {

// Pieces of the input: a two-byte length, then that many bytes (cut at the end).
struct Reader {
  const uint8_t* data;
  size_t size;
  std::vector<uint8_t> Piece() {
    if (size < 2) return {};
    size_t n = size_t(data[0]) << 8 | data[1];
    data += 2, size -= 2;
    if (n > size) n = size;
    std::vector<uint8_t> out(data, data + n);
    data += n, size -= n;
    return out;
  }
  int32_t Word() {
    const auto p = Piece();
    uint32_t v = 0;
    for (size_t i = 0; i < p.size() && i < 4; ++i) v = v << 8 | p[i];
    return int32_t(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  Reader in{data, size};
  ResetScratchpadStore();
  ResetResources();
  ResetMessages();
  Store.Scratchpad = in.Piece();
  // The scenario base and block sizes, usually small enough to land inside the image.
  for (int32_t w = 40; w <= 48; ++w) Store.ScratchpadHeader[w] = in.Word() % 70000;
  Store.DataSegments[11] = in.Piece();
  Store.DataSegments[12] = in.Piece();
  Store.DataSegments[13] = in.Piece();
  Store.DataSegments[35] = in.Piece();
  Resources.ResourceIndex["data/new/sys_mes2.dat"] = in.Piece();
  Resources.ResourceIndex["data/new/10mail_mes.dat"] = in.Piece();
  Resources.ResourceIndex["data/new/sina_mes2.dat"] = in.Piece();
  for (int i = 0; i < 4 && in.size > 0; ++i) {
    const int32_t number = in.Word();
    const auto source = uint32_t(in.Word()) % 14;
    const auto argument = in.Piece();
    if (argument.empty()) {
      FetchMessage(number, std::nullopt, source);
    } else {
      FetchMessage(number, std::string(argument.begin() + 1, argument.end()), source);
    }
    MessageLinesUtf8();
  }
  return 0;
}
