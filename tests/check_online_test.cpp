// `vyr --check-online`: each outcome of the connection test, against the stand-in service
// started by the test or a raw loopback server, with its report and its exit status.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "rankd_harness.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// A loopback port that nothing listens on: bound, then closed again.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  return ntohs(addr.sin_port);
}

struct CheckCase {
  std::string what;
  std::string baseUrl;
  std::string caFile;  // as written in config.ini
  int status;
  std::vector<std::string> said;  // parts of the report
};

class CheckOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::TempDir(); }

  // Runs the check with a config.ini for `c`; short time-outs keep the silent server quick.
  test::RunResult Check(const CheckCase& c) {
    test::WriteFile(dir_ / "config.ini",
                    fmt::format("[online]\nbase_url={}\nca_file={}\nconnect_timeout_ms=1000\n"
                                "timeout_ms=1500\n",
                                c.baseUrl, c.caFile));
    return test::RunGame({"--data-dir", dir_.string(), "--check-online"});
  }

  void Expect(const CheckCase& c) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const test::RunResult r = Check(c);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find("Service address: " + c.baseUrl), std::string::npos) << r.output;
    for (const auto& part : c.said) EXPECT_NE(r.output.find(part), std::string::npos) << r.output;
    EXPECT_LT(seconds, 10) << "the check must give up after its time-out";
  }

  test::RankdProcess& Service(std::vector<std::string> extra) {
    services_.push_back(std::make_unique<test::RankdProcess>());
    std::string error;
    EXPECT_TRUE(
        services_.back()->Start(dir_ / fmt::format("service{}", services_.size()), extra, error))
        << error;
    return *services_.back();
  }

  fs::path dir_;
  std::vector<std::unique_ptr<test::RankdProcess>> services_;
};

TEST_F(CheckOnlineTest, ReportsEachOutcomeWithItsStatus) {
  const std::string ca = (test::TestCertDir() / "ca.pem").string();
  const std::string good = Service({}).BaseUrl();
  const std::string maintenance = Service({"--maintenance"}).BaseUrl();
  const std::string refusing = Service({"--refuse-version"}).BaseUrl();
  // A server that accepts and never says a word, and one that is some other web server.
  test::CannedServer silent("");
  test::CannedServer other("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  const int closed = ClosedPort();
  const std::string authority = good.substr(std::string("https://").size());

  const CheckCase cases[] = {
      {"answering", good, ca, 0, {"Reached the ranking service at " + authority, "round trip"}},
      {"maintenance", maintenance, ca, 10, {"in maintenance"}},
      {"version refused", refusing, ca, 11, {"refuses this version"}},
      {"certificate from an authority the game does not know",
       good,
       "",
       12,
       {"is not trusted", "only the system's certificate authorities (ca_file is not set"}},
      {"the CA file missing",
       good,
       "nowhere/ca.pem",
       12,
       {"is not trusted", "the ca_file nowhere/ca.pem of config.ini is missing"}},
      {"name not resolved",
       "https://nonexistent.invalid",
       ca,
       13,
       {"The name nonexistent.invalid could not be resolved"}},
      {"connection refused",
       fmt::format("https://127.0.0.1:{}", closed),
       ca,
       14,
       {fmt::format("The connection to 127.0.0.1:{} was refused", closed)}},
      {"time-out", silent.BaseUrl(), ca, 15, {"within the time-out (1000 ms to connect, 1500 ms"}},
      {"not the service", other.BaseUrl(), ca, 16, {"HTTP 404, no status header"}},
  };
  for (const CheckCase& c : cases) Expect(c);

  // The check asked as nobody: none of the player's service numbers went out.
  const auto requests = other.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("ty=qelfg&x0=1&p=0&n1=0&n2=0&n3=0&ym="), std::string::npos)
      << requests[0];
}

TEST_F(CheckOnlineTest, TrustedFileIsNamedWhenTheCertificateIsSignedByAnother) {
  // A second authority the game trusts, which did not sign the service's certificate.
  const fs::path otherCa = dir_ / "other-ca";
  ASSERT_EQ(test::RunTool(fmt::format("bash '{}/tools/vyr-rankd/make-cert.sh' '{}' >/dev/null",
                                      VYR_SOURCE_DIR, otherCa.string())),
            0);
  const std::string good = Service({}).BaseUrl();
  const std::string file = (otherCa / "ca.pem").string();
  Expect({"another authority",
          good,
          file,
          12,
          {"is not trusted. The game trusts the system's certificate authorities and the file " +
           file}});
}

// The settings window at scale 2: fold Display and Controls, open Online, click its button.
constexpr const char* kClickTestConnection =
    "2 press F1\n4 click 60 36\n8 click 60 58\n12 click 60 128\n16 click 60 168\n";

// Runs the window's test in a fresh data folder for `frames` turns and returns the state dump.
nlohmann::json RunButton(const std::string& config, int frames) {
  const fs::path dir = test::TempDir() / fmt::format("button{}", frames);
  fs::create_directories(dir);
  test::WriteFile(dir / "config.ini", config);
  test::WriteFile(dir / "input.txt", kClickTestConnection);
  const test::RunResult r =
      test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene", "draw", "--scale",
                     "2", "--input", (dir / "input.txt").string(), "--frames",
                     std::to_string(frames), "--dump-state", (dir / "state.json").string()});
  EXPECT_EQ(r.status, 0) << r.output;
  nlohmann::json state = nlohmann::json::parse(test::ReadFile(dir / "state.json"));
  state["log"] = test::ReadFile(dir / "vyr.log");
  return state;
}

TEST_F(CheckOnlineTest, SettingsWindowButtonReportsToTheWindowAndTheLog) {
  const int closed = ClosedPort();
  const std::string url = fmt::format("https://127.0.0.1:{}", closed);
  const nlohmann::json state = RunButton(fmt::format("[online]\nbase_url={}\n", url), 120);
  const std::string report = state["ConnectionTest"]["Report"];
  EXPECT_NE(report.find(fmt::format("The connection to 127.0.0.1:{} was refused", closed)),
            std::string::npos)
      << report;
  EXPECT_FALSE(state["ConnectionTest"]["Running"]);
  const std::string log = state["log"];
  EXPECT_NE(log.find(fmt::format("Connection test of {}: {}", url, report)), std::string::npos)
      << log;

  // A server that never answers: the window goes on turning while the test waits (a test run
  // in the frame would have held that frame until the time-out and reported before the end).
  test::CannedServer silent("");
  const nlohmann::json waiting =
      RunButton(fmt::format("[online]\nbase_url={}\ntimeout_ms=8000\n", silent.BaseUrl()), 30);
  EXPECT_TRUE(waiting["ConnectionTest"]["Running"]);
  EXPECT_EQ(waiting["ConnectionTest"]["Report"], "");
}

}  // namespace
}  // namespace vyr
