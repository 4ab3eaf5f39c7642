#pragma once

#include <string>

namespace zktport {

// Empty when no folder can be named.
std::string SettingsFolder();
std::string DataFolder();
bool MakeFolders(const std::string& path);

} // namespace zktport
