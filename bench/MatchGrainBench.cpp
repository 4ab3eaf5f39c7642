// Match Grain's grain synthesis through its real file, at the bench's depth
// and on one worker: RGB (three inverse transforms with their spectrum
// shaping and mapping) and Monochrome (one), beside the bare FFTW inverse
// plans of the same size as the floor. FFT2DBench times cv::dft among the
// peers.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>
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
