// Fuzzes the parsers of the ranking service's answers with any status value and body, in
// memory: registration, score registration, the ranked folder and the ranking battle file
// check. Whatever comes back, the stored values must stay within what the game can show.
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "online/online_state.h"
#include "online/ranking_requests.h"
#include "resources/scratchpad.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  fuzz::Reader in{data, size};
  const int32_t which = in.Byte() % 4;
  const auto status = in.Piece();
  const auto body = in.Piece();
  const std::string value(status.begin(), status.end());
  ResetRanking();
  Store.ScratchpadHeader.fill(0);
  Store.ScratchpadHeader[kServiceMonthWord] = 6;
  switch (which) {
    case 0:
      ApplyPlayerAnswer(value, body);
      FUZZ_CHECK(Store.ScratchpadHeader[kServiceMonthWord] >= 1 &&
                 Store.ScratchpadHeader[kServiceMonthWord] <= 12);
      break;
    case 1:
      ApplyScoreAnswer(value, body);
      for (int32_t v : Ranking.RegisteredFolder) FUZZ_CHECK(v >= 0 && v < kRankFolderEntryLimit);
      for (const auto& name : Ranking.RankNames) FUZZ_CHECK(name.size() <= 12 * 3);
      break;
    case 2:
      ApplyFolderAnswer(value, body);
      for (int32_t v : Ranking.RankedFolder) FUZZ_CHECK(v >= 0 && v < kRankFolderEntryLimit);
      break;
    default:
      if (CheckRankFile(body)) FUZZ_CHECK(body.size() == size_t(kRankFileSize));
      break;
  }
  FUZZ_CHECK(Ranking.ServiceMessagePages >= 0 &&
             Ranking.ServiceMessagePages <= kMaxServiceMessagePages);
  return 0;
}
