#pragma once

#include <string>

namespace zktport {

// Empty when no folder can be named.
std::string SettingsFolder();
bool MakeFolders(const std::string& path);

} // namespace zktport
