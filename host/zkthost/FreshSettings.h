// What a host's installer leaves in a settings folder it makes: the OpenGL
// options that let the first render of an OpenGL effect use Mesa.
#pragma once

namespace zkthost {

// When the settings folder does not exist yet: makes it and writes the
// options file with hardware tested (3) = 1, texture memory (4) = 256 MiB
// and the OpenGL render state (5) = 3. A folder that exists is left alone.
// False only when a fresh folder or its file cannot be made.
bool SeedFreshSettings();

} // namespace zkthost
