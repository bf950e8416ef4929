// Load test of vyr-rankd on loopback: many clients register and post scores over HTTPS with
// kept-alive connections for a fixed time, then every client checks that its best score is the
// one on record. Beside it, the same number of clients fetch a static 240-byte file from nginx
// over HTTPS on the same machine, as the yardstick of what a standard server answers.
//   bench_rankd_load [SECONDS=60] [CLIENTS=32] [--database URL]
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Owns one started process: when it goes out of scope, on main's early returns too, the process
// gets SIGTERM and is waited for, so no service or zombie outlives the bench.
struct Child {
  pid_t pid = -1;
  ~Child() {
    // The default -1, which a failed Spawn also returns, must not reach kill: kill(-1, ...) would
    // signal every process this user may signal.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Starts `args`; with `waitFor`, reads standard output until a line starts with it.
pid_t Spawn(std::vector<std::string> args, const std::string& waitFor, std::string& line) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // _exit rather than exit, so a failed exec neither runs the parent's exit handlers nor flushes
    // its copied stdio buffers a second time.
    _exit(127);
  }
  // The parent gives up its own write end, or read would never report end of file once the child
  // has exited.
  close(out[1]);
  if (!waitFor.empty()) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    char c;
    while (Clock::now() < deadline) {
      // Polling in 200 ms slices lets the loop look at the 30 s deadline even when the child
      // prints nothing.
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      // End of file means the child closed its output, usually by exiting. `line` may then be
      // empty or partial, so the caller has to check its prefix.
      if (read(out[0], &c, 1) != 1) break;
      if (c != '\n') {
        line += c;
      } else if (line.rfind(waitFor, 0) == 0) {
        // The matching line is kept without its newline, which lets the caller cut the port off
        // its end.
        break;
      } else {
        line.clear();
      }
    }
  }
  close(out[0]);
  return pid;
}

// Port 0 in the zeroed address makes the kernel pick an unused port, which getsockname then reads
// back. The socket is closed again so that nginx can bind the number itself.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Tries to connect up to 100 times, 100 ms apart, so a server that never listens costs about 10
// seconds before the answer is false.
bool WaitForPort(int port) {
  for (int i = 0; i < 100; ++i) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    if (ok) return true;
    usleep(100000);
  }
  return false;
}

// One client with one kept-alive connection.
class Client {
 public:
  // libcurl keeps the addresses of body_ and status_ for the life of the handle, so a Client must
  // stay where it was built and not be copied or moved. Each thread builds its own, because an
  // easy handle must not be used by two threads at once.
  explicit Client(const std::string& ca) {
    curl_ = curl_easy_init();
    curl_easy_setopt(curl_, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 10000L);
    // Keeps libcurl from using signals for its timeouts, which is not sound in a program with many
    // threads.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &status_);
    headers_ = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    // A header name with nothing after the colon removes that header: libcurl will not announce a
    // body with "Expect: 100-continue" and wait for the reply.
    headers_ = curl_slist_append(headers_, "Expect:");
  }
  ~Client() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  // False when the exchange failed or did not answer 200.
  bool Request(const std::string& url, const std::string* post) {
    // Both callbacks only add to or set these strings, so without clearing them a reply would be
    // appended to the previous one, or a missing status header would pass for the last "OK".
    body_.clear();
    status_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    if (post) {
      curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
      // libcurl does not copy this data, so `post` has to live until the transfer ends. The size
      // is given explicitly because the body may hold zero bytes, where a string length would
      // stop.
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, post->data());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, long(post->size()));
    } else {
      curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
      // The handle is reused and remembers the last method, so a GET after a post must be asked
      // for.
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    }
    if (curl_easy_perform(curl_) != CURLE_OK) return false;
    long code = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    return code == 200;
  }
  const std::string& body() const { return body_; }
  const std::string& status() const { return status_; }
  // Reads four bytes, most significant first: 00 00 03 E8 gives 1000. A body too short for them
  // gives -1, which callers can compare without checking the length first.
  int32_t WordAt(size_t at) const {
    if (body_.size() < at + 4) return -1;
    const auto* p = reinterpret_cast<const uint8_t*>(body_.data()) + at;
    return int32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
  }

 private:
  static size_t OnBody(char* d, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(d, s * n);
    // Any other count than the one received would make libcurl abort the transfer.
    return s * n;
  }
  static size_t OnHeader(char* d, size_t s, size_t n, void* u) {
    const std::string line(d, s * n);
    // The prefix is 17 characters long. In "X-MORVAN-STATUS: OK" with its line ending, the first
    // line-end character is at 19, so 19 - 17 = 2 characters are kept: "OK".
    if (line.rfind("X-MORVAN-STATUS: ", 0) == 0)
      *static_cast<std::string*>(u) = line.substr(17, line.find_first_of("\r\n") - 17);
    return s * n;
  }
  CURL* curl_;
  curl_slist* headers_;
  std::string body_, status_;
};

