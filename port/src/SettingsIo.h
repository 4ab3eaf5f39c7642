// How the port reads and replaces the files the user keeps settings in
// (the user options, the registry files, presets).
#pragma once

#include <string>

namespace zktport {

// The regular file at path whole, a link followed; a missing file reads
// empty. Anything else (a folder, a FIFO, a device) is refused without
// being read, so that nothing waits on it: false with errno and the words
// in why.
bool ReadSettingsFile(const std::string& path, std::string& out, std::string& why);

// Whether zkt_settings_replace could replace path: false with errno and
// the words in why.
bool SettingsReplaceable(const std::string& path, std::string& why);

} // namespace zktport
