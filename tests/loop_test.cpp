// The display scale rule, the destination rectangle and the frame pacing arithmetic.
#include <gtest/gtest.h>

#include "runtime/app.h"
#include "runtime/clock.h"

namespace vyr {
namespace {

TEST(ScaleRule, DisplaySizes) {
  struct Case {
    int32_t w, h, scale;
  } cases[] = {
      {1920, 1080, 4}, {1366, 768, 3},  {1280, 720, 2},
      {640, 259, 1},   {3840, 2160, 8}, {200, 2000, 1},  // narrow display: the width decides
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AutomaticScale(true, c.w, c.h), c.scale) << c.w << "x" << c.h;
  }
  EXPECT_EQ(AutomaticScale(false, 1920, 1080), 1);
}

TEST(ScaleRule, FullscreenDestinationIsCentred) {
  EXPECT_EQ(DestinationRect(true, 4, 1920, 1080), (FRect{480, 60, 960, 960}));
  EXPECT_EQ(DestinationRect(false, 4, 1920, 1080), (FRect{0, 0, 960, 960}));
}

TEST(Pacing, SleepsAllButTheLastMillisecond) {
  struct Case {
    int64_t elapsedNs;
    bool slotOver;
    int64_t sleepMs;
  } cases[] = {
      {0, false, 61},                      // 62.5 ms left: truncated to 62, sleep 61
      {10'000'000, false, 51},             // 52.5 ms left
      {62'500'000 - 1'900'000, false, 0},  // 1.9 ms left: spin only
      {62'500'000 - 2'000'000, false, 1},  // exactly 2 ms left: sleep 1
      {62'500'000, true, 0},               // slot used up
      {80'000'000, true, 0},               // an 80 ms step: no catching up
  };
  for (const auto& c : cases) {
    const PacingPlan plan = PlanPacing(c.elapsedNs);
    EXPECT_EQ(plan.slotOver, c.slotOver) << c.elapsedNs;
    EXPECT_EQ(plan.sleepMs, c.sleepMs) << c.elapsedNs;
  }
}

TEST(VirtualClock, AdvancesOnlyWhenWaiting) {
  auto clock = MakeVirtualClock();
  const int64_t start = clock->NowNs();
  EXPECT_EQ(clock->NowNs(), start);
  clock->WaitUntilNs(start + kFramePeriodNs);
  EXPECT_EQ(clock->NowNs(), start + kFramePeriodNs);
  clock->SleepMs(800);
  EXPECT_EQ(clock->NowNs(), start + kFramePeriodNs + 800'000'000);
  // A deadline in the past does not move the clock back.
  clock->WaitUntilNs(start);
  EXPECT_EQ(clock->NowNs(), start + kFramePeriodNs + 800'000'000);
}

}  // namespace
}  // namespace vyr
