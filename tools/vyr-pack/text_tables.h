// Game text in code page 932: message tables and fixed-width names, written from UTF-8 with
// marks for the bytes that mean something to the game.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "bytes.h"

namespace pack {

// UTF-8 text in code page 932. Marks: {arg} is the insertion mark (81 8F), {board} the request
// board marker (81 90), {xHH} one raw byte, {{ a brace.
Bytes EncodeGameText(const std::string& text, const std::string& where);
// The text padded with zeros to `width` bytes; longer text is refused.
Bytes FixedText(const std::string& text, size_t width, const std::string& where);
// One message: a list of up to three 30-byte lines (two for 60-byte records); null is empty.
Bytes MessageRecord(const nlohmann::json& lines, int recordSize, const std::string& where);
// A table: a list of messages, or {"record": 90|60, "records": [...], "size": N}.
Bytes MessageTable(const nlohmann::json& value, const std::string& where);

}  // namespace pack
