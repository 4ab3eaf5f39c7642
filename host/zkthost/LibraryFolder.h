// The product's library folder, below which the 16-bit plug-ins look for
// their 8-bit twins (Lib/ZKT3BitDepthSupport/) once the user has set one;
// unset, each plug-in looks beside itself.
#pragma once

#include <string>

namespace zkthost {

// Sets the settings store's library folder, as a user or an install does,
// when it names none yet; a folder already set stays. zkt-host itself never
// sets it.
void SeedLibraryFolder(const std::string& folder);

// The library folder the plug-ins take from the settings store: its text
// where it names a folder by its whole path; empty where the store names
// none, a value of another type or a relative path, which they take as
// unset.
std::string LibraryFolderSetting();

} // namespace zkthost
