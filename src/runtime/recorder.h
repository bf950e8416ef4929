// Recording a session's input as an input script: what the player pressed and held, turn by
// turn, so that a headless run with the same seed and data replays the session.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vyr {

// Opens `path` and writes the two comment lines ("# seed N", "# vyr VERSION"). False (logged)
// when the file cannot be written; the run then goes on unrecorded.
bool StartRecording(const std::filesystem::path& path, uint64_t seed, const std::string& version);
bool IsRecording();

// Window events as the event pumps see them, numbered by the main loop's turn. A key-down
// opens a hold that its key-up closes ('TURN hold KEY COUNT', or 'TURN press KEY' for one
// turn); a repeat of a held key is a press of its own, as it sets KeyEvent again.
void RecordKeyDown(int32_t turn, uint16_t scancode, bool repeat);
void RecordKeyUp(int32_t turn, uint16_t scancode);
void RecordPadButton(int32_t turn, int8_t button);
// The settings overlay's pointer went down at window pixel (x, y) in `turn`.
void RecordClick(int32_t turn, int32_t x, int32_t y);
void RecordText(int32_t turn, const std::string& text);

// Writes the holds still open (as lasting to `turn`) and closes the file. Called when the
// process ends, however it ends.
void FinishRecording(int32_t turn);

}  // namespace vyr
