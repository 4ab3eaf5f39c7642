// zkt-host's "render" command: frames of an effect from PNG files.
#pragma once

#include "EffectInstance.h"
#include "HostWrapper.h"

#include <ostream>
#include <string>
#include <vector>

namespace zkthost {

// words from "render" on; the effect is found in pluginDir and loaded under
// wrapper. Answers the exit code.
int RunRenderCommand(const std::vector<std::string>& words, const std::string& pluginDir,
                     HostWrapper wrapper, const HostOptions& host, std::ostream& out,
                     std::ostream& err);

} // namespace zkthost
