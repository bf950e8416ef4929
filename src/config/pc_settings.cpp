// The settings record.
#include "config/pc_settings.h"

namespace vyr {
PcSettingsRecord PcSettings;
}  // namespace vyr
