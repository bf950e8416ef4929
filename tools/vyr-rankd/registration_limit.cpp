// The per-address registration limit: a sliding minute per address.
#include "registration_limit.h"

namespace rankd {

namespace {
constexpr int64_t kMinuteMs = 60 * 1000;
}

void RegistrationLimit::ForgetOld(int64_t nowMs) {
  for (auto it = recent_.begin(); it != recent_.end();) {
    if (it->second.empty() || it->second.back() <= nowMs - kMinuteMs) {
      it = recent_.erase(it);
    } else {
      ++it;
    }
  }
}

bool RegistrationLimit::Allow(const std::string& address, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = recent_.find(address);
  if (it == recent_.end()) {
    if (recent_.size() >= kMaxAddresses) ForgetOld(nowMs);
    if (recent_.size() >= kMaxAddresses) return false;
    it = recent_.emplace(address, std::deque<int64_t>{}).first;
  }
  std::deque<int64_t>& times = it->second;
  while (!times.empty() && times.front() <= nowMs - kMinuteMs) times.pop_front();
  if (int64_t(times.size()) >= perMinute_) return false;
  times.push_back(nowMs);
  return true;
}

}  // namespace rankd
