// The F1 settings overlay: a Dear ImGui window over the dimmed game picture that edits the
// display scale, full screen, the key bindings and the gamepad layout, in a loop of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "config/pc_settings.h"
#include "runtime/app.h"

namespace vyr {

struct SettingsOverlayState {
  PcSettingsRecord SavedSettings;  // taken from PcSettings on the first opening
  bool SavedTaken = false;
  PcSettingsRecord EditSettings;  // the working copy while the overlay is open
  struct {
    int32_t index = 0;
    bool waiting = false;
    bool gamepad = false;  // waits for a controller button rather than a key
  } RebindSlot;
  bool Open = false;
  std::string ScaleLabel;  // the label as last drawn
};
extern SettingsOverlayState SettingsOverlay;
void ResetSettingsOverlay();

// Start-up: creates the user-interface context and its SDL platform and renderer back ends
// on the game's window and renderer, keeps imgui.ini in the data directory and installs the
// overlay in the event pump. Does nothing (false) when the window, renderer or screen
// texture is missing.
bool InitSettingsOverlay(AppContext& app);
// Takes the overlay down again (imgui.ini is written); runs at exit.
void ShutdownSettingsOverlay();

// A scale given for one run on the command line replaces the configured one in PcSettings.
// The overlay then saves the configured scale unless the player changes the scale in it, so
// a run-only choice never ends up in config.ini by a save made for another setting.
void NoteRunScaleOverride(int32_t configuredScale);

// Runs the overlay until it is closed; the event pump calls it when F1 is pressed.
void RunSettingsOverlay(AppContext& app);

// Called once per overlay turn after the overlay is drawn and before it is shown, with the
// turn number (the overlay's iterations are numbered on from the main loop's turns) and
// whether the overlay closes after this turn. The host captures frames and applies --frames
// here.
using OverlayTurnHook = void (*)(AppContext& app, int32_t turn, bool closing);
void SetOverlayTurnHook(OverlayTurnHook hook);

// A section of the settings window that the host draws (the save's backups, which the
// configuration does not know about). Called between the window's begin and end.
using OverlaySection = void (*)();
void SetBackupsSection(OverlaySection section);
// The online section (the service address and the connection test), drawn by the host, which
// knows the online layer the configuration may not include.
void SetOnlineSection(OverlaySection section);

// "%dx%d (Updated next launch)" for a scale.
std::string ScaleLabelText(int32_t scale);

// A key (or button) offered for binding `slot`: refused when one of the ten bindings UP..R
// other than the slot itself already uses it. The keypad bindings are not compared.
template <class T>
bool RebindAccepted(const std::array<T, kHandsetKeyCount>& bindings, int slot, T candidate) {
  for (int i = 0; i < 10; ++i) {
    if (i != slot && bindings[i] == candidate) return false;
  }
  return true;
}

// Draws a small user-interface window with `text` into the screen texture, near its top left
// corner (the title screen's F1 hint). Does nothing before InitSettingsOverlay succeeded.
void DrawOverlayHint(const std::string& text);

nlohmann::json PcSettingsJson(const PcSettingsRecord& settings);
nlohmann::json DumpSettingsOverlay();

}  // namespace vyr
