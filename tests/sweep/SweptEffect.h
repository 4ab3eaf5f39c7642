// What the whole-suite tests share: the deliverables' folder, its effects'
// file names, one effect loaded as they render it, and what a failure must
// say.
#pragma once

#include "FreshSettings.h"
#include "PinnedTwin.h"
#include "PluginModule.h"
#include "RegistryHome.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace sweep {

inline std::string Folder() {
    return ZKT_DELIVERABLE_DIR;
}

// The file names of the folder's host-facing plug-ins, sorted.
inline std::vector<std::string> EffectFiles() {
    std::vector<std::string> files;
    for (const std::string& path : zkthost::ListPluginFiles(Folder()))
        files.push_back(std::filesystem::path(path).filename().string());
    return files;
}

// A test's name for an effect's file.
inline std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char ch : info.param)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// The words the plug-in's frame gives a failure that said nothing.
constexpr const char* kUnspecified = "An unspecified error has occurred.";

// Whether a failure's message gives a reason of its own.
inline bool SaysWhy(const std::string& message) {
    return !message.empty() && message.find(kUnspecified) == std::string::npos;
}

// An effect's file loaded for a test, in a settings folder of the test's
// own as a fresh install leaves it, with OpenGL on (Mesa's renderer in CI),
// so that the OpenGL effects render with it. Its 8-bit twin stays loaded
// meanwhile.
class SweptEffect {
public:
    explicit SweptEffect(const std::string& file)
        : fSettings(fHome.path() + "/settings"), fSettingsHome("ZKT_HOME", fSettings.c_str()),
          fSeeded(zkthost::SeedFreshSettings()), fTwin(Folder(), file),
          fModule(Folder() + "/" + file) {}

    // Whether the settings were seeded and the file loaded; else why not.
    ::testing::AssertionResult Ready() const {
        if (!fSeeded)
            return ::testing::AssertionFailure() << "the settings folder was not seeded";
        if (!fModule.Loaded())
            return ::testing::AssertionFailure() << fModule.Error();
        return ::testing::AssertionSuccess();
    }
    const zkthost::PluginModule& Module() const { return fModule; }

private:
    RegistryHome fHome;
    std::string fSettings;
    ScopedEnvironment fSettingsHome;
    bool fSeeded;
    PinnedTwin fTwin;
    zkthost::PluginModule fModule;
};

// Paints a world with channels that change from pixel to pixel; clear
// leaves every alpha 0, overRange puts the 16-bit samples above the top of
// their range, as some hosts send them.
inline void PaintWorld(PF_LayerDef& world, bool deep, bool clear = false, bool overRange = false) {
    for (int32_t y = 0; y < world.height; ++y) {
        auto* row = static_cast<uint8_t*>(world.data) + ptrdiff_t(y) * world.rowbytes;
        for (int32_t x = 0; x < world.width; ++x) {
            const uint8_t v[4] = {uint8_t(clear ? 0 : 255 - 3 * (x + y)), uint8_t(37 * x + 5),
                                  uint8_t(29 * y + 3), uint8_t(7 * x + 13 * y)};
            for (int c = 0; c < 4; ++c) {
                if (!deep) {
                    row[size_t(x) * 4 + size_t(c)] = v[c];
                    continue;
                }
                uint16_t s =
                    overRange ? uint16_t(0x8001 + 97 * (x + c)) : uint16_t(v[c] * 32768 / 255);
                std::memcpy(row + (size_t(x) * 4 + size_t(c)) * 2, &s, 2);
            }
        }
    }
}

} // namespace sweep
