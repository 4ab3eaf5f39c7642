#include "FreshSettings.h"

#include "zktport/FileKinds.h"
#include "zktport/Registry.h"
#include "zktport/Settings.h"
#include "zktport/SettingsFile.h"
#include "zktport/ShownText.h"

namespace zkthost {

bool UsableUserFolders(std::string& why) {
    char words[4096];
    if (zkt_user_folders_unusable(words, sizeof words) == 0)
        return true;
    why = std::string("no folder of settings and presets can be made: ") + words;
    return false;
}

void TellUserFolderTildes(std::ostream& err) {
    std::string told;
    for (int data : {0, 1}) {
        char words[8192];
        if (zkt_user_folder_tilde(data, words, sizeof words) > 0 && told != words) {
            err << "zkt-host: warning: " << words << "\n";
            told = words;
        }
    }
}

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

HeldSettingsStore::HeldSettingsStore() {
    zkt_registry_hold_changes(1);
}

HeldSettingsStore::~HeldSettingsStore() {
    zkt_registry_hold_changes(0);
}

void TellUnkeptSettings(std::ostream& err) {
    char file[4096];
    char reason[4096];
    int write = 0;
    while (zkt_take_registry_failure(file, sizeof file, reason, sizeof reason, &write)) {
        if (write)
            err << "zkt-host: warning: a change to the settings store is not kept: cannot write "
                << zktport::ShownText(file) << ": " << zktport::ShownText(reason) << "\n";
        else
            err << "zkt-host: warning: the settings store's " << zktport::ShownText(file)
                << " cannot be read: " << zktport::ShownText(reason)
                << "; its values are not used, and it is left as it is\n";
    }
    // Their lines come shown already, which showing again keeps as they are.
    char words[8192];
    while (zkt_take_registry_unread_lines(words, sizeof words))
        err << "zkt-host: warning: " << zktport::ShownText(words) << "\n";
    while (zkt_take_skipped_file(words, sizeof words))
        err << "zkt-host: warning: " << zktport::ShownText(words) << "\n";
}

void ForgetUnkeptSettings() {
    while (zkt_take_registry_failure(nullptr, 0, nullptr, 0, nullptr)) {
    }
    while (zkt_take_registry_unread_lines(nullptr, 0)) {
    }
    while (zkt_take_skipped_file(nullptr, 0)) {
    }
}

} // namespace zkthost
