// Reading the [online] section of config.ini. Every value is checked; a bad line keeps the
// earlier value and says why on standard output, so a typo cannot send the player's numbers
// somewhere unexpected.
#include "config/online_settings.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "config/pc_settings.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace vyr {

// Takes the settings of one config.ini section into a single shared record. LoadOnlineSettings
// resets the record, reads the file and hands its text to ApplyOnlineConfigText, which goes
// through the raw lines that ParseConfigText found and checks a value before storing it. The CA
// file is the exception: its text is stored as given, and ResolvedCaFile looks for the file at
// each call, so one that turns up later is still found.
OnlineSettingsRecord OnlineSettings;

namespace {

constexpr const char* kWhitespace = " \t\n\r\v\f";

// The second search needs no check of its own: once one character other than white space is found,
// a last one exists too.
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(kWhitespace);
  return s.substr(first, last - first + 1);
}

// The length must match exactly: with a count of 4, both "123" and "12345" fail. Callers keep the
// text itself, so leading zeros survive.
bool AllDigits(const std::string& s, size_t count) {
  if (s.size() != count) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "https://host" or "https://host:port" (http too, for a service on a trusted network), with
// no path, query, user part or white space. Returns the value without a trailing slash.
std::optional<std::string> CheckBaseUrl(std::string value) {
  while (!value.empty() && value.back() == '/') value.pop_back();
  size_t hostStart = 0;
  if (value.rfind("https://", 0) == 0) {
    hostStart = 8;
  } else if (value.rfind("http://", 0) == 0) {
    hostStart = 7;
  } else {
    return std::nullopt;
  }
  const std::string authority = value.substr(hostStart);
  if (authority.empty() || authority[0] == ':') return std::nullopt;
  for (char c : authority) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '%' ||
        c == '\\')
      return std::nullopt;
  }
  // A port, when given, is 1..65535 after the last colon (an IPv6 literal keeps its brackets).
  const size_t close = authority.rfind(']');
  const size_t colon = authority.rfind(':');
  // In "[::1]" the last colon lies before the bracket, so no port is read; in "[::1]:8443" it lies
  // after it and "8443" is checked.
  if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
    const std::string port = authority.substr(colon + 1);
    // Five digits at most keep std::stoi within range; it throws on overflow.
    if (port.empty() || port.size() > 5) return std::nullopt;
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int n = std::stoi(port);
    if (n < 1 || n > 65535) return std::nullopt;
  }
  return value;
}

std::optional<int32_t> ParseTimeout(const std::string& value) {
  // Seven digits cannot overflow std::stoi, yet leave room for the largest allowed value, 600000.
  if (value.empty() || value.size() > 7) return std::nullopt;
  for (char c : value)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  const int32_t n = std::stoi(value);
  if (n < kMinTimeoutMs || n > kMaxTimeoutMs) return std::nullopt;
  return n;
}

void Complain(const std::string& line, const std::string& why) {
  LogStdout(fmt::format("config.ini [{}]: ignoring \"{}\": {}", kOnlineSection, line, why));
}

}  // namespace

void ApplyOnlineConfigText(const std::string& text, OnlineSettingsRecord& settings) {
  // Works on the raw lines because the parsed map drops lines without '=' and earlier duplicates,
  // which could then not be reported. When a key or the whole section is repeated, the last usable
  // value wins.
  for (const auto& section : ParseConfigText(text).sections) {
    if (section.name != kOnlineSection) continue;
    // The first raw line is the section header.
    for (size_t i = 1; i < section.lines.size(); ++i) {
      const std::string line = Trim(section.lines[i]);
      if (line.empty() || line[0] == ';') continue;
      // Only the first '=' splits the line, so a value may contain more of them.
      const size_t equals = line.find('=');
      if (equals == std::string::npos) {
        Complain(line, "expected key=value");
        continue;
      }
      const std::string key = Trim(line.substr(0, equals));
      const std::string value = Trim(line.substr(equals + 1));
      if (key == "base_url") {
        if (auto url = CheckBaseUrl(value)) {
          settings.ServiceBaseUrl = *url;
        } else {
          Complain(line, "expected https://host or https://host:port, without a path");
        }
      } else if (key == "service_key") {
        if (AllDigits(value, 4)) {
          settings.ServiceKey = value;
        } else {
          Complain(line, "expected four digits");
        }
      } else if (key == "service_v0") {
        if (AllDigits(value, 5)) {
          settings.ServiceV0 = value;
        } else {
          Complain(line, "expected five digits");
        }
      } else if (key == "connect_timeout_ms" || key == "timeout_ms") {
        if (auto ms = ParseTimeout(value)) {
          (key == "timeout_ms" ? settings.ExchangeTimeoutMs : settings.ConnectTimeoutMs) = *ms;
        } else {
          Complain(line, fmt::format("expected milliseconds from {} to {}", kMinTimeoutMs,
                                     kMaxTimeoutMs));
        }
      } else if (key == "ca_file") {
        settings.CaFile = value;  // empty: the system's authorities only
      } else {
        Complain(line, "unknown key");
      }
    }
  }
}

void LoadOnlineSettings() {
  // The reset comes before the file is opened, so an unreadable file, or a key removed from it,
  // gives the default and not the value of an earlier load.
  OnlineSettings = OnlineSettingsRecord{};
  std::ifstream in(ConfigPath(), std::ios::binary);
  if (!in) return;
  std::stringstream s;
  s << in.rdbuf();
  ApplyOnlineConfigText(s.str(), OnlineSettings);
}

std::filesystem::path ResolvedCaFile(const OnlineSettingsRecord& settings) {
  if (settings.CaFile.empty()) return {};
  std::filesystem::path path(settings.CaFile);
  if (path.is_relative()) path = DataDir() / path;
  // With an error code the test does not throw; a path that cannot be examined counts as missing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // The path is part of the message key, so a different missing file has a key of its own.
    LogWarnOnce("ca_file:" + path.string(),
                fmt::format("The CA file {} is missing; only the system's certificate "
                            "authorities are trusted",
                            path.string()));
    return {};
  }
  return path;
}

}  // namespace vyr
