// The stand-in service under attack on loopback: a chunked body that never ends, a request line
// and a header without a newline, many half-sent requests that trickle or stall, and a flood of
// new-player registrations. Each runs against a service started here while a real registration
// from another loopback address must be answered within a second, and the service's peak
// memory (from /proc) must stay within a bound far below what the attacks send.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "rankd_harness.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kIsr = "/wp-json/qelvan/party/sreg/isr.php?uid=VGFKVIONZJIP&k=4817&v0=10300";
constexpr size_t kAttackBytes = 48u << 20;  // what each oversized attack tries to send
constexpr int kClientSeconds = 2;

// A connection to the service at 127.0.0.1 from `source` (any 127.x.y.z address is loopback).
int Connect(int port, const char* source) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  timeval wait{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

// Sends until all is sent or the peer stops taking it; the bytes sent.
size_t SendAll(int fd, const std::string& data) {
  size_t at = 0;
  while (at < data.size()) {
    const ssize_t n = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
    if (n <= 0) break;
    at += size_t(n);
  }
  return at;
}

// True when the service has closed `fd` (end of stream or a reset) within `ms`; an answer it
// sends first is read and dropped.
bool ClosedWithin(int fd, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  char buffer[4096];
  do {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, int(std::clamp<int64_t>(left, 0, 50))) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
  } while (Clock::now() < end);
  return false;
}

struct Reply {
  int http = 0;
  std::string status, body;
};

// One request on a new connection from `source`, and its whole answer (the service closes
// the connection after it: the request says so).
Reply Exchange(int port, const char* source, const std::string& request) {
  Reply reply;
  const int fd = Connect(port, source);
  if (fd < 0) return reply;
  SendAll(fd, request);
  std::string text;
  char buffer[4096];
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  close(fd);
  const size_t head = text.find("\r\n\r\n");
  if (text.rfind("HTTP/1.", 0) != 0 || head == std::string::npos) return reply;
  reply.http = std::atoi(text.c_str() + 9);
  const size_t at = text.find("X-MORVAN-STATUS: ");
  if (at != std::string::npos && at < head) reply.status = text.substr(at + 17, 2);
  reply.body = text.substr(head + 4);
  return reply;
}

std::string Registration(int installation, const std::string& extraHeader = "") {
  return fmt::format(
      "GET {}&p=0&n1={}&n2=2&n3=3&ym=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n{}Connection: close\r\n\r\n",
      kIsr, installation, extraHeader);
}

// A peak or current memory figure of a process, in kB.
int64_t MemoryKb(pid_t pid, const std::string& field) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1);
  return -1;
}

