// Collects the state of every subsystem into one JSON object.
#include "host/state_dump.h"

#include <algorithm>
#include <fstream>

#include "config/pc_settings.h"
#include "config/settings_overlay.h"
#include "game/boot_tables.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "game/scene_state.h"
#include "game/scripts.h"
#include "resources/messages.h"
#include "host/title.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/app.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/sound.h"

namespace vyr {

namespace {

// The tables the boot decoded, and the title's state.
void DumpBootTables(nlohmann::json& j) {
  j["ChipEntryTable"] = std::vector<int32_t>(Chips.ChipEntryTable.begin(),
                                             Chips.ChipEntryTable.begin() + kChipEntryCount);
  auto& chips = j["ChipData"] = nlohmann::json::array();
  for (int32_t k = 0; k < kChipDataCount; ++k) {
    const ChipDataRecord& c = Chips.ChipData[size_t(k)];
    chips.push_back({{"words",
                      {c.Number, c.Class, c.Byte1, c.Attack, c.Element, c.LowNibble,
                       c.DescriptionMessage, c.MemoryNeeded, c.Action}},
                     {"name", c.Name}});
  }
  j["ProgramAdvanceTable"] = GameTables.ProgramAdvanceTable;
  auto& items = j["ItemNames"] = nlohmann::json::array();
  for (const ItemNameRecord& item : Items.ItemNames) {
    items.push_back({{"value", item.Value}, {"amount", item.Amount}, {"name", item.Name}});
  }
  auto& mail = j["MailList"] = nlohmann::json::array();
  for (const MailRecord& m : GameTables.MailList) {
    mail.push_back({{"kind", m.Kind},
                    {"sender", m.Sender},
                    {"recipient", m.Recipient},
                    {"extra", m.Extra},
                    {"senderName", MailSenderName(m.Sender)},
                    {"recipientName", MailRecipientName(m.Recipient)},
                    {"subject", m.Subject}});
  }
  j["TitleCursor"] = Title.TitleCursor;
  j["TitleStep"] = Title.TitleStep;
  j["OptionsOpen"] = Title.OptionsOpen;
  j["HintFrames"] = Title.HintFrames;
}

}  // namespace

nlohmann::json DumpState() {
  nlohmann::json j;
  j["GameMode"] = Scene.GameMode;
  j["ReturnMode"] = Scene.ReturnMode;
  j["DialogueState"] = Scene.DialogueState;
  j["ChoiceMode"] = Scene.ChoiceMode;
  j["SceneRequest"] = Scene.SceneRequest;
  j["Script"] = {{"number", ScriptMachine.ScriptNumber},
                 {"bank", ScriptMachine.ScriptBank},
                 {"pc", ScriptMachine.ProgramCounter},
                 {"running", ScriptMachine.RunningFlag}};
  j["MessageWindow"] = {
      {"lines", MessageLinesUtf8()},         {"RevealCount", Messages.RevealCount},
      {"shown", MessageWindow.ShownBytes},   {"complete", MessageWindow.Complete},
      {"cursor", MessageWindow.CursorShown}, {"arrow", MessageWindow.ArrowShown},
      {"portrait", MessageWindow.Portrait}};
  j["FrameCounter"] = Frame.FrameCounter;
  j["FrameTimeMs"] = Frame.FrameTimeMs;
  j["KeyEvent"] = Input.KeyEvent;
  j["HeldKeys"] = Input.HeldKeys;
  j["Scale"] = DisplayScale();
  j["RandomState"] = {RandomState.s0, RandomState.s1, RandomState.s2, RandomState.s3};
  j["Sound"] = {{"MixerOpen", Sound.MixerOpen},
                {"CurrentMusic", Sound.CurrentMusic},
                {"MasterLevel", Sound.MasterLevel}};
  j["PcSettings"] = PcSettingsJson(PcSettings);
  j["SettingsOverlay"] = DumpSettingsOverlay();
  j["ScratchpadSize"] = Store.Scratchpad.size();
  j["ScratchpadHeader"] = Store.ScratchpadHeader;
  std::vector<int32_t> saveRecord;
  if (Store.Scratchpad.size() >= size_t(kSaveRecordOffset + 4 * kSaveRecordWords)) {
    for (int32_t w = 0; w < kSaveRecordWords; ++w) {
      saveRecord.push_back(ReadWordBE(kSaveRecordOffset + 4 * w));
    }
  }
  j["SaveRecord"] = saveRecord;
  std::vector<size_t> segmentSizes;
  for (const auto& segment : Store.DataSegments) segmentSizes.push_back(segment.size());
  j["SegmentSizes"] = segmentSizes;  // decoded sizes; the stored ones are header words 0..36
  j["TaskStatus"] = TaskStatus();
  j["CurrentArea"] = Player.CurrentArea;
  j["CurrentPlace"] = Player.CurrentPlace;
  j["PlayerX"] = Player.PlayerX;
  j["PlayerY"] = Player.PlayerY;
  j["Facing"] = Player.Facing;
  j["HP"] = Player.HP;
  j["MaxHP"] = Player.MaxHP;
  j["Varnos"] = Player.Varnos;
  j["Skorlets"] = Player.Skorlets;
  j["ChapterCounter"] = Progress.ChapterCounter;
  j["ChapterMarker"] = Progress.ChapterMarker;
  j["SkillCounts"] = Skills.SkillCounts;
  j["AttackLevel"] = Skills.AttackLevel;
  j["ChargeLevel"] = Skills.ChargeLevel;
  j["MegaLimit"] = Skills.MegaLimit;
  j["GigaLimit"] = Skills.GigaLimit;
  j["FolderIndex"] = Chips.FolderIndex;
  j["FoldersOwned"] = Chips.FoldersOwned;
  j["Folder"] =
      Chips.Folder[size_t(std::clamp(Chips.FolderIndex, 0, kFolderRecordCount - 1))].Entries;
  j["SaveMusicNumber"] = Progress.MusicNumber;
  j["ClearedRequests"] = Progress.ClearedRequests;
  j["RequestBoardIds"] = Progress.RequestBoardIds;
  DumpBootTables(j);
  j["MessageLines"] = MessageLinesUtf8();
  j["LastMessageNumber"] = Messages.LastMessageNumber;
  j["LastMessageSource"] = Messages.LastMessageSource;
  return j;
}

bool WriteStateDump(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << DumpState().dump(2) << '\n';
  out.close();
  if (!out) {
    LogError("Could not write the state dump to {}", path.string());
    return false;
  }
  return true;
}

}  // namespace vyr
