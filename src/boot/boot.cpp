// The boot sequence: power-on screens, the data load under its progress rows, the closing
// wipe and the run-time initialisation.
#include "boot/boot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "boot/boot_sheets.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "world/field.h"
#include "world/hub.h"
#include "online/ranking_requests.h"
#include "resources/installers.h"
#include "resources/resource_index.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "runtime/colours.h"
#include "runtime/clock.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/key_wait.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "runtime/sound.h"
#include "runtime/text.h"

namespace vyr {

BootRecord Boot;

void ResetBoot() {
  Boot = BootRecord{};
}

namespace {

constexpr int32_t kWorkBufferBytes = 128000;
constexpr const char* kRowLabels[kBootRowCount] = {
    "solvar.dat:", "chip.dat:", "navi.dat:", "folder.dat:"};

using RowProgress = std::function<void(int32_t row, int32_t percent)>;

std::span<const uint8_t> Segment(int32_t k) {
  return Store.DataSegments[size_t(k)];
}

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

void Text(uint32_t colour, std::string_view text, int32_t x, int32_t y) {
  ScreenGraphics.colour() = colour;
  DrawStringBottom(text, x, y);
}

int32_t Centred(std::string_view text) {
  return (240 - TextWidth(text)) / 2;
}

// The animations run on the millisecond clock and present without pacing. A virtual clock
// does not move while the program draws, so each pass lets it move on a little.
void NextAnimationPass() {
  const int64_t now = CurrentClock().NowNs();
  CurrentClock().IdleUntilNs(now + 16'000'000);
}

// A black band from the middle line, h = base + elapsed / 3 up to `cap`, for `ms`.
void BandAnimation(int64_t startMs, int32_t ms, int32_t base, int32_t cap) {
  for (;;) {
    const int64_t elapsed = std::min<int64_t>(NowMs() - startMs, ms);
    const int32_t h = std::min<int32_t>(base + int32_t(elapsed / 3), cap);
    Fill(kBlack, 0, 120 - h / 2, 240, h);
    PresentNow();
    if (elapsed >= ms) return;
    NextAnimationPass();
  }
}

void DrawRowProgress(int32_t row, int32_t percent) {
  if (row < 0 || row >= kBootRowCount || Boot.RowDone[size_t(row)]) return;
  Boot.RowProgress[size_t(row)] = percent;
  Fill(kWhite, 111, 98 + 15 * row, std::min(percent, 100), 2);
  PresentNow();
  if (percent < 100) return;
  Boot.RowDone[size_t(row)] = true;
  PresentAndWait(50);
  Fill(kBlack, 101, 95 + 15 * row, 240, 12);
  Text(kGreen, "Done.", 106, 106 + 15 * row);
  if (row == 3) Text(kGreen, "Done.", 121, 91);
}

void PowerOnScreens() {
  Fill(kWhite, 0, 0, 240, 240);
  Boot.TimingReferenceMs = NowMs();
  BandAnimation(Boot.TimingReferenceMs, 480, 0, 160);
  PresentAndWait(-1);
  Text(kGrey, "ZAV Operating System", Centred("ZAV Operating System"), 56);
  Text(kGrey, "Don't press the power key.", 5, 196);
  DrawPowerOnIcons();
  PresentAndWait(300);
  Text(kGrey, "SOLVAR.QEL starting now...", 5, 76);
  PresentAndWait(300);
}

void ApplySoundLevel(int32_t level) {
  // An out-of-range word plays as the loudest setting; the options menu rewrites it.
  Sound.MasterLevel = level >= 0 && level <= 3 ? level : 0;
  SetMasterVolume(Sound.MasterLevel);
}

// Header word 49 is 0: the handset would download its data now. There is no such service, so
// the player is told and the run ends.
[[noreturn]] void DownloadPath(AppContext& app) {
  LogMessage(LogLevel::Critical, "UNIMPLEMENTED: CpCanvas::NetData()", LogCategory::Assert);
  Store.ScratchpadHeader[kHeaderSoundLevel] = 1;
  ApplySoundLevel(1);
  Store.ScratchpadHeader[kHeaderBusterMax] = 0;
  Boot.BusterMax = 0;
  Text(kGrey, "Initial download:", 5, 106);
  Text(kGrey, "Connecting...", 150, 106);
  Fill(kGrey, 60, 111, 102, 6);
  Fill(kBlack, 61, 112, 100, 4);
  for (int32_t third = 1; third <= 3; ++third) {
    Fill(kWhite, 61, 112, 100 * third / 3, 4);
    PresentNow();
  }
  Store.ScratchpadHeader[kHeaderScenarioBase] = kDownloadScenarioBase;
  InstallScenario(1);
  TaskStatus() = -1;
  Fill(kBlack, 150, 90, 240, 16);
  Text(kRed, "ERROR!", 150, 106);
  const int32_t x = Centred("Network connection failed.");
  Text(kGrey, "Network connection failed.", x, 140);
  Text(kGrey, "Complete.", x, 155);
  Text(kGrey, "Press any key.", Centred("Press any key."), 170);
  PresentAndWait(100);
  Input.KeyEvent = 0;
  if (!WaitForAnyKey(app, 100)) {
    LogError("The download error screen waits for a key, and the input script has none left");
  }
  EndProcess(1);
}

void DataLoadScreen() {
  Fill(kBlack, 0, 0, 240, 240);
  PresentAndWait(300);
  Text(kGrey, "Loading data...", 5, 91);
  PresentAndWait(300);
  for (int32_t r = 0; r < kBootRowCount; ++r) {
    Text(kGrey, kRowLabels[r], 15, 106 + 15 * r);
    Fill(kGrey, 109, 97 + 15 * r, 2, 4);
    Fill(kGrey, 211, 97 + 15 * r, 2, 4);
    Fill(kBlack, 110, 98 + 15 * r, 102, 2);
    Fill(0xFF505050, 111, 98 + 15 * r, 100, 2);
    if (r < 3) PresentAndWait(150);
  }
}

void BuildTables(const RowProgress& row) {
  auto report = [&](int32_t r, int32_t p) {
    if (row) row(r, p);
  };
  // Step 0: the segment offsets were worked out when the segments were loaded.
  for (int32_t k = 0; k < kSegmentCount; ++k) report(0, (10 * k + 10) / 37);
  // Steps 1 to 3: the sprite sheets.
  LoadBootSheets(report);
  LoadPlacePicture(0);
  // Steps 4 to 16: the game tables.
  DecodeProgramAdvances(Segment(20));
  report(2, 38);
  DecodeChipEntries(Segment(21), [&](int32_t k) {
    if ((k + 1) % 20 == 0) report(2, (k + 1) / 20 + 38);
  });
  DecodeActions(Segment(24), [&](int32_t k) {
    if ((k + 1) % 10 == 0) report(2, ((k + 1) / 10 * 50) / 26 + 50);
  });
  DecodeAttackPatterns(Segment(25));
  DecodeChipData(Segment(23), Segment(22), [&](int32_t k) {
    if (k % 10 == 0) report(3, int32_t(std::floor(1.4287 * (k / 10))));
  });
  DecodeBattleSetUps(Segment(26));
  DecodeSpawnTriples(Segment(27), [&](int32_t k) {
    if (k % 10 == 0) report(3, int32_t(std::floor(2.1433 * (k / 10 + 1))) + 35);
  });
  const std::vector<uint8_t>* se01 = FindResource("data/new/tab/se01.dat");
  DecodeSpawnWords(se01 ? std::span<const uint8_t>(*se01) : std::span<const uint8_t>());
  DecodeVirusInit(Segment(28));
  DecodeMailList(Segment(8), Segment(9));
  DecodeVirusRecords(Segment(36));
  report(3, 100);
  DecodeItemNames(Segment(18), Segment(19));
  // The battle set-up's encounter, layout and name tables (read when a battle starts).
  DecodeVirusNames(Segment(29));
  DecodeEncounters(Segment(31));
  DecodePanelLayouts(Segment(32));
}

void ClosingSequence(AppContext& app) {
  RebuildOwnedItems();
  PresentAndWait(350);
  for (int32_t m = 0; m < 7; ++m) {
    Fill(kBlack, 0, 40, 240, 15 * m + 21);
    PresentAndWait(100);
  }
  Fill(kBlack, 0, 40, 240, 160);
  PresentAndWait(100);
  DecodeVirusStats(Segment(30));
  BandAnimation(NowMs(), 240, 160, 240);
  PresentAndWait(800);
  LoadPlacePicture(21);
  LoadInterfaceImages();
  InitialiseRunTimeTables();
  LoadGame();
  LoadArea(Player.CurrentArea, true);
  RebuildPackList();
  RebuildOwnedItems();
  LoadPlacePicture(20);
  const int64_t until = Boot.TimingReferenceMs + 1000;
  while (NowMs() < until) {
    PumpEvents(app);
    CurrentClock().IdleUntilNs(until * 1'000'000);
    if (NowMs() < until) SleepMs(1);
  }
  PresentNow();
  PresentAndWait(100);
}

}  // namespace

void BuildGameTables() {
  BuildTables({});
}

void InitialiseRunTimeTables() {
  for (int32_t k = 0; k < kItemCount; ++k) Items.ItemTable[size_t(k)] = (k / 5) | (k % 5) << 8;
  for (auto& folder : Chips.Folder) {
    folder.Entries = kDefaultFolder;
    folder.Undrawn = kFolderSize;
  }
  World.FieldBackdrop = {155, 255, 210};
}

void BootSequence(AppContext& app) {
  LoadHeader();
  ApplySoundLevel(Store.ScratchpadHeader[kHeaderSoundLevel]);
  Boot.BusterMax = Store.ScratchpadHeader[kHeaderBusterMax] != 0 ? 1 : 0;
  // A save whose data was never downloaded has empty segments, which the segment load would
  // refuse; such a save goes to the download path instead, so the word is tested first.
  const bool dataPresent = Store.ScratchpadHeader[kHeaderDataPresent] != 0;
  if (dataPresent) LoadDataSegments();
  BuildResourceIndex();
  // The backups hold the file as it was before this run first wrote it (the flush below).
  BackUpScratchpadFile();
  PowerOnScreens();
  // A first start gives the installation its service numbers; the flush below stores them.
  ChooseInstallationIds();
  FlushHeader();
  Store.ScratchpadHeader[kHeaderServiceMonth] = 1;
  TaskStatus() = 0;
  Boot.WorkBuffer.assign(kWorkBufferBytes, 0);
  if (!dataPresent) DownloadPath(app);
  DataLoadScreen();
  Boot.WorkBuffer.clear();
  Boot.WorkBuffer.shrink_to_fit();
  BuildTables(DrawRowProgress);
  ClosingSequence(app);
}

}  // namespace vyr
