// The battle scene's frame: one phase runs per frame, in a fixed precedence (entry wipe, ending
// banner, results, game over, deletion, announcement, action), and the ways out of a battle.
#include "battle/battle_scene.h"

#include <algorithm>

#include "battle/attacks.h"
#include "battle/battle_paint.h"
#include "battle/battle_scene_paint.h"
#include "battle/battle_scene_state.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_step.h"
#include "battle/chip_select.h"
#include "battle/viruses.h"
#include "boot/boot.h"
#include "world/field.h"
#include "world/hub.h"
#include "network/network_menu.h"
#include "scripts/scripts.h"
#include "online/online_state.h"
#include "resources/game_state.h"
#include "resources/ranking_series.h"
#include "resources/scene_state.h"
#include "resources/skill_effects.h"
#include "runtime/clock.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/random.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {

void LoadRankingEncounter(int32_t n) {
  BattleEnvironment.RankingViruses = {};
  BattleEnvironment.RankingPanels = {};
  if (n < 0 || n >= kRankEncounters) return;
  BattleEnvironment.RankingViruses = Ranking.RankVirusTable[size_t(n)];
  BattleEnvironment.RankingPanels = Ranking.RankPanelTable[size_t(n)];
}

namespace {

constexpr int32_t kNextEncounterWipe = 8;
constexpr int32_t kTitlePicture = 20;
constexpr int32_t kGameOverFrames = 100;

int32_t& TransitionCountdown() {
  return ScriptRequests.TransitionCountdown;
}

// Blocks, pumping nothing, until the clock reaches `deadlineMs` (fast-forward shortens it).
void WaitUntilMs(int64_t deadlineMs) {
  const int64_t left = deadlineMs - NowMs();
  if (left > 0) CurrentClock().SleepMs(left / SpeedDivisor());
}

// The words the set-up takes from the scene that asked for the battle.
void FillEnvironment(const BattleRequestRecord& r) {
  BattleEnvironment.FromPlace = Scene.ReturnMode == kModeLocationHub;
  const uint32_t c = Area.Backdrop;
  BattleEnvironment.AreaColour = {int32_t(c & 0xFF), int32_t(c >> 8 & 0xFF),
                                  int32_t(c >> 16 & 0xFF)};
  BattleEnvironment.ScriptedMarker = r.BattleKind != 0 ? 0 : -1;
  BattleEnvironment.BusterMax = Boot.BusterMax;
}

// Sets up the battle a scene asked for. False when the encounter is refused: the scene that
// asked is resumed instead of a battle that cannot run.
bool TakeBattleRequest() {
  const BattleRequestRecord r = SceneRequests.BattleRequest;
  SceneRequests.BattleRequest = BattleRequestRecord{};  // taken: nothing of it stays behind
  // The HP a script's battle gives back afterwards (operations 26 and 27) goes with the battle.
  const bool restoreHp = ScriptRequests.RestoreHpAfterBattle != 0;
  ScriptRequests.RestoreHpAfterBattle = 0;
  FillEnvironment(r);
  if (RankingSeries.RankingBattle != 0) LoadRankingEncounter(r.Encounter);
  Battle.WaveRow = std::clamp(r.WaveRow, 0, kWaveRows - 1);
  Battle.WaveIndex = std::clamp(r.WaveIndex, 0, kWaveEntries);
  const bool random = r.BattleKind == 0 && r.WaveIndex == 0;
  const int32_t special = random ? Field.SpecialEncounter : -1;
  Field.SpecialEncounter = -1;  // the battle holds it now
  const bool ready = SetUpBattle(r.Encounter, special);
  // The field's next threshold is drawn after the set-up's own draws, for every battle the
  // field, the hub or the network menu starts (a refused one too: the steps start again).
  DrawEncounterThreshold();
  if (!ready) {
    Scene.GameMode = Scene.ReturnMode;
    TransitionCountdown() = 0;
    return false;
  }
  const int32_t seriesHp = BattleScn.SeriesStartHp;
  BattleScn = BattleSceneRecord{};
  BattleScn.RandomBattle = random;
  BattleScn.RestoreHp = restoreHp;
  BattleScn.SavedHp = ScriptRequests.SavedHp;
  BattleScn.SeriesStartHp = r.WaveIndex <= 1 ? Player.HP : seriesHp;
  ChipSelect = ChipSelectRecord{};
  ChipSelect.Origins.fill(-1);
  if (TransitionCountdown() < 1) TransitionCountdown() = 1;
  return true;
}

void EntryWipe() {
  PaintBattleBackdrop();
  --TransitionCountdown();
  DrawBattleWipe(TransitionCountdown());
  FillBattleBands();
  if (TransitionCountdown() > 0) return;
  DrawHand(BattleFolder(), Battle.HandSize);
  Scene.GameMode = kModeChipSelect;
  Input.KeyEvent = 0;
  if (Battle.WaveIndex > 0) ChipSelect.ScreenAnim = 0;
}

void AddSeriesStatistics() {
  RankingSeries.SeriesDeleteTime += Battle.DeleteTime * 20 + 15 + RandomBelow(10);
  const int32_t bonus = Battle.MultiDeleteBonus;
  if (bonus == 2 || bonus == 3) ++RankingSeries.SeriesDoubleDeletes;
  if (bonus == 4 || bonus == 5) ++RankingSeries.SeriesTripleDeletes;
  RankingSeries.SeriesMoves += Battle.TimesMoved;
  RankingSeries.SeriesDamaged += Battle.TimesDamaged;
  RankingSeries.SeriesRecoveries += Battle.RecoveryUsed;
  RankingSeries.SeriesHpPercent = Navi.MaxHP > 0 ? Navi.HP * 100 / Navi.MaxHP : 0;
}

// A script's battle that asked for it gives the navi back the HP it had when the script asked.
void RestoreScriptedHp() {
  if (!BattleScn.RestoreHp) return;
  Player.HP = std::max(0, std::min(BattleScn.SavedHp, Player.MaxHP));
  BattleScn.RestoreHp = false;
}

// The music and the place for the scene a series (or a deletion ending one) returns to.
void EndSeriesMusic(bool deleted) {
  if (Scene.ReturnMode == kModeField) return PlayMusic(CurrentAreaMusic());
  if (RankingSeries.RankingBattle != 0) {
    // The network menu reads a cleared flag as a series fought to its end; its cursor on the
    // second answer asks whether to try again instead of scoring.
    RankingSeries.RankingBattle = 0;
    if (deleted) {
      NetMenu.NetCursor = 1;
      PlayMusic(3);
    } else {
      PlayMusic(6);
    }
    return;
  }
  PlayMusic(3);
  EnterPlace(Player.CurrentPlace, false);
}

void SeriesVictory() {
  if (RankingSeries.RankingBattle != 0) {
    RankingSeries.SeriesResultPending = 1;
    AddSeriesStatistics();
  }
  const int32_t index = Battle.WaveIndex;
  const int32_t next =
      index < kWaveEntries
          ? World.WaveTable[size_t(std::clamp(Battle.WaveRow, 0, kWaveRows - 1))][size_t(index)]
          : 0;
  if (next > 0) {
    ScreenGraphics.colour() = kBlack;
    ScreenGraphics.FillRect(0, 0, 240, 240);
    PresentNow();
    WaitUntilMs(BattleScn.VictoryTimeMs + kWaitAfterVictoryMs);
    const int32_t hp = Navi.HP;
    if (RankingSeries.RankingBattle != 0) LoadRankingEncounter(next);
    if (SetUpBattle(next)) {
      ChipSelect = ChipSelectRecord{};
      ChipSelect.Origins.fill(-1);
      Navi.HP = hp;
      ++Battle.WaveIndex;
      TransitionCountdown() = kNextEncounterWipe;
      return;
    }
    // A next encounter that cannot be set up (a damaged stored ranking file) ends the series
    // here; a ranking series cut short is not scored: the menu asks whether to try again.
    if (RankingSeries.RankingBattle != 0) NetMenu.NetCursor = 1;
  }
  Battle.WaveIndex = 0;
  Scene.GameMode = Scene.ReturnMode;
  WaitUntilMs(BattleScn.VictoryTimeMs + kWaitAfterVictoryMs);
  if (Scene.ReturnMode == kModeField) Player.HP = std::max(0, Navi.HP);
  RestoreScriptedHp();
  EndSeriesMusic(false);
  BattleScn.BattleFinished = 1;
}

void EndingBanner() {
  for (int32_t s = 0; s < kVirusSlots; ++s) UpdateVirus(s);
  RefreshPanelImage();
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  for (int32_t s = 0; s < kAttackSlots; ++s) UpdateAttack(s, true);
  PaintField(1);
  PaintHpBox(0);
  FillBattleBands();
  const int32_t old = Battle.VictoryCountdown++;
  if (old < -6) {
    const int32_t h = BannerHeight(old + 20);
    DrawFrameStrip(kBattleHudSheet, kVictoryBannerFrame, 60, 104, h);
    DrawFrameStrip(kBattleHudSheet, kVictoryBannerFrame + 1, 120, 104, h);
  }
  if (old != -1) return;
  if (Battle.WaveIndex >= 1) return SeriesVictory();
  RankingSeries.SeriesResultPending = 0;
  Battle.DeleteTime = Battle.DeleteTime * 20 + 15 + RandomBelow(10);
  BattleScn.BustingLevel = BustingLevel(Battle.DeleteTime);
  Battle.RewardEntry = ChooseReward(Battle.RewardVirus, BattleScn.BustingLevel);
  BattleScn.ResultsStep = 1;
  PaintResults();
  WaitUntilMs(BattleScn.VictoryTimeMs + kWaitAfterVictoryMs);
  PlayMusic(6);
}

void DeletionFrame() {
  if (Battle.DeletionStep == 1) {
    Battle.WaveIndex = 0;
    if (RankingSeries.SeriesResultPending != 0) {
      // A ranking series ends here instead of the game.
      RankingSeries.SeriesResultPending = 0;
      Scene.GameMode = Scene.ReturnMode;
      Player.HP = BattleScn.SeriesStartHp;
      EndSeriesMusic(true);
      BattleScn.BattleFinished = 0;
      Battle.DeletionStep = 0;
      return;
    }
  }
  PaintBattleBackdrop();
  PaintHpBox(0);
  FillBattleBands();
  const int32_t s = Battle.DeletionStep;
  if (s <= 15) {
    const int32_t h = DeletionBannerHeight(s - 1);
    DrawFrameStrip(kBattleHudSheet, kDeletionBannerFrame, 52, 104, h);
    DrawFrameStrip(kBattleHudSheet, kDeletionBannerFrame + 1, 128, 104, h);
  }
  if (s == 16) StopAllSound();
  if (s >= 16) {
    const int32_t z = (s - 16) * (s - 16);
    if (z < 81) {
      ScreenGraphics.colour() = kWhite;
      ScreenGraphics.FillRect(0, 112, 3 * z, 2);
      ScreenGraphics.FillRect(240 - 3 * z, 136, 3 * z, 2);
    } else {
      BattleScn.GameOverShown = 1;
      Battle.DeletionStep = 0;
    }
  }
  ++Battle.DeletionStep;
}

void GameOverFrame() {
  const int32_t p = Battle.DeletionStep;
  const int32_t h = p < 5 ? 4 * p : 18;
  ScreenGraphics.colour() = Rgb(45, 50, 89);
  ScreenGraphics.FillRect(0, 125 - (h + 4) / 2, 240, h + 4);
  DrawFrameStrip(kBattleHudSheet, kGameOverFrame, 120 - 56, 116 + 1, h);
  DrawFrameStrip(kBattleHudSheet, kGameOverFrame + 1, 120, 116 + 1, h);
  if (p > 4 && (Input.KeyEvent == KEY_A || p >= kGameOverFrames)) {
    BattleScn.GameOverShown = 0;
    Battle.DeletionStep = 0;
    LoadPlacePicture(kTitlePicture);
    PlayMusic(0);
    Scene.GameMode = kModeTitle;
    Input.KeyEvent = 0;
    return;
  }
  ++Battle.DeletionStep;
}

void AnnouncementFrame() {
  const int32_t a = Battle.ChipAnnounceTimer;
  const int32_t length = Battle.AnnounceLength;
  if (a <= 3) DarkenField(false, a - 1);
  StepAnnouncement();
  RefreshPanelImage();
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  PaintField(0);
  DrawFrame(kBattleHudSheet, kGaugeFrame, 48, 40, false);
  PaintHpBox(0);
  PaintChipQueue();
  if (a <= 14) {
    ScreenGraphics.colour() = kWhite;
    const int32_t x =
        (120 - TextWidth(Battle.AnnouncedName)) / 2 + (Battle.AnnounceOnEnemySide != 0 ? 120 : 0);
    DrawStringBottom(Battle.AnnouncedName, x, 80);
  }
  if (Battle.PendingCounter != 0) {
    ScreenGraphics.colour() = kWhite;
    DrawStringBottom("????", 5, 76);
  }
  FillBattleBands();
  if (a >= length) DarkenField(true, std::max(0, length - a + 4));
  if (Battle.ChipAnnounceTimer == 0) Input.KeyEvent = 0;
}

void ActionFrame() {
  ScreenGraphics.colour() = kBlack;
  const StepResult r = StepActionFrame(Input.KeyEvent, Input.HeldKeys);
  switch (r) {
    case StepResult::kOpenChipSelect:
      Scene.GameMode = kModeChipSelect;
      DrawHand(BattleFolder(), Battle.HandSize);
      return;
    case StepResult::kAnnouncement:
    case StepResult::kNaviDeleted:
      return;
    case StepResult::kVictory:
      BattleScn.VictoryTimeMs = NowMs();
      break;
    default:
      break;
  }
  PaintActionFrame();
}

}  // namespace

void ReturnFromBattle(bool keepNaviHp) {
  Scene.GameMode = Scene.ReturnMode;
  if (Scene.ReturnMode == kModeField) {
    PlayMusic(CurrentAreaMusic());
  } else {
    PlayMusic(3);
    EnterPlace(Player.CurrentPlace, false);
  }
  BattleScn.BattleFinished = 1;
  if (keepNaviHp) Player.HP = std::max(0, Navi.HP);
  RestoreScriptedHp();
}

void BattleScene() {
  if (SceneRequests.BattleRequest.Pending && !TakeBattleRequest()) return;
  if (TransitionCountdown() > 0) {
    EntryWipe();
  } else if (Battle.VictoryCountdown < 0) {
    EndingBanner();
  } else if (BattleScn.ResultsStep > 0) {
    ResultsFrame();
  } else if (BattleScn.GameOverShown != 0) {
    GameOverFrame();
  } else if (Battle.DeletionStep > 0) {
    DeletionFrame();
  } else if (Battle.ChipAnnounceTimer > 0) {
    AnnouncementFrame();
  } else {
    ActionFrame();
  }
  Input.KeyEvent = 0;
}

}  // namespace vyr
