// The demo loaded in process for the scene and content suites.
#include "demo_fixture.h"

#include "boot/boot.h"
#include "packed_content.h"
#include "resources/game_state.h"
#include "test_support.h"

namespace vyr::test {

ChipStateRecord* LoadedDemoSuite::chips_ = nullptr;
ItemStateRecord* LoadedDemoSuite::items_ = nullptr;

void LoadedDemoSuite::SetUpTestSuite() {
  // A failed load returns from here, leaving both snapshots null, which the tear-down can still
  // delete.
  ASSERT_EQ(LoadDemoContent(TempDir()), "");
  OffscreenApp(1);
  BuildGameTables();
  InitialiseRunTimeTables();
  // Copied only after both table builders have run, so a restore brings back their results.
  chips_ = new ChipStateRecord(Chips);
  items_ = new ItemStateRecord(Items);
}

void LoadedDemoSuite::TearDownTestSuite() {
  delete chips_;
  delete items_;
  // Nulled so that a late restore stops at its check instead of reading freed memory.
  chips_ = nullptr;
  items_ = nullptr;
}

void LoadedDemoSuite::RestoreTableRecords() {
  ASSERT_NE(chips_, nullptr);
  Chips = *chips_;
  Items = *items_;
}

}  // namespace vyr::test
