// The message window at the bottom of the screen: the portrait box and the three lines of the
// loaded message, revealed a few bytes per frame, with the more arrow or the choice cursor.
#pragma once

#include <array>
#include <cstdint>

namespace vyr {

inline constexpr int32_t kRevealStep = 3;   // bytes revealed per frame
inline constexpr int32_t kRevealAll = 90;   // a reveal count that shows every line
inline constexpr int32_t kNoPortrait = 31;  // any code equal to this modulo 100
inline constexpr int32_t kCyberPortraits = 100;

// Sprite sheets holding the three portrait sets (first, second, cyber); frame k is portrait k.
inline constexpr int32_t kPortraitSheets[3] = {47, 48, 49};

// What the last draw showed, for the state dump and the tests.
struct MessageWindowRecord {
  std::array<int32_t, 3> ShownBytes{};  // bytes of each line drawn
  bool Complete = false;
  bool CursorShown = false;  // the choice cursor
  bool ArrowShown = false;   // the more arrow
  int32_t Portrait = -1;     // code of the last portrait box drawn, -1 none
};
extern MessageWindowRecord MessageWindow;
void ResetMessageWindow();

// The window frame every caller draws first: black (0, 160, 240, 80), white (2, 162, 236, 76).
void DrawMessageFrame();

// Draws the revealed part of MessageLines and advances the reveal. Style 0 adds the more arrow
// or the choice cursor, style 1 shows the whole text without them, style 2 shows the first two
// lines whole and nothing else. True once the whole message is revealed.
bool DrawMessage(int32_t style);

// Style 0 with the caller choosing the marks: the choice cursor (when ChoiceMode is open) and
// the more arrow are each drawn only when asked for.
bool DrawMessageMarks(bool choiceCursor, bool moreArrow);

// Any style with the caller choosing the marks: the sub-scenes show their questions whole
// (style 1) or as two lines (style 2) and still need the choice cursor to answer them.
bool DrawMessageStyleMarks(int32_t style, bool choiceCursor, bool moreArrow);

// The portrait box for a speaker code: nothing for "no portrait" or a code outside the sets.
void DrawPortrait(int32_t code);

// Which set (0..2) and portrait a code selects; false for no portrait or a negative index.
bool PortraitOf(int32_t code, int32_t& set, int32_t& portrait);

// The reveal is complete: every line (the first two for style 2) is covered.
bool MessageRevealed(int32_t style);

// A while typing: the whole text shows on the next draw.
void RevealWholeMessage();

}  // namespace vyr
