// How many new players one client address may register in a minute: registration inserts a
// player, so without a bound one client could fill the database.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rankd {

class RegistrationLimit {
 public:
  explicit RegistrationLimit(int32_t perMinute) : perMinute_(perMinute) {}

  // True (and counted) when `address` has registered fewer than the limit's players in the
  // minute up to `nowMs`.
  bool Allow(const std::string& address, int64_t nowMs);

  // Addresses remembered at most; when that many registered in the last minute, new
  // addresses are refused until they age out (the memory of the limit itself is bounded).
  static constexpr size_t kMaxAddresses = 100000;

 private:
  void ForgetOld(int64_t nowMs);

  int32_t perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<int64_t>> recent_;  // times of recent ones
};

}  // namespace rankd
