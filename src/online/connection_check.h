// The connection test: one harmless request to the ranking service and a report in plain words
// of what happened, for the settings window's "Test connection" button and `vyr --check-online`.
#pragma once

#include <cstdint>
#include <string>

#include "config/online_settings.h"
#include "online/http_client.h"

namespace vyr {

enum class CheckOutcome {
  Answering,             // reached, and it answers as the ranking service does
  Maintenance,           // it answers "MT"
  VersionRefused,        // it refuses this version of the game
  CertificateUntrusted,  // its certificate is not signed by an authority the game trusts
  NameNotResolved,       // the host name does not resolve
  ConnectionRefused,     // nothing accepts connections at the address
  TimedOut,              // no whole answer within the time-out
  NotTheService,         // something answered, but without the service's status header
  OtherFailure,          // any other failure of the exchange
};

struct CheckReport {
  CheckOutcome outcome = CheckOutcome::OtherFailure;
  std::string address;      // the service address as configured
  int64_t roundTripMs = 0;  // for an answer
  std::string text;         // the report in plain words, one or two sentences
};

// Sends the check request through `transport` with `settings` and reports. The request is the
// ranked-folder query of a player who is not registered (player number and installation
// values 0): it reads nothing of anyone and changes nothing, and it carries none of the
// player's own numbers.
CheckReport CheckOnlineConnection(const OnlineSettingsRecord& settings, HttpTransport& transport);

// The URL of the check request, for the tests.
std::string CheckRequestUrl(const OnlineSettingsRecord& settings, int32_t yearMonth);

// The exit status of `vyr --check-online` for an outcome: 0 when the service answers, 10 and
// up for the failures, one number each.
int CheckExitStatus(CheckOutcome outcome);

}  // namespace vyr
