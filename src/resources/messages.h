// Message tables: game text picked by a source number and a message number, split into the
// three lines of the message window with the caller's text put in place of the insertion mark.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyr {

constexpr int32_t kMessageLineBytes = 30;
constexpr int32_t kMessageRecordBytes = 90;
constexpr int32_t kShortMessageRecordBytes = 60;  // sources 4 and 5
constexpr int32_t kBoardMarkerPhase = 100;

struct MessageRecord {
  // The lines of the last fetched message, Shift-JIS without a terminating zero (a line that
  // held the insertion mark ends with two zero bytes).
  std::array<std::vector<uint8_t>, 3> MessageLines;
  // Fetch cache: a repeated fetch of the same message without an argument keeps the lines.
  int32_t LastMessageNumber = -1;
  uint32_t LastMessageSource = 0;
  // The message window's count of revealed bytes; every fetch starts the reveal again.
  int32_t RevealCount = 0;
  // The request board's dialogue phase: a line opening with the board marker sets it to 100.
  int32_t BoardPhase = 0;
};
extern MessageRecord Messages;
void ResetMessages();

// Loads message `number` of table `source` into MessageLines. `argument` (UTF-8) replaces the
// first insertion mark of each line; an absent argument drops the mark and lets the cache
// answer, an empty one drops the mark but always refetches. Numbers or sources that address
// no record give three empty lines.
void FetchMessage(int32_t number, const std::optional<std::string>& argument, uint32_t source);

// The caller's text in code page 932, as the insertion mark receives it: at most 128 UTF-16
// units of the UTF-8 input and at most 256 bytes; characters code page 932 lacks become '?'.
std::vector<uint8_t> InsertionText(std::string_view utf8);

// MessageLines converted to UTF-8, for the state dump and the tools.
std::array<std::string, 3> MessageLinesUtf8();

}  // namespace vyr
