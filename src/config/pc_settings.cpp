// Reading and writing config.ini. The file is outside input: every value is checked, and a
// value that cannot be used keeps the default.
#include "config/pc_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <SDL.h>
#include <fmt/format.h>

#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace vyr {

// Turns config.ini into the shared settings record and back. On loading, ParseConfigText splits
// the text into values and raw lines, ApplyConfigText lays the usable values over the defaults,
// and ApplyKeyBindings passes the result on to the input and speed state. On saving,
// FormatConfigText writes the record's own sections afresh and appends the other sections from the
// raw lines, and SavePcSettings swaps the new file in. Saving leaves PcSettings itself alone, so a
// caller that wants the saved values in use must set them there and call ApplyKeyBindings.
PcSettingsRecord PcSettings;

// Bindings hold SDL's button numbers as plain integers that are cast straight to and from its
// enum, so the build stops if these numbers ever differ.
static_assert(SDL_CONTROLLER_BUTTON_MAX == kGamepadButtonCount);
static_assert(SDL_CONTROLLER_BUTTON_DPAD_UP == 11 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14 &&
              SDL_CONTROLLER_BUTTON_BACK == 4 && SDL_CONTROLLER_BUTTON_START == 6 &&
              SDL_CONTROLLER_BUTTON_LEFTSHOULDER == 9 && SDL_CONTROLLER_BUTTON_RIGHTSHOULDER == 10);

namespace {

constexpr const char* kWhitespace = " \t\n\r\v\f";

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(kWhitespace);
  return s.substr(first, last - first + 1);
}

// An optional '-', then digits up to the first non-digit; nothing when there is no digit or
// the number does not fit 32 bits.
std::optional<int32_t> ParseLeadingInteger(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  // A lone "-", a leading '+' and an empty text all end here; "12abc" passes and gives 12.
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  int64_t n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    n = n * 10 + (text[i] - '0');
    // Stopping inside the loop keeps the 64-bit sum from overflowing on a long digit string. The
    // one extra value, 2147483648, is let through because "-2147483648" is valid; without the
    // minus sign the range check below refuses it.
    if (n > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) n = -n;
  if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

// Any word not listed, such as "off" or "2", means windowed.
bool FullscreenWord(std::string value) {
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "1" || value == "on" || value == "yes" || value == "true" || value == "enabled";
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  // The caller's text is only replaced after a complete read, so it stays as it was on failure.
  text = s.str();
  return true;
}

}  // namespace

// A key present without a value gives an empty string, not nullopt; callers that treat both alike
// test for empty as well.
std::optional<std::string> ConfigFile::Value(const std::string& section,
                                             const std::string& key) const {
  const auto s = values.find(section);
  if (s == values.end()) return std::nullopt;
  const auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

ConfigFile ParseConfigText(const std::string& text) {
  ConfigFile file;
  std::string section;  // lines before the first header belong to the unnamed section
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a line end. Setting the end to the text size puts the next start past
    // it, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();

    const std::string line = Trim(raw);
    if (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos) {
      // For example, "[ play ] ; note" is cut at the ';', then between the brackets, and trimmed
      // to "play".
      std::string header = line.substr(0, line.find(';'));
      const size_t close = header.rfind(']');
      // A ';' before the only ']' leaves the header open; the name then runs to the cut.
      header = close == std::string::npos ? header.substr(1) : header.substr(1, close - 1);
      section = Trim(header);
      // A repeated header adds another raw section, while its values go into the same map as
      // before.
      file.sections.push_back({section, {raw}});
      continue;
    }
    // Stored before the tests below, so comments, blank lines and lines without '=' also survive a
    // save.
    if (!file.sections.empty()) file.sections.back().lines.push_back(raw);
    if (line.empty() || line[0] == ';') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    file.values[section][Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
  }
  return file;
}

bool IsSettingsSection(const std::string& name) {
  return name == "display" || name == "play" || name == "controls" || name == "gamepad";
}

void ApplyConfigText(const std::string& text, PcSettingsRecord& settings) {
  const ConfigFile file = ParseConfigText(text);
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    const std::string name(kHandsetKeys[i].name);
    // SDL's key names are looked up here; an unknown one leaves the earlier binding in place.
    if (auto value = file.Value("controls", name)) {
      const SDL_Scancode scancode = SDL_GetScancodeFromName(value->c_str());
      if (scancode != SDL_SCANCODE_UNKNOWN) settings.KeyBindings[i] = uint16_t(scancode);
    }
    if (auto value = file.Value("gamepad", name)) {
      // Tested before the SDL lookup, which reports an unknown name as invalid: "none" clears the
      // binding, whereas a misspelt name keeps it.
      if (*value == "none") {
        settings.GamepadBindings[i] = kNoGamepadButton;
      } else {
        const auto button = SDL_GameControllerGetButtonFromString(value->c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID) settings.GamepadBindings[i] = int8_t(button);
      }
    }
  }
  auto comfortKey = [&](const char* name, uint16_t& binding) {
    if (auto value = file.Value("controls", name)) {
      const SDL_Scancode scancode = SDL_GetScancodeFromName(value->c_str());
      if (scancode != SDL_SCANCODE_UNKNOWN) binding = uint16_t(scancode);
    }
  };
  comfortKey(kScreenshotKeyName, settings.ScreenshotKey);
  comfortKey(kFastForwardKeyName, settings.FastForwardKey);
  if (auto value = file.Value("play", "fast_forward"); value && !value->empty()) {
    if (auto factor = ParseLeadingInteger(*value)) {
      // A number out of range is pulled to the nearest limit: 1 becomes 2 and 20 becomes 8.
      settings.FastForwardFactor = std::clamp(*factor, kMinFastForward, kMaxFastForward);
    } else {
      LogStdout(fmt::format("Could not parse fast-forward factor: {}", *value));
    }
  }
  if (auto value = file.Value("display", "scale"); value && !value->empty()) {
    if (auto scale = ParseLeadingInteger(*value)) {
      settings.Scale = *scale;
    } else {
      LogStdout(fmt::format("Could not parse resolution scale: {}", *value));
    }
    // Zero passes unchanged because it stands for the automatic choice; -3 becomes 1 and 12
    // becomes 8.
    if (settings.Scale < 0) settings.Scale = 1;
    if (settings.Scale > kMaxScale) settings.Scale = kMaxScale;
  }
  if (auto value = file.Value("display", "fullscreen"); value && !value->empty()) {
    settings.Fullscreen = FullscreenWord(*value) ? 1 : 0;
  }
}

