// The child processes, sockets and folders behind the online tests.
#include "rankd_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include <fmt/format.h>

#include "handset_files.h"
#include "online/online_state.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr::test {

namespace fs = std::filesystem;

namespace {

// Guards requests_ in every CannedServer, which the serving thread appends to while a test reads
// it.
std::mutex requestsMutex;

// Makes one shell word. Inside single quotes the shell takes everything literally except the quote
// itself, so that one closes the quoting, adds an escaped quote and reopens: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

const fs::path& TestCertDir() {
  static const fs::path dir = [] {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vyr-test-ca-XXXXXX";
    const fs::path d = mkdtemp(pattern);
    const std::string script = fs::path(VYR_SOURCE_DIR) / "tools/vyr-rankd/make-cert.sh";
    std::system(fmt::format("bash {} {} >/dev/null", Quote(script), Quote(d.string())).c_str());
    return d;
  }();
  return dir;
}

std::string RankdBinary() {
  return std::string(VYR_TOOLS_DIR) + "/vyr-rankd/vyr-rankd";
}

int RunTool(const std::string& commandLine) {
  // system() gives a wait status, not an exit code: a raw 256 means exit code 1. A command ended
  // by a signal, or one that could not be started, comes back as -1.
  const int status = std::system(commandLine.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RankdProcess::Start(const fs::path& dataDir, const std::vector<std::string>& extra,
                         std::string& error) {
  // One object holds at most one child, so an earlier service is ended before pid_ is overwritten.
  Stop();
  // Port 0 lets the kernel pick a free port; the real one is learnt from the line the service
  // prints.
  std::vector<std::string> args = {RankdBinary(), "--data-dir", dataDir.string(), "--listen",
                                   "127.0.0.1:0"};
  bool plain = false;
  for (const auto& a : extra) plain = plain || a == "--plain-http";
  if (!plain) {
    args.insert(args.end(), {"--cert", (TestCertDir() / "server.pem").string(), "--key",
                             (TestCertDir() / "server.key").string()});
  }
  args.insert(args.end(), extra.begin(), extra.end());
  int out[2];
  if (pipe(out) != 0) {
    error = "no pipe";
    return false;
  }
  pid_ = fork();
  // The child's standard output becomes the pipe. execv returns only on failure, and _exit then
  // leaves without running the exit handlers or flushing the buffers inherited from the test
  // process.
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Without this the parent would itself hold the pipe open, and a child that dies early would go
  // unnoticed until the deadline instead of giving end of file.
  close(out[1]);
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(out[0], &c, 1) != 1) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) {
      port_ = std::stoi(line.substr(prefix.size()));
      close(out[0]);
      return true;
    }
    line.clear();
  }
  close(out[0]);
  error = fmt::format("vyr-rankd did not start (last output: {})", line);
  Stop();
  return false;
}

void RankdProcess::Stop() {
  // Also a guard for kill(), where 0 means the caller's process group and -1 every process it may
  // signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Up to 100 waits of 50 ms give the service about 5 seconds to end by itself before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    usleep(50000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string RankdProcess::BaseUrl() const {
  return fmt::format("https://127.0.0.1:{}", port_);
}

CannedServer::CannedServer(std::string response) : response_(std::move(response)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(listener_, 16);
  socklen_t len = sizeof addr;
  // The address was bound with port 0, so the chosen port has to be read back.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since Serve() uses the listener at once.
  thread_ = std::thread([this] { Serve(); });
}

CannedServer::~CannedServer() {
  stop_ = true;
  // Joined before the listener is closed, so the thread never polls a closed descriptor. Serve()
  // sees the flag between connections.
  thread_.join();
  close(listener_);
}

std::string CannedServer::BaseUrl() const {
  return fmt::format("http://127.0.0.1:{}", port_);
}

std::vector<std::string> CannedServer::Requests() {
  std::lock_guard lock(requestsMutex);
  return requests_;
}

