// State dump: the tables the boot decoded.
#include <vector>

#include "boot/boot_tables.h"
#include "host/state_dump_parts.h"
#include "resources/game_state.h"

namespace vyr {

// Writes the decoded chip, item and mail tables into the dump in table order, so that a test can
// compare the decoding with known values. Chips, items and mails become one object per record,
// while the chip entries and the program advances are copied as they are stored.
void DumpBootTables(nlohmann::json& j) {
  // Only the first kChipEntryCount entries are copied; the table may be larger than that.
  j["ChipEntryTable"] = std::vector<int32_t>(Chips.ChipEntryTable.begin(),
                                             Chips.ChipEntryTable.begin() + kChipEntryCount);
  auto& chips = j["ChipData"] = nlohmann::json::array();
  for (int32_t k = 0; k < kChipDataCount; ++k) {
    const ChipDataRecord& c = BootTables.ChipData[size_t(k)];
    // The nine numbers carry no keys, so their order here is the format: Attack, for example, is
    // words[3].
    chips.push_back({{"words",
                      {c.Number, c.Class, c.Byte1, c.Attack, c.Element, c.LowNibble,
                       c.DescriptionMessage, c.MemoryNeeded, c.Action}},
                     {"name", c.Name}});
  }
  j["ProgramAdvanceTable"] = GameTables.ProgramAdvanceTable;
  auto& items = j["ItemNames"] = nlohmann::json::array();
  for (const ItemNameRecord& item : BootTables.ItemNames) {
    items.push_back({{"value", item.Value}, {"amount", item.Amount}, {"name", item.Name}});
  }
  auto& mail = j["MailList"] = nlohmann::json::array();
  for (const MailRecord& m : GameTables.MailList) {
    // The two names are looked up from the sender and recipient numbers at dump time, as the
    // record holds only the numbers.
    mail.push_back({{"kind", m.Kind},
                    {"sender", m.Sender},
                    {"recipient", m.Recipient},
                    {"extra", m.Extra},
                    {"senderName", MailSenderName(m.Sender)},
                    {"recipientName", MailRecipientName(m.Recipient)},
                    {"subject", m.Subject}});
  }
}

}  // namespace vyr
