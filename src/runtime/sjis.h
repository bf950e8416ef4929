// Shift-JIS (code page 932) game text: conversion to UTF-8 for drawing, and cutting a line
// without splitting a two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vyr {

// Longest line the handset converted, in UTF-16 code units; the rest of a line is dropped.
constexpr size_t kSjisLineUnits = 128;

// Converts code page 932 bytes (up to the first zero byte) to UTF-8, keeping the characters
// that fit in kSjisLineUnits UTF-16 units. Undecodable bytes become U+30FB.
std::string SjisToUtf8(std::span<const uint8_t> bytes);
std::string SjisToUtf8(std::string_view bytes);

// The longest prefix of `bytes`, at most `limit` bytes, that does not split a two-byte
// character.
size_t SjisCut(std::span<const uint8_t> bytes, size_t limit);
size_t SjisCut(std::string_view bytes, size_t limit);

}  // namespace vyr
