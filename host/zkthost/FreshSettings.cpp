#include "FreshSettings.h"

#include "zktport/SettingsFile.h"

namespace zkthost {

bool SeedFreshSettings() {
    return zkt_seed_user_options() != 0;
}

} // namespace zkthost