std::string GamepadButtonName(int8_t button) {
  // The range is checked before the cast, so an unbound slot is written as "none", the word
  // ApplyConfigText reads back.
  if (button < 0 || button >= kGamepadButtonCount) return "none";
  const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
  return name ? name : "none";
}

std::string FormatConfigText(const PcSettingsRecord& settings, const std::string& existingText) {
  std::vector<std::string> lines = {
      "[display]",
      fmt::format("scale={}", settings.Scale),
      fmt::format("fullscreen={}", settings.Fullscreen ? "true" : "false"),
      "[controls]",
  };
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    lines.push_back(fmt::format("{}={}", kHandsetKeys[i].name,
                                SDL_GetScancodeName(SDL_Scancode(settings.KeyBindings[i]))));
  }
  lines.push_back(fmt::format("{}={}", kScreenshotKeyName,
                              SDL_GetScancodeName(SDL_Scancode(settings.ScreenshotKey))));
  lines.push_back(fmt::format("{}={}", kFastForwardKeyName,
                              SDL_GetScancodeName(SDL_Scancode(settings.FastForwardKey))));
  lines.push_back("[play]");
  lines.push_back(fmt::format("fast_forward={}", settings.FastForwardFactor));
  lines.push_back("[gamepad]");
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    lines.push_back(
        fmt::format("{}={}", kHandsetKeys[i].name, GamepadButtonName(settings.GamepadBindings[i])));
  }
  for (const auto& section : ParseConfigText(existingText).sections) {
    // The old copies of the sections written above must go: they would come later in the file, and
    // since the last line of a key wins, they would override the new values.
    if (IsSettingsSection(section.name)) continue;
    lines.insert(lines.end(), section.lines.begin(), section.lines.end());
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The separator goes before each line but the first, which leaves no line end after the last.
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

std::filesystem::path ConfigPath() {
  return DataPath("config.ini");
}

void LoadPcSettings() {
  PcSettings = PcSettingsRecord{};
  std::string text;
  if (ReadWholeFile(ConfigPath(), text)) ApplyConfigText(text, PcSettings);
  // Runs even when no file was read, so the defaults reach the event pump too.
  ApplyKeyBindings();
}

// Called again by the overlay after it changes PcSettings. Scale and full screen are not passed on
// here.
void ApplyKeyBindings() {
  KeyBindings.Keys = PcSettings.KeyBindings;
  KeyBindings.GamepadButtons = PcSettings.GamepadBindings;
  KeyBindings.ScreenshotKey = PcSettings.ScreenshotKey;
  KeyBindings.FastForwardKey = PcSettings.FastForwardKey;
  Speed.Factor = PcSettings.FastForwardFactor;
}

bool SavePcSettings(const PcSettingsRecord& settings) {
  const auto path = ConfigPath();
  std::string existing;
  ReadWholeFile(path, existing);  // a missing file has no sections to keep
  const std::string text = FormatConfigText(settings, existing);

  // The temporary file sits beside the real one, so the rename stays within one directory.
  auto temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so an error such as a full disk shows in the stream state before
    // the old file is replaced.
    out.close();
    if (!out) {
      LogWarn("Could not write {}", temp.string());
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    LogWarn("Could not replace {}: {}", path.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace vyr
