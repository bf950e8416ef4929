// The builder's own 5 by 7 pixel lettering for drawn pictures (digits, capitals, a few signs).
#pragma once

#include <array>
#include <string>

namespace pack {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Seven rows of five characters, '#' for a set pixel; nullptr for a character the font lacks.
const std::array<const char*, kGlyphHeight>* FindGlyph(char c);

}  // namespace pack
