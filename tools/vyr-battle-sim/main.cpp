// Runs a battle of an encounter from a data folder (Vyr.sp as vyr-pack builds it) with a simple
// automatic player and prints the outcome and statistics, for tests and for tuning the tables;
// with --ranking it plays the ten battles of a ranking battle file as a ranking series; with
// --encounters it fights a range of encounters over a range of seeds and prints a line for each.
//
//   vyr-battle-sim --data DIR (--encounter N | --ranking FILE | --encounters A-B [--seeds N])
//                  [--seed S] [--frames MAX] [--hp HP] [--json] [--trace]
//
// The player lines up with the first live virus, uses the queued chips when lined up, and
// charges the buster meanwhile; each turn it takes up to three chips from the folder in order.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "battle/battle_scene.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_step.h"
#include "battle/navi.h"
#include "battle/viruses.h"
#include "boot/boot_tables.h"
#include "online/ranking_requests.h"
#include "resources/game_state.h"
#include "resources/ranking_series.h"
#include "resources/scene_state.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/frame.h"
#include "runtime/keys.h"
#include "runtime/random.h"

namespace {

using namespace vyr;

struct Options {
  std::string data;
  int32_t encounter = 0;
  std::string ranking;  // a ranking battle file: its ten battles in place of --encounter
  uint64_t seed = 1;
  int32_t maxFrames = 16 * 60 * 5;
  int32_t hp = 0;
  bool json = false;
  bool trace = false;  // a line per frame in which the navi's HP or a virus's HP changed
  // --encounters A-B: each encounter of the range fought once per seed S .. S + seeds - 1.
  int32_t firstEncounter = -1, lastEncounter = -1;
  int32_t seeds = 20;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(
      stderr,
      "vyr-battle-sim: %s\nusage: vyr-battle-sim --data DIR (--encounter N | --ranking FILE | "
      "--encounters A-B [--seeds N]) [--seed S] [--frames MAX] [--hp HP] [--json] [--trace]\n",
      problem.c_str());
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    try {
      if (arg == "--data") {
        o.data = value();
      } else if (arg == "--encounter") {
        o.encounter = std::stoi(value());
      } else if (arg == "--encounters") {
        const std::string range = value();
        const size_t dash = range.find('-');
        o.firstEncounter = std::stoi(range.substr(0, dash));
        o.lastEncounter =
            dash == std::string::npos ? o.firstEncounter : std::stoi(range.substr(dash + 1));
        if (o.firstEncounter < 0 || o.lastEncounter < o.firstEncounter) {
          Usage("--encounters needs A-B with 0 <= A <= B");
        }
      } else if (arg == "--seeds") {
        o.seeds = std::stoi(value());
        if (o.seeds < 1) Usage("--seeds needs a count of 1 or more");
      } else if (arg == "--ranking") {
        o.ranking = value();
      } else if (arg == "--seed") {
        o.seed = std::stoull(value());
      } else if (arg == "--frames") {
        o.maxFrames = std::stoi(value());
      } else if (arg == "--hp") {
        o.hp = std::stoi(value());
      } else if (arg == "--json") {
        o.json = true;
      } else if (arg == "--trace") {
        o.trace = true;
      } else {
        Usage("unknown option " + arg);
      }
    } catch (const std::exception&) {
      Usage("bad number for " + arg);
    }
  }
  if (o.data.empty()) Usage("--data is required");
  return o;
}

// The tables a battle reads, decoded from the data segments as the boot decodes them.
bool LoadBattleData(const std::string& dir, std::string& error) {
  if (auto e = ReadScratchpadFile(std::filesystem::path(dir) / "Vyr.sp", Store.Scratchpad)) {
    error = e->logLine;
    return false;
  }
  LoadHeader();
  if (auto e = TryLoadDataSegments()) {
    error = e->logLine;
    return false;
  }
  DecodeBattleTablesFromStore();
  LoadGame();
  return true;
}

// The turn's chips: up to three from the folder, in folder order, not drawn before.
void PickChips() {
  FolderRecord& folder = Chips.Folder[size_t(std::clamp(Chips.FolderIndex, 0, 3))];
  std::vector<ChipDataRecord> picks;
  for (int32_t p = 0; p < kFolderSize && int32_t(picks.size()) < 3; ++p) {
    if (folder.Drawn[size_t(p)] != 0) continue;
    folder.Drawn[size_t(p)] = 1;
    --folder.Undrawn;
    const int32_t chip = ChipNumberOfEntry(folder.Entries[size_t(p)]);
    if (chip <= 0 || chip >= kChipDataCount) continue;
    picks.push_back(BootTables.ChipData[size_t(chip)]);
  }
  // The first pick is used first: it goes on top of the queue.
  const int32_t n = int32_t(picks.size());
  for (int32_t k = 0; k < n; ++k) Battle.ChipQueue[size_t(n - 1 - k)] = picks[size_t(k)];
  Battle.NextChipIndex = n - 1;
  ComputeChipGrouping();
  Battle.CustomGauge = 0;
}

