// The handset game's own start-up: the power-on screens, the data load with its four progress
// rows, the closing wipe, and the run-time state the title starts from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/app.h"

namespace vyr {

inline constexpr int32_t kBootRowCount = 4;
inline constexpr int32_t kDownloadScenarioBase = 3399;

struct BootRecord {
  std::array<int32_t, kBootRowCount> RowProgress{};  // percent last shown per row
  std::array<bool, kBootRowCount> RowDone{};
  std::vector<uint8_t> WorkBuffer;  // allocated for the load, freed before the tables
  int32_t BusterMax = 0;            // run-time copy of header word 70
  int64_t TimingReferenceMs = 0;    // the power-on animation's start
};
extern BootRecord Boot;
void ResetBoot();

// Runs the whole boot once; returns with every table built and the saved game loaded. A save
// whose data was never downloaded takes the download path, which ends the process with
// status 1 after its error screen.
void BootSequence(AppContext& app);

// Building the tables of the data load, without drawing (the steps of the progress rows).
void BuildGameTables();
// The run-time state the closing sequence sets: item table, default folders, backdrop.
void InitialiseRunTimeTables();

}  // namespace vyr
