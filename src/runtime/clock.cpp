// Monotonic and virtual clocks.
#include "runtime/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vyr {

// Supplies the program's time source and the arithmetic of its frame waits. Callers reach the
// installed clock through CurrentClock; it is a monotonic one, created on first use, until
// InstallClock replaces it. The monotonic clock really sleeps or spins, while the virtual one just
// moves its counter forward.
SpeedRecord Speed;

namespace {

constexpr int64_t kMaxSingleSleepMs = 86'400'000;

class MonotonicClock final : public Clock {
 public:
  int64_t NowNs() override {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int64_t ms) override { SleepUntil(NowNs() + ms * 1'000'000); }
  void WaitUntilNs(int64_t deadlineNs) override {
    // PlanPacing expects time used, so the time left is converted: 20.5 ms left is 42 ms used,
    // which plans a 19 ms sleep and spins the rest.
    const PacingPlan plan = PlanPacing(kFramePeriodNs - (deadlineNs - NowNs()));
    if (plan.slotOver) return;
    if (plan.sleepMs > 0) SleepMs(plan.sleepMs);
    while (NowNs() < deadlineNs) {
    }
  }
  void SleepUntilNs(int64_t deadlineNs) override {
    for (int64_t now = NowNs(); now < deadlineNs; now = NowNs()) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(deadlineNs - now));
    }
  }
  void IdleUntilNs(int64_t) override {}

 private:
  // Single sleeps are whole milliseconds rounded up and capped, repeated until the deadline.
  void SleepUntil(int64_t deadlineNs) {
    for (int64_t now = NowNs(); now < deadlineNs; now = NowNs()) {
      // Rounding up avoids a run of zero-length sleeps below one millisecond: 1.2 ms left sleeps
      // 2.
      const int64_t ms = std::min((deadlineNs - now + 999'999) / 1'000'000, kMaxSingleSleepMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }
};

class VirtualClock final : public Clock {
 public:
  int64_t NowNs() override { return now_; }
  // A negative wait counts as zero, so time never runs backwards.
  void SleepMs(int64_t ms) override { now_ += std::max<int64_t>(ms, 0) * 1'000'000; }
  void WaitUntilNs(int64_t deadlineNs) override { now_ = std::max(now_, deadlineNs); }
  void SleepUntilNs(int64_t deadlineNs) override { now_ = std::max(now_, deadlineNs); }
  void IdleUntilNs(int64_t deadlineNs) override { now_ = std::max(now_, deadlineNs); }

 private:
  // Starts one second in, so that "time since start" arithmetic never sees zero.
  int64_t now_ = 1'000'000'000;
};

std::unique_ptr<Clock>& ClockSlot() {
  static std::unique_ptr<Clock> clock = MakeMonotonicClock();
  return clock;
}

}  // namespace

std::unique_ptr<Clock> MakeMonotonicClock() {
  return std::make_unique<MonotonicClock>();
}
std::unique_ptr<Clock> MakeVirtualClock() {
  return std::make_unique<VirtualClock>();
}

Clock& CurrentClock() {
  return *ClockSlot();
}
// Destroys the replaced clock, so keep no CurrentClock reference across this call; the new clock
// must not be null.
void InstallClock(std::unique_ptr<Clock> clock) {
  ClockSlot() = std::move(clock);
}

PacingPlan PlanPacing(int64_t elapsedNs) {
  if (elapsedNs >= kFramePeriodNs) return {true, 0};
  // Computed in double precision and truncated toward zero.
  const auto ms = static_cast<int64_t>(static_cast<double>(kFramePeriodNs - elapsedNs) / 1e6);
  // The millisecond held back absorbs a sleep that overruns.
  return {false, ms >= 2 ? ms - 1 : 0};
}

}  // namespace vyr
