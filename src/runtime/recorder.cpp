// The recorder writes lines as soon as they are complete and flushes each, so a run that ends
// abruptly still leaves a usable script of what came before.
#include "runtime/recorder.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "runtime/input.h"
#include "runtime/log.h"

namespace vyr {
namespace {

struct Recording {
  std::ofstream out;
  struct Open {
    uint16_t scancode;
    int32_t turn;
  };
  std::vector<Open> held;
};
Recording* recording = nullptr;

// The name a script line uses for a key: the handset key it is bound to (replayed through the
// same binding), else SDL's name. Names with spaces cannot stand in a script line; such keys
// are not bound and do nothing in the game, so they are left out.
std::string KeyName(uint16_t scancode) {
  std::string name;
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    if (KeyBindings.Keys[i] == scancode) name = kHandsetKeys[i].name;  // the later one wins
  }
  if (!name.empty()) return name;
  name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  if (name.empty() || name.find(' ') != std::string::npos) return "";
  return name;
}

void WriteLine(const std::string& line) {
  recording->out << line << '\n';
  recording->out.flush();
}

void WriteHold(const Recording::Open& open, int32_t endTurn) {
  const std::string name = KeyName(open.scancode);
  if (name.empty()) return;
  const int32_t count = std::max(1, endTurn - open.turn);
  if (count == 1) {
    WriteLine(fmt::format("{} press {}", open.turn, name));
  } else {
    WriteLine(fmt::format("{} hold {} {}", open.turn, name, count));
  }
}

}  // namespace

bool StartRecording(const std::filesystem::path& path, uint64_t seed, const std::string& version) {
  auto* r = new Recording;
  r->out.open(path, std::ios::binary | std::ios::trunc);
  if (!r->out) {
    LogError("Could not open {} for recording; the run goes on unrecorded", path.string());
    delete r;
    return false;
  }
  recording = r;
  WriteLine(fmt::format("# seed {}", seed));
  WriteLine(fmt::format("# vyr {}", version));
  LogInfo("Recording the input to {}", path.string());
  return true;
}

bool IsRecording() {
  return recording != nullptr;
}

void RecordKeyDown(int32_t turn, uint16_t scancode, bool repeat) {
  if (!recording) return;
  auto& held = recording->held;
  const bool isHeld = std::any_of(held.begin(), held.end(),
                                  [&](const Recording::Open& o) { return o.scancode == scancode; });
  if (repeat || isHeld) {
    const std::string name = KeyName(scancode);
    if (!name.empty()) WriteLine(fmt::format("{} press {}", turn, name));
    return;
  }
  held.push_back({scancode, turn});
}

void RecordKeyUp(int32_t turn, uint16_t scancode) {
  if (!recording) return;
  auto& held = recording->held;
  const auto it = std::find_if(held.begin(), held.end(),
                               [&](const Recording::Open& o) { return o.scancode == scancode; });
  if (it == held.end()) return;
  WriteHold(*it, turn);
  held.erase(it);
}

void RecordPadButton(int32_t turn, int8_t button) {
  if (!recording) return;
  const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
  if (name) WriteLine(fmt::format("{} pad {}", turn, name));
}

void RecordClick(int32_t turn, int32_t x, int32_t y) {
  // A script's click moves the pointer one turn before the button goes down.
  if (recording) WriteLine(fmt::format("{} click {} {}", std::max(0, turn - 1), x, y));
}

void RecordText(int32_t turn, const std::string& text) {
  if (!recording || text.empty() || text.find_first_of(" \t") != std::string::npos) return;
  WriteLine(fmt::format("{} type {}", turn, text));
}

void FinishRecording(int32_t turn) {
  if (!recording) return;
  for (const auto& open : recording->held) WriteHold(open, turn + 1);
  recording->out.close();
  delete recording;
  recording = nullptr;
}

}  // namespace vyr
