// Match Grain's grain synthesis through its real file, at the bench's depth
// and on one worker: RGB (three inverse transforms with their spectrum
// shaping and mapping) and Monochrome (one), beside the bare FFTW inverse
// plans of the same size as the floor; and the measurement of a 256 x 256
// sample (three forward transforms), each time after the sample moved.
// FFT2DBench times cv::dft among the peers.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Grain(benchmark::State& state, const char* grain, int transforms) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(1);
    benchframes::EffectRender effect("ZKT Match Grain", w, h,
                                     {"View=Generated Grain", std::string("Grain=") + grain});
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h * transforms);
}

void BM_MatchGrainSynthesizeRGB(benchmark::State& state) {
    Grain(state, "RGB", 3);
}
BENCHMARK(BM_MatchGrainSynthesizeRGB)->Apply(benchframes::FrameSizes);

void BM_MatchGrainSynthesizeMonochrome(benchmark::State& state) {
    Grain(state, "Monochrome", 1);
}
BENCHMARK(BM_MatchGrainSynthesizeMonochrome)->Apply(benchframes::FrameSizes);

// The sample view of a 256-pixel sample of another layer, measured anew in
// each frame: the sample moves by one pixel between frames, which the
// supervision marks for a new measurement.
void BM_MatchGrainMeasureSample(benchmark::State& state) {
    using namespace zkthost;
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(1);
    PluginModule module(std::string(ZKT_BENCH_EFFECT_DIR) + "/ZKT Match Grain.aex");
    if (!module.Loaded()) {
        state.SkipWithError(module.Error().c_str());
        return;
    }
    HostOptions options;
    options.width = w;
    options.height = h;
    options.deep = ZKT_IS_16BIT != 0;
    const int32_t flags = options.deep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
    PF_LayerDef input = {}, output = {};
    HostUtilities().new_world(nullptr, w, h, flags, &input);
    HostUtilities().new_world(nullptr, w, h, flags, &output);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(input.data) + ptrdiff_t(y) * input.rowbytes;
        for (size_t i = 0; i < size_t(input.rowbytes); ++i)
            row[i] = uint8_t((i * 7 + size_t(y) * 13) & 0x7F);
    }
    {
        EffectInstance instance(module.Entry(), options);
        instance.SetLayerSource(0, [&](int32_t, bool) { return &input; });
        instance.SetLayerSource(11, [&](int32_t, bool) { return &input; });
        bool ready = instance.Send(PF_Cmd_GLOBAL_SETUP) == 0 &&
                     instance.Send(PF_Cmd_PARAMS_SETUP) == 0 &&
                     instance.Send(PF_Cmd_SEQUENCE_SETUP) == 0;
        std::ostringstream err;
        PF_Err status = 0;
        ready = ready &&
                ApplyParamSettings(instance, {"View=Sample Layer", "Sample Size=256"}, err, status);
        int32_t x = w / 2;
        for (auto _ : state) {
            if (!ready)
                break;
            state.PauseTiming();
            x = x == w / 2 ? w / 2 + 1 : w / 2;
            ApplyParamSettings(instance,
                               {"Sample Center=" + std::to_string(x) + "," + std::to_string(h / 2)},
                               err, status);
            state.ResumeTiming();
            instance.Send(PF_Cmd_RENDER, nullptr, &output);
            benchmark::ClobberMemory();
        }
        if (!ready)
            state.SkipWithError("set-up failed");
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    HostUtilities().dispose_world(nullptr, &input);
    HostUtilities().dispose_world(nullptr, &output);
}
BENCHMARK(BM_MatchGrainMeasureSample)->Apply(benchframes::FrameSizes);

// One complex-to-real transform of the frame's size: the floor of each
// synthesised plane.
void BM_MatchGrainFftwInverseFloor(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    float* real = fftwf_alloc_real(size_t(w) * size_t(h));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(w / 2 + 1) * size_t(h));
    fftwf_plan inverse =
        fftwf_plan_dft_c2r_2d(h, w, spectrum, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (auto _ : state) {
        for (size_t i = 0; i < size_t(w / 2 + 1) * size_t(h); ++i) {
            spectrum[i][0] = float(i % 97);
            spectrum[i][1] = float(i % 89);
        }
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(real[0]);
    }
    fftwf_destroy_plan(inverse);
    fftwf_free(spectrum);
    fftwf_free(real);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_MatchGrainFftwInverseFloor)->Apply(benchframes::FrameSizes);

} // namespace