// Results of one client thread. Only that thread writes them and main reads them after the join,
// so they need no lock.
struct Tally {
  std::vector<double> latenciesMs;
  int64_t failures = 0;
  // Replies whose recorded score differed from the best one this client had posted.
  int64_t lost = 0;
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Takes the value at rank p of the sorted list, which is sorted in the caller's vector. With 150
  // values, p = 0.99 gives index 148; the min keeps p = 1 inside the list.
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60, clients = 32;
  std::string database;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--database" && i + 1 < argc) {
      database = argv[++i];
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() > 0) seconds = std::max(1, std::atoi(positional[0].c_str()));
  if (positional.size() > 1) clients = std::clamp(std::atoi(positional[1].c_str()), 1, 512);
  // Must run before the first client thread starts, since global set-up is not guaranteed to be
  // thread-safe in every libcurl build.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // A write to a closed connection then fails with an error instead of ending the bench. Processes
  // started later inherit the ignored signal through exec, which matters because Spawn closes the
  // read end of their output.
  signal(SIGPIPE, SIG_IGN);

  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/vyr-bench-rankd-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const std::string script = fs::path(VYR_SOURCE_DIR) / "tools/vyr-rankd/make-cert.sh";
  if (std::system(fmt::format("bash '{}' '{}' >/dev/null", script, dir.string()).c_str()) != 0) {
    fmt::print(stderr, "could not make the test certificates (is openssl installed?)\n");
    return 1;
  }
  const std::string ca = (dir / "ca.pem").string();

  // The service. Every client comes from the one loopback address, so the per-address bounds
  // are raised to let all of them in: the bench measures throughput, not the bounds.
  std::vector<std::string> args = {VYR_RANKD,
                                   "--data-dir",
                                   (dir / "service").string(),
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--cert",
                                   (dir / "server.pem").string(),
                                   "--key",
                                   (dir / "server.key").string(),
                                   "--today",
                                   "20270315",
                                   "--connections-per-address",
                                   std::to_string(std::min(clients + 4, 1000)),
                                   "--registrations-per-minute",
                                   "1000000"};
  if (!database.empty()) args.insert(args.end(), {"--database", database});
  std::string line;
  Child rankd{Spawn(args, "listening on ", line)};
  if (line.rfind("listening on 127.0.0.1:", 0) != 0) {
    fmt::print(stderr, "vyr-rankd did not start\n");
    return 1;
  }
  const std::string base = "https://127.0.0.1:" + line.substr(23);
  const std::string isr =
      base + "/wp-json/qelvan/party/sreg/isr.php?uid=VGFKVIONZJIP&k=4817&v0=10300&";

  fmt::print("vyr-rankd load: {} clients for {} s over HTTPS ({})\n", clients, seconds,
             database.empty() ? "SQLite" : "PostgreSQL");
  // Sized before the threads start: each keeps a reference to its own element, which a growing
  // vector would invalidate.
  std::vector<Tally> tallies(static_cast<size_t>(clients));
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      Tally& t = tallies[size_t(c)];
      Client client(ca);
      const int32_t n1 = 1000 + c, n2 = c * 31, n3 = -c;
      auto timed = [&](const std::string& url, const std::string* post) {
        const auto t0 = Clock::now();
        const bool ok = client.Request(url, post) && client.status() == "OK";
        // Failed exchanges are timed as well, so they count in the request total and the
        // percentiles.
        t.latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        return ok;
      };
      if (!timed(isr + fmt::format("p=0&n1={}&n2={}&n3={}&ym=202703", n1, n2, n3), nullptr) ||
          uint8_t(client.body()[0]) != 0x70) {
        // A client without a player number cannot post, so it stops here with one failure and
        // skips the final check.
        ++t.failures;
        return;
      }
      const int32_t player = client.WordAt(5);
      const std::string me = fmt::format("p={}&n1={}&n2={}&n3={}", player, n1, n2, n3);
      const std::string folder(60, '\x01');
      int32_t best = -1;
      for (int64_t i = 0; !stop; ++i) {
        if (i % 4 == 3) {
          // A returning player registers again.
          if (!timed(isr + me + "&ym=202703", nullptr) || client.body()[0] != 1) ++t.failures;
          continue;
        }
        // Spreads the scores below 140000 in no rising order, so lower ones often follow higher
        // ones and the record must hold. Client 1 posts 104729 at i = 0 and (39595 + 104729) %
        // 140000 = 4324 at i = 5.
        const int32_t score = int32_t((i * 7919 + c * 104729) % 140000);
        if (!timed(isr + fmt::format("ty=qelsr&ym=202703&s={}&{}&ym=202703", score, me), &folder) ||
            client.body()[0] != 1) {
          ++t.failures;
          continue;
        }
        best = std::max(best, score);
        if (client.WordAt(5) != best) ++t.lost;  // the score on record must be our best
      }
      // After the run: the best is still on record.
      const std::string zero(60, '\0');
      // Posts a zero score just to read the record back. It bypasses `timed`, so it adds nothing
      // to the latencies or the request count.
      if (!client.Request(isr + fmt::format("ty=qelsr&ym=202703&s=0&{}&ym=202703", me), &zero) ||
          client.WordAt(5) != best)
        ++t.lost;
    });
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stop = true;
  // Each client finishes its request and final check first; only then are the tallies complete.
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  int64_t failures = 0, lost = 0;
  for (auto& t : tallies) {
    all.insert(all.end(), t.latenciesMs.begin(), t.latenciesMs.end());
    failures += t.failures;
    lost += t.lost;
  }
  const double rate = double(all.size()) / elapsed;
  const double p50 = Percentile(all, 0.50), p99 = Percentile(all, 0.99);
  fmt::print("  requests {}  ({:.0f}/s)  p50 {:.2f} ms  p99 {:.2f} ms  failed {}  lost scores {}\n",
             all.size(), rate, p50, p99, failures, lost);
  // The joined threads are dropped so that the vector can hold the nginx clients.
  threads.clear();

  // The yardstick: nginx serving a static file of the same size as a ranking battle file.
  const int nginxSeconds = std::min(seconds, 20);
  fs::create_directories(dir / "www");
  std::ofstream(dir / "www" / "rank.dat", std::ios::binary) << std::string(240, 'r');
  const int port = FreePort();
  std::ofstream(dir / "nginx.conf") << fmt::format(
      "worker_processes 2;\nerror_log {0}/nginx-error.log;\npid {0}/nginx.pid;\n"
      "events {{ worker_connections 1024; }}\n"
      "http {{ access_log off; keepalive_requests 100000;\n"
      "  client_body_temp_path {0}/tmp; proxy_temp_path {0}/tmp; fastcgi_temp_path {0}/tmp;\n"
      "  uwsgi_temp_path {0}/tmp; scgi_temp_path {0}/tmp;\n"
      "  server {{ listen 127.0.0.1:{1} ssl; ssl_certificate {0}/server.pem;\n"
      "    ssl_certificate_key {0}/server.key; root {0}/www; }} }}\n",
      dir.string(), port);
  fs::create_directories(dir / "tmp");
  // nginx's workers run as an unprivileged user when it is started as root.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  std::string ignored;
  // With an empty waitFor, Spawn returns at once, and WaitForPort does the waiting. "daemon off"
  // keeps nginx in the foreground, so this pid is the one Child has to stop.
  Child nginx{
      Spawn({"nginx", "-p", dir.string(), "-c", (dir / "nginx.conf").string(), "-g", "daemon off;"},
            "", ignored)};
  if (!WaitForPort(port)) {
    fmt::print("  nginx: not started (install nginx-light to compare); no yardstick\n");
    // A missing yardstick is no failure: the exit status still depends on vyr-rankd's own results.
    return failures || lost ? 1 : 0;
  }
  std::atomic<int64_t> served{0}, nginxFailures{0};
  // Still true from the first run; the new threads would otherwise leave their loops at once.
  stop = false;
  const auto nginxStart = Clock::now();
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&] {
      Client client(ca);
      const std::string url = fmt::format("https://127.0.0.1:{}/rank.dat", port);
      while (!stop) {
        if (client.Request(url, nullptr) && client.body().size() == 240) {
          ++served;
        } else {
          ++nginxFailures;
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(nginxSeconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double nginxRate =
      double(served) / std::chrono::duration<double>(Clock::now() - nginxStart).count();
  fmt::print("  nginx static file: {:.0f}/s over {} s ({} failed)\n", nginxRate, nginxSeconds,
             nginxFailures.load());
  const double share = nginxRate > 0 ? rate / nginxRate : 0;
  // For example, 6000/s against nginx's 15000/s is a share of 0.4, printed as 40%. The verdict
  // also needs the p99 bound and a run with no failed or lost requests, but missing the speed
  // goals does not change the exit status.
  fmt::print(
      "  vyr-rankd at {:.0f}% of nginx's rate (goal 30%), p99 {:.2f} ms (goal < 20 ms): {}\n",
      100 * share, p99, share >= 0.3 && p99 < 20 && !failures && !lost ? "met" : "NOT met");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return failures || lost ? 1 : 0;
}
