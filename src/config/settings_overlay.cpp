// The settings overlay's loop, its window and the F1 hint. The game stands still while the
// overlay runs: no scene step, no frame count, no game pacing.
#include "config/settings_overlay.h"

#include <algorithm>
#include <optional>

#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/gamepad.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/recorder.h"

namespace vyr {

SettingsOverlayState SettingsOverlay;

void ResetSettingsOverlay() {
  SettingsOverlay = SettingsOverlayState{};
}

namespace {

// The configured scale when the command line chose another for this run.
std::optional<int32_t> configuredScale;

constexpr int64_t kOverlayPeriodNs = 16'666'667;

AppContext* overlayApp = nullptr;
OverlayTurnHook turnHook = nullptr;
OverlaySection backupsSection = nullptr;
OverlaySection onlineSection = nullptr;
int64_t lastFrameNs = 0;

// A click made on behalf of a "rebind" script line: the pointer goes down on the button in
// one frame and up in the next, as a real click does.
struct SyntheticClick {
  int32_t slot = -1;  // the binding whose button is wanted
  bool gamepad = false;
  int stage = 0;  // 0: find the button, 1: press, 2: release
  ImVec2 at;
};
SyntheticClick syntheticClick;

void StartUiFrame() {
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Time comes from the program's clock, so headless runs draw the same frames every run.
  const int64_t now = CurrentClock().NowNs();
  float dt = lastFrameNs ? float(now - lastFrameNs) / 1e9f : 1.0f / 60;
  lastFrameNs = now;
  io.DeltaTime = std::clamp(dt, 1.0f / 1000, 0.25f);
}

// The scripted pointer stands in for the mouse in scripted runs.
void ApplyScriptedPointer() {
  ImGuiIO& io = ImGui::GetIO();
  const ScriptedPointerState& pointer = ScriptedPointer();
  if (pointer.active) {
    io.MousePos = ImVec2(float(pointer.x), float(pointer.y));
    io.MouseDown[0] = pointer.down;
  }
  if (syntheticClick.stage == 1 || syntheticClick.stage == 2) {
    io.MousePos = syntheticClick.at;
    io.MouseDown[0] = syntheticClick.stage == 1;
    syntheticClick.stage = syntheticClick.stage == 1 ? 2 : 0;
    if (syntheticClick.stage == 0) syntheticClick.slot = -1;
  }
}

// After a binding button is drawn: when a scripted rebind wants it, scroll it into view and
// then click its centre.
void TrackSyntheticClick(int slot, bool gamepad) {
  if (syntheticClick.slot != slot || syntheticClick.gamepad != gamepad) return;
  if (syntheticClick.stage != 0) return;
  ImRect button(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  // A window is hidden for a frame when it first appears; it can only be clicked once shown.
  if (window->Hidden || !window->WasActive) return;
  const ImRect& clip = window->InnerClipRect;
  // A narrow window cuts the button on the right; its visible part is clicked.
  if (button.Min.y >= clip.Min.y && button.Max.y <= clip.Max.y && button.Min.x < clip.Max.x) {
    button.ClipWith(clip);
    syntheticClick.at = button.GetCenter();
    syntheticClick.stage = 1;
  } else {
    ImGui::SetScrollHereY(0.5f);
  }
}

// The keyboard table has two rows more than the handset keys: the screenshot and
// fast-forward keys.
constexpr int kKeyboardRows = kHandsetKeyCount + 2;

uint16_t& KeyboardSlot(PcSettingsRecord& settings, int row) {
  if (row == kHandsetKeyCount) return settings.ScreenshotKey;
  if (row == kHandsetKeyCount + 1) return settings.FastForwardKey;
  return settings.KeyBindings[row];
}

const char* RowName(int row) {
  if (row == kHandsetKeyCount) return kScreenshotKeyName;
  if (row == kHandsetKeyCount + 1) return kFastForwardKeyName;
  return kHandsetKeys[row].name.data();
}

void BindingsTable(const char* id, int firstRow, bool gamepad) {
  SettingsOverlayState& o = SettingsOverlay;
  if (!ImGui::BeginTable(id, 2)) return;
  for (int i = firstRow; i < (gamepad ? kHandsetKeyCount : kKeyboardRows); ++i) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(RowName(i));
    ImGui::TableSetColumnIndex(1);
    const bool waitingHere =
        o.RebindSlot.waiting && o.RebindSlot.index == i && o.RebindSlot.gamepad == gamepad;
    std::string label;
    if (waitingHere) {
      label = "...";
    } else if (gamepad) {
      label = GamepadButtonName(o.EditSettings.GamepadBindings[i]);
    } else {
      label = SDL_GetScancodeName(SDL_Scancode(KeyboardSlot(o.EditSettings, i)));
    }
    label += fmt::format("##{}{}", gamepad ? "pad" : "key", i);
    if (ImGui::Button(label.c_str(), ImVec2(128, 16)) && !o.RebindSlot.waiting) {
      o.RebindSlot = {i, true, gamepad};
    }
    TrackSyntheticClick(i, gamepad);
  }
  ImGui::EndTable();
}

void DrawSettingsWindow() {
  SettingsOverlayState& o = SettingsOverlay;
  PcSettingsRecord& e = o.EditSettings;
  const float side = float(std::max(240, 120 * e.Scale));
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(side, side), ImGuiCond_FirstUseEver);
  ImGuiWindowFlags flags = 0;
  // While a rebinding waits, the next key press must reach the overlay's loop, not a widget.
  if (o.RebindSlot.waiting) flags |= ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoNavInputs;
  if (ImGui::Begin("PC Settings", &o.Open, flags)) {
    if (ImGui::CollapsingHeader("Display", ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::SetNextItemWidth(128);
      if (ImGui::InputInt("##Scale", &e.Scale)) e.Scale = std::clamp(e.Scale, 1, kMaxScale);
      // The label follows the value as it is being edited, in the frame of the edit.
      o.ScaleLabel = ScaleLabelText(e.Scale);
      ImGui::TextUnformatted(o.ScaleLabel.c_str());
      bool fullscreen = e.Fullscreen != 0;
      if (ImGui::Checkbox("Full  Screen", &fullscreen)) e.Fullscreen = fullscreen ? 1 : 0;
    }
    if (syntheticClick.slot >= 0 && !syntheticClick.gamepad) ImGui::SetNextItemOpen(true);
    if (ImGui::CollapsingHeader("Controls", ImGuiTreeNodeFlags_DefaultOpen)) {
      BindingsTable("Controls Table", 0, false);
    }
    if (syntheticClick.slot >= 0 && syntheticClick.gamepad) ImGui::SetNextItemOpen(true);
    if (ImGui::CollapsingHeader("Gamepad")) {
      ImGui::TextWrapped("Click a button, then press a controller button (Delete: none).");
      BindingsTable("Gamepad Table", 0, true);
    }
    if (ImGui::CollapsingHeader("Play")) {
      ImGui::SetNextItemWidth(128);
      if (ImGui::InputInt("Fast-forward speed", &e.FastForwardFactor)) {
        e.FastForwardFactor = std::clamp(e.FastForwardFactor, kMinFastForward, kMaxFastForward);
      }
    }
    if (backupsSection) backupsSection();
    if (onlineSection) onlineSection();
  }
  ImGui::End();
}

// A recorded session replays the overlay's clicks as script clicks at the same spot.
void RecordPointerPress(int32_t turn) {
  static bool wasDown = false;
  const ImGuiIO& io = ImGui::GetIO();
  if (io.MouseDown[0] && !wasDown)
    RecordClick(turn, int32_t(io.MousePos.x), int32_t(io.MousePos.y));
  wasDown = io.MouseDown[0];
}

void HandleOverlayEvent(const SDL_Event& event) {
  SettingsOverlayState& o = SettingsOverlay;
  if (event.type == SDL_QUIT) EndProcess(0);
  if (HandleGamepadDeviceEvent(event)) return;
  if (event.type == SDL_KEYDOWN) {
    const auto scancode = uint16_t(event.key.keysym.scancode);
    if (scancode == kScancodeF1 || scancode == kScancodeEscape) {
      o.Open = false;
    } else if (o.RebindSlot.waiting && !o.RebindSlot.gamepad) {
      if (RebindAccepted(o.EditSettings.KeyBindings, o.RebindSlot.index, scancode)) {
        KeyboardSlot(o.EditSettings, o.RebindSlot.index) = scancode;
        o.RebindSlot.waiting = false;
      }
    } else if (o.RebindSlot.waiting && scancode == SDL_SCANCODE_DELETE) {
      o.EditSettings.GamepadBindings[o.RebindSlot.index] = kNoGamepadButton;
      o.RebindSlot.waiting = false;
    }
  } else if (event.type == SDL_CONTROLLERBUTTONDOWN && o.RebindSlot.waiting &&
             o.RebindSlot.gamepad) {
    auto& bindings = o.EditSettings.GamepadBindings;
    const auto button = int8_t(event.cbutton.button);
    if (RebindAccepted(bindings, o.RebindSlot.index, button)) {
      bindings[o.RebindSlot.index] = button;
      o.RebindSlot.waiting = false;
    }
  }
}

void RenderOverlay(AppContext& app) {
  SDL_Renderer* renderer = app.renderer;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_FRect dst = {app.destination.x, app.destination.y, app.destination.w,
                         app.destination.h};
  SDL_RenderCopyF(renderer, PresentedTexture(app), nullptr, &dst);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 128);
  SDL_RenderFillRectF(renderer, &dst);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

// Keys held when the overlay last closed had their key-ups eaten by the game's pump, and a
// field closed while being edited would otherwise still be edited, with its old text.
void ForgetLastSession() {
  ImGui::ClearActiveID();
  ImGuiIO& io = ImGui::GetIO();
  std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
}

void ApplyClosedSettings(AppContext& app) {
  SettingsOverlayState& o = SettingsOverlay;
  const PcSettingsRecord before = o.SavedSettings;
  o.SavedSettings = o.EditSettings;
  if (o.EditSettings == before) return;
  PcSettingsRecord toSave = o.EditSettings;
  if (configuredScale && toSave.Scale == PcSettings.Scale) toSave.Scale = *configuredScale;
  SavePcSettings(toSave);
  PcSettings.KeyBindings = o.EditSettings.KeyBindings;
  PcSettings.GamepadBindings = o.EditSettings.GamepadBindings;
  PcSettings.ScreenshotKey = o.EditSettings.ScreenshotKey;
  PcSettings.FastForwardKey = o.EditSettings.FastForwardKey;
  PcSettings.FastForwardFactor = o.EditSettings.FastForwardFactor;
  ApplyKeyBindings();
  if (o.EditSettings.Fullscreen != before.Fullscreen) {
    PcSettings.Fullscreen = o.EditSettings.Fullscreen;
    ApplyFullscreen(app, PcSettings.Fullscreen != 0, DisplayScale());
  }
}

}  // namespace

void NoteRunScaleOverride(int32_t scale) {
  configuredScale = scale;
}

std::string ScaleLabelText(int32_t scale) {
  return fmt::format("{}x{} (Updated next launch)", 240 * scale, 240 * scale);
}

void SetBackupsSection(OverlaySection section) {
  backupsSection = section;
}

void SetOnlineSection(OverlaySection section) {
  onlineSection = section;
}

void SetOverlayTurnHook(OverlayTurnHook hook) {
  turnHook = hook;
}

bool InitSettingsOverlay(AppContext& app) {
  if (!app.window || !app.renderer || !app.screenTexture) return false;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  static std::string iniPath;
  iniPath = DataPath("imgui.ini").string();
  ImGui::GetIO().IniFilename = iniPath.c_str();
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForSDLRenderer(app.window) || !ImGui_ImplSDLRenderer_Init(app.renderer)) {
    LogWarn("The settings overlay could not start");
    ImGui::DestroyContext();
    return false;
  }
  overlayApp = &app;
  // The library writes imgui.ini when its context goes away.
  AddExitHook(ShutdownSettingsOverlay);
  SetOverlayRunner(RunSettingsOverlay);
  return true;
}

