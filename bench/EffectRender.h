// A whole render through an effect's real file for the benchmarks: the
// host's set-up once (global, parameters, sequence, the settings, frame),
// then as many RENDER calls as timed. The 8-bit bench sends 8-bit frames,
// which the 16-bit build hands to its twin; an effect built in 8 bits only
// is loaded from its ".ab8" file.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "ProbePaths.h"
#include "ZktConfig.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace benchframes {

class EffectRender {
public:
    EffectRender(const std::string& file, int32_t width, int32_t height,
                 const std::vector<std::string>& settings, const char* extension = ".aex",
                 int32_t duration = 0)
        : fModule(std::string(ZKT_BENCH_EFFECT_DIR) + "/" + file + extension) {
        using namespace zkthost;
        if (!fModule.Loaded()) {
            fError = fModule.Error();
            return;
        }
        HostOptions options;
        options.width = width;
        options.height = height;
        options.deep = ZKT_IS_16BIT != 0;
        // The clip's length in time units; 0: the host's own.
        if (duration > 0)
            options.duration = duration;
        const int32_t flags = options.deep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
        HostUtilities().new_world(nullptr, width, height, flags, &fInput);
        HostUtilities().new_world(nullptr, width, height, flags, &fOutput);
        for (int32_t y = 0; y < height; ++y) {
            auto* row = static_cast<uint8_t*>(fInput.data) + ptrdiff_t(y) * fInput.rowbytes;
            for (size_t i = 0; i < size_t(fInput.rowbytes); ++i)
                row[i] = uint8_t((i * 7 + size_t(y) * 3) & 0x7F);
        }
        fInstance.reset(new EffectInstance(fModule.Entry(), options));
        fInstance->SetLayerSource(0, [this](int32_t, bool) { return &fInput; });
        bool ready = fInstance->Send(PF_Cmd_GLOBAL_SETUP) == 0 &&
                     fInstance->Send(PF_Cmd_PARAMS_SETUP) == 0 &&
                     fInstance->Send(PF_Cmd_SEQUENCE_SETUP) == 0;
        for (const std::string& s : settings) {
            std::ostringstream err;
            int32_t changed = -1;
            ready = ready && ApplyParamSetting(*fInstance, s, err, changed) &&
                    fInstance->Send(PF_Cmd_USER_CHANGED_PARAM) == 0;
        }
        fReady = ready && fInstance->Send(PF_Cmd_FRAME_SETUP) == 0;
        if (!fReady)
            fError = "set-up failed";
        // An effect that grows its frame renders into the size it answered.
        const PF_OutData& out = fInstance->LastOutData();
        if (fReady && out.width > 0 && out.height > 0 &&
            (out.width != width || out.height != height)) {
            HostUtilities().dispose_world(nullptr, &fOutput);
            HostUtilities().new_world(nullptr, out.width, out.height, flags, &fOutput);
        }
    }
    ~EffectRender() {
        using namespace zkthost;
        if (fInstance) {
            if (fReady)
                fInstance->Send(PF_Cmd_FRAME_SETDOWN);
            fInstance->Send(PF_Cmd_SEQUENCE_SETDOWN);
            fInstance->Send(PF_Cmd_GLOBAL_SETDOWN);
            fInstance.reset();
        }
        if (fInput.data)
            HostUtilities().dispose_world(nullptr, &fInput);
        if (fOutput.data)
            HostUtilities().dispose_world(nullptr, &fOutput);
    }
    EffectRender(const EffectRender&) = delete;
    EffectRender& operator=(const EffectRender&) = delete;

    // Skips the benchmark with the reason when the set-up failed.
    bool Ready(benchmark::State& state) const {
        if (!fReady)
            state.SkipWithError(fError.c_str());
        return fReady;
    }
    void Render() { fInstance->Send(PF_Cmd_RENDER, nullptr, &fOutput); }
    // The input frame shown on a layer parameter too (its host index), for
    // effects that read another layer.
    void ShowInputOn(int32_t index) {
        if (fInstance)
            fInstance->SetLayerSource(index, [this](int32_t, bool) { return &fInput; });
    }

private:
    zkthost::PluginModule fModule;
    PF_LayerDef fInput = {};
    PF_LayerDef fOutput = {};
    std::unique_ptr<zkthost::EffectInstance> fInstance;
    bool fReady = false;
    std::string fError;
};

} // namespace benchframes
