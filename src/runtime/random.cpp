// xoshiro128** (Blackman and Vigna) and its seeding.
#include "runtime/random.h"

#include <chrono>
#include <random>

#include <sys/random.h>
#include <unistd.h>

namespace vyr {
namespace {

uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

RandomStateRecord FromSplitMix(uint64_t seed) {
  const uint64_t a = SplitMix64(seed);
  const uint64_t b = SplitMix64(seed);
  RandomStateRecord r{uint32_t(a), uint32_t(a >> 32), uint32_t(b), uint32_t(b >> 32)};
  // SplitMix64's output step is a bijection, so two successive outputs cannot both be zero;
  // the fixed state only keeps the never-all-zero rule independent of that argument.
  if ((r.s0 | r.s1 | r.s2 | r.s3) == 0) r = {1u, 2u, 3u, 4u};
  return r;
}

RandomStateRecord SystemState() {
  uint32_t words[4] = {0, 0, 0, 0};
  if (getrandom(words, sizeof words, 0) != ssize_t(sizeof words)) {
    try {
      std::random_device device;
      for (uint32_t& w : words) w = device();
    } catch (...) {
      // No random device at all: the clock-derived state below takes over.
    }
  }
  if ((words[0] | words[1] | words[2] | words[3]) != 0) {
    return {words[0], words[1], words[2], words[3]};
  }
  // The system gave nothing usable: mix what differs between runs.
  int onStack = 0;
  uint64_t mix = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  mix ^= uint64_t(reinterpret_cast<uintptr_t>(&onStack)) << 16;
  mix ^= uint64_t(getpid()) << 48;
  return FromSplitMix(mix);
}

}  // namespace

// Seeded during static initialisation, so that even code run before main() draws from a
// seeded generator.
RandomStateRecord RandomState = SystemState();

uint32_t NextRandom() {
  RandomStateRecord& s = RandomState;
  const uint32_t result = Rotl(s.s1 * 5, 7) * 9;
  const uint32_t t = s.s1 << 9;
  s.s2 ^= s.s0;
  s.s3 ^= s.s1;
  s.s1 ^= s.s2;
  s.s0 ^= s.s3;
  s.s2 ^= t;
  s.s3 = Rotl(s.s3, 11);
  return result;
}

int32_t RandomBelow(int32_t n) {
  if (n <= 0) return kNothingToChoose;
  return int32_t((NextRandom() >> 1) % uint32_t(n));
}

void SeedRandomFromSystem() {
  RandomState = SystemState();
}

void SeedRandom(uint64_t seed) {
  RandomState = FromSplitMix(seed);
}

}  // namespace vyr
