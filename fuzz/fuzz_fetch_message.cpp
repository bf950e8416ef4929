// FetchMessage over arbitrary tables: a scratchpad image with any header words, message
// segments and data files of any bytes, any number, source and argument.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "host/reset_state.h"
#include "resources/messages.h"
#include "resources/resource_index.h"
#include "resources/scratchpad.h"
#include "runtime/log.h"

using vyr::fuzz::Reader;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::SetLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  Reader in{data, size};
  ResetAllState();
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
