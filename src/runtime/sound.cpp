// Music and effects through SDL2_mixer.
//
// The design is written against a mixer interface of mixers, audio objects, tracks and float
// gains; SDL2_mixer has one global device, a single music stream and numbered chunk channels
// with integer volumes 0..128. The correspondence used here:
//   mixer on the default device     -> Mix_OpenAudio (the one global device)
//   effect audio, decoded at load   -> Mix_Chunk from Mix_LoadWAV (always fully decoded)
//   music audio, decoded in play    -> Mix_Music from Mix_LoadMUS (streamed)
//   the music track, gain 0.3       -> the music stream; Mix_VolumeMusic carries the gain
//   play audio on a track of its own -> Mix_PlayChannel on a free channel at full volume;
//                                      the channel pool grows when every channel is busy
//   master gain                     -> Mix_MasterVolume for the channels; the music stream
//                                      ignores the master volume, so its volume is set to
//                                      0.3 x master (rounded to the 0..128 scale)
//   stop all tracks                 -> Mix_HaltChannel(-1) and Mix_HaltMusic
#include "runtime/sound.h"

#include <array>
#include <cmath>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include "runtime/log.h"
#include "runtime/paths.h"

namespace vyr {

SoundStateRecord Sound;

namespace {

constexpr double kMusicTrackGain = 0.3;
constexpr double kMasterGains[4] = {1.0, 0.5, 0.25, 0.0};
constexpr int kFirstChannelCount = 32;
constexpr int kMostChannels = 256;

std::array<Mix_Chunk*, kSoundEffectCount> SoundEffects{};
std::array<Mix_Music*, kMusicCount> MusicPieces{};
int channelCount = 0;

int MixVolume(double gain) {
  return int(std::lround(gain * MIX_MAX_VOLUME));
}

void ApplyGains() {
  const double master = kMasterGains[Sound.MasterLevel];
  Mix_MasterVolume(MixVolume(master));
  Mix_VolumeMusic(MixVolume(kMusicTrackGain * master));
}

void ReportNoMixer() {
  SDL_SetError("Parameter '%s' is invalid", "mixer");
}

// A number outside the tables is a caller error: logged once per number, otherwise ignored.
bool InRange(int32_t n, int32_t count, const char* what, const char* parameter) {
  if (n >= 0 && n < count) return true;
  LogWarnOnce(fmt::format("{} {}", what, n),
              fmt::format("{} {} is outside 0..{}; ignored", what, n, count - 1));
  SDL_SetError("Parameter '%s' is invalid", parameter);
  return false;
}

}  // namespace

void ResetSound() {
  Sound.EffectsStartedThisFrame = 0;
  Sound.CurrentMusic = -1;
  Sound.MasterLevel = 0;
  if (Sound.MixerOpen) ApplyGains();
}

void StartAudio() {
  Mix_Init(MIX_INIT_OGG);
  Sound.MixerOpen = false;
  std::string reason;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
  } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) !=
             0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    Sound.MixerOpen = true;
  }
  if (!Sound.MixerOpen) {
    LogInfo("No audio device ({}); running silent", reason);
    SDL_SetError("Mixer not initialized (call MIX_Init first)");
    return;
  }

  int missing = 0;
  for (int32_t n = 0; n < kSoundEffectCount; ++n) {
    SoundEffects[n] = Mix_LoadWAV(AssetPath(fmt::format("SFX/{}.wav", n)).string().c_str());
    missing += SoundEffects[n] == nullptr;
  }
  for (int32_t n = 0; n < kMusicCount; ++n) {
    MusicPieces[n] = Mix_LoadMUS(AssetPath(fmt::format("BGM/{}.ogg", n)).string().c_str());
    missing += MusicPieces[n] == nullptr;
  }
  channelCount = Mix_AllocateChannels(kFirstChannelCount);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  ApplyGains();
  // A missing file only silences its own entry; the note helps a player whose assets/ is
  // incomplete, and the library's own report stays in the SDL error state.
  if (missing) LogInfo("{} sound file(s) in {} could not be loaded", missing, AssetsDir().string());
}

void StopAudio() {
  if (Sound.MixerOpen) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (auto*& chunk : SoundEffects) {
    if (chunk) Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
  for (auto*& music : MusicPieces) {
    if (music) Mix_FreeMusic(music);
    music = nullptr;
  }
  if (Sound.MixerOpen) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  Mix_Quit();
  Sound.MixerOpen = false;
  channelCount = 0;
}

void PlayMusic(int32_t n) {
  if (!InRange(n, kMusicCount, "music number", "music")) return;
  Sound.CurrentMusic = n;
  if (!Sound.MixerOpen) return ReportNoMixer();
  Mix_HaltMusic();
  if (!MusicPieces[n]) {
    SDL_SetError("No audio currently assigned to this track");
    return;
  }
  Mix_PlayMusic(MusicPieces[n], 0);  // 0: play once, no loop
}

void PlaySoundEffect(int32_t n) {
  if (!InRange(n, kSoundEffectCount, "effect number", "effect")) return;
  const uint32_t bit = uint32_t(1) << n;
  if (Sound.EffectsStartedThisFrame & bit) return;
  Sound.EffectsStartedThisFrame |= bit;
  if (!Sound.MixerOpen) return ReportNoMixer();
  if (!SoundEffects[n]) {
    SDL_SetError("Parameter '%s' is invalid", "audio");
    return;
  }
  // Effects are fire-and-forget, any number at once: when every channel is busy the pool
  // doubles (new channels start at full volume) rather than dropping the effect.
  while (Mix_PlayChannel(-1, SoundEffects[n], 0) < 0) {
    if (Mix_Playing(-1) < channelCount || channelCount >= kMostChannels) return;
    channelCount = Mix_AllocateChannels(channelCount * 2);
  }
}

void StopAllSound() {
  if (!Sound.MixerOpen) return ReportNoMixer();
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
}

void SetMasterVolume(int32_t level) {
  if (!InRange(level, 4, "sound level", "level")) return;
  Sound.MasterLevel = level;
  if (!Sound.MixerOpen) return ReportNoMixer();
  ApplyGains();
}

void ClearEffectsStartedThisFrame() {
  Sound.EffectsStartedThisFrame = 0;
}

int32_t EffectsPlaying() {
  return Sound.MixerOpen ? Mix_Playing(-1) : 0;
}

bool MusicPlaying() {
  return Sound.MixerOpen && Mix_PlayingMusic();
}

}  // namespace vyr
