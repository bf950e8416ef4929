// The script bank cache record.
#include "resources/script_banks.h"

namespace vyr {

ScriptBankCacheRecord ScriptBankCache;

void ResetScriptBankCache() {
  ScriptBankCache = ScriptBankCacheRecord{};
}

}  // namespace vyr
