// What a host learns from a plug-in's PiPL resource before it runs any of
// its code: what kind of plug-in it is, its name and menu category, its
// entry point and flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zkthost {

struct PiplInfo {
    uint32_t kind = 0; // 'eFKT' for an effect
    std::string name;
    std::string category;
    std::string matchName;
    std::string entryPoint;
    uint32_t globalFlags = 0;
    uint32_t version = 0; // packed: version, subversion, bug-fix, stage, build
    uint16_t specMajor = 0;
    uint16_t specMinor = 0;
};

// Parses a PiPL resource (little-endian property list). Nothing when the
// bytes are no property list; properties that run past the end are left
// out.
std::optional<PiplInfo> ParsePipl(const unsigned char* data, size_t size);

// "3.0.1" style text of a packed version; the stage is left out.
std::string VersionText(uint32_t version);

} // namespace zkthost
