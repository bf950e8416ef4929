// Content installers: copy a scenario (story chapter) or a request (side quest) from the data
// files into the scratchpad's scenario area and into the field and hub states, and build the
// request board.
//
// An install is all-or-nothing and never writes Vyr.sp itself. It stages everything in the
// image (header words included) and in the game state; on any failure it puts both back as
// they were and sets TaskStatus to 1. The caller's save that follows a successful install
// writes the file once, through the store's replace-by-rename, so the file on disk holds
// either the whole old state or the install together with that save, never half of it
// (InstallAndSave runs the pair and undoes the install when the write fails).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/script_banks.h"

namespace vyr {

constexpr int32_t kScenarioKeepPlaces = 20;
constexpr int32_t kScenarioScriptBank = 0;
constexpr int32_t kRequestScriptBank = 1;

// Installer-owned state that is not part of the save record.
struct InstallerRecord {
  // Pair k: bytes 12..15 then bytes 28..31 of place record k, raw. A scenario install keeps
  // them; a request's place records set them.
  std::array<std::array<uint8_t, 8>, kScenarioKeepPlaces> ScenarioKeep{};
};
extern InstallerRecord Installer;
void ResetInstallerState();

// One row of the request list: the requests offered at a level once their prerequisite is
// cleared.
struct RequestRow {
  int32_t level;
  int32_t prerequisite;  // 0 none
  int32_t id;
};
extern const std::array<RequestRow, kRequestCount> RequestTable;

// Installs scenario n (1 is a whole image of the area's first bytes; others patch it).
// TaskStatus: 0 done, 1 failed with nothing changed.
void InstallScenario(int32_t n);
// Installs request n > 0; for n <= 0 does nothing and leaves TaskStatus alone.
void InstallRequest(int32_t n);
// Records a just-completed request (saving the game), picks the requests on offer at the
// current level and writes the board into the scenario area; writes Vyr.sp. TaskStatus 0.
void BuildRequestBoard();
// Undoes the current request's effects in the image and the game state (staged; the caller
// saves).
void ClearRequestState();
// ScenarioKeep out of and back into the place records (staged; nothing is written).
void LoadScenarioKeep();
void StoreScenarioKeep();

// Request k (1..64) in ClearedRequests.
bool IsRequestCleared(int32_t k);
void SetRequestCleared(int32_t k);

// The state an install, or the caller's save after it, may change: the parts of the image they
// write (the header words and the save record at its start, the scenario area and the
// auxiliary table), the header and auxiliary words, the player, progress and world records,
// the scene control and the installer record.
class InstallSnapshot {
 public:
  InstallSnapshot();
  void Restore() const;

 private:
  // A copy of the whole image would cost more than most installs, a page fault per 4 KB of it.
  struct ImageRange {
    size_t Offset;
    size_t Length;
  };
  std::array<ImageRange, 3> ranges_{};
  std::vector<uint8_t> image_;  // the ranges' bytes, back to back
  std::array<int32_t, kHeaderWordCount> header_;
  std::array<int32_t, kAuxTableWords> aux_;
  PlayerRecord player_;
  WorldStateRecord world_;
  ProgressRecord progress_;
  SceneControl scene_;
  InstallerRecord installer_;
  std::array<int32_t, kScriptBankCount> scriptCounts_;
};

// Runs `install` (one or more installers) and, if TaskStatus is then 0, `save`, which must
// write Vyr.sp once and return whether it did. A failed install or write puts the image and
// the game state back as before the install, sets TaskStatus to 1 and returns false.
bool InstallAndSave(const std::function<void()>& install, const std::function<bool()>& save);

}  // namespace vyr
