// The one clock of the program. Every wait and every reading of time goes through it, so a
// headless run can swap the monotonic clock for a virtual one that advances only when the
// program waits: headless runs then take no real time and give the same frames every run.
#pragma once

#include <cstdint>
#include <memory>

namespace vyr {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in nanoseconds.
  virtual int64_t NowNs() = 0;
  // Blocks until the clock has advanced by `ms` milliseconds (no event pumping).
  virtual void SleepMs(int64_t ms) = 0;
  // Waits until NowNs() >= deadline: sleeps all but the last millisecond, then spins.
  virtual void WaitUntilNs(int64_t deadlineNs) = 0;
  // Sleeps until NowNs() >= deadline without spinning, for loops that need no exact slot.
  virtual void SleepUntilNs(int64_t deadlineNs) = 0;
  // Called by busy waits that pump events until a deadline: the real clock lets time pass on
  // its own; the virtual clock jumps to the deadline so the wait ends after one pump.
  virtual void IdleUntilNs(int64_t deadlineNs) = 0;
};

std::unique_ptr<Clock> MakeMonotonicClock();
std::unique_ptr<Clock> MakeVirtualClock();

// The clock in force; the monotonic clock unless start-up installs another.
Clock& CurrentClock();
void InstallClock(std::unique_ptr<Clock> clock);

// Whole milliseconds of the current clock.
inline int64_t NowMs() {
  return CurrentClock().NowNs() / 1'000'000;
}

// What the main loop does after a turn that took `elapsedNs`: sleep `sleepMs` milliseconds,
// then spin to the end of the 62.5 ms slot. No sleep when the slot is already over.
struct PacingPlan {
  bool slotOver;    // the next turn starts at once; there is no catching up
  int64_t sleepMs;  // 0 when less than two milliseconds remain
};
constexpr int64_t kFramePeriodNs = 62'500'000;
PacingPlan PlanPacing(int64_t elapsedNs);

// Fast-forward: while the player holds its key, the loop's period and the game's timed waits
// shrink by `Factor`, so the whole game runs that many times faster on the same clock.
struct SpeedRecord {
  int32_t Factor = 4;  // 2..8, from config.ini
  bool FastForward = false;
};
extern SpeedRecord Speed;
inline int32_t SpeedDivisor() {
  return Speed.FastForward ? Speed.Factor : 1;
}
// The period of the current turn: 62.5 ms, or 62.5 ms / Factor while fast-forwarding.
inline int64_t FramePeriodNs() {
  return kFramePeriodNs / SpeedDivisor();
}

}  // namespace vyr
