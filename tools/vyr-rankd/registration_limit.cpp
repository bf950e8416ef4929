// The per-address registration limit: a minute per address, counted from its first
// registration in that minute.
#include "registration_limit.h"

namespace rankd {

namespace {
constexpr int64_t kMinuteMs = 60 * 1000;
}

void RegistrationLimit::ForgetEnded(int64_t nowMs) {
  for (auto it = minutes_.begin(); it != minutes_.end();) {
    if (nowMs - it->second.startMs >= kMinuteMs) {
      it = minutes_.erase(it);
    } else {
      ++it;
    }
  }
}

bool RegistrationLimit::Allow(const std::string& address, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = minutes_.find(address);
  if (it == minutes_.end()) {
    if (minutes_.size() >= kMaxAddresses) ForgetEnded(nowMs);
    if (minutes_.size() >= kMaxAddresses) return false;
    it = minutes_.emplace(address, Minute{nowMs, 0}).first;
  }
  Minute& minute = it->second;
  if (nowMs - minute.startMs >= kMinuteMs) minute = Minute{nowMs, 0};
  if (minute.count >= perMinute_) return false;
  ++minute.count;
  return true;
}

}  // namespace rankd
