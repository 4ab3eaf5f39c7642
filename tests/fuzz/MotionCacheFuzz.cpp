// The Optical Flow effect's motion cache as its next render finds it: the
// input is the bytes of the cache handle in the instance's live sequence
// data, read by a render of the real plug-in between two source frames.
#include "EffectInstance.h"
#include "HostMemory.h"
#include "ParamSettings.h"
#include "PluginModule.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

using namespace zkthost;

constexpr int32_t kWidth = 8, kHeight = 6;

// The head of the shell's live sequence block: the effect's slot is the
// pointer after two words.
struct LiveBlockHead {
    uint32_t flatMarker;
    uint32_t liveTag;
    void* effectData;
};

// A square moving one pixel per frame.
struct Frames {
    std::vector<PF_Pixel> pixels[2];
    PF_LayerDef worlds[2] = {};
    Frames() {
        for (int f = 0; f < 2; ++f) {
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    const bool in = x >= 2 + f && x < 5 + f && y >= 1 && y < 4;
                    pixels[f].push_back(PF_Pixel{255, uint8_t(in ? 220 : 30), uint8_t(40 * y),
                                                 uint8_t(in ? 20 * x : 90)});
                }
            worlds[f].width = kWidth;
            worlds[f].height = kHeight;
            worlds[f].rowbytes = kWidth * 4;
            worlds[f].data = pixels[f].data();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PluginModule module(std::string(ZKT_EFFECT_PLUGIN_DIR) +
                               "/Lib/ZKT3BitDepthSupport/ZKT OpticalFlow.ab8");
    static Frames frames;
    if (!module.Loaded() || size > (1u << 16))
        return 0;
    HostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    EffectInstance instance(module.Entry(), options);
    instance.SetLayerSource(0, [](int32_t frame, bool) -> const PF_LayerDef* {
        // Source frames 2 and 3; the input at the render's own frame shows 2.
        return &frames.worlds[frame == 3 ? 1 : 0];
    });
    if (instance.Send(PF_Cmd_GLOBAL_SETUP) || instance.Send(PF_Cmd_PARAMS_SETUP) ||
        instance.Send(PF_Cmd_SEQUENCE_SETUP))
        return 0;
    std::ostringstream err;
    int32_t changed = -1;
    for (const char* setting : {"Velocity=50", "Input Frame Rate=30"})
        ApplyParamSetting(instance, setting, err, changed);
    // The bytes as the effect's own handle in its slot of the live block.
    HostMemory& memory = HostMemory::Instance();
    PF_Handle cache = memory.NewHandle(int32_t(size));
    if (cache && size > 0)
        std::memcpy(memory.Lock(cache), data, size);
    if (cache)
        memory.Unlock(cache);
    auto* block = static_cast<LiveBlockHead*>(memory.Lock(instance.SequenceData()));
    if (block)
        block->effectData = cache;
    memory.Unlock(instance.SequenceData());
    instance.SetCurrentTime(5 * options.timeStep);
    if (instance.Send(PF_Cmd_FRAME_SETUP) == 0) {
        PF_LayerDef world = {};
        if (HostUtilities().new_world(nullptr, kWidth, kHeight, 0, &world) == 0) {
            instance.Send(PF_Cmd_RENDER, nullptr, &world);
            HostUtilities().dispose_world(nullptr, &world);
        }
        instance.Send(PF_Cmd_FRAME_SETDOWN);
    }
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return 0;
}