class RankdAttack : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::TempDir() / "service";
    fs::create_directories(dir_);
  }
  // The service over plain HTTP (the attacks need no TLS), with a short client time and five
  // new players a minute per address.
  void StartService(std::vector<std::string> extra = {}) {
    extra.insert(extra.end(), {"--plain-http", "--today", "20270315", "--client-timeout",
                               std::to_string(kClientSeconds), "--registrations-per-minute", "5"});
    // Under the address sanitizer freed memory is held back in a quarantine (256 MB unless
    // told otherwise), which would hide the bound the test is about.
    const char* before = getenv("ASAN_OPTIONS");
    const std::string saved = before ? before : "";
    setenv("ASAN_OPTIONS", "quarantine_size_mb=4:detect_leaks=0", 1);
    std::string error;
    const bool started = service_.Start(dir_, extra, error);
    if (before) {
      setenv("ASAN_OPTIONS", saved.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
    ASSERT_TRUE(started) << error;
  }
  // A registration from an address the attacks do not use, answered whole within a second.
  void ExpectRealRegistrationAnswered() {
    const auto start = Clock::now();
    // A new address each time: the service allows an address five new players a minute.
    const std::string source = fmt::format("127.0.1.{}", ++installation_ % 250 + 1);
    const Reply reply = Exchange(service_.port(), source.c_str(), Registration(installation_));
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(reply.status, "OK");
    ASSERT_FALSE(reply.body.empty());
    EXPECT_EQ(uint8_t(reply.body[0]), 0x70);
  }
  // Runs `attack` on its own thread and a real registration while it goes on.
  void DuringAttack(const std::function<void(std::atomic<bool>& started)>& attack) {
    std::atomic<bool> started{false};
    std::thread attacker([&] { attack(started); });
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (!started && Clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ExpectRealRegistrationAnswered();
    attacker.join();
  }

  fs::path dir_;
  test::RankdProcess service_;
  int installation_ = 1000;
};

TEST_F(RankdAttack, OversizedAndSlowRequestsAreCutOffWithMemoryBounded) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  const int port = service_.port();
  ExpectRealRegistrationAnswered();
  const int64_t baseline = MemoryKb(service_.pid(), "VmRSS");
  ASSERT_GT(baseline, 0);

  // A chunked body that goes on and on: cut off long before its end.
  DuringAttack([&](std::atomic<bool>& started) {
    const int fd = Connect(port, "127.0.0.1");
    ASSERT_GE(fd, 0);
    SendAll(fd, fmt::format("POST {}&ty=qelsr HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n",
                            kIsr));
    started = true;
    const std::string chunk = fmt::format("{:x}\r\n{}\r\n", 1 << 16, std::string(1 << 16, 'z'));
    size_t sent = 0;
    while (sent < kAttackBytes && SendAll(fd, chunk) == chunk.size()) sent += chunk.size();
    EXPECT_LT(sent, kAttackBytes) << "the service read a 48 MB chunked body";
    EXPECT_TRUE(ClosedWithin(fd, 3000));
    close(fd);
  });
  // A body announced too long is refused before it is read.
  const Reply announced = Exchange(
      port, "127.0.0.1",
      fmt::format("POST {}&ty=qelsr HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {}\r\n\r\n",
                  kIsr, kAttackBytes));
  EXPECT_EQ(announced.http, 413);
  EXPECT_EQ(announced.status, "NG");

  // A request line, then a header, that never end.
  for (const std::string& start :
       {std::string("GET /"), fmt::format("GET {} HTTP/1.1\r\nX-Long: ", kIsr)}) {
    SCOPED_TRACE(start);
    DuringAttack([&](std::atomic<bool>& started) {
      const int fd = Connect(port, "127.0.0.1");
      ASSERT_GE(fd, 0);
      SendAll(fd, start);
      started = true;
      const std::string piece(1 << 16, 'a');
      size_t sent = 0;
      while (sent < kAttackBytes && SendAll(fd, piece) == piece.size()) sent += piece.size();
      EXPECT_LT(sent, kAttackBytes) << "the service buffered a 48 MB line";
      EXPECT_TRUE(ClosedWithin(fd, 3000));
      close(fd);
    });
  }

  // Seventy half-sent requests, some silent and some trickling a byte at a time: the real
  // registration is answered meanwhile, and every one of them is cut off soon after the
  // client time.
  DuringAttack([&](std::atomic<bool>& started) {
    std::vector<int> slow;
    for (int i = 0; i < 70; ++i) {
      const int fd = Connect(port, "127.0.0.1");
      if (fd < 0) continue;
      SendAll(fd, fmt::format("POST {}&ty=qelsr HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", kIsr));
      slow.push_back(fd);
    }
    started = true;
    const auto begin = Clock::now();
    std::vector<bool> closed(slow.size(), false);
    size_t open = slow.size();
    while (open > 0 && Clock::now() - begin < std::chrono::seconds(3 * kClientSeconds + 2)) {
      for (size_t i = 0; i < slow.size(); ++i) {
        if (closed[i]) continue;
        // Every other one trickles a byte each round, so it is never silent for long.
        if (ClosedWithin(slow[i], 0) || (i % 2 == 0 && send(slow[i], "x", 1, MSG_NOSIGNAL) != 1))
          closed[i] = true, --open;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(open, 0u) << "half-sent requests still held after " << 3 * kClientSeconds + 2 << " s";
    for (int fd : slow) close(fd);
  });

  const int64_t peak = MemoryKb(service_.pid(), "VmHWM");
  RecordProperty("baseline_kb", int(baseline));
  RecordProperty("peak_kb", int(peak));
  EXPECT_LT(peak - baseline, 24 * 1024) << "baseline " << baseline << " kB, peak " << peak << " kB";
  ExpectRealRegistrationAnswered();
}

TEST_F(RankdAttack, NewPlayersAreLimitedPerAddressAndMinute) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  const int port = service_.port();
  // A flood of new players from one address, each claiming another address in a forwarded
  // header that nobody asked the service to trust.
  DuringAttack([&](std::atomic<bool>& started) {
    int accepted = 0;
    for (int i = 0; i < 200; ++i) {
      const Reply reply = Exchange(
          port, "127.0.0.1",
          Registration(i + 1, fmt::format("X-Forwarded-For: 10.0.{}.{}\r\n", i / 200, i % 200)));
      accepted += reply.status == "OK";
      if (i == 10) started = true;
    }
    EXPECT_EQ(accepted, 5);
  });
  service_.Stop();

  // Behind a trusted proxy the limit keys on the address the proxy forwards.
  ASSERT_NO_FATAL_FAILURE(StartService({"--trusted-proxy", "127.0.0.1"}));
  auto fromProxy = [&](int installation, const char* client) {
    return Exchange(service_.port(), "127.0.0.1",
                    Registration(installation, fmt::format("X-Forwarded-For: {}\r\n", client)))
        .status;
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fromProxy(2000 + i, "203.0.113.7"), "OK");
  EXPECT_EQ(fromProxy(2010, "203.0.113.7"), "NG");
  EXPECT_EQ(fromProxy(2011, "198.51.100.1, 203.0.113.7"), "NG");  // the proxy's entry counts
  EXPECT_EQ(fromProxy(2012, "203.0.113.8"), "OK");
}

}  // namespace
}  // namespace vyr