void CannedServer::Serve() {
  std::vector<int> held;  // connections of a stalled server stay open, unanswered
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const int c = accept(listener_, nullptr, nullptr);
    if (c < 0) continue;
    // Held connections are accepted but never read, so they do not appear in Requests().
    if (response_.empty()) {
      held.push_back(c);
      continue;
    }
    std::string request;
    char buffer[4096];
    // Read the head, then whatever body its Content-Length announces.
    size_t want = std::string::npos;
    // want has no limit until the head is complete. If the blank line starts at byte 100 and
    // Content-Length is 20, it becomes 124. A client silent for 2 seconds ends the read with what
    // has come.
    while (request.size() < want) {
      pollfd q{c, POLLIN, 0};
      if (poll(&q, 1, 2000) <= 0) break;
      const ssize_t n = read(c, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, size_t(n));
      const size_t end = request.find("\r\n\r\n");
      if (end != std::string::npos && want == std::string::npos) {
        want = end + 4;
        const size_t cl = request.find("Content-Length: ");
        // The match must lie before the end of the head, so the same words in a body do not count.
        if (cl != std::string::npos && cl < end) want += std::stoul(request.substr(cl + 16));
      }
    }
    {
      // Stored before the answer goes out, so a client that has its answer will find its request
      // listed.
      std::lock_guard lock(requestsMutex);
      requests_.push_back(request);
    }
    // Sent in small pieces, so the client has to put the body together.
    for (size_t at = 0; at < response_.size(); at += 7) {
      const std::string piece = response_.substr(at, 7);
      // A client that has read all it wants closes early: no SIGPIPE for the test process.
      if (send(c, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
    }
    close(c);
  }
  for (int c : held) close(c);
}

PostgresCluster& PostgresCluster::Shared() {
  static PostgresCluster cluster;
  return cluster;
}

PostgresCluster::PostgresCluster() {
  // Tries the newest version first and stops at the first folder with both programs.
  for (int version = 20; version >= 11 && binDir_.empty(); --version) {
    const std::string dir = fmt::format("/usr/lib/postgresql/{}/bin", version);
    if (fs::exists(dir + "/initdb") && fs::exists(dir + "/pg_ctl")) binDir_ = dir;
  }
  if (binDir_.empty()) {
    problem_ = "the PostgreSQL server package is not installed";
    return;
  }
  char pattern[] = "/tmp/vyr-test-pg-XXXXXX";
  dataDir_ = mkdtemp(pattern);
  // The server refuses to run as root; the package's own user runs it then.
  if (geteuid() == 0) {
    runAs_ = "runuser -u postgres -- ";
    // mkdtemp makes a folder only its owner can enter, so the postgres user must own it.
    RunTool(fmt::format("chown postgres {}", Quote(dataDir_)));
  }
  // With listen_addresses empty there is no TCP port; the number only names the Unix socket in
  // dataDir_. Process 41234 gets 31234.
  const int port = port_ = 20000 + int(getpid() % 30000);
  const std::string cluster = dataDir_ + "/cluster";
  if (RunTool(fmt::format("{}{}/initdb -D {} -A trust -U postgres --no-sync -E UTF8 "
                          "--locale=C >{}/initdb.log 2>&1",
                          runAs_, binDir_, Quote(cluster), Quote(dataDir_))) != 0) {
    problem_ = "initdb failed (see " + dataDir_ + "/initdb.log)";
    return;
  }
  // The -w option waits until the server is up, so url_ is set only for a running cluster.
  if (RunTool(fmt::format("{}{}/pg_ctl -D {} -l {}/server.log -w -o \"-k {} -p {} -F "
                          "-c listen_addresses=''\" start >/dev/null 2>&1",
                          runAs_, binDir_, Quote(cluster), Quote(dataDir_), dataDir_, port)) != 0) {
    problem_ = "the PostgreSQL server did not start (see " + dataDir_ + "/server.log)";
    return;
  }
  // The doubled braces leave one {} in url_, which NewDatabase() fills with the database name.
  // Available() tests this string, so it is set last.
  url_ = fmt::format("postgresql:///{{}}?host={}&port={}&user=postgres", dataDir_, port);
}

std::string PostgresCluster::NewDatabase() {
  const std::string name = fmt::format("rank{}", ++databases_);
  // Names run rank1, rank2 and so on, and a failed createdb gives an empty string.
  if (RunTool(fmt::format("{}{}/createdb -h {} -p {} -U postgres {} >/dev/null 2>&1", runAs_,
                          binDir_, Quote(dataDir_), port_, name)) != 0)
    return "";
  return fmt::format(fmt::runtime(url_), name);
}

PostgresCluster::~PostgresCluster() {
  // An immediate stop skips the orderly shutdown, which does not matter as the data is deleted
  // next.
  if (!url_.empty())
    RunTool(fmt::format("{}{}/pg_ctl -D {}/cluster -m immediate stop >/dev/null 2>&1", runAs_,
                        binDir_, Quote(dataDir_)));
  if (!dataDir_.empty()) {
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }
}

void PrepareClientScratchpad(const fs::path& dir) {
  fs::create_directories(dir);
  SetDataDir(dir);
  ResetScratchpadStore();
  ResetRanking();
  std::vector<uint8_t> image(size_t(kMinImageSize) + 1000, 0);
  // PutWord takes a byte offset here, hence the factor 4: word 49 below starts at byte 196.
  PutWord(image, 4 * kHeaderScenarioBase, 200000);
  PutWord(image, 4 * 49, 1);
  WriteFile(dir / "Vyr.sp", SpFile(image));
  // The file and the store get the same image, and the header is loaded only after both are in
  // place.
  Store.Scratchpad = image;
  LoadHeader();
}

}  // namespace vyr::test
