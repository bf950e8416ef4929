// The message window: the typing reveal of MessageLines, the marks below it and the portrait.
#include "scripts/message_window.h"

#include <fmt/format.h>

#include <span>

#include "resources/scene_state.h"
#include "resources/messages.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/log.h"
#include "runtime/sjis.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {

// Spends one byte budget, the reveal count plus 100 per style, on the message lines in order, so
// the text types out from call to call. The three message draws differ only in style and marks and
// meet in DrawWithMarks, which draws the lines and then either raises the count or adds the marks.
// MessageRevealed runs the same count without drawing. The portrait works from its code alone.
MessageWindowRecord MessageWindow;

void ResetMessageWindow() {
  MessageWindow = MessageWindowRecord{};
}

namespace {

constexpr int32_t kMarkSheet = 44;
constexpr int32_t kChoiceCursorFrame = 33;
constexpr int32_t kMoreArrowFrame = 108;
constexpr int32_t kTextX = 55;
constexpr int32_t kFirstLineY = 191;
constexpr int32_t kLineStep = 15;
constexpr int32_t kChoiceColumns = 13;  // the second option starts this many spaces right
constexpr uint32_t kCyberFrame = 0xFF00FFFF;

// A line's text: a line that took the insertion mark carries zero bytes after its end.
std::span<const uint8_t> LineText(int32_t line) {
  const std::vector<uint8_t>& bytes = Messages.MessageLines[size_t(line)];
  size_t n = 0;
  while (n < bytes.size() && bytes[n] != 0) ++n;
  return {bytes.data(), n};
}

int32_t LinesShown(int32_t style) {
  return style == 2 ? 2 : 3;
}

// Draws the revealed lines and returns how many of the shown lines are complete.
int32_t DrawLines(int32_t style, bool draw) {
  int64_t remaining = int64_t(Messages.RevealCount) + 100 * int64_t(style);
  int32_t complete = 0;
  if (draw) ScreenGraphics.colour() = kBlack;
  for (int32_t line = 0; line < LinesShown(style); ++line) {
    std::span<const uint8_t> text = LineText(line);
    size_t shown = text.size();
    // An empty line counts as complete even when nothing is left. With lines of 20, 18 and 0 bytes
    // and a budget of 24, the first takes 20, the second is cut at 4 and the third still counts,
    // giving 2 of 3.
    if (remaining >= int64_t(text.size())) {
      remaining -= int64_t(text.size());
      ++complete;
    } else {
      shown = SjisCut(text, remaining > 0 ? size_t(remaining) : 0);
      remaining = 0;
    }
    if (draw) {
      MessageWindow.ShownBytes[size_t(line)] = int32_t(shown);
      if (shown > 0)
        DrawStringTop(SjisToUtf8(text.first(shown)), kTextX, kFirstLineY + kLineStep * line);
    }
  }
  // The loop stops after two lines, so this entry would otherwise keep the count of an earlier
  // draw.
  if (draw && style == 2) MessageWindow.ShownBytes[2] = 0;
  return complete;
}

void DrawMarks(bool choiceCursor, bool moreArrow) {
  int32_t frame = Frame.FrameCounter;
  // An open choice rules out the arrow, even when the cursor was not asked for.
  if (Scene.ChoiceMode != 0) {
    if (!choiceCursor) return;
    int32_t option = Scene.ChoiceMode == 2 ? 1 : 0;
    // The last two terms sway the cursor by 0, 1 and 2 pixels, two frames each: frame 5 adds 2 -
    // 0, frame 6 adds 3 - 3.
    int32_t x = kTextX + option * kChoiceColumns * TextWidth(" ") + frame / 2 - (frame / 6) * 3;
    DrawFrame(kMarkSheet, kChoiceCursorFrame, x, 207, false);
    MessageWindow.CursorShown = true;
  } else if (moreArrow) {
    DrawFrame(kMarkSheet, kMoreArrowFrame, 225, 222 + frame / 3 - (frame / 6) * 2, false);
    MessageWindow.ArrowShown = true;
  }
}

bool DrawWithMarks(int32_t style, bool choiceCursor, bool moreArrow) {
  MessageWindow.CursorShown = false;
  MessageWindow.ArrowShown = false;
  bool complete = DrawLines(style, true) == LinesShown(style);
  MessageWindow.Complete = complete;
  // The count grows after drawing and only while text is missing, so the marks wait for a later
  // call. From 0, a 7-byte message in style 0 is drawn with 0, 3, 6 and 9, and the fourth call
  // returns true.
  if (!complete) {
    Messages.RevealCount += kRevealStep;
    return false;
  }
  DrawMarks(choiceCursor, moreArrow);
  return true;
}

}  // namespace

void DrawMessageFrame() {
  ScreenGraphics.colour() = kBlack;
  ScreenGraphics.FillRect(0, 160, 240, 80);
  ScreenGraphics.colour() = kWhite;
  ScreenGraphics.FillRect(2, 162, 236, 76);
}

bool MessageRevealed(int32_t style) {
  return DrawLines(style, false) == LinesShown(style);
}

void RevealWholeMessage() {
  Messages.RevealCount = kRevealAll;
}

bool DrawMessage(int32_t style) {
  // Styles 1 and 2 show the text alone.
  return DrawWithMarks(style, style == 0, style == 0);
}

bool DrawMessageMarks(bool choiceCursor, bool moreArrow) {
  return DrawWithMarks(0, choiceCursor, moreArrow);
}

bool DrawMessageStyleMarks(int32_t style, bool choiceCursor, bool moreArrow) {
  return DrawWithMarks(style, choiceCursor, moreArrow);
}

bool PortraitOf(int32_t code, int32_t& set, int32_t& portrait) {
  if (code < 0 || code % 100 == kNoPortrait) return false;
  if (code < 20) {
    set = 0;
    portrait = code;
  } else if (code < kCyberPortraits) {
    set = 1;
    portrait = code - 20;
  } else {
    set = 2;
    portrait = code - 120;
  }
  // Codes 100 to 119 give a negative index, so false can come back with both outputs already
  // written. Code 125 gives set 2, portrait 5.
  return portrait >= 0;
}

void DrawPortrait(int32_t code) {
  MessageWindow.Portrait = -1;
  int32_t set = 0, portrait = 0;
  if (!PortraitOf(code, set, portrait)) {
    // Negative codes and no-portrait codes such as 31 and 131 stay silent; only 100 to 119 reach
    // the warning.
    if (code >= 0 && code % 100 != kNoPortrait)
      LogWarnOnce(fmt::format("portrait-{}", code),
                  fmt::format("Portrait code {} names no portrait; none drawn", code));
    return;
  }
  int32_t sheet = kPortraitSheets[set];
  if (portrait >= FrameCount(sheet)) {
    LogWarnOnce(fmt::format("portrait-{}", code),
                fmt::format("Portrait code {} is past the {} portraits of sheet {}; none drawn",
                            code, FrameCount(sheet), sheet));
    return;
  }
  ScreenGraphics.colour() = code < kCyberPortraits ? kWhite : kCyberFrame;
  ScreenGraphics.FillRect(7, 176, 40, 46);
  DrawFrame(sheet, portrait, 8, 177, false);
  MessageWindow.Portrait = code;
}

}  // namespace vyr
