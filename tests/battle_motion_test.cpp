// Battle painting on the demo's own sheets, captured from an offscreen screen: the navi, a virus
// and an attack object drawn step by step from their animation tables, a void panel's face,
// panel changes shown during an announcement, the wave banner's two digits and the deletion
// banner's heights.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/attacks.h"
#include "battle/battle_paint.h"
#include "battle/battle_scene.h"
#include "battle/battle_scene_paint.h"
#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "battle/chip_select.h"
#include "battle/panels.h"
#include "battle/viruses.h"
#include "boot_content.h"
#include "boot/boot_tables.h"
#include "scripts/scripts.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/sprites.h"
#include "test_support.h"

namespace vyr::test {
namespace {

namespace fs = std::filesystem;

using Pixels = std::vector<uint8_t>;

// The first step t of an animation whose step t + 1 looks different, or -1.
int32_t ChangingStep(int32_t sheet, int32_t anim) {
  for (int32_t t = 0; t + 1 < 16; ++t) {
    const AnimStep a = AnimationStep(sheet, anim, t), b = AnimationStep(sheet, anim, t + 1);
    if (b.frame == kAnimEnd) return -1;
    if (a.frame != b.frame || a.dx != b.dx || a.dy != b.dy) return t;
  }
  return -1;
}

class BattleMotion : public DemoDataSuite {
 protected:
  void SetUp() override {
    app_ = &OffscreenApp(1);
    ResetScratchpadStore();
    ResetGameTables();
    ResetBootTables();
    ResetSkillEffects();
    ResetBattleState();
    ResetBattleSceneState();
    ResetSceneControl();
    ResetSceneRequests();
    ResetScripts();
    ASSERT_FALSE(ReadScratchpadFile(*data_ / "Vyr.sp", Store.Scratchpad));
    LoadHeader();
    ASSERT_FALSE(TryLoadDataSegments());
    DecodeBattleTablesFromStore();
    Images.Reset();
    ASSERT_TRUE(LoadSheetTables(Store.DataSegments[0]));
    ASSERT_EQ(LoadImagePackA(Store.DataSegments[1]), kPackASheets);
    ASSERT_EQ(LoadImagePackB(Store.DataSegments[2]), kPackBSheets);
    Navi.HP = Navi.MaxHP = 100;
    PanelAt(1, 1).Occupant = kOccupantNavi;
    Frame.FrameCounter = 0;
    Input = InputState{};
  }
  void TearDown() override {
    ResetBattleState();
    ResetBattleSceneState();
    ResetSceneControl();
    ResetSceneRequests();
    ResetScripts();
    ResetGameTables();
    ResetBootTables();
    ResetScratchpadStore();
  }

  // The screen cleared to black, `paint` run, and the screen's pixels.
  Pixels Shot(const std::function<void()>& paint) {
    ScreenGraphics.flipMode() = 0;
    ScreenGraphics.colour() = kBlack;
    ScreenGraphics.FillRect(0, 0, 240, 240);
    paint();
    int32_t w = 0, h = 0;
    return ScreenPixels(*app_, w, h);
  }
  // Step `t` of an animation drawn by hand at (x, y).
  Pixels Expected(int32_t sheet, int32_t anim, int32_t t, int32_t x, int32_t y, bool flip) {
    return Shot([&] {
      const AnimStep s = AnimationStep(sheet, anim, t);
      ScreenGraphics.flipMode() = flip ? 1 : 0;
      DrawFrame(sheet, s.frame, x + s.dx, y + s.dy, false);
      ScreenGraphics.flipMode() = 0;
    });
  }

