// Painting the battle: panels into the offscreen panel image, the field with its actors, the
// navi, viruses, attack and field objects, the chip queue and the HP box, and the darkening of
// the field around an announcement. Painting never changes the engine's rules state.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"

namespace vyr {

// Sheets the battle draws from.
inline constexpr int32_t kNaviSheet = 0;
inline constexpr int32_t kVirusSheet = 1;
inline constexpr int32_t kAttackSheet = 2;
inline constexpr int32_t kFieldObjectSheet = 3;
inline constexpr int32_t kChipIconSheet = 4;
inline constexpr int32_t kPanelSheet = 42;
inline constexpr int32_t kBattleHudSheet = 43;

// The virus sheet's animations come in a block of eight per kind (animation 8 x kind + slot).
// A slot the sheet does not fill shows the still frame 4 x kind + pose instead.
inline constexpr int32_t kVirusAnimsPerKind = 8;
enum VirusAnimSlot : int32_t {
  kVirusAnimIdle = 0,
  kVirusAnimAlert = 1,     // kind 1 has seen the navi
  kVirusAnimAttack = 2,    // the attack animation when the attack names no other
  kVirusAnimDeleting = 3,  // every kind its own
  kVirusAnimShielded = 4,  // kind 12 behind its barrier
  kVirusAnimShield = 5,    // kind 8 raising its shield
  kVirusAnimAttack2 = 6,   // further attack animations an attack may name
  kVirusAnimAttack3 = 7,
};

// Colour word (0xAABBGGRR) of an RGB triple.
constexpr uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | uint32_t(b & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(r & 255);
}

void PaintPanel(const PanelRecord& p);
// Repaints the panel image where the engine changed it (all of it after a set-up or a colour
// change).
void RefreshPanelImage();
void PaintField(int32_t pass);
void DarkenField(bool brighten, int32_t step);
void PaintNavi(int32_t pass);
void PaintChipQueue();
void PaintHpBox(int32_t x);
void PaintVirus(int32_t slot, int32_t pass);
void PaintAttack(int32_t slot, int32_t pass);
void PaintFieldObject(int32_t slot);
// The painting of an action frame after StepActionFrame: panel image, field, gauge, HP box,
// multi-delete banner, bands and the chip queue.
void PaintActionFrame();

}  // namespace vyr
