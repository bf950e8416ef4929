// How many new players one client address may register in a minute: registration inserts a
// player, so without a bound one client could fill the database.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rankd {

class RegistrationLimit {
 public:
  explicit RegistrationLimit(int32_t perMinute) : perMinute_(perMinute) {}

  // True (and counted) when `address` may register another player at `nowMs`: an address's
  // minute starts at its first registration, and allows `perMinute` of them.
  bool Allow(const std::string& address, int64_t nowMs);

  // Addresses remembered at most, so the limit's own memory stays small (a few MB); when that
  // many have a minute running, new addresses are refused until some minutes end.
  static constexpr size_t kMaxAddresses = 100000;

 private:
  struct Minute {
    int64_t startMs = 0;
    int32_t count = 0;
  };
  void ForgetEnded(int64_t nowMs);

  int32_t perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Minute> minutes_;
};

}  // namespace rankd
