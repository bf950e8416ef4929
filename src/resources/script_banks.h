// What the event-script banks hold: per bank, how many scripts and how long each is, read on
// a bank's first good load and forgotten when an install rewrites the bank.
#pragma once

#include <array>
#include <cstdint>

namespace vyr {

inline constexpr int32_t kScriptBankCount = 4;
inline constexpr int32_t kMaxScriptsPerBank = 256;

// Script counts and lengths per bank (count 0: not read).
struct ScriptBankCacheRecord {
  std::array<int32_t, kScriptBankCount> ScriptCounts{};
  std::array<std::array<int32_t, kMaxScriptsPerBank>, kScriptBankCount> ScriptLengths{};
};
extern ScriptBankCacheRecord ScriptBankCache;
void ResetScriptBankCache();

}  // namespace vyr
