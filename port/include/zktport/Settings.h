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

#ifdef __cplusplus
}
#endif
