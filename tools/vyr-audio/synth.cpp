// Oscillators, envelopes and drum voices.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace vyr_audio {
namespace {

// PolyBLEP: removes most of the aliasing of the hard edges of pulse and saw waves.
double PolyBlep(double t, double dt) {
  // `t` is the phase in 0..1 and `dt` the phase step per sample, so only samples within one step
  // of the wrap are corrected. With dt 0.1 and t 0.05 the result is -0.25, which softens a pulse's
  // +1 to 0.75.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Never shrinks, so voices may overlap or be added in any time order; new samples start silent.
void Grow(Buffer& out, size_t size) {
  if (out.size() < size) out.resize(size, 0.0f);
}

}  // namespace

double MidiToHz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

float Oscillator::Next(double hz) {
  // The cap stays below half the sample rate and keeps the two PolyBlep windows from overlapping;
  // anything above 9922.5 Hz plays at that pitch.
  const double dt = std::min(hz / kRate, 0.45);
  double v = 0.0;
  auto pulse = [&](double width) {
    double p = phase_ < width ? 1.0 : -1.0;
    p += PolyBlep(phase_, dt);
    // The falling edge is at `width`: the shifted phase wraps to 0 there, and the correction is
    // subtracted because the step goes down.
    p -= PolyBlep(std::fmod(phase_ + 1.0 - width, 1.0), dt);
    return p;
  };
  switch (wave_) {
    case Wave::Pulse50:
      v = pulse(0.5);
      break;
    case Wave::Pulse25:
      v = pulse(0.25);
      break;
    case Wave::Pulse12:
      v = pulse(0.125);
      break;
    case Wave::Triangle:
      // A leaky integral of a band-limited square.
      triangle_ = 0.999 * triangle_ + 4.0 * dt * pulse(0.5);
      // Half a period lasts 0.5 / dt samples, so the factor 4 * dt gives a swing of about 2 at any
      // pitch; the leak pulls the starting offset back to zero.
      v = triangle_;
      break;
    case Wave::Saw:
      v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
      break;
    case Wave::Sine:
      v = std::sin(2.0 * kPi * phase_);
      break;
    case Wave::Bell:
      // Two-operator FM with an inharmonic ratio: a metallic, bell-like partial set.
      v = std::sin(2.0 * kPi * phase_ + 1.6 * std::sin(2.0 * kPi * modPhase_));
      modPhase_ += dt * 3.5;
      // The modulator step can reach 1.575, so floor is needed to drop more than one whole turn.
      modPhase_ -= std::floor(modPhase_);
      break;
    case Wave::Pluck:
      v = 0.6 * pulse(0.3) + 0.4 * std::sin(2.0 * kPi * phase_);
      break;
  }
  phase_ += dt;
  phase_ -= std::floor(phase_);
  return float(v);
}

// Release starts from the level reached at `hold`, even in mid-decay: with the defaults and hold
// 0.045 that is 0.85, falling to 0.425 halfway through the release.
double Envelope::At(double t, double hold) const {
  auto level = [&](double u) {
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1.0 - (1.0 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < 0.0) return 0.0;
  if (t < hold) return level(t);
  const double r = t - hold;
  // Also returns before the division when `release` is 0.
  if (r >= release) return 0.0;
  return level(hold) * (1.0 - r / release);
}

void AddTone(Buffer& out, size_t start, Wave wave, double hz, double hold, const Envelope& env,
             double gain, double vibratoDepth) {
  // `hold` excludes the release here, whereas `seconds` in AddSweep and AddNoise includes it.
  const size_t n = Samples(env.Length(hold));
  Grow(out, start + n);
  Oscillator osc(wave);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // Vibrato eases in so that short notes stay steady.
    const double vib = vibratoDepth * std::min(1.0, t * 4.0) * std::sin(2.0 * kPi * 5.5 * t);
    out[start + i] += float(gain * env.At(t, hold) * osc.Next(hz * (1.0 + vib)));
  }
}

void AddSweep(Buffer& out, size_t start, Wave wave, double fromHz, double toHz, double seconds,
              const Envelope& env, double gain) {
  // If `seconds` is no longer than the release, hold is 0 and any nonzero attack leaves the sound
  // silent.
  const double hold = std::max(0.0, seconds - env.release);
  const size_t n = Samples(seconds);
  Grow(out, start + n);
  Oscillator osc(wave);
  for (size_t i = 0; i < n; ++i) {
    const double f = double(i) / double(n);
    // Equal times give equal ratios: 400 to 100 Hz passes 200 halfway. Both ends must be above
    // zero.
    const double hz = fromHz * std::pow(toHz / fromHz, f);
    out[start + i] += float(gain * env.At(double(i) / kRate, hold) * osc.Next(hz));
  }
}

void AddNoise(Buffer& out, size_t start, double seconds, double cutoffFrom, double cutoffTo,
              const Envelope& env, double gain, bool highPass, Noise& noise) {
  const double hold = std::max(0.0, seconds - env.release);
  const size_t n = Samples(seconds);
  Grow(out, start + n);
  double low = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double f = double(i) / double(n);
    const double cutoff = cutoffFrom * std::pow(cutoffTo / cutoffFrom, f);
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    // Each sample advances the caller's generator, so reordering noise voices that share it
    // changes the output.
    const double x = noise.Next();
    low += a * (x - low);
    // The high-pass is what the low-pass leaves over, so both share one cutoff.
    const double v = highPass ? x - low : low;
    out[start + i] += float(gain * env.At(double(i) / kRate, hold) * v);
  }
}

void AddKick(Buffer& out, size_t start, double gain) {
  const size_t n = Samples(0.28);
  Grow(out, start + n);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double hz = 45.0 + 110.0 * std::exp(-t * 30.0);
    // Phase is accumulated because the pitch keeps falling, from 155 Hz towards 45.
    phase += hz / kRate;
    const double amp = std::exp(-t * 14.0) * std::min(1.0, t * 800.0);
    out[start + i] += float(gain * amp * std::sin(2.0 * kPi * phase));
  }
}

void AddSnare(Buffer& out, size_t start, double gain, Noise& noise) {
  Envelope body{0.001, 0.05, 0.0, 0.01};
  AddTone(out, start, Wave::Triangle, 190.0, 0.06, body, gain * 0.5);
  Envelope hiss{0.001, 0.16, 0.0, 0.01};
  AddNoise(out, start, 0.18, 1500.0, 900.0, hiss, gain * 0.9, true, noise);
}

void AddHat(Buffer& out, size_t start, double gain, bool open, Noise& noise) {
  const double len = open ? 0.14 : 0.04;
  // Attack and decay end just before the hold does (0.0355 of 0.036 s when closed), so the hat is
  // already silent at its release.
  Envelope env{0.0005, len - 0.005, 0.0, 0.004};
  AddNoise(out, start, len, 6000.0, 6000.0, env, gain, true, noise);
}

void Finish(Buffer& out, double peak, bool fadeOut) {
  float most = 0.0f;
  for (float v : out) most = std::max(most, std::fabs(v));
  // A silent or empty buffer keeps scale 1, avoiding a division by zero.
  const float scale = most > 0.0f ? float(peak / most) : 1.0f;
  for (float& v : out) v *= scale;
  if (!fadeOut) return;
  const size_t fade = std::min(out.size(), Samples(0.01));
  // Runs backwards from the last sample, which becomes exactly 0.
  for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
}

}  // namespace vyr_audio
