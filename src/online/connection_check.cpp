// The connection test and its plain-words report.
#include "online/connection_check.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "online/ranking_requests.h"

namespace vyr {

namespace {

// The first answer byte with which the service refuses the game's version.
constexpr uint8_t kVersionRefusedCode = 120;

// "host:port" of a base URL, for the sentences that name where the game knocked.
std::string Authority(const std::string& baseUrl) {
  const size_t scheme = baseUrl.find("://");
  return scheme == std::string::npos ? baseUrl : baseUrl.substr(scheme + 3);
}

std::string Host(const std::string& baseUrl) {
  // A bracketed IPv6 address has colons of its own, so it is cut at its bracket before the search
  // for a port: "[::1]:8080" gives "[::1]". Elsewhere the last colon starts the port, and without
  // one rfind gives npos, which keeps the whole text.
  std::string authority = Authority(baseUrl);
  if (!authority.empty() && authority[0] == '[')
    return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.rfind(':'));
}

std::string TrustedFiles(const OnlineSettingsRecord& settings) {
  // An empty result with ca_file set means that the file could not be resolved, which is why the
  // setting itself is looked at only after the resolved path.
  const std::filesystem::path ca = ResolvedCaFile(settings);
  if (!ca.empty())
    return fmt::format("the system's certificate authorities and the file {}", ca.string());
  if (settings.CaFile.empty())
    return "only the system's certificate authorities (ca_file is not set in config.ini)";
  return fmt::format(
      "only the system's certificate authorities (the ca_file {} of config.ini is missing)",
      settings.CaFile);
}

// At most eight printable ASCII characters of a value a server chose.
std::string Printable(const std::string& value) {
  // Other characters are skipped without counting towards the eight, so control bytes in a
  // server's value cannot reach the report's text.
  std::string out;
  for (char c : value)
    if (c >= 0x20 && c < 0x7F && out.size() < 8) out += c;
  return out;
}

// The local month as one number, year * 100 + month. tm_year counts from 1900 and tm_mon from 0,
// so 100 and 0 give 200001.
int32_t ThisMonth() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 100 + local.tm_mon + 1;
}

}  // namespace

// The base URL and the prefix are joined with nothing between them, and the settings' values go in
// as they stand, without URL escaping. yearMonth has the form ThisMonth gives.
std::string CheckRequestUrl(const OnlineSettingsRecord& settings, int32_t yearMonth) {
  return fmt::format(
      "{}{}party/sreg/isr.php?uid=VGFKVIONZJIP&k={}&v0={}&ty=qelfg&x0=1&p=0&n1=0&n2=0&n3=0&ym={}",
      settings.ServiceBaseUrl, kServicePrefix, settings.ServiceKey, settings.ServiceV0, yearMonth);
}

// Blocks until the transport returns. Here the settings shape only the URL and the sentences; the
// time-outs and authorities that really apply are the transport's own, so it must be built from
// the same settings for those sentences to be true.
CheckReport CheckOnlineConnection(const OnlineSettingsRecord& settings, HttpTransport& transport) {
  CheckReport report;
  report.address = settings.ServiceBaseUrl;
  const std::string where = Authority(settings.ServiceBaseUrl);
  // The steady clock keeps a change of the system time from distorting the round trip.
  const auto start = std::chrono::steady_clock::now();
  const HttpAnswer answer =
      transport.Exchange({"GET", CheckRequestUrl(settings, ThisMonth()), {}, {}});
  report.roundTripMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  // Captures the report by reference and returns a copy, so the address and the round trip must be
  // filled in before the first call.
  auto set = [&](CheckOutcome outcome, std::string text) {
    report.outcome = outcome;
    report.text = std::move(text);
    return report;
  };

  // The failure kind is read only for an exchange that did not complete. Every case returns, so
  // the code below can rely on having an answer.
  if (!answer.completed) {
    switch (answer.failure) {
      case HttpFailure::NameNotResolved:
        return set(CheckOutcome::NameNotResolved,
                   fmt::format("The name {} could not be resolved: check the service address "
                               "and that this computer is online.",
                               Host(settings.ServiceBaseUrl)));
      case HttpFailure::ConnectionRefused:
        return set(CheckOutcome::ConnectionRefused,
                   fmt::format("The connection to {} was refused: the service is not running "
                               "there, or a firewall turns the game away.",
                               where));
      case HttpFailure::TimedOut:
        return set(CheckOutcome::TimedOut,
                   fmt::format("No answer from {} within the time-out ({} ms to connect, {} ms "
                               "in all): the service or the network is too slow or blocked.",
                               where, settings.ConnectTimeoutMs, settings.ExchangeTimeoutMs));
      case HttpFailure::CertificateUntrusted:
        return set(CheckOutcome::CertificateUntrusted,
                   fmt::format("The certificate of {} is not trusted. The game trusts {}.", where,
                               TrustedFiles(settings)));
      // Also takes kinds without a sentence of their own; the transport's error text is then the
      // only detail the player gets.
      default:
        return set(CheckOutcome::OtherFailure,
                   fmt::format("The game could not talk to {}: {}.", where,
                               answer.error.empty() ? "no answer" : answer.error));
    }
  }

  // The service is recognised by this header alone. The HTTP status decides nothing and is only
  // quoted in the last sentence.
  const std::string status = FindStatusHeader(answer.headers);
  if (status == "MT")
    return set(CheckOutcome::Maintenance,
               fmt::format("Reached {} in {} ms, but the service is in maintenance: try again "
                           "later.",
                           where, report.roundTripMs));
  // Must come before the plain "OK" test, which would report a refused version as answering. The
  // check for an empty body guards the read of its first byte.
  if (status == "OK" && !answer.body.empty() && answer.body[0] == kVersionRefusedCode)
    return set(CheckOutcome::VersionRefused,
               fmt::format("Reached {} in {} ms, but the service refuses this version of the "
                           "game: an update is needed.",
                           where, report.roundTripMs));
  // "NG" is the service's answer to a folder request from nobody: it is there and answering.
  if (status == "OK" || status == "NG")
    return set(CheckOutcome::Answering,
               fmt::format("Reached the ranking service at {}; it answers (round trip {} ms).",
                           where, report.roundTripMs));
  return set(CheckOutcome::NotTheService,
             fmt::format("Reached {} in {} ms, but what answered is not the ranking service "
                         "(HTTP {}, {}): check the service address.",
                         where, report.roundTripMs, answer.httpStatus,
                         status.empty() ? "no status header"
                                        : "an unknown status \"" + Printable(status) + "\""));
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an outcome is added. The last return serves values outside the enumeration.
int CheckExitStatus(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::Answering:
      return 0;
    case CheckOutcome::Maintenance:
      return 10;
    case CheckOutcome::VersionRefused:
      return 11;
    case CheckOutcome::CertificateUntrusted:
      return 12;
    case CheckOutcome::NameNotResolved:
      return 13;
    case CheckOutcome::ConnectionRefused:
      return 14;
    case CheckOutcome::TimedOut:
      return 15;
    case CheckOutcome::NotTheService:
      return 16;
    case CheckOutcome::OtherFailure:
      return 17;
  }
  return 17;
}

}  // namespace vyr
