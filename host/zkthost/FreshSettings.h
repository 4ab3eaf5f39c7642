// What a host's installer leaves in a settings folder: the OpenGL options
// that let the first render of an OpenGL effect use Mesa.
#pragma once

#include <string>

namespace zkthost {

// Makes the settings folder when needed and adds to the options file each
// of hardware tested (3) = 1, texture memory (4) = 256 MiB and the OpenGL
// render state (5) = 3 that it does not hold, whoever made the folder; the
// options it holds are kept, and the lines added are in the file's own
// encoding. False only when the folder or the file cannot be made, read or
// written; why then names the folder or file and the reason.
bool SeedFreshSettings(std::string& why);
bool SeedFreshSettings();

} // namespace zkthost
