// Music and effects: one start per effect per frame, the master volume table, guards on
// numbers, silent running, missing files, and what an audio driver writing to a file records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "runtime/paths.h"
#include "runtime/sound.h"
#include "test_support.h"

namespace vyr {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(VYR_SOURCE_DIR) / "assets";

// Starts audio on SDL's dummy driver (it consumes samples in real time, so sounds stay
// "playing" for their length) with the given assets directory.
class SoundTest : public ::testing::Test {
 protected:
  void Start(const std::filesystem::path& assets, const char* driver = "dummy") {
    SDL_setenv("SDL_AUDIODRIVER", driver, 1);
    SetAssetsDir(assets);
    ResetSound();
    StartAudio();
  }
  void TearDown() override {
    StopAudio();
    ResetSound();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_F(SoundTest, EffectStartsAtMostOncePerFrame) {
  Start(kAssets);
  ASSERT_TRUE(Sound.MixerOpen);
  // Effects 6 and 4 last over half a second, far longer than these checks take.
  PlaySoundEffect(6);
  PlaySoundEffect(6);
  EXPECT_EQ(EffectsPlaying(), 1);
  PlaySoundEffect(4);  // a different effect in the same frame starts as well
  EXPECT_EQ(EffectsPlaying(), 2);
  EXPECT_EQ(Sound.EffectsStartedThisFrame, (1u << 6) | (1u << 4));
  ClearEffectsStartedThisFrame();
  PlaySoundEffect(6);  // the next frame: starts again, over the first one
  EXPECT_EQ(EffectsPlaying(), 3);
  StopAllSound();
  EXPECT_EQ(EffectsPlaying(), 0);
}

TEST_F(SoundTest, ManyEffectsAtOnceAreNotDropped) {
  Start(kAssets);
  for (int frame = 0; frame < 40; ++frame) {
    PlaySoundEffect(6);
    ClearEffectsStartedThisFrame();
  }
  EXPECT_EQ(EffectsPlaying(), 40);
}

TEST_F(SoundTest, MasterVolumeLevels) {
  Start(kAssets);
  PlayMusic(0);
  EXPECT_TRUE(MusicPlaying());
  // Effects play under the master gain; the music track's 0.3 sits under it as well.
  struct Case {
    int32_t level, effects, music;
  };
  for (const Case c : {Case{0, 128, 38}, Case{1, 64, 19}, Case{2, 32, 10}, Case{3, 0, 0}}) {
    SetMasterVolume(c.level);
    EXPECT_EQ(Sound.MasterLevel, c.level);
    EXPECT_EQ(Mix_MasterVolume(-1), c.effects) << "level " << c.level;
    EXPECT_EQ(Mix_VolumeMusic(-1), c.music) << "level " << c.level;
  }
  // At level 3 sounds are silent but still run.
  PlaySoundEffect(1);
  EXPECT_EQ(EffectsPlaying(), 1);
  EXPECT_TRUE(MusicPlaying());
  // A level from a damaged save changes nothing.
  for (int32_t bad : {4, -1, 53}) {
    SetMasterVolume(bad);
    EXPECT_EQ(Sound.MasterLevel, 3);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
  }
}

TEST_F(SoundTest, NumbersOutsideTheTablesDoNothing) {
  Start(kAssets);
  PlayMusic(3);
  for (int32_t n : {-1, 11, 12, 1000, INT32_MIN}) {
    PlayMusic(n);
    EXPECT_EQ(Sound.CurrentMusic, 3) << n;
    EXPECT_TRUE(MusicPlaying()) << n;
  }
  for (int32_t n : {-1, 19, 31, 32, 64, INT32_MAX}) {
    SDL_ClearError();
    PlaySoundEffect(n);
    EXPECT_EQ(Sound.EffectsStartedThisFrame, 0u) << n;
    EXPECT_EQ(EffectsPlaying(), 0) << n;
    EXPECT_NE(std::string(SDL_GetError()), "") << n;
  }
}

TEST_F(SoundTest, PlayMusicReplacesAndRestarts) {
  Start(kAssets);
  PlayMusic(2);
  EXPECT_EQ(Sound.CurrentMusic, 2);
  EXPECT_TRUE(MusicPlaying());
  PlayMusic(2);
  EXPECT_TRUE(MusicPlaying());
  PlayMusic(7);
  EXPECT_EQ(Sound.CurrentMusic, 7);
  StopAllSound();
  EXPECT_FALSE(MusicPlaying());
}

TEST_F(SoundTest, MissingFilesSilenceOnlyTheirOwnEntry) {
  const auto dir = test::TempDir();
  std::filesystem::copy(kAssets / "BGM", dir / "BGM");
  std::filesystem::copy(kAssets / "SFX", dir / "SFX");
  std::filesystem::remove(dir / "BGM" / "5.ogg");
  std::filesystem::remove(dir / "SFX" / "9.wav");
  Start(dir);
  ASSERT_TRUE(Sound.MixerOpen);
  PlayMusic(4);
  EXPECT_TRUE(MusicPlaying());
  PlayMusic(5);
  EXPECT_FALSE(MusicPlaying());
  EXPECT_STREQ(SDL_GetError(), "No audio currently assigned to this track");
  PlaySoundEffect(9);
  EXPECT_STREQ(SDL_GetError(), "Parameter 'audio' is invalid");
  EXPECT_EQ(EffectsPlaying(), 0);
  PlaySoundEffect(8);
  EXPECT_EQ(EffectsPlaying(), 1);
}

TEST_F(SoundTest, NoDeviceRunsSilent) {
  Start(kAssets, "no-such-driver");
  EXPECT_FALSE(Sound.MixerOpen);
  EXPECT_STREQ(SDL_GetError(), "Mixer not initialized (call MIX_Init first)");
  struct Case {
    const char* name;
    void (*call)();
  };
  for (const Case c :
       {Case{"music", [] { PlayMusic(1); }}, Case{"effect", [] { PlaySoundEffect(2); }},
        Case{"stop", [] { StopAllSound(); }}, Case{"volume", [] { SetMasterVolume(2); }}}) {
    SDL_ClearError();
    c.call();
    EXPECT_STREQ(SDL_GetError(), "Parameter 'mixer' is invalid") << c.name;
  }
  // The game's own records still follow the requests.
  EXPECT_EQ(Sound.CurrentMusic, 1);
  EXPECT_EQ(Sound.MasterLevel, 2);
  EXPECT_EQ(Sound.EffectsStartedThisFrame, 1u << 2);
  EXPECT_EQ(EffectsPlaying(), 0);
  EXPECT_FALSE(MusicPlaying());
}

// The generator writes every numbered file, each one decodable, of a sensible length, not
// silent, and different from all the others.
TEST_F(SoundTest, GeneratorWritesDistinctDecodableSounds) {
  const auto dir = test::TempDir();
  const std::string tool = std::string(VYR_TOOLS_DIR) + "/vyr-audio/vyr-audio";
  ASSERT_EQ(std::system(("'" + tool + "' '" + dir.string() + "'").c_str()), 0);
  Start(dir);
  ASSERT_TRUE(Sound.MixerOpen);
  std::set<std::string> contents;
  auto check = [&](const std::filesystem::path& path, double shortest, double longest) {
    SCOPED_TRACE(path.string());
    contents.insert(test::ReadFile(path));
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());  // decodes Ogg as well as WAV
    ASSERT_NE(chunk, nullptr) << SDL_GetError();
    const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t count = chunk->alen / 2;
    const double seconds = double(count) / (44100.0 * 2);
    EXPECT_GE(seconds, shortest);
    EXPECT_LE(seconds, longest);
    int peak = 0;
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    EXPECT_GT(peak, 8000);
    Mix_FreeChunk(chunk);
  };
  for (int n = 0; n < kMusicCount; ++n) {
    check(dir / "BGM" / (std::to_string(n) + ".ogg"), 4.0, 25.0);
  }
  for (int n = 0; n < kSoundEffectCount; ++n) {
    check(dir / "SFX" / (std::to_string(n) + ".wav"), 0.02, 2.0);
  }
  EXPECT_EQ(contents.size(), size_t(kMusicCount + kSoundEffectCount));
}

// The game binary with SDL's "disk" driver, which writes the mixed output to a file: the test
// scene plays effect 6 twice in one frame at the given sound level.
std::vector<int16_t> RecordTestScene(int level, std::string& log) {
  const auto dir = test::TempDir() / ("level" + std::to_string(level));
  std::filesystem::create_directories(dir);
  const auto raw = dir / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  const auto r = test::RunGame({"--headless", "--data-dir", dir.string(), "--test-scene",
                                "sound:" + std::to_string(level), "--frames", "2"});
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(r.status, 0) << r.output;
  log = test::ReadFile(dir / "vyr.log");
  const std::string bytes = test::ReadFile(raw);
  std::vector<int16_t> samples(bytes.size() / 2);  // signed 16-bit, native order
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SoundRecording, EffectIsAudibleAndLevelThreeIsSilent) {
  // Effect 6 is 0.75 s; the device runs at 44100 Hz in stereo.
  const size_t effectSamples = size_t(0.75 * 44100) * 2;
  std::string log;
  const auto loud = RecordTestScene(0, log);
  EXPECT_NE(log.find("level 0, 1 effect(s) playing"), std::string::npos) << log;
  ASSERT_GE(loud.size(), effectSamples);
  size_t audible = 0;
  for (int16_t s : loud) audible += std::abs(int(s)) > 1000;
  EXPECT_GT(audible, effectSamples / 4);

  const auto quiet = RecordTestScene(3, log);
  EXPECT_NE(log.find("level 3, 1 effect(s) playing"), std::string::npos) << log;
  ASSERT_GE(quiet.size(), effectSamples);
  size_t nonZero = 0;
  for (int16_t s : quiet) nonZero += s != 0;
  EXPECT_EQ(nonZero, 0u);
}

}  // namespace
}  // namespace vyr