int32_t TargetRow() {
  for (const VirusRecord& v : Viruses.Slots) {
    if (v.Alive && v.HP > 0) return v.Row;
  }
  return Navi.Row;
}

// One frame of the automatic player: the key it presses and the keys it holds. It keeps B held
// (the buster charges while it walks) and lets go when the charge is full and it is lined up.
void PlayerKeys(uint32_t& keyEvent, uint32_t& held) {
  keyEvent = 0;
  held = KEY_B;
  if (Battle.CustomGauge == 128 && Battle.NextChipIndex < 0) {
    keyEvent = KEY_R;
    return;
  }
  const int32_t row = TargetRow();
  const bool aligned = Navi.Row == row;
  const bool idle = Navi.ActionAnim == 0 && Navi.MoveRequest == 0;
  const bool charged = Navi.ChargeCounter > ChargeTime();
  if (!aligned && idle) {
    keyEvent = Navi.Row < row ? KEY_DOWN : KEY_UP;
  } else if (aligned && idle && !charged && Battle.NextChipIndex >= 0) {
    keyEvent = KEY_A;
  }
  if (aligned && charged) held = 0;
}

// The viruses of the battle just set up, as the report lists them.
std::vector<std::string> LiveViruses() {
  std::vector<std::string> viruses;
  for (const VirusRecord& v : Viruses.Slots) {
    if (v.Alive) {
      viruses.push_back(fmt::format("{} (kind {} level {}, {} HP)", v.Name, v.Kind, v.Level, v.HP));
    }
  }
  return viruses;
}

struct Fight {
  std::string outcome = "time limit";  // or "won", "lost"
  int32_t frames = 0;
};

// Plays the battle set up last with the automatic player until it is won, lost or out of time.
Fight PlayBattle(const Options& options) {
  Fight fight;
  PickChips();
  for (; fight.frames < options.maxFrames; ++fight.frames) {
    uint32_t keyEvent = 0, held = 0;
    const int32_t hpBefore = Navi.HP;
    std::array<int32_t, kVirusSlots> virusHp{};
    for (size_t s = 0; s < virusHp.size(); ++s) virusHp[s] = Viruses.Slots[s].HP;
    if (Battle.ChipAnnounceTimer > 0) {
      StepAnnouncement();
    } else {
      PlayerKeys(keyEvent, held);
      const StepResult r = StepActionFrame(keyEvent, held);
      if (r == StepResult::kOpenChipSelect) PickChips();
      if (r == StepResult::kVictory || r == StepResult::kNaviDeleted) {
        fight.outcome = r == StepResult::kVictory ? "won" : "lost";
        ++fight.frames;
        break;
      }
    }
    if (options.trace) {
      bool any = Navi.HP != hpBefore;
      for (size_t s = 0; s < virusHp.size(); ++s) any |= Viruses.Slots[s].HP != virusHp[s];
      if (any) {
        std::string objects;
        for (const AttackObject& o : Attacks.Slots) {
          if (o.Active && o.Owner <= 1) {
            objects += fmt::format(" [{} k{} o{} ({},{}) p{}]", o.Slot, o.Kind, o.Owner, o.Column,
                                   o.Row, o.Power);
          }
        }
        fmt::print("frame {:4}: navi {} -> {} at ({},{}), viruses {} {} {}{}\n", fight.frames,
                   hpBefore, Navi.HP, Navi.Column, Navi.Row, Viruses.Slots[0].HP,
                   Viruses.Slots[1].HP, Viruses.Slots[2].HP, objects);
      }
    }
    ++Frame.FrameCounter;
  }
  return fight;
}

