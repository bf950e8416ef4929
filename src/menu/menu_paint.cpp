// The terminal menu's pages, painted from the menu's records: lists of sixteen-pixel rows
// with chip icons from the chip-icon sheet and the pointer of the mark sheet, and the message
// window below with the help line or the open dialog.
#include "menu/menu_paint.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "boot/boot_tables.h"
#include "scripts/message_window.h"
#include "menu/folder_rules.h"
#include "menu/menu_state.h"
#include "menu/navi_skills.h"
#include "resources/game_state.h"
#include "resources/pack_list.h"
#include "resources/pack_rules.h"
#include "resources/skill_effects.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {

// Paints the terminal menu: PaintTerminalMenu picks one page by MenuPage for the upper 160 lines,
// then fills the lower 80 and draws the message window there. A page is painted from the menu,
// chip, item and player records, back to front: background, row bars, then text and icons, since
// later drawing covers earlier. Scrolling lists add their scroll value to a row number from 0 to 7
// to find the record to show. Input is not handled here, and the one menu value written back is
// LibraryScroll.
const char* const kMenuEntryLabels[6] = {"ChipFolder", "Library", "FullEnergy",
                                         "Solvar",     "E-Mail",  "Save"};

namespace {

constexpr int32_t kChipIconSheet = 4;
constexpr int32_t kMarkSheet = 44;
constexpr int32_t kPointerFrame = 33;
constexpr int32_t kTitleY = 3;
constexpr int32_t kFirstRowY = 22;
// With kFirstRowY, the eight list rows start at y 22, 38 and so on to 134.
constexpr int32_t kRowStep = 16;
// The top page's six entries are bars two pixels taller than list rows, one under the next.
constexpr int32_t kTopEntryStep = kRowStep + 2;
constexpr uint32_t kBackdrop = 0xFF402010;
constexpr uint32_t kPanel = 0xFFF8F0E8;
constexpr uint32_t kHighlight = 0xFF80E0FF;
constexpr uint32_t kMarked = 0xFF90FF90;
constexpr uint32_t kDim = 0xFF808080;
constexpr uint32_t kRegular = 0xFF2060FF;
// Lies between the code letter at 160 and the attack that ends at 232. The folder page puts its
// "R" in the same column.
constexpr int32_t kPackCopiesX = 176;

// The library's categories: first chip number shown and how many.
constexpr int32_t kLibraryFirst[4] = {2, 125, 177, 181};
// With the first numbers above, these make four touching ranges: 2 to 124, 125 to 176, 177 to 180
// and 181 to 208. A changed size shifts the starts after it.
constexpr int32_t kLibrarySize[4] = {123, 52, 4, 28};
constexpr const char* kLibraryNames[4] = {"Standard", "Mega", "Giga", "Advance"};

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The colour is state of ScreenGraphics and stays set after the call, so Fill and Text both set
  // it before they draw.
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

void Text(uint32_t colour, const std::string& text, int32_t x, int32_t y) {
  ScreenGraphics.colour() = colour;
  DrawStringTop(text, x, y);
}

void TextRight(uint32_t colour, const std::string& text, int32_t right, int32_t y) {
  // The width is measured first: text 18 pixels wide with right at 232 starts at 214.
  Text(colour, text, right - TextWidth(text), y);
}

int32_t RowY(int32_t row) {
  return kFirstRowY + kRowStep * row;
}

// The list panel, its title and the page's position in a long list.
void Panel(const std::string& title, const std::string& right = std::string()) {
  // Covers the whole page area, so Panel has to run before the rows are drawn.
  Fill(kBackdrop, 0, 0, 240, 160);
  Text(kWhite, title, 6, kTitleY);
  if (!right.empty()) TextRight(kWhite, right, 234, kTitleY);
  // Runs from y 20 for 16 * 8 + 4 = 132 pixels, which leaves a narrow margin above and below the
  // eight rows.
  Fill(kPanel, 2, kFirstRowY - 2, 236, kRowStep * kMenuRows + 4);
}

void RowBar(int32_t row, uint32_t colour) {
  // Starts one pixel above the text, level with the chip icon. Neighbouring bars touch without
  // overlapping: row 0 covers y 21 to 36 and row 1 covers 37 to 52.
  Fill(colour, 3, RowY(row) - 1, 234, kRowStep);
}

// The pointer beside a row drawn from `y` down.
void PointerAt(int32_t x, int32_t y) {
  // Gives 0 for three frames and 1 for the next three: frame 7 gives 2 - 2 = 0 and frame 10 gives
  // 3 - 2 = 1.
  const int32_t bounce = Frame.FrameCounter / 3 - (Frame.FrameCounter / 6) * 2;
  DrawFrame(kMarkSheet, kPointerFrame, x + bounce, y + 2, false);
}

void Pointer(int32_t x, int32_t row) {
  PointerAt(x, RowY(row));
}

int32_t TopEntryY(int32_t entry) {
  // The sixth entry starts at 22 + 18 * 5 = 112 and ends at 129, inside the 160 lines of the page.
  return kFirstRowY + kTopEntryStep * entry;
}

// A chip row: icon, name, code letter and attack (or what `right` says).
void ChipRow(int32_t entry, int32_t row, int32_t x, const std::string& right) {
  const int32_t word = Chips.ChipEntryTable[size_t(std::clamp(entry, 0, kChipEntryCount - 1))];
  // The word holds the code in its low byte and the chip number in the next: 0x0502 is chip 5 with
  // code 2. The number picks both the icon frame and the name.
  const int32_t number = word >> 8 & 0xFF;
  const ChipDataRecord& chip = BootTables.ChipData[size_t(number)];
  DrawFrame(kChipIconSheet, number, x, RowY(row) - 1, false);
  Text(kBlack, chip.Name, x + 18, RowY(row));
  Text(kBlack, ChipCodeLetter(word & 0xFF), 160, RowY(row));
  TextRight(kBlack, right, 232, RowY(row));
}

std::string AttackText(int32_t entry) {
  const int32_t attack = BootTables.ChipData[size_t(ChipNumberOfEntry(entry))].Attack;
  // A chip without a positive attack value shows a dash instead of 0.
  return attack > 0 ? fmt::format("{}", attack) : std::string("-");
}

void PaintTop() {
  const auto& m = TerminalMenu;
  Fill(kBackdrop, 0, 0, 240, 160);
  Text(kWhite, "Terminal", 6, kTitleY);
  for (int32_t i = 0; i < kMenuEntryCount; ++i) {
    Fill(i == m.TopCursor ? kHighlight : kPanel, 20, TopEntryY(i), 100, kTopEntryStep);
    Text(kBlack, kMenuEntryLabels[i], 26, TopEntryY(i) + 2);
  }
  // The pointer follows the entries' own step, not the list rows'.
  PointerAt(8, TopEntryY(m.TopCursor));
  // Beside the entries: what the player would want to check before choosing one.
  Text(kWhite, fmt::format("HP {}/{}", Player.HP, Player.MaxHP), 130, RowY(0));
  Text(kWhite, fmt::format("FullEnergy x{}", Player.FullEnergy), 130, RowY(1) + 4);
  Text(kWhite, fmt::format("Folder {}", Chips.FolderIndex + 1), 130, RowY(2) + 8);
  // The clamp keeps the shift below within the flags of existing mails.
  const int32_t mails = std::clamp(Progress.MailCount, 0, kMailCount);
  int32_t unread = 0;
  // Adds 1 for each clear bit: three mails with flags 0b101 give one unread.
  for (int32_t i = 0; i < mails; ++i) unread += (Progress.MailReadFlags >> i & 1) == 0;
  Text(kWhite, fmt::format("Mail {} new", unread), 130, RowY(3) + 12);
}

void PaintFolderList() {
  const auto& m = TerminalMenu;
  Panel("ChipFolder");
  // At least one folder is listed, even when the record says none.
  const int32_t owned = std::clamp(Chips.FoldersOwned, 1, kMaxFoldersOwned);
  for (int32_t f = 0; f < owned; ++f) {
    if (f == m.FolderCursor) RowBar(f, kHighlight);
    Text(kBlack, fmt::format("{}: View Folder", f + 1), 20, RowY(f));
    TextRight(kBlack,
              fmt::format("{}/30{}", FolderChipCount(f), f == Chips.FolderIndex ? " *" : ""), 232,
              RowY(f));
  }
  Pointer(6, m.FolderCursor);
}

void PaintFolderEdit() {
  const auto& m = TerminalMenu;
  const FolderRecord& f = Chips.Folder[size_t(m.FolderCursor)];
  Panel(fmt::format("Folder {}", m.FolderCursor + 1),
        fmt::format("{}/30  M{} G{}", FolderChipCount(m.FolderCursor), f.MegaCount, f.GigaCount));
  for (int32_t row = 0; row < kMenuRows; ++row) {
    // The cursor and the mark are compared as folder places, not screen rows, so their bars scroll
    // with the list.
    const int32_t place = m.EditScroll + row;
    if (place >= kFolderSize) break;
    if (place == m.EditCursor) RowBar(row, kHighlight);
    // Painted after the cursor bar, so a marked place under the cursor shows the mark's colour.
    if (place == m.MarkedPlace) RowBar(row, kMarked);
    Text(kDim, fmt::format("{:2}", place + 1), 4, RowY(row));
    const int32_t entry = f.Entries[size_t(place)];
    if (entry == 0) {
      Text(kDim, "----", 40, RowY(row));
      continue;
    }
    ChipRow(entry, row, 22, AttackText(entry));
    if (f.RegularFlag != 0 && f.RegularPlace == place) Text(kRegular, "R", 176, RowY(row));
  }
  if (m.MenuSubState == kDialogSort) {
    // Drawn after the rows so that it covers them. The black box is two pixels larger on each side
    // than the panel and forms its border; the height allows for seven lines of 14 pixels.
    Fill(kBlack, 130, 20, 104, 8 + 14 * (kSortKeyCount + 1));
    Fill(kPanel, 132, 22, 100, 4 + 14 * (kSortKeyCount + 1));
    for (int32_t k = 0; k <= kSortKeyCount; ++k) {
      // The line after the last sort key is the undo choice, so SortCursor equal to kSortKeyCount
      // stands for it and must not index the labels.
      const std::string label = k < kSortKeyCount ? kSortKeyLabels[k] : "Undo edits";
      if (k == m.SortCursor) Fill(kHighlight, 133, 23 + 14 * k, 98, 14);
      Text(kBlack, label, 138, 24 + 14 * k);
    }
    // The direction mark stays on the first line, whichever key the cursor is on.
    TextRight(kBlack, m.SortDescending ? "v" : "^", 228, 24);
  }
}

void PaintPack() {
  const auto& m = TerminalMenu;
  Panel("Pack", fmt::format("{} kinds", Chips.PackListLength));
  if (Chips.PackListLength == 0) Text(kDim, "The pack is empty.", 20, RowY(0));
  for (int32_t row = 0; row < kMenuRows; ++row) {
    const int32_t index = m.PackScroll + row;
    // Rows past PackListLength are not part of the list, so the loop stops before reading them.
    if (index >= Chips.PackListLength) break;
    if (index == m.PackCursor) RowBar(row, kHighlight);
    if (index == m.MarkedRow) RowBar(row, kMarked);
    const int32_t entry = Chips.PackList[size_t(index)];
    // The attack at the right, as in the folder rows, so the two lists compare at a glance;
    // the copies held stand between the code letter and the attack.
    ChipRow(entry, row, 6, AttackText(entry));
    Text(kDim, fmt::format("x{}", PackCopies(entry)), kPackCopiesX, RowY(row));
  }
}

void PaintLibrary() {
  auto& m = TerminalMenu;
  const int32_t c = std::clamp(m.LibraryCategory, 0, 3);
  Panel(fmt::format("Library: {}", kLibraryNames[c]),
        fmt::format("{}/{}", Chips.LibraryCounts[size_t(c)], kLibrarySize[c]));
  // Keeps the last page full: 123 chips allow a scroll of at most 115, and a category of 4 allows
  // only 0. The result is stored, so a scroll value left from a longer category is corrected here.
  m.LibraryScroll = std::clamp(m.LibraryScroll, 0, std::max(kLibrarySize[c] - kMenuRows, 0));
  for (int32_t row = 0; row < kMenuRows; ++row) {
    const int32_t i = m.LibraryScroll + row;
    if (i >= kLibrarySize[c]) break;
    const int32_t number = kLibraryFirst[c] + i;
    Text(kDim, fmt::format("{:3}", i + 1), 6, RowY(row));
    // An unseen chip keeps its position number but shows neither icon nor name.
    if (Chips.LibrarySeen[size_t(number)] == 0) {
      Text(kBlack, "??", 50, RowY(row));
      continue;
    }
    DrawFrame(kChipIconSheet, number, 32, RowY(row) - 1, false);
    Text(kBlack, BootTables.ChipData[size_t(number)].Name, 50, RowY(row));
  }
}

void PaintMail() {
  const auto& m = TerminalMenu;
  const int32_t count = std::clamp(Progress.MailCount, 0, kMailCount);
  // Keeps the index inside MailList whatever the cursor holds; the sender is looked up only when
  // there is mail.
  const int32_t shown = std::clamp(m.MenuCursor, 0, kMailCount - 1);
  Panel("E-Mail",
        count == 0
            ? std::string()
            : fmt::format("From {}", MailSenderName(GameTables.MailList[size_t(shown)].Sender)));
  if (count == 0) Text(kDim, "No e-mail.", 20, RowY(0));
  for (int32_t row = 0; row < kMenuRows; ++row) {
    const int32_t i = m.MailScroll + row;
    if (i >= count) break;
    if (i == m.MenuCursor) RowBar(row, kHighlight);
    // The flags run opposite to the rows: with 5 mails, row 0 reads bit 4 and row 4 reads bit 0.
    // Code that sets a flag from a row must use the same reversal.
    const bool read = (Progress.MailReadFlags >> (count - 1 - i) & 1) != 0;
    if (!read) Text(kRegular, "New", 4, RowY(row));
    Text(kBlack, GameTables.MailList[size_t(i)].Subject, 34, RowY(row));
  }
}

std::string ItemName(int32_t index) {
  // The low byte of an item word is its kind. A kind outside the name table shows as "?" instead
  // of reading past its end.
  const int32_t kind = Items.ItemTable[size_t(index)] & 0xFF;
  return kind < kItemKindCount ? BootTables.ItemNames[size_t(kind)].Name : std::string("?");
}

void PaintNavi() {
  const auto& m = TerminalMenu;
  Fill(kBackdrop, 0, 0, 240, 160);
  Text(kWhite, "Solvar", 6, kTitleY);
  TextRight(kWhite, fmt::format("HP {}/{}", Player.HP, Player.MaxHP), 234, kTitleY);
  Text(kWhite, fmt::format("Charge LV{}", Skills.ChargeLevel), 6, 20);
  Text(kWhite, fmt::format("Attack LV{}", Skills.AttackLevel), 120, 20);
  Text(kWhite, "Skills", 6, 38);
  TextRight(kWhite, fmt::format("{}/{}", Items.UsedCapacity, Items.SkillCapacity), 234, 38);
  Fill(kPanel, 2, 54, 236, 104);
  const int32_t equipped = std::clamp(Items.EquippedCount, 0, kSkillSlotCount);
  // Up to five equipped skills, then the row that opens the skill list.
  const int32_t first = std::max(0, std::min(m.SkillCursor - 4, equipped - 5));
  // The window of six follows the cursor but stops at the end: with 8 skills and the cursor on 8,
  // first is min(4, 3) = 3, so rows 3 to 8 show. With five skills or fewer, first is 0.
  for (int32_t row = 0; row < 6; ++row) {
    const int32_t i = first + row;
    if (i > equipped) break;
    const int32_t y = 56 + 16 * row;
    if (i == m.SkillCursor) Fill(kHighlight, 3, y - 1, 234, 16);
    // The row one past the last skill is the link to the list, so it must be handled before
    // EquippedSkills is read.
    if (i == equipped) {
      Text(kRegular, "Skill List", 20, y);
      continue;
    }
    const int32_t index = Items.EquippedSkills[size_t(i)];
    Text(kBlack, ItemName(index), 20, y);
    TextRight(kBlack, fmt::format("{}", SkillCost(index)), 232, y);
  }
}

void PaintSkillList() {
  const auto& m = TerminalMenu;
  const auto skills = OwnedSkills();
  Panel("Skill List", fmt::format("{}/{}", Items.UsedCapacity, Items.SkillCapacity));
  if (skills.empty()) Text(kDim, "No skills owned.", 20, RowY(0));
  for (int32_t row = 0; row < kMenuRows; ++row) {
    const int32_t i = m.SkillScroll + row;
    if (i >= int32_t(skills.size())) break;
    // The cursor counts positions in the list from OwnedSkills, not ItemTable indexes; skills[i]
    // turns one into the other. MenuCursor is used here, while SkillCursor belongs to the page of
    // equipped skills.
    if (i == m.MenuCursor) RowBar(row, kHighlight);
    const int32_t index = skills[size_t(i)];
    // Bits 16 to 23 of the item word hold the number owned, shown after the number equipped:
    // 0x00030007 is kind 7 with 3 owned.
    const int32_t owned = Items.ItemTable[size_t(index)] >> 16 & 0xFF;
    Text(kBlack, ItemName(index), 8, RowY(row));
    Text(kDim, fmt::format("cost {}", SkillCost(index)), 140, RowY(row));
    TextRight(kBlack, fmt::format("{}/{}", EquippedCopies(index), owned), 232, RowY(row));
  }
}

}  // namespace

void PaintTerminalMenu() {
  switch (TerminalMenu.MenuPage) {
    case kPageTop:
      PaintTop();
      break;
    case kPageFolderList:
      PaintFolderList();
      break;
    case kPageFolderEdit:
      PaintFolderEdit();
      break;
    case kPagePack:
      PaintPack();
      break;
    case kPageLibrary:
      PaintLibrary();
      break;
    case kPageMail:
      PaintMail();
      break;
    case kPageNavi:
      PaintNavi();
      break;
    // Any page value not named above shows the skill list, so a new page needs its own case.
    default:
      PaintSkillList();
      break;
  }
  // Clears the message area below the page, which the page painters' backdrop does not reach.
  Fill(kBackdrop, 0, 160, 240, 80);
  DrawMessageFrame();
  // The help line shows whole; a dialog types out with its arrow or choice cursor.
  DrawMessage(
      TerminalMenu.MenuSubState == kDialogNone || TerminalMenu.MenuSubState == kDialogSort ? 1 : 0);
}

}  // namespace vyr
