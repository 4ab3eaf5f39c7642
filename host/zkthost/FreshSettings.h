// What a host's installer leaves in a settings folder: the OpenGL options
// that let the first render of an OpenGL effect use Mesa; and what becomes
// of the settings store's changes during a command.
#pragma once

#include <ostream>
#include <string>

namespace zkthost {

// False, with the words in why, when the settings or the data folder is a
// name no folder can have (ZKT_HOME too long for the system): every
// command but help and version is refused then, as none would keep its
// settings or presets where the user said.
bool UsableUserFolders(std::string& why);

// Warns of a settings or data folder whose variable begins with "~", which
// no shell expanded: it is used as it is, a folder "~" below the working
// folder, and the warning names it.
void TellUserFolderTildes(std::ostream& err);

// Makes the settings folder when needed and adds to the options file each
// of hardware tested (3) = 1, texture memory (4) = 256 MiB and the OpenGL
// render state (5) = 3 that it does not hold, whoever made the folder; the
// options it holds are kept, and the lines added are in the file's own
// encoding. False only when the folder or the file cannot be made, read or
// written; why then names the folder or file and the reason.
bool SeedFreshSettings(std::string& why);
bool SeedFreshSettings();

// While it lives, the settings store's changes are kept in the process and
// never written, so that a render leaves the settings as they were.
class HeldSettingsStore {
public:
    HeldSettingsStore();
    ~HeldSettingsStore();
    HeldSettingsStore(const HeldSettingsStore&) = delete;
    HeldSettingsStore& operator=(const HeldSettingsStore&) = delete;
};

// Tells each settings store file that a change could not be written to,
// or else that could not be read, once, as a warning: what was asked is
// done, what it would remember is not ("zkt-host: warning: a change to the
// settings store is not kept: cannot write FILE: REASON"); then the lines
// of its files that are no value it reads, and each file of the user's
// that a reader skipped as no regular file, in the same form.
void TellUnkeptSettings(std::ostream& err);
// Forgets what earlier code left untold, so that a command tells its own.
void ForgetUnkeptSettings();

} // namespace zkthost