int RunEncounter(const Options& options) {
  if (options.hp > 0) Player.HP = std::min(options.hp, Player.MaxHP);
  if (!SetUpBattle(options.encounter)) {
    std::fprintf(stderr, "vyr-battle-sim: encounter %d refused (see the log)\n", options.encounter);
    return 1;
  }
  const int32_t startHp = Navi.HP;
  const std::vector<std::string> viruses = LiveViruses();
  const Fight fight = PlayBattle(options);
  const std::string& outcome = fight.outcome;
  const int32_t frames = fight.frames;
  int32_t busting = 0, reward = 0;
  std::string rewardName = "none";
  if (outcome == "won") {
    const int32_t t = Battle.DeleteTime * 20 + 15 + RandomBelow(10);
    busting = BustingLevel(t);
    reward = ChooseReward(Battle.RewardVirus, busting);
    const int32_t chip = ChipNumberOfEntry(reward);
    if (reward != 0) rewardName = BootTables.ChipData[size_t(chip)].Name;
  }
  nlohmann::json report = {{"encounter", options.encounter},
                           {"seed", options.seed},
                           {"outcome", outcome},
                           {"frames", frames},
                           {"actionFrames", Battle.DeleteTime},
                           {"seconds", double(frames) / 16.0},
                           {"viruses", viruses},
                           {"virusesDeleted", Battle.VirusesDeleted},
                           {"damageDealt", Battle.DamageDealt},
                           {"damageTaken", Battle.DamageTaken},
                           {"hpStart", startHp},
                           {"hpLeft", Navi.HP},
                           {"chipsUsed", Battle.ChipsUsed},
                           {"busterShots", Battle.ShotsFired},
                           {"timesMoved", Battle.TimesMoved},
                           {"timesDamaged", Battle.TimesDamaged},
                           {"multiDeleteBonus", Battle.MultiDeleteBonus},
                           {"bustingLevel", busting},
                           {"rewardEntry", reward},
                           {"rewardChip", rewardName},
                           {"rewardVarnos", Battle.RewardVarnos},
                           {"rewardSkorlets", Battle.RewardSkorlets}};
  if (options.json) {
    std::printf("%s\n", report.dump(2).c_str());
    return 0;
  }
  fmt::print("encounter {} (seed {}): {}\n", options.encounter, options.seed, outcome);
  for (const std::string& v : viruses) fmt::print("  virus: {}\n", v);
  fmt::print("  frames {} ({:.1f} s), action frames {}\n", frames, double(frames) / 16.0,
             Battle.DeleteTime);
  fmt::print("  damage dealt {}, damage taken {} (HP {} -> {})\n", Battle.DamageDealt,
             Battle.DamageTaken, startHp, Navi.HP);
  fmt::print("  chips used {}, buster shots {}, moves {}, hits taken {}\n", Battle.ChipsUsed,
             Battle.ShotsFired, Battle.TimesMoved, Battle.TimesDamaged);
  fmt::print("  viruses deleted {}, multi-delete bonus {}\n", Battle.VirusesDeleted,
             Battle.MultiDeleteBonus);
  if (outcome == "won") {
    fmt::print("  busting level {}, reward: {} (entry {}), {} varnos, {} skorlets\n", busting,
               rewardName, reward, Battle.RewardVarnos, Battle.RewardSkorlets);
  }
  return 0;
}

