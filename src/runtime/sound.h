// Numbered music and sound effects. Scenes name sounds only by number; the files are
// assets/BGM/0.ogg..10.ogg and assets/SFX/0.wav..18.wav. Without an audio device the game runs
// silent and every operation only leaves its complaint in the SDL error state.
#pragma once

#include <cstdint>

namespace vyr {

inline constexpr int32_t kMusicCount = 11;
inline constexpr int32_t kSoundEffectCount = 19;

struct SoundStateRecord {
  // Bit n: effect n was started during the current frame. Cleared after every present.
  uint32_t EffectsStartedThisFrame = 0;
  int32_t CurrentMusic = -1;  // the piece last given to the music track; -1 before the first
  int32_t MasterLevel = 0;    // sound setting in force: 0 high, 1 medium, 2 low, 3 off
  bool MixerOpen = false;     // an audio device is open (false: silent running)
};
extern SoundStateRecord Sound;

// Clears the per-frame set and the music number and puts the master level back to 0 (applied
// to the mixer when one is open). The loaded sounds stay.
void ResetSound();

// Opens the default playback device and loads every sound; with no device, the game runs
// silent. Called once at start-up.
void StartAudio();
// Stops everything, frees the sounds and closes the device (shell teardown and tests).
void StopAudio();

void PlayMusic(int32_t n);        // music n from its beginning, once; replaces what plays
void PlaySoundEffect(int32_t n);  // starts effect n unless it already started this frame
void StopAllSound();              // music and every effect, at once
void SetMasterVolume(int32_t level);

// The main loop calls this after each present.
void ClearEffectsStartedThisFrame();

// Effects playing now, and whether the music track is playing (at any gain, so also when the
// master volume is 0). Both are 0/false without a device.
int32_t EffectsPlaying();
bool MusicPlaying();

}  // namespace vyr
