// Where the test plug-ins are: the build's plug-in folder (ZKT_PLUGIN_DIR).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string PluginFolder() {
    const char* dir = std::getenv("ZKT_PLUGIN_DIR");
#ifdef ZKT_TEST_PLUGIN_DIR
    return dir ? dir : ZKT_TEST_PLUGIN_DIR;
#else
    return dir ? dir : ".";
#endif
}

inline std::string ResourceProbeAex() {
    return PluginFolder() + "/ZKT ResourceProbe.aex";
}

inline std::string ResourceProbeAb8() {
    return PluginFolder() + "/Lib/ZKT3BitDepthSupport/ZKT ResourceProbe.ab8";
}

inline std::string ShellProbePath() {
    return PluginFolder() + "/ZKT ShellProbe.aex";
}

inline std::string ShellProbeAb8() {
    return PluginFolder() + "/Lib/ZKT3BitDepthSupport/ZKT ShellProbe.ab8";
}

inline std::string ShellProbeAex() {
    return PluginFolder() + "/ZKT ShellProbe.aex";
}
