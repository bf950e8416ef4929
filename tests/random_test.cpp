// The random source: xoshiro128** output and seeding checked against an independent Python
// implementation of the published algorithm, the bounds of RandomBelow, and --seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/random.h"
#include "test_support.h"

namespace vyr {
namespace {

// Written from the published reference code (xoshiro128** 1.1, SplitMix64), not from ours.
// Prints: the first outputs from a given state; the first outputs after seeding from a
// 64-bit seed; and draws below 10 as (next >> 1) % 10.
constexpr const char* kReference = R"(import sys
M32 = 0xFFFFFFFF
M64 = 0xFFFFFFFFFFFFFFFF
def rotl(x, k): return ((x << k) | (x >> (32 - k))) & M32
def xoshiro(s):
    while True:
        result = (rotl((s[1] * 5) & M32, 7) * 9) & M32
        t = (s[1] << 9) & M32
        s[2] ^= s[0]; s[3] ^= s[1]; s[1] ^= s[2]; s[0] ^= s[3]; s[2] ^= t
        s[3] = rotl(s[3], 11)
        yield result
def splitmix(x):
    while True:
        x = (x + 0x9E3779B97F4A7C15) & M64
        z = x
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
        yield z ^ (z >> 31)
g = xoshiro([1, 2, 3, 4])
print(*[next(g) for _ in range(8)])
sm = splitmix(int(sys.argv[1]))
a, b = next(sm), next(sm)
g = xoshiro([a & M32, a >> 32, b & M32, b >> 32])
print(*[next(g) for _ in range(8)])
g = xoshiro([0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321])
print(*[(next(g) >> 1) % 10 for _ in range(20)])
)";

// Runs the script above through python3 with the seed as its argument and turns each printed line
// into one row. Row 0 holds 8 outputs from state 1, 2, 3, 4, row 1 holds 8 outputs after seeding,
// and row 2 holds 20 draws below 10. With no python3 there is no output and so no rows.
std::vector<std::vector<uint64_t>> RunReference(uint64_t seed) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "reference.py", kReference);
  const std::string command =
      "python3 '" + (dir / "reference.py").string() + "' " + std::to_string(seed);
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // A shell that cannot find python3 exits with 127, which fails here without ending the
    // function.
    EXPECT_EQ(pclose(pipe), 0) << output;
  }
  std::vector<std::vector<uint64_t>> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    lines.emplace_back();
    uint64_t v;
    while (words >> v) lines.back().push_back(v);
  }
  return lines;
}

TEST(Random, MatchesIndependentReference) {
  constexpr uint64_t kSeed = 20240917;
  const auto ref = RunReference(kSeed);
  // Must be fatal: the rows are indexed below, and a short result would be read past its end.
  ASSERT_EQ(ref.size(), 3u) << "python3 did not produce the reference values";

  // Setting the state directly leaves SeedRandom out, so a mismatch here points at the generator
  // step alone.
  RandomState = {1, 2, 3, 4};
  std::vector<uint64_t> outputs;
  for (int i = 0; i < 8; ++i) outputs.push_back(NextRandom());
  // The first output can be worked by hand: s1 is 2, times 5 is 10, rotated left by 7 is 1280,
  // times 9 is 11520.
  EXPECT_EQ(outputs, ref[0]);

  SeedRandom(kSeed);
  outputs.clear();
  for (int i = 0; i < 8; ++i) outputs.push_back(NextRandom());
  // Holds only if the SplitMix64 words are split in the script's order: low half, then high half,
  // of the first, then of the second.
  EXPECT_EQ(outputs, ref[1]);

  RandomState = {0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321};
  outputs.clear();
  for (int i = 0; i < 20; ++i) outputs.push_back(uint64_t(RandomBelow(10)));
  // Pins the way a draw is reduced, not just its range: an output of 11520 is halved to 5760, and
  // modulo 10 gives 0.
  EXPECT_EQ(outputs, ref[2]);
}

TEST(Random, RandomBelowBounds) {
  // The fixed seed gives the same draws each run, so the coverage count at the end cannot fail by
  // chance.
  SeedRandom(7);
  // An empty count draws nothing: the answer says so and the state does not move.
  for (int32_t empty : {0, -1, INT32_MIN}) {
    const RandomStateRecord before = RandomState;
    EXPECT_EQ(RandomBelow(empty), kNothingToChoose) << empty;
    EXPECT_EQ(RandomState.s0, before.s0);
    EXPECT_EQ(RandomState.s3, before.s3);
  }
  std::set<int32_t> seen;
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(RandomBelow(1), 0);
    const int32_t d = RandomBelow(100);
    ASSERT_GE(d, 0);
    ASSERT_LT(d, 100);
    seen.insert(d);
    const int32_t big = RandomBelow(INT32_MAX);
    ASSERT_GE(big, 0);
  }
  // 5000 draws give each value about 50 chances.
  EXPECT_EQ(seen.size(), 100u);  // every value of 0..99 comes up
}

TEST(Random, SystemSeedIsNeverAllZeroAndVaries) {
  SeedRandomFromSystem();
  const RandomStateRecord a = RandomState;
  // All zeros is the one state xoshiro cannot leave: its shifts, xors and rotations keep it at
  // zero.
  EXPECT_NE(a.s0 | a.s1 | a.s2 | a.s3, 0u);
  SeedRandomFromSystem();
  const RandomStateRecord b = RandomState;
  EXPECT_FALSE(a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3);
  // Even seed 0 gives a working state.
  SeedRandom(0);
  EXPECT_NE(RandomState.s0 | RandomState.s1 | RandomState.s2 | RandomState.s3, 0u);
}

TEST(Random, SeedOptionMakesRunsRepeatable) {
  const auto dir = test::TempDir();
  auto run = [&](const std::vector<std::string>& seed, const std::string& name) {
    std::vector<std::string> args = {
        "--headless", "--data-dir", dir.string(),   "--test-scene",       "draw",
        "--frames",   "1",          "--dump-state", (dir / name).string()};
    // An empty list adds no option, which is how the unseeded runs are made.
    args.insert(args.end(), seed.begin(), seed.end());
    const auto r = test::RunGame(args);
    EXPECT_EQ(r.status, 0) << r.output;
    return nlohmann::json::parse(test::ReadFile(dir / name))["RandomState"];
  };
  const auto first = run({"--seed", "42"}, "a.json");
  EXPECT_EQ(first, run({"--seed", "42"}, "b.json"));
  EXPECT_NE(first, run({"--seed", "43"}, "c.json"));
  EXPECT_NE(run({}, "d.json"), run({}, "e.json"));
  // Ties the option to SeedRandom: the state dumped after one frame must equal the freshly seeded
  // one, so a random draw before the dump would break this.
  SeedRandom(42);
  EXPECT_EQ(first,
            nlohmann::json({RandomState.s0, RandomState.s1, RandomState.s2, RandomState.s3}));
}

}  // namespace
}  // namespace vyr