void ShutdownSettingsOverlay() {
  if (!overlayApp) return;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  overlayApp = nullptr;
  SetOverlayRunner(nullptr);
}

void RunSettingsOverlay(AppContext& app) {
  if (!overlayApp) return;
  SettingsOverlayState& o = SettingsOverlay;
  if (!o.SavedTaken) {
    o.SavedSettings = PcSettings;
    o.SavedTaken = true;
  }
  o.EditSettings = o.SavedSettings;
  o.Open = true;
  o.RebindSlot = {};
  syntheticClick = {};
  ForgetLastSession();
  Clock& clock = CurrentClock();
  while (o.Open) {
    const int32_t turn = Frame.LoopTurn++;
    BeginInputTurn(turn);
    if (const ScriptedRebind rebind = TakeScriptedRebind(); rebind.index >= 0) {
      syntheticClick = {rebind.index, rebind.gamepad, 0, {}};
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      RecordInputEvent(event);
      HandleOverlayEvent(event);
    }
    StartUiFrame();
    ApplyScriptedPointer();
    RecordPointerPress(turn);
    ImGui::NewFrame();
    DrawSettingsWindow();
    ImGui::Render();
    RenderOverlay(app);
    if (turnHook) turnHook(app, turn, !o.Open);
    SDL_RenderPresent(app.renderer);
    // About 60 frames a second; a settings window needs no exact slot, so nothing spins.
    clock.SleepUntilNs(clock.NowNs() + kOverlayPeriodNs);
  }
  o.RebindSlot.waiting = false;
  ApplyClosedSettings(app);
}

