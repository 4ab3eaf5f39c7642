// A clip for the motion tracker's tests: grey frames with an 8-pixel white
// square whose left edge moves 2 pixels a frame from x = 8, rows 24 to 31,
// and an effect instance that renders it frame by frame, keeping its
// sequence data between the frames as a host does.
#pragma once

#include "EffectInstance.h"
#include "LibraryFolder.h"
#include "ParamSettings.h"
#include "PixelDepth.h"
#include "PluginModule.h"
#include "ProbePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace trackedclip {

constexpr int32_t kSize = 64;

inline bool InSquare(int32_t x, int32_t y, int32_t frame) {
    const int32_t left = 8 + 2 * frame;
    return x >= left && x < left + 8 && y >= 24 && y < 32;
}

struct Clip {
    explicit Clip(bool deep) : fDeep(deep) {}
    const PF_LayerDef* At(int32_t frame) {
        auto& f = fFrames[frame];
        if (!f) {
            f.reset(new Frame);
            f->world.width = f->world.height = kSize;
            f->world.world_flags = fDeep ? PF_WorldFlag_DEEP : 0;
            f->world.rowbytes = kSize * (fDeep ? 8 : 4);
            for (int32_t y = 0; y < kSize; ++y)
                for (int32_t x = 0; x < kSize; ++x) {
                    const uint8_t g = InSquare(x, y, frame) ? 255 : 40;
                    f->p8.push_back(PF_Pixel{255, g, g, g});
                    const uint16_t g16 = zkthost::Channel8To16(g);
                    f->p16.push_back(PF_Pixel16{zkthost::Channel8To16(255), g16, g16, g16});
                }
            f->world.data =
                fDeep ? static_cast<void*>(f->p16.data()) : static_cast<void*>(f->p8.data());
        }
        return &f->world;
    }
    struct Frame {
        PF_LayerDef world = {};
        std::vector<PF_Pixel> p8;
        std::vector<PF_Pixel16> p16;
    };
    bool fDeep;
    std::map<int32_t, std::unique_ptr<Frame>> fFrames;
};

// The effect of a plug-in file of the test folder over the clip, at the
// depth the test is given.
class TrackedEffect : public ::testing::TestWithParam<int> {
protected:
    bool Deep() const { return GetParam() == 16; }
    // localStep 200 against the time step of 100 renders fields in time;
    // duration is the clip's, in time units (100 a frame).
    void Load(const std::string& file, int32_t localStep = 100, int32_t duration = 3000) {
        Stop();
        // Test plug-ins lie in the test folder, the effects in the deliverables'.
        const std::string tests = PluginFolder();
        const bool probe = std::filesystem::exists(tests + "/" + file);
        if (probe)
            zkthost::SeedLibraryFolder(tests);
        module.reset(
            new zkthost::PluginModule((probe ? tests : ZKT_EFFECT_PLUGIN_DIR) + "/" + file));
        ASSERT_TRUE(module->Loaded()) << module->Error();
        zkthost::HostOptions options;
        options.localTimeStep = localStep;
        options.duration = duration;
        options.width = options.height = kSize;
        options.deep = Deep();
        clip.reset(new Clip(options.deep));
        instance.reset(new zkthost::EffectInstance(module->Entry(), options));
        instance->SetLayerSource(0, [this](int32_t frame, bool) { return clip->At(frame); });
        ASSERT_EQ(0, instance->Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, instance->Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, instance->Send(PF_Cmd_SEQUENCE_SETUP));
    }
    void Stop() {
        if (instance) {
            instance->Send(PF_Cmd_SEQUENCE_SETDOWN);
            instance->Send(PF_Cmd_GLOBAL_SETDOWN);
            instance.reset();
        }
    }
    void TearDown() override { Stop(); }
    void Set(const std::string& setting) {
        std::ostringstream err;
        int32_t changed = -1;
        ASSERT_TRUE(zkthost::ApplyParamSetting(*instance, setting, err, changed)) << err.str();
        ASSERT_EQ(0, instance->Send(PF_Cmd_USER_CHANGED_PARAM));
    }
    // Frame n as rendered, its bytes.
    std::vector<uint8_t> RenderBytes(int32_t n) {
        instance->SetCurrentTime(n * 100);
        EXPECT_EQ(0, instance->Send(PF_Cmd_FRAME_SETUP));
        PF_LayerDef world = {};
        EXPECT_EQ(0, zkthost::HostUtilities().new_world(
                         nullptr, kSize, kSize, Deep() ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world));
        EXPECT_EQ(0, instance->Send(PF_Cmd_RENDER, nullptr, &world));
        const auto* data = static_cast<const uint8_t*>(world.data);
        std::vector<uint8_t> bytes(data, data + size_t(world.rowbytes) * kSize);
        instance->Send(PF_Cmd_FRAME_SETDOWN);
        zkthost::HostUtilities().dispose_world(nullptr, &world);
        return bytes;
    }
    // The 8-bit red and green of pixel (x, y) of a rendered frame or the clip.
    uint8_t Red(const void* bytes, int32_t x, int32_t y) const {
        const size_t i = size_t(y * kSize + x);
        return Deep() ? zkthost::Channel16To8(static_cast<const PF_Pixel16*>(bytes)[i].red)
                      : static_cast<const PF_Pixel*>(bytes)[i].red;
    }
    uint8_t Green(const void* bytes, int32_t x, int32_t y) const {
        const size_t i = size_t(y * kSize + x);
        return Deep() ? zkthost::Channel16To8(static_cast<const PF_Pixel16*>(bytes)[i].green)
                      : static_cast<const PF_Pixel*>(bytes)[i].green;
    }

    std::unique_ptr<zkthost::PluginModule> module;
    std::unique_ptr<Clip> clip;
    std::unique_ptr<zkthost::EffectInstance> instance;
};

} // namespace trackedclip
