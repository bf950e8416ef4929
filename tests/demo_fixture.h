// The demo content built by vyr-pack and loaded in this process, with the game's tables built:
// the suites that step scenes or read tables on the real demo share this one set-up.
#pragma once

#include <gtest/gtest.h>

namespace vyr {
struct ChipStateRecord;
struct ItemStateRecord;
}  // namespace vyr

namespace vyr::test {

// A suite whose cases run on the unchanged demo, built through the pack cache and loaded into
// the stores once when the suite starts, with the offscreen screen at scale 1, the game tables
// and the run-time tables. A suite that needs more calls this set-up first from its own and
// returns when it failed (HasFatalFailure()); likewise the tear-down last.
class LoadedDemoSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Puts back the chip and item records as the tables left them: the chip numbers, codes and
  // item ids, which a save record does not carry, for a LoadGame() after a ResetGameState().
  static void RestoreTableRecords();

 private:
  static ChipStateRecord* chips_;
  static ItemStateRecord* items_;
};

}  // namespace vyr::test