  AppContext* app_ = nullptr;
};

// Two successive painted frames of each actor differ, and each is the step its table gives.
TEST_F(BattleMotion, ActorsArePaintedStepByStepFromTheirAnimationTables) {
  {
    SCOPED_TRACE("a virus idling");
    ASSERT_TRUE(InitVirus(0, 0, 4, 1, 0));
    const int32_t anim = kVirusAnimsPerKind * 0 + kVirusAnimIdle;
    const int32_t t = ChangingStep(kVirusSheet, anim);
    ASSERT_GE(t, 0) << "the demo's kind 0 has an idle animation that moves";
    Viruses.Slots[0].AnimStep = t;
    const Pixels a = Shot([] { PaintVirus(0, 1); });
    const Pixels b = Shot([] { PaintVirus(0, 1); });
    EXPECT_NE(a, b);
    EXPECT_EQ(a, Expected(kVirusSheet, anim, t, 160, 129, false));
    EXPECT_EQ(b, Expected(kVirusSheet, anim, t + 1, 160, 129, false));
  }
  {
    SCOPED_TRACE("the navi idling");
    const int32_t t = ChangingStep(kNaviSheet, 0);
    ASSERT_GE(t, 0);
    Navi.AnimStep = t;
    const Pixels a = Shot([] { PaintNavi(1); });
    const Pixels b = Shot([] { PaintNavi(1); });
    EXPECT_NE(a, b);
    EXPECT_EQ(a, Expected(kNaviSheet, 0, t, 40, 129, true));
    EXPECT_EQ(b, Expected(kNaviSheet, 0, t + 1, 40, 129, true));
  }
  {
    SCOPED_TRACE("a virus shot in flight");
    ASSERT_EQ(SpawnAttack(0, 188, 3, 1, 0, kOwnerByAction), 1);
    AttackObject& o = Attacks.Slots[0];
    const int32_t t = ChangingStep(kAttackSheet, o.Sprite);
    ASSERT_GE(t, 0);
    o.Frame = t;
    const Pixels a = Shot([] { PaintAttack(0, 1); });
    o.Frame = t + 1;
    const Pixels b = Shot([] { PaintAttack(0, 1); });
    EXPECT_NE(a, b);
    EXPECT_EQ(a, Expected(kAttackSheet, o.Sprite, t, 120, 129, false));
    EXPECT_EQ(b, Expected(kAttackSheet, o.Sprite, t + 1, 120, 129, false));
    // Drawn in its layer's pass only.
    EXPECT_EQ(Shot([] { PaintAttack(0, 2); }), Shot([] {}));
  }
}

// A void panel keeps its face: drawing the face again over the panel image changes nothing.
TEST_F(BattleMotion, AVoidPanelIsDrawnWithItsFaceButNoStatus) {
  PanelAt(1, 0).Status = PanelAt(1, 0).ShownStatus = kPanelVoid;
  BattleField.RepaintAll = true;
  RefreshPanelImage();
  const Pixels shown = Shot([] { ScreenGraphics.DrawImage(Canvases[0], 0, 0); });
  const Pixels withFace = Shot([] {
    DrawFrame(kPanelSheet, 0, 40, 105, true);
    ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  });
  EXPECT_EQ(shown, withFace);
}

// A panel broken during an announcement shows broken in that frame, not at the next action.
TEST_F(BattleMotion, APanelChangedDuringAnAnnouncementShowsAtOnce) {
  Battle.ChipAnnounceTimer = 5;
  Battle.AnnounceLength = 40;
  PanelRecord& p = PanelAt(4, 0);
  HitPanel(p, kPanelEffectBreak, 0);
  ASSERT_EQ(p.Status, kPanelBroken);
  Scene.GameMode = kModeBattle;
  BattleScene();
  EXPECT_EQ(p.ShownStatus, kPanelBroken);
}

// The wave banner shows two digits: wave 1 reads 01 (drawing the 0 again changes nothing).
TEST_F(BattleMotion, TheWaveBannerShowsTheTensDigit) {
  Battle.WaveIndex = 1;
  Battle.DeleteTime = 0;
  ChipSelect.ScreenAnim = 8;
  const Pixels shown = Shot([] { ChipSelectStep(); });
  ChipSelect.ScreenAnim = 8;
  const Pixels withZero = Shot([] {
    ChipSelectStep();
    DrawFrameStrip(kBattleHudSheet, kWaveDigitFrame, 112, 104, BannerHeight(8));
  });
  EXPECT_EQ(shown, withZero);
}

TEST_F(BattleMotion, TheDeletionBannerGrowsByItsOwnHeights) {
  const int32_t want[] = {4, 9, 16, 18, 16, 16, 16};
  for (int32_t step = 0; step < 7; ++step) EXPECT_EQ(DeletionBannerHeight(step), want[step]);
}

}  // namespace
}  // namespace vyr::test
