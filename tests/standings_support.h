// Shared by the standings tests: a plain-HTTP service with the demo's ranking files and chip
// names, players registered and scored through the game's own requests, and raw page fetches.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rankd_harness.h"

namespace vyr::test {

struct PageAnswer {
  long http = 0;
  std::string contentType, cacheControl, status, body;
};
PageAnswer FetchPage(const std::string& url);

// One installation registered with the service.
struct Player {
  int32_t number = 0, n1 = 0, n2 = 0, n3 = 0;
};

// A service started on a fresh folder (and a fresh PostgreSQL database for "postgres"), with
// the scratchpad of a client pointed at it.
class StandingsWorld {
 public:
  // False (with `problem`) when the back end is not available here.
  bool Start(const std::string& backend, std::string& problem);
  ~StandingsWorld();

  Player Register(int32_t seed);
  // Posts `score` for `yearMonth` with the folder of entries first, first + 1, ...
  void Post(const Player& who, int32_t yearMonth, int32_t score, int32_t firstEntry);
  void Name(const Player& who, const std::string& utf8Name);
  std::string Url(const std::string& path) const;
  PageAnswer Fetch(const std::string& path) const { return FetchPage(Url(path)); }

 private:
  std::filesystem::path saved_, dir_, serviceDir_;
  std::string database_;
  std::unique_ptr<RankdProcess> service_;
};

// The four players the standings tests rank in March 2027 (900, 900, 850 and 0, one named with
// markup characters) and one more in February.
struct SampleRanking {
  std::vector<Player> players;
};
SampleRanking PostSampleRanking(StandingsWorld& world);

inline constexpr const char* kMarkupName = "<b>&\"'x";

}  // namespace vyr::test
