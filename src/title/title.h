// The title scene, with its menu, badges, chapter update dialogue and ending dialogue.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/app.h"

namespace vyr {

inline constexpr int32_t kHintFrameCount = 30;
inline constexpr int32_t kLastChapter = 8;

struct TitleRecord {
  int32_t TitleCursor = 0;  // menu line 0..3; during the ending dialogue its step 0..2
  int32_t TitleStep = 0;    // step of the title dialogue, 0..18
  uint8_t HintFrames = kHintFrameCount;
  // The dialogue (or ending) step whose message was fetched, -1 none: a fetch restarts the
  // message's reveal, so each step fetches once, when it is entered.
  int32_t FetchedStep = -1;
};
extern TitleRecord Title;
void ResetTitle();

// The scene step of the title (GameMode -2).
void RunTitleFrame(AppContext& app);

// The highest menu line: 3 when the update line can be chosen, else 2.
int32_t TitleLastLine();

}  // namespace vyr
