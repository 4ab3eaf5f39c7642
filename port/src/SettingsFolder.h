#pragma once

#include <string>

namespace zktport {

// Empty when no folder can be named.
std::string SettingsFolder();
std::string DataFolder();
// False with errno (ENOTDIR for a file in the way) when a folder of path
// cannot be made.
bool MakeFolders(const std::string& path);

} // namespace zktport
