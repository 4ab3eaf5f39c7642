#include "FreshSettings.h"

#include "zktport/SettingsFile.h"

namespace zkthost {

bool SeedFreshSettings(std::string& why) {
    char words[4096];
    const bool seeded = zkt_seed_user_options(words, sizeof words) != 0;
    why = seeded ? std::string() : std::string(words);
    return seeded;
}

bool SeedFreshSettings() {
    std::string ignored;
    return SeedFreshSettings(ignored);
}

} // namespace zkthost
