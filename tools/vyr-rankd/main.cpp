// vyr-rankd: a stand-in for the game's ranking service, for players and for the tests.
//   vyr-rankd --data-dir DIR --listen HOST:PORT (--plain-http | --cert FILE --key FILE) [...]
//   vyr-rankd name --data-dir DIR [--database URL] P NAME
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include <httplib.h>

#include "service.h"
#include "store.h"

namespace {

constexpr int kWorkerThreads = 64;
constexpr int kDatabaseConnections = 16;

struct Options {
  std::string dataDir, listen, cert, key, database, messageFile;
  bool plainHttp = false;
  rankd::ServiceConfig config;
};

int Usage(const std::string& problem) {
  std::cerr << "vyr-rankd: " << problem << "\n"
            << "usage: vyr-rankd --data-dir DIR --listen HOST:PORT (--plain-http | --cert FILE "
               "--key FILE)\n"
               "                 [--database URL] [--service-key K] [--service-v0 V]\n"
               "                 [--today YYYYMMDD] [--maintenance] [--message-file FILE]\n"
               "                 [--refuse-version]\n"
               "       vyr-rankd name --data-dir DIR [--database URL] P NAME\n";
  return 2;
}

bool AllDigits(const std::string& s, size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

std::string DatabaseUrl(const Options& o) {
  return o.database.empty()
             ? "sqlite:" + (std::filesystem::path(o.dataDir) / "rankd.sqlite").string()
             : o.database;
}

httplib::Server::Handler Wrap(const std::function<rankd::Answer(const httplib::Request&)>& f) {
  return [f](const httplib::Request& req, httplib::Response& res) {
    rankd::Answer answer;
    try {
      answer = f(req);
    } catch (const std::exception& e) {
      std::cerr << "vyr-rankd: request failed: " << e.what() << "\n";
      answer = {500, "NG", ""};
    }
    res.status = answer.httpStatus;
    res.set_header("X-MORVAN-STATUS", answer.status);
    res.set_content(answer.body, "application/octet-stream");
  };
}

// The query as it was sent: the library's own parameter map drops a repeated pair, and the
// score request sends ym twice on purpose.
std::optional<rankd::Query> QueryOf(const httplib::Request& req) {
  return rankd::ParseQuery(req.target);
}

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
  const int64_t player = std::atoll(rest[0].c_str());
  if (player < 1 || player > INT32_MAX ||
      rest[0].find_first_not_of("0123456789") != std::string::npos)
    return Usage("not a player number: " + rest[0]);
  std::string sjis;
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
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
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
      const int month = o.config.today / 100 % 100, day = o.config.today % 100;
      if (month < 1 || month > 12 || day < 1 || day > 31) return Usage("--today: no such date");
    } else if (a == "--plain-http") {
      o.plainHttp = true;
    } else if (a == "--maintenance") {
      o.config.maintenance = true;
    } else if (a == "--refuse-version") {
      o.config.refuseVersion = true;
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (o.dataDir.empty()) return Usage("--data-dir is required");
  if (o.listen.empty()) return Usage("--listen is required");
  if (o.plainHttp == (!o.cert.empty() || !o.key.empty()))
    return Usage("give either --plain-http or --cert and --key");
  if (!o.plainHttp && (o.cert.empty() || o.key.empty()))
    return Usage("--cert and --key go together");
  const size_t colon = o.listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return Usage("--listen needs HOST:PORT");
  std::string host = o.listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const std::string portText = o.listen.substr(colon + 1);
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

  // Stop cleanly on SIGINT and SIGTERM: a thread waits for them, every other thread blocks them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<rankd::RankStore> store;
  try {
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    store = rankd::OpenStore(DatabaseUrl(o), kDatabaseConnections);
  } catch (const std::exception& e) {
    std::cerr << "vyr-rankd: " << e.what() << "\n";
    return 1;
  }

  std::unique_ptr<httplib::Server> server;
  if (o.plainHttp) {
    server = std::make_unique<httplib::Server>();
  } else {
    server = std::make_unique<httplib::SSLServer>(o.cert.c_str(), o.key.c_str());
  }
  if (!server->is_valid()) {
    std::cerr << "vyr-rankd: cannot use the certificate " << o.cert << " and key " << o.key << "\n";
    return 1;
  }
  server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server->set_keep_alive_max_count(10000);
  server->set_tcp_nodelay(true);  // answers are small: do not wait to fill a packet
  server->set_payload_max_length(4096);
  server->set_read_timeout(10);
  server->set_write_timeout(10);

  const rankd::ServiceConfig& config = o.config;
  rankd::RankStore& db = *store;
  const auto isr = Wrap([&](const httplib::Request& req) {
    const auto query = QueryOf(req);
    if (!query) return rankd::Answer{200, "NG", ""};
    return rankd::HandleIsr(config, db, *query, req.body);
  });
  server->Get(R"(/wp-json/qelvan/party/sreg/isr\.php)", isr);
  server->Post(R"(/wp-json/qelvan/party/sreg/isr\.php)", isr);
  server->Get(R"(/wp-json/qelvan/sreg/dataget\.php)", Wrap([&](const httplib::Request& req) {
                const auto query = QueryOf(req);
                if (!query) return rankd::Answer{403, "NG", ""};
                return rankd::HandleDataget(config, *query, req.get_header_value("Host"));
              }));
  // Every other answer (unknown paths, unreadable requests) carries the status header too.
  server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-MORVAN-STATUS", "NG");
  });

  const int port =
      portText == "0"
          ? server->bind_to_any_port(host)
          : (server->bind_to_port(host, std::stoi(portText)) ? std::stoi(portText) : -1);
  if (port < 0) {
    std::cerr << "vyr-rankd: cannot listen on " << o.listen << "\n";
    return 1;
  }
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    server->stop();
  });
  stopper.detach();
  const bool v6 = host.find(':') != std::string::npos;
  std::cout << "listening on " << (v6 ? "[" + host + "]" : host) << ":" << port << std::endl;
  server->listen_after_bind();
  return 0;
}
