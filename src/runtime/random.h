// The game's single pseudo-random source: xoshiro128** on four 32-bit words, seeded from the
// system before main() runs, or from a number given on the command line for repeatable runs.
#pragma once

#include <cstdint>

namespace vyr {

// The generator's words. Never all zero: from an all-zero state xoshiro only ever yields zero.
struct RandomStateRecord {
  uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
};
extern RandomStateRecord RandomState;

// The next 32-bit output; advances the state.
uint32_t NextRandom();

// What RandomBelow returns when there is nothing to draw from (a count of zero or less).
inline constexpr int32_t kNothingToChoose = -1;

// (NextRandom() >> 1) mod n for n > 0: a value in 0..n-1. For n <= 0 (no live virus, no free
// panel, an empty pool) it returns kNothingToChoose without drawing, so the sequence of later
// draws is the same as if the caller had not asked.
int32_t RandomBelow(int32_t n);

// Reseeds from the system's random source (the state the process starts with).
void SeedRandomFromSystem();
// Reseeds deterministically: the state is two SplitMix64 outputs from `seed`, split into the
// four words low half first.
void SeedRandom(uint64_t seed);

}  // namespace vyr
