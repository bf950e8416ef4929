// Effect designs. The numbers follow the game's use: 12 is the "done" chime (saved, chip
// picked, bought) and 13 the refusal buzz; 11 rings when the battle gauge fills.
#include "effects.h"

#include <cmath>
#include <initializer_list>

namespace vyr_audio {
namespace {

const char* const kNames[kEffectCount] = {
    "cursor",   "confirm",     "cancel", "buster shot", "charged shot", "hit",        "explosion",
    "fanfare",  "chip select", "damage", "heal",        "gauge full",   "done chime", "error buzz",
    "item get", "step",        "alarm",  "whoosh",      "coin",
};

// A quick run of notes, each `each` seconds long, the last one held `last` seconds.
void Notes(Buffer& out, Wave wave, std::initializer_list<double> midis, double each, double last,
           double gain) {
  const Envelope env{0.003, 0.05, 0.6, 0.04};
  size_t at = 0;
  size_t i = 0;
  for (double m : midis) {
    const bool isLast = ++i == midis.size();
    AddTone(out, at, wave, MidiToHz(m), isLast ? last : each * 0.9, env, gain);
    at += Samples(each);
  }
}

}  // namespace

const char* EffectName(int n) {
  return kNames[n];
}

Buffer RenderEffect(int n) {
  Buffer out;
  Noise noise(0x5EED0000u + uint32_t(n));
  switch (n) {
    case 0: {  // cursor: a very short high blip
      AddTone(out, 0, Wave::Pulse50, 1320.0, 0.025, {0.001, 0.02, 0.4, 0.015}, 0.5);
      break;
    }
    case 1:  // confirm: two rising notes
      Notes(out, Wave::Pulse25, {81, 88}, 0.055, 0.06, 0.5);
      break;
    case 2:  // cancel: two falling notes
      Notes(out, Wave::Pulse50, {76, 69}, 0.06, 0.07, 0.45);
      break;
    case 3: {  // buster shot: a fast downward zap over a puff of noise
      AddSweep(out, 0, Wave::Pulse25, 1800.0, 500.0, 0.11, {0.001, 0.03, 0.7, 0.04}, 0.5);
      AddNoise(out, 0, 0.05, 4000.0, 1500.0, {0.001, 0.04, 0.0, 0.005}, 0.25, true, noise);
      break;
    }
    case 4: {  // charged shot: a rising charge, then a heavy blast
      AddSweep(out, 0, Wave::Saw, 180.0, 1400.0, 0.22, {0.02, 0.1, 0.8, 0.02}, 0.35);
      const size_t blast = Samples(0.22);
      AddSweep(out, blast, Wave::Pulse50, 900.0, 120.0, 0.28, {0.001, 0.1, 0.6, 0.1}, 0.45);
      AddNoise(out, blast, 0.3, 3000.0, 400.0, {0.001, 0.15, 0.3, 0.1}, 0.4, false, noise);
      break;
    }
    case 5: {  // hit: a thud with a crack on top
      AddSweep(out, 0, Wave::Triangle, 420.0, 90.0, 0.12, {0.001, 0.05, 0.5, 0.05}, 0.6);
      AddNoise(out, 0, 0.08, 5000.0, 1200.0, {0.001, 0.06, 0.0, 0.01}, 0.4, true, noise);
      break;
    }
    case 6: {  // explosion: a long rumble of darkening noise
      AddNoise(out, 0, 0.75, 2500.0, 150.0, {0.002, 0.35, 0.35, 0.3}, 0.9, false, noise);
      AddSweep(out, 0, Wave::Sine, 110.0, 40.0, 0.6, {0.002, 0.3, 0.4, 0.2}, 0.5);
      break;
    }
    case 7:  // fanfare: a major arpeggio up to a held top note
      Notes(out, Wave::Pulse25, {72, 76, 79, 84}, 0.075, 0.35, 0.45);
      break;
    case 8: {  // chip select: a bright bell ping
      AddTone(out, 0, Wave::Bell, 1568.0, 0.05, {0.001, 0.12, 0.0, 0.08}, 0.5);
      break;
    }
    case 9: {  // damage: a falling buzz with a tremble
      const size_t len = Samples(0.28);
      Oscillator osc(Wave::Pulse50);
      out.resize(len);
      for (size_t i = 0; i < len; ++i) {
        const double t = double(i) / kRate;
        const double hz = 700.0 * std::pow(180.0 / 700.0, t / 0.28);
        const double trem = 0.6 + 0.4 * std::sin(2.0 * kPi * 30.0 * t);
        out[i] = float(0.5 * trem * (1.0 - t / 0.28) * osc.Next(hz));
      }
      break;
    }
    case 10: {  // heal: a sparkling rise of bell notes
      const Envelope env{0.002, 0.1, 0.4, 0.15};
      const double midis[] = {84, 88, 91, 96, 100};
      for (int i = 0; i < 5; ++i) {
        AddTone(out, Samples(0.07 * i), Wave::Bell, MidiToHz(midis[i]), 0.12, env, 0.3, 0.01);
      }
      break;
    }
    case 11: {  // gauge full: a wobbling upward sweep
      AddSweep(out, 0, Wave::Sine, 300.0, 2400.0, 0.4, {0.01, 0.1, 0.8, 0.1}, 0.5);
      AddSweep(out, Samples(0.05), Wave::Pulse12, 600.0, 4800.0, 0.35, {0.01, 0.1, 0.5, 0.1}, 0.15);
      break;
    }
    case 12:  // done chime: two bell notes, a fourth apart
      AddTone(out, 0, Wave::Bell, MidiToHz(84), 0.06, {0.001, 0.1, 0.3, 0.1}, 0.45);
      AddTone(out, Samples(0.09), Wave::Bell, MidiToHz(89), 0.18, {0.001, 0.1, 0.3, 0.2}, 0.45);
      break;
    case 13: {  // error buzz: two low, rough pulses
      for (int i = 0; i < 2; ++i) {
        AddTone(out, Samples(0.11 * i), Wave::Pulse12, 150.0, 0.07, {0.002, 0.02, 0.8, 0.02}, 0.5);
      }
      break;
    }
    case 14:  // item get: a quick rising run ending on a held note
      Notes(out, Wave::Pulse12, {79, 83, 86, 91, 95}, 0.05, 0.25, 0.4);
      break;
    case 15:  // step: a soft, short tick of low noise
      AddNoise(out, 0, 0.04, 900.0, 400.0, {0.001, 0.03, 0.0, 0.005}, 0.7, false, noise);
      break;
    case 16: {  // alarm: a two-tone siren, three times
      for (int i = 0; i < 6; ++i) {
        AddTone(out, Samples(0.1 * i), Wave::Pulse50, i % 2 ? 660.0 : 880.0, 0.085,
                {0.002, 0.02, 0.9, 0.01}, 0.4);
      }
      break;
    }
    case 17:  // whoosh: noise whose brightness rises and falls
      AddNoise(out, 0, 0.18, 300.0, 5000.0, {0.08, 0.05, 0.9, 0.02}, 0.6, false, noise);
      AddNoise(out, Samples(0.18), 0.2, 5000.0, 300.0, {0.001, 0.05, 0.8, 0.14}, 0.6, false, noise);
      break;
    case 18:  // coin: a short note and a long higher one
      Notes(out, Wave::Pulse50, {83, 88}, 0.06, 0.3, 0.4);
      break;
    default:
      break;
  }
  Finish(out, 0.9, true);
  return out;
}

}  // namespace vyr_audio
