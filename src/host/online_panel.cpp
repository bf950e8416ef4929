// The connection test in the settings window and on the command line. The window's test runs
// off the frame: a service that never answers would otherwise hold the window for the whole
// time-out.
#include "host/online_panel.h"

#include <chrono>
#include <future>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "config/online_settings.h"
#include "online/connection_check.h"
#include "online/http_client.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace vyr {
namespace {

std::future<CheckReport> pending;
std::string lastReport;  // empty until a test has reported

// The test with the settings as they are now, on a transport of its own so that it shares
// nothing with the game's requests.
std::future<CheckReport> StartCheck() {
  return std::async(std::launch::async, [settings = OnlineSettings] {
    const auto transport = MakeCurlTransport(settings);
    return CheckOnlineConnection(settings, *transport);
  });
}

}  // namespace

void DrawOnlineSection() {
  // Picked up even while the section is folded, so the log gets the report when it comes.
  if (pending.valid() && pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    const CheckReport report = pending.get();
    lastReport = report.text;
    // The report names the address and the outcome, never the player's service numbers (the
    // request carries none).
    LogInfo("Connection test of {}: {}", report.address, report.text);
  }
  if (!ImGui::CollapsingHeader("Online")) return;
  ImGui::TextWrapped("Service: %s", OnlineSettings.ServiceBaseUrl.c_str());
  if (pending.valid()) {
    ImGui::BeginDisabled();
    ImGui::Button("Testing...");
    ImGui::EndDisabled();
  } else if (ImGui::Button("Test connection")) {
    lastReport.clear();
    pending = StartCheck();
  }
  if (!lastReport.empty()) ImGui::TextWrapped("%s", lastReport.c_str());
}

bool ConnectionTestRunning() {
  return pending.valid();
}

const std::string& LastConnectionReport() {
  return lastReport;
}

int CheckOnlineCommand(const CommandLine& options) {
  SetDataDir(options.dataDir);
  LoadOnlineSettings();
  const auto transport = MakeCurlTransport(OnlineSettings);
  const CheckReport report = CheckOnlineConnection(OnlineSettings, *transport);
  fmt::print("Service address: {}\n{}\n", report.address, report.text);
  return CheckExitStatus(report.outcome);
}

}  // namespace vyr
