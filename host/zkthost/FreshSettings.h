// What a host's installer leaves in a settings folder: the OpenGL options
// that let the first render of an OpenGL effect use Mesa.
#pragma once

namespace zkthost {

// Makes the settings folder when needed and adds to the options file each
// of hardware tested (3) = 1, texture memory (4) = 256 MiB and the OpenGL
// render state (5) = 3 that it does not hold, whoever made the folder; the
// options it holds are kept. False only when the folder or the file cannot
// be made or written.
bool SeedFreshSettings();

} // namespace zkthost
