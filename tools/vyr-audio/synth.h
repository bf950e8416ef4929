// Small synthesiser shared by the music and effect generators: oscillators, envelopes, noise
// and drum voices rendered into mono float buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vyr_audio {

inline constexpr int kRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

enum class Wave { Pulse50, Pulse25, Pulse12, Triangle, Saw, Sine, Bell, Pluck };

// Deterministic noise so that every run writes the same files.
class Noise {
 public:
  explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(int32_t(state_)) / 2147483648.0f;
  }

 private:
  uint32_t state_;
};

double MidiToHz(double midi);

// A band-limited oscillator whose frequency may change every sample.
class Oscillator {
 public:
  explicit Oscillator(Wave wave) : wave_(wave) {}
  float Next(double hz);

 private:
  Wave wave_;
  double phase_ = 0.0;
  double modPhase_ = 0.0;
  double triangle_ = 0.0;
};

// Attack, decay to a sustain level, release after `hold` seconds; times in seconds.
struct Envelope {
  double attack = 0.005, decay = 0.08, sustain = 0.7, release = 0.05;
  double At(double t, double hold) const;
  double Length(double hold) const { return hold + release; }
};

// Adds `seconds` of a tone at `hz` (constant) into `out` from sample `start`.
void AddTone(Buffer& out, size_t start, Wave wave, double hz, double hold, const Envelope& env,
             double gain, double vibratoDepth = 0.0);
// Adds a tone whose frequency slides exponentially from `fromHz` to `toHz` over its length.
void AddSweep(Buffer& out, size_t start, Wave wave, double fromHz, double toHz, double seconds,
              const Envelope& env, double gain);
// Adds noise through a one-pole low-pass (cutoff in Hz, may slide) with an envelope.
void AddNoise(Buffer& out, size_t start, double seconds, double cutoffFrom, double cutoffTo,
              const Envelope& env, double gain, bool highPass, Noise& noise);

void AddKick(Buffer& out, size_t start, double gain);
void AddSnare(Buffer& out, size_t start, double gain, Noise& noise);
void AddHat(Buffer& out, size_t start, double gain, bool open, Noise& noise);

// Scales the buffer so that its peak is `peak`; with `fadeOut` the last few milliseconds fade
// so that the sound ends without a click.
void Finish(Buffer& out, double peak, bool fadeOut);

inline size_t Samples(double seconds) {
  return size_t(seconds * kRate + 0.5);
}

}  // namespace vyr_audio
