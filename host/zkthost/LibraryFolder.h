// The product's library folder, which the 16-bit plug-ins search for their
// 8-bit twins (Lib/ZKT3BitDepthSupport/ below it).
#pragma once

#include <string>

namespace zkthost {

// Seeds the settings store's library folder with the plug-in folder when it
// names none yet, as an install would; a folder already set stays.
void SeedLibraryFolder(const std::string& pluginDir);

} // namespace zkthost
