// The settings folder: $ZKT_HOME, else $XDG_CONFIG_HOME/zkt, else
// ~/.config/zkt. It stands for the Windows and system folders and holds the
// settings store (Registry.h) and the options file. The data folder holds
// what the user makes (presets): $ZKT_HOME, else $XDG_DATA_HOME/zkt, else
// ~/.local/share/zkt. The environment is read on every call.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the folder (without a trailing '/') into out, always terminated
// when size > 0, and answers the length of the whole path (0 when no
// folder can be named: no variable is set and there is no home folder).
size_t zkt_settings_folder(char* out, size_t size);
// The data folder, answered as zkt_settings_folder answers.
size_t zkt_data_folder(char* out, size_t size);

// Creates the folder and its parents as needed; 1 when it exists afterwards.
int zkt_make_folders(const char* path);

// Why the settings or the data folder is a name no folder can have (a
// path longer than the system takes, or a name in it longer than a file's
// name may be, a relative folder whose working folder is gone), naming the
// variable it comes from, and what the user can do; the length of the
// words, 0 when both can be.
size_t zkt_user_folders_unusable(char* out, size_t size);

// The warning for a settings (data 0) or data folder (data 1) whose
// variable begins with "~", which no shell expanded, naming the folder it
// is taken as; the length of the words, 0 when it does not.
size_t zkt_user_folder_tilde(int data, char* out, size_t size);

#ifdef __cplusplus
}

#include <string>

// The data folder whatever its length; empty when none can be named.
inline std::string ZktDataFolder() {
    std::string folder(zkt_data_folder(nullptr, 0) + 1, '\0');
    folder.resize(zkt_data_folder(folder.data(), folder.size()) < folder.size() ? folder.size() - 1
                                                                                : 0);
    return folder;
}
#endif