void DrawOverlayHint(const std::string& text) {
  AppContext* app = overlayApp;
  if (!app) return;
  StartUiFrame();
  ImGui::NewFrame();
  // Sized here rather than fitted by the library, which would hide it for its first frame;
  // the size is what auto-resize gives for the text at twice the font size.
  constexpr float kTextScale = 2.0f;
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  const ImVec2 textSize = ImGui::CalcTextSize(text.c_str());
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always, ImVec2(0, 0));
  ImGui::SetNextWindowSize(
      ImVec2(textSize.x * kTextScale + 2 * padding.x, textSize.y * kTextScale + 2 * padding.y));
  ImGui::SetNextWindowBgAlpha(0.5f);
  ImGui::Begin("overlay", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  ImGui::SetWindowFontScale(kTextScale);
  ImGui::TextUnformatted(text.c_str());
  ImGui::End();
  ImGui::Render();
  // Over the screen picture as drawn so far this frame.
  BeginDirectScreenDraw(app->renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  EndDirectScreenDraw(app->renderer);
}

nlohmann::json PcSettingsJson(const PcSettingsRecord& settings) {
  return {{"Scale", settings.Scale},
          {"Fullscreen", settings.Fullscreen != 0},
          {"KeyBindings", settings.KeyBindings},
          {"GamepadBindings", settings.GamepadBindings},
          {"ScreenshotKey", settings.ScreenshotKey},
          {"FastForwardKey", settings.FastForwardKey},
          {"FastForwardFactor", settings.FastForwardFactor}};
}

nlohmann::json DumpSettingsOverlay() {
  const SettingsOverlayState& o = SettingsOverlay;
  return {{"Open", o.Open},
          {"EditSettings", PcSettingsJson(o.EditSettings)},
          {"ScaleLabel", o.ScaleLabel},
          {"RebindSlot", o.RebindSlot.waiting ? o.RebindSlot.index : -1},
          {"RebindGamepad", o.RebindSlot.waiting && o.RebindSlot.gamepad}};
}

}  // namespace vyr
