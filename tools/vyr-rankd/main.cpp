// vyr-rankd: a stand-in for the game's ranking service, for players and for the tests.
//   vyr-rankd --data-dir DIR --listen HOST:PORT (--plain-http | --cert FILE --key FILE) [...]
//   vyr-rankd name --data-dir DIR [--database URL] P NAME
#include <arpa/inet.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "http_front.h"
#include "registration_limit.h"
#include "service.h"
#include "standings.h"
#include "store.h"

namespace {

// Turns the command line into a running server or, when the first argument is name, into a one-off
// rename of a player. main checks its options, loads the message, chip names and certificate,
// blocks the stop signals, opens the store and then starts the front, whose handler passes
// requests to Route. Route chooses between the two scripts and the standings pages and turns an
// exception into a 500 answer. Config and chip names are only read once the front runs, while the
// store and the registration counter are shared by requests. Bad usage exits with 2, a failure to
// open or listen with 1.
constexpr int kDatabaseConnections = 16;
constexpr const char* kIsrPath = "/wp-json/qelvan/party/sreg/isr.php";
constexpr const char* kDatagetPath = "/wp-json/qelvan/sreg/dataget.php";

// RunName fills in just dataDir and database; the defaults here hold for options that are not
// given. The config has a dataDir of its own, which main copies from this one after parsing.
struct Options {
  std::string dataDir, listen, cert, key, database, messageFile, chipNamesFile;
  bool plainHttp = false;
  int32_t registrationsPerMinute = 20;
  rankd::FrontLimits limits;
  rankd::ServiceConfig config;
};

// Returns the exit status, so a caller can write return Usage(...) at the point where it finds the
// problem.
int Usage(const std::string& problem) {
  std::cerr << "vyr-rankd: " << problem << "\n"
            << "usage: vyr-rankd --data-dir DIR --listen HOST:PORT (--plain-http | --cert FILE "
               "--key FILE)\n"
               "                 [--database URL] [--service-key K] [--service-v0 V]\n"
               "                 [--today YYYYMMDD] [--maintenance] [--message-file FILE]\n"
               "                 [--refuse-version] [--registrations-per-minute N]\n"
               "                 [--client-timeout SECONDS] [--connections-per-address N]\n"
               "                 [--trusted-proxy ADDRESS]... [--chip-names FILE]\n"
               "       vyr-rankd name --data-dir DIR [--database URL] P NAME\n";
  return 2;
}

bool AllDigits(const std::string& s, size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

// The server and the name command both go through this, so the same options lead both to the same
// database. A data folder DIR without --database gives sqlite:DIR/rankd.sqlite, which OpenStore
// recognises by its prefix.
std::string DatabaseUrl(const Options& o) {
  return o.database.empty()
             ? "sqlite:" + (std::filesystem::path(o.dataDir) / "rankd.sqlite").string()
             : o.database;
}

// Reads a whole file; false when it cannot.
bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  // An empty file still counts as read and gives an empty string; false is kept for a file that
  // cannot be opened.
  text << in.rdbuf();
  out = text.str();
  return true;
}

// A decimal number in [low, high], nothing else.
bool NumberIn(const std::string& text, int64_t low, int64_t high, int64_t& out) {
  // Nine digits at most, so stoll can neither throw nor overflow. A sign is refused like other
  // non-digits, and 0020 is read as 20. A number outside the range has already been written to out
  // when false is returned.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
    return false;
  out = std::stoll(text);
  return out >= low && out <= high;
}

// The service's two scripts, refused with the status header for anything else below the
// service prefix; the public standings pages everywhere else.
rankd::Answer Route(const rankd::ServiceConfig& config, rankd::RankStore& db,
                    const rankd::ChipNames& chips, rankd::RegistrationLimit& registrations,
                    const rankd::HttpRequest& request) {
  // Without a question mark, find gives npos and substr keeps the whole target. The path is
  // compared as it was sent, so a script path written with percent escapes does not match.
  const std::string path = request.target.substr(0, request.target.find('?'));
  try {
    if (path.rfind("/wp-json/", 0) != 0) {
      if (request.method != "GET" && request.method != "HEAD")
        return {405, "", "", "text/plain; charset=utf-8"};
      // An empty result means the path is not a standings page, and the not-found page is sent
      // instead.
      if (auto page = rankd::HandleStandings(config, db, chips, path)) return *page;
      return rankd::NotFoundPage("There is no page here.");
    }
    if (path == kIsrPath && (request.method == "GET" || request.method == "POST")) {
      // The query as it was sent: the score request sends ym twice on purpose.
      const auto query = rankd::ParseQuery(request.target);
      // A malformed query is answered like a refused one: status 200 with NG here, 403 with NG for
      // the other script.
      if (!query) return {200, "NG", ""};
      // The limit is passed as a callback so that it is asked just before a player would be added;
      // score posts and known players do not use up an address's minute. The lambda borrows
      // request and must not be kept beyond this call.
      return rankd::HandleIsr(config, db, *query, request.body,
                              [&] { return registrations.Allow(request.client, rankd::NowMs()); });
    }
    if (path == kDatagetPath && request.method == "GET") {
      const auto query = rankd::ParseQuery(request.target);
      if (!query) return {403, "NG", ""};
      return rankd::HandleDataget(config, *query, request.host);
    }
  } catch (const std::exception& e) {
    // The detail goes to the log alone; the client gets a bare NG.
    std::cerr << "vyr-rankd: request failed: " << e.what() << "\n";
    return {500, "NG", ""};
  }
  // Also reached by the two scripts themselves when the method is not one they accept, such as
  // HEAD.
  return {404, "NG", ""};
}

// Takes the two options wherever they stand and treats whatever is left as player number and name.
// An unknown option lands among the leftovers too and so fails the count of two. The store is
// opened directly, without starting the front.
int RunName(int argc, char** argv) {
  Options o;
  std::vector<std::string> rest;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data-dir" && i + 1 < argc) {
      o.dataDir = argv[++i];
    } else if (a == "--database" && i + 1 < argc) {
      o.database = argv[++i];
    } else {
      rest.push_back(a);
    }
  }
  if (o.dataDir.empty() && o.database.empty()) return Usage("name needs --data-dir");
  if (rest.size() != 2) return Usage("name needs a player number and a name");
  // atoll stops at the first character that is not a digit, so 12x would pass as 12; the digit
  // check next to the range check catches that.
  const int64_t player = std::atoll(rest[0].c_str());
  if (player < 1 || player > INT32_MAX ||
      rest[0].find_first_not_of("0123456789") != std::string::npos)
    return Usage("not a player number: " + rest[0]);
  std::string sjis;
  // Twelve bytes is the room a name has in the score answer. A longer name is cut at a character
  // boundary, not refused.
  if (!rankd::ToShiftJis(rest[1], 12, sjis) || sjis.empty())
    return Usage("the name cannot be written in Shift-JIS (or is empty): " + rest[1]);
  try {
    auto store = rankd::OpenStore(DatabaseUrl(o), 1);
    if (!store->SetName(int32_t(player), sjis)) {
      std::cerr << "vyr-rankd: no player " << player << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "vyr-rankd: " << e.what() << "\n";
    return 1;
  }
  std::cout << "player " << player << " is now named " << rest[1] << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "name") == 0) return RunName(argc, argv);
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. At the end of the line it returns false and leaves out as it was.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    // The option's value as a whole number from lo to hi.
    auto number = [&](int64_t lo, int64_t hi, int64_t& out) {
      std::string text;
      return value(text) && NumberIn(text, lo, hi, out);
    };
    int64_t n = 0;
    std::string today;
    if (a == "--data-dir") {
      if (!value(o.dataDir)) return Usage("--data-dir needs a folder");
    } else if (a == "--listen") {
      if (!value(o.listen)) return Usage("--listen needs HOST:PORT");
    } else if (a == "--cert") {
      if (!value(o.cert)) return Usage("--cert needs a file");
    } else if (a == "--key") {
      if (!value(o.key)) return Usage("--key needs a file");
    } else if (a == "--database") {
      if (!value(o.database)) return Usage("--database needs a URL");
    } else if (a == "--chip-names") {
      if (!value(o.chipNamesFile)) return Usage("--chip-names needs a file");
    } else if (a == "--message-file") {
      if (!value(o.messageFile)) return Usage("--message-file needs a file");
    } else if (a == "--service-key") {
      if (!value(o.config.serviceKey) || !AllDigits(o.config.serviceKey, 4))
        return Usage("--service-key needs four digits");
    } else if (a == "--service-v0") {
      if (!value(o.config.serviceV0) || !AllDigits(o.config.serviceV0, 5))
        return Usage("--service-v0 needs five digits");
    } else if (a == "--today") {
      if (!value(today) || !AllDigits(today, 8)) return Usage("--today needs YYYYMMDD");
      o.config.today = std::stoi(today);
      // For 20240307, / 100 % 100 gives month 3 and % 100 gives day 7. The length of the
      // particular month is not looked at.
      const int month = o.config.today / 100 % 100, day = o.config.today % 100;
      if (month < 1 || month > 12 || day < 1 || day > 31) return Usage("--today: no such date");
    } else if (a == "--plain-http") {
      o.plainHttp = true;
    } else if (a == "--maintenance") {
      o.config.maintenance = true;
    } else if (a == "--refuse-version") {
      o.config.refuseVersion = true;
    } else if (a == "--registrations-per-minute") {
      if (!number(1, 1000000, n))
        return Usage("--registrations-per-minute needs a number from 1 to 1000000");
      o.registrationsPerMinute = int32_t(n);
    } else if (a == "--client-timeout") {
      if (!number(1, 3600, n))
        return Usage("--client-timeout needs a number of seconds from 1 to 3600");
      o.limits.clientSeconds = unsigned(n);
    } else if (a == "--connections-per-address") {
      if (!number(1, 1000, n))
        return Usage("--connections-per-address needs a number from 1 to 1000");
      o.limits.connectionsPerAddress = unsigned(n);
    } else if (a == "--trusted-proxy") {
      std::string address;
      if (!value(address)) return Usage("--trusted-proxy needs an address");
      // Large enough for either family: an IPv4 address fills 4 of the 16 bytes. The bytes are not
      // used further; the conversion just proves that the text is a numeric address, and the text
      // is what the limits keep.
      in6_addr bytes;
      if (inet_pton(AF_INET, address.c_str(), &bytes) != 1 &&
          inet_pton(AF_INET6, address.c_str(), &bytes) != 1)
        return Usage("--trusted-proxy needs a numeric address: " + address);
      o.limits.trustedProxies.push_back(address);
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (o.dataDir.empty()) return Usage("--data-dir is required");
  if (o.listen.empty()) return Usage("--listen is required");
  // The two sides are equal when both ways are given and when neither is, so one test refuses both
  // cases. The next test then asks for the certificate and key as a pair.
  if (o.plainHttp == (!o.cert.empty() || !o.key.empty()))
    return Usage("give either --plain-http or --cert and --key");
  if (!o.plainHttp && (o.cert.empty() || o.key.empty()))
    return Usage("--cert and --key go together");
  // The last colon separates the port, because an IPv6 host contains colons itself: [::1]:8080
  // splits into [::1] and 8080, and the brackets then come off.
  const size_t colon = o.listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return Usage("--listen needs HOST:PORT");
  std::string host = o.listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const std::string portText = o.listen.substr(colon + 1);
  // The length and digit checks run before stoi, so it cannot throw here or at the later call.
  // Port 0 passes and asks for a free port.
  if (portText.empty() || portText.size() > 5 ||
      portText.find_first_not_of("0123456789") != std::string::npos || std::stoi(portText) > 65535)
    return Usage("--listen: bad port " + portText);
  o.config.dataDir = o.dataDir;
  if (!o.messageFile.empty()) {
    std::ifstream in(o.messageFile, std::ios::binary);
    if (!in) return Usage("cannot read " + o.messageFile);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!rankd::LoadMessage(text.str(), o.config, error))
      return Usage(o.messageFile + ": " + error);
  }

  // The chip names of the folder views: the file given, or the one `vyr-pack rank` writes
  // beside the ranking battle files; without either, folders show entry numbers.
  rankd::ChipNames chips;
  {
    // Remembers whether the file was asked for: a named file that cannot be read is an error, a
    // missing default file is not. A default file that is there but does not load still stops the
    // start.
    const bool given = !o.chipNamesFile.empty();
    const std::string file =
        given ? o.chipNamesFile
              : (std::filesystem::path(o.dataDir) / "rank" / "chips.txt").string();
    std::string text, error;
    if (ReadWhole(file, text)) {
      if (!rankd::LoadChipNames(text, chips, error)) return Usage(file + ": " + error);
    } else if (given) {
      return Usage("cannot read " + file);
    }
  }

  std::string certPem, keyPem;
  if (!o.plainHttp) {
    if (!ReadWhole(o.cert, certPem)) return Usage("cannot read " + o.cert);
    if (!ReadWhole(o.key, keyPem)) return Usage("cannot read " + o.key);
  }

  // Stop cleanly on SIGINT and SIGTERM: the main thread waits for them, every other thread
  // blocks them.
  sigset_t signals;
  // The mask has to be set before the store and the front are created, because a new thread
  // inherits the mask of the thread that starts it. sigwait also needs the signals blocked, or
  // their default action would end the process first.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<rankd::RankStore> store;
  try {
    std::error_code ec;
    // The error code form keeps a failure from throwing here; a folder that already exists is no
    // error.
    std::filesystem::create_directories(o.dataDir, ec);
    store = rankd::OpenStore(DatabaseUrl(o), kDatabaseConnections);
  } catch (const std::exception& e) {
    std::cerr << "vyr-rankd: " << e.what() << "\n";
    return 1;
  }

  // The handler below holds references to these locals. They are declared before front, so they
  // are destroyed after it, and its destructor stops the server first.
  const rankd::ServiceConfig& config = o.config;
  const rankd::ChipNames& chipNames = chips;
  rankd::RankStore& db = *store;
  rankd::RegistrationLimit registrations(o.registrationsPerMinute);
  rankd::HttpFront front;
  std::string error;
  if (!front.Start(
          host, std::stoi(portText), certPem, keyPem, o.limits,
          [&](const rankd::HttpRequest& request) {
            return Route(config, db, chipNames, registrations, request);
          },
          error)) {
    std::cerr << "vyr-rankd: " << o.listen << ": " << error << "\n";
    return 1;
  }
  // Puts back the brackets that were taken off an IPv6 host. The port comes from the front, so a
  // request for port 0 shows the real one, and endl flushes the line at once for a program waiting
  // to read it.
  const bool v6 = host.find(':') != std::string::npos;
  std::cout << "listening on " << (v6 ? "[" + host + "]" : host) << ":" << front.port()
            << std::endl;
  int caught = 0;
  // The main thread sleeps here for the server's whole life.
  sigwait(&signals, &caught);
  front.Stop();
  return 0;
}
