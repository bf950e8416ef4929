// Test helpers for the online requests: the stand-in service started as a child process, a
// private certificate authority made at test time, a raw loopback server with canned answers
// (or none at all), a temporary PostgreSQL cluster, and a client scratchpad in a test folder.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vyr::test {

// The folder with ca.pem, server.pem and server.key, made once per test process with the
// project's make-cert.sh (openssl).
const std::filesystem::path& TestCertDir();

// One vyr-rankd process, stopped when the object goes.
class RankdProcess {
 public:
  RankdProcess() = default;
  ~RankdProcess() { Stop(); }
  RankdProcess(const RankdProcess&) = delete;
  RankdProcess& operator=(const RankdProcess&) = delete;

  // Starts the service over HTTPS with the test certificate on 127.0.0.1 and a free port,
  // with `extra` arguments; false (and a message in `error`) when it did not come up.
  bool Start(const std::filesystem::path& dataDir, const std::vector<std::string>& extra,
             std::string& error);
  void Stop();
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string BaseUrl() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string RankdBinary();
// Runs `vyr-rankd name ...` or `vyr-pack ...`; returns the exit status.
int RunTool(const std::string& commandLine);

// A plain-HTTP server on 127.0.0.1 that answers every connection with `response` as raw bytes
// after reading the request head, or that never answers when `response` is empty.
class CannedServer {
 public:
  explicit CannedServer(std::string response);
  ~CannedServer();
  int port() const { return port_; }
  std::string BaseUrl() const;
  // The request heads (and bodies, as far as they came with the head) received so far.
  std::vector<std::string> Requests();

 private:
  void Serve();
  std::string response_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::string> requests_;
  std::atomic<int> requestCount_{0};
};

// A PostgreSQL cluster in a temporary folder, started as the postgres user when the tests run
// as root. Not Available() when the server package is not installed or did not start.
class PostgresCluster {
 public:
  static PostgresCluster& Shared();
  bool Available() const { return !url_.empty(); }
  // A new, empty database of the cluster, as a URL for vyr-rankd --database.
  std::string NewDatabase();
  const std::string& Problem() const { return problem_; }
  ~PostgresCluster();

 private:
  PostgresCluster();
  std::string url_, problem_, binDir_, dataDir_, runAs_;
  int port_ = 0;
  int databases_ = 0;
};

// Points the data directory at `dir`, writes a Vyr.sp there with a scenario area that can hold
// the ranking file, and loads it into the store with its header.
void PrepareClientScratchpad(const std::filesystem::path& dir);

}  // namespace vyr::test
