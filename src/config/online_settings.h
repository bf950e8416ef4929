// The ranking service settings: where the service is, the two fixed query values it expects,
// how long an exchange may take and which certificate authority to trust. Kept in the
// [online] section of config.ini, which the display settings preserve when they save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vyr {

struct OnlineSettingsRecord {
  // Scheme and host (and port) of the service, without a trailing slash.
  std::string ServiceBaseUrl = "https://localhost:8443";
  std::string ServiceKey = "4817";  // four decimal digits
  std::string ServiceV0 = "10300";  // five decimal digits
  int32_t ConnectTimeoutMs = 5000;
  int32_t ExchangeTimeoutMs = 20000;  // the whole exchange, connection included
  // A certificate authority to trust besides the system's, for a self-hosted service. A
  // relative path is taken from the data directory; a missing file is ignored with a warning.
  std::string CaFile = "rankd/ca.pem";
  bool operator==(const OnlineSettingsRecord&) const = default;
};

extern OnlineSettingsRecord OnlineSettings;

inline constexpr const char* kOnlineSection = "online";
// Limits a time-out setting must lie in, in milliseconds.
inline constexpr int32_t kMinTimeoutMs = 100;
inline constexpr int32_t kMaxTimeoutMs = 600000;

// Applies the [online] section of a config.ini text over `settings`. A value that cannot be
// used keeps the earlier one and prints a message naming the line on standard output.
void ApplyOnlineConfigText(const std::string& text, OnlineSettingsRecord& settings);

// Resets OnlineSettings to the defaults and applies config.ini when it can be read.
void LoadOnlineSettings();

// The CA file to hand to the TLS layer: the setting resolved against the data directory, or
// an empty path when none is set or the file is missing.
std::filesystem::path ResolvedCaFile(const OnlineSettingsRecord& settings);

}  // namespace vyr