// The ten battles of a ranking battle file in a row, as the network menu's series fights them:
// the ranking flag on, each encounter from the file's tables, the navi starting at full HP and
// keeping what is left of it from one battle to the next. The series ends at the first loss.
int RunSeries(const Options& options) {
  std::ifstream in(options.ranking, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  if (!in.is_open()) {
    std::fprintf(stderr, "vyr-battle-sim: cannot read %s\n", options.ranking.c_str());
    return 1;
  }
  if (!CheckRankFile(file)) {
    std::fprintf(stderr,
                 "vyr-battle-sim: %s is not a usable ranking battle file (%d bytes with ten "
                 "encounters, each with one to three viruses of a known kind on rows 0..2, "
                 "columns 1..5)\n",
                 options.ranking.c_str(), kRankFileSize);
    return 1;
  }
  LoadRankTables(std::span<const uint8_t, kRankFileSize>(file.data(), kRankFileSize));
  RankingSeries.RankingBattle = 1;
  int32_t hp = options.hp > 0 ? std::min(options.hp, Player.MaxHP) : Player.MaxHP;
  nlohmann::json battles = nlohmann::json::array();
  std::string result = "won";
  for (int32_t k = 0; k < kRankingSeriesLength && result == "won"; ++k) {
    LoadRankingEncounter(k);
    Battle.WaveRow = kRankingWaveRow;
    Battle.WaveIndex = k + 1;
    if (!SetUpBattle(k)) {
      std::fprintf(stderr, "vyr-battle-sim: ranking encounter %d refused (see the log)\n", k);
      return 1;
    }
    Navi.HP = hp;
    const std::vector<std::string> viruses = LiveViruses();
    const Fight fight = PlayBattle(options);
    battles.push_back({{"battle", k + 1},
                       {"viruses", viruses},
                       {"outcome", fight.outcome},
                       {"frames", fight.frames},
                       {"damageTaken", Battle.DamageTaken},
                       {"hpStart", hp},
                       {"hpLeft", Navi.HP}});
    hp = Navi.HP;
    result = fight.outcome;
  }
  RankingSeries.RankingBattle = 0;
  const int32_t won = result == "won" ? kRankingSeriesLength : int32_t(battles.size()) - 1;
  if (options.json) {
    const nlohmann::json report = {{"ranking", options.ranking}, {"seed", options.seed},
                                   {"battles", battles},         {"result", result},
                                   {"battlesWon", won},          {"hpLeft", hp}};
    std::printf("%s\n", report.dump(2).c_str());
    return 0;
  }
  fmt::print("ranking series {} (seed {}):\n", options.ranking, options.seed);
  for (const nlohmann::json& b : battles) {
    fmt::print("  battle {:2}: {:10} frames {:5}, damage taken {:3}, HP {:3} -> {:3}\n",
               b["battle"].get<int>(), b["outcome"].get<std::string>(), b["frames"].get<int>(),
               b["damageTaken"].get<int>(), b["hpStart"].get<int>(), b["hpLeft"].get<int>());
  }
  if (result == "won") {
    fmt::print("series won: all {} battles, HP left {}\n", kRankingSeriesLength, hp);
  } else {
    fmt::print("series {} in battle {} of {}\n",
               result == "lost" ? "lost" : "stopped by the time limit", won + 1,
               kRankingSeriesLength);
  }
  return 0;
}

// Every encounter of --encounters fought once per seed, each battle from a fresh start: the
// saved navi at the HP the save gives it (or --hp), the folder undrawn. One line per encounter:
// the wins out of the seeds, and the mean frames and HP left over the battles won.
int RunTable(const Options& options) {
  nlohmann::json rows = nlohmann::json::array();
  if (!options.json) {
    fmt::print("{:>9} {:>7} {:>11} {:>8}  viruses (kind.level)\n", "encounter", "wins",
               "mean frames", "mean HP");
  }
  for (int32_t n = options.firstEncounter; n <= options.lastEncounter; ++n) {
    int32_t wins = 0, refused = 0;
    int64_t frames = 0, hpLeft = 0;
    std::string viruses;
    for (int32_t k = 0; k < options.seeds; ++k) {
      ResetBattleState();
      LoadGame();
      if (options.hp > 0) Player.HP = std::min(options.hp, Player.MaxHP);
      Scene.GameMode = kModeField;
      Frame.FrameCounter = 0;
      SeedRandom(options.seed + uint64_t(k));
      if (!SetUpBattle(n)) {
        ++refused;
        continue;
      }
      if (viruses.empty()) {
        for (const VirusRecord& v : Viruses.Slots) {
          if (v.Alive)
            viruses += fmt::format("{}{}.{}", viruses.empty() ? "" : " ", v.Kind, v.Level);
        }
      }
      const Fight fight = PlayBattle(options);
      if (fight.outcome == "won") {
        ++wins;
        frames += fight.frames;
        hpLeft += Navi.HP;
      }
    }
    const double meanFrames = wins > 0 ? double(frames) / wins : 0.0;
    const double meanHp = wins > 0 ? double(hpLeft) / wins : 0.0;
    if (options.json) {
      rows.push_back({{"encounter", n},
                      {"viruses", viruses},
                      {"wins", wins},
                      {"seeds", options.seeds},
                      {"refused", refused},
                      {"meanFrames", meanFrames},
                      {"meanHpLeft", meanHp}});
    } else if (refused == options.seeds) {
      fmt::print("{:>9} refused\n", n);
    } else {
      fmt::print("{:>9} {:>3}/{:<3} {:>11.0f} {:>8.1f}  {}\n", n, wins, options.seeds, meanFrames,
                 meanHp, viruses);
    }
  }
  if (options.json) std::printf("%s\n", rows.dump(2).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  std::string error;
  if (!LoadBattleData(options.data, error)) {
    std::fprintf(stderr, "vyr-battle-sim: cannot load %s: %s\n", options.data.c_str(),
                 error.c_str());
    return 1;
  }
  SeedRandom(options.seed);
  BattleEnvironment.ScriptedMarker = -1;
  Scene.GameMode = kModeField;
  if (options.firstEncounter >= 0) return RunTable(options);
  return options.ranking.empty() ? RunEncounter(options) : RunSeries(options);
}
