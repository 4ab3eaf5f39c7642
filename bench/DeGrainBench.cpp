// DeGrain's filter pass per frame through its real file, at the bench's
// depth: per colour channel a forward transform, the frame's profile and
// the gains (two hypot per spectrum element), an inverse transform, then
// detail restoration. The sample is locked, so no analysis runs; the first
// frame outside the timing makes the plans, which later frames reuse.
// Beside it, the bare FFTW rounds of the same padded size (three forward
// and three inverse) as the floor; FFT2DBench times cv::dft among the peers.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>

namespace {

// Edge Padding 64: each side grows to the multiple of 4 at least 64 larger.
int32_t Padded(int32_t side) {
    return ((side + 64 + 3) / 4) * 4;
}

void BM_DeGrainFrame(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(1);
    benchframes::EffectRender effect("ZKT DeGrain", w, h, {"Lock Sample=1"});
    if (!effect.Ready(state))
        return;
    effect.Render();
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_DeGrainFrame)->Apply(benchframes::FrameSizes);

void BM_DeGrainFftwFloor(benchmark::State& state) {
    const int w = Padded(int32_t(state.range(0))), h = Padded(int32_t(state.range(1)));
    float* real = fftwf_alloc_real(size_t(w) * size_t(h));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(w / 2 + 1) * size_t(h));
    fftwf_plan forward =
        fftwf_plan_dft_r2c_2d(h, w, real, spectrum, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_plan inverse =
        fftwf_plan_dft_c2r_2d(h, w, spectrum, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (auto _ : state) {
        for (int channel = 0; channel < 3; ++channel) {
            for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
                real[i] = float((i * 37 + size_t(channel)) % 251) / 251.0f;
            fftwf_execute(forward);
            fftwf_execute(inverse);
        }
        benchmark::DoNotOptimize(real[0]);
    }
    fftwf_destroy_plan(inverse);
    fftwf_destroy_plan(forward);
    fftwf_free(spectrum);
    fftwf_free(real);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_DeGrainFftwFloor)->Apply(benchframes::FrameSizes);

} // namespace
