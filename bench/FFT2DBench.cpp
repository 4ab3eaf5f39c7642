// The 2-D real FFT wrapper's forward and inverse round beside the bare
// FFTW plans it wraps (and OpenCV's dft with DFT_REAL_OUTPUT among the
// peers): the wrapper's two scaling passes should cost little beside the
// transforms. Sizes: HD, UHD and a padded HD.
#include "FFT2D.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#ifdef ZKT_BENCH_OPENCV
#include <opencv2/core.hpp>
#endif

#include <cstdint>

namespace {

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Args({1928, 1088})->Unit(benchmark::kMillisecond);
}

void Fill(float* data, size_t count) {
    for (size_t i = 0; i < count; ++i)
        data[i] = float((i * 37) % 251) / 251.0f;
}

void BM_FFT2DForwardInverse(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    FFT2D fft;
    fft.SetSize(w, h, 0, 0);
    const FFT2D::RealBuffer2D& real = fft.GetRealBuffer();
    Fill(real.data, size_t(w) * size_t(h));
    fft.Forward();
    fft.Inverse();
    for (auto _ : state) {
        fft.Forward();
        fft.Inverse();
        benchmark::DoNotOptimize(real.data[0]);
    }
}
BENCHMARK(BM_FFT2DForwardInverse)->Apply(Sizes);

// The same plans without the wrapper's scaling.
void BM_FftwExecuteForwardInverse(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    float* real = fftwf_alloc_real(size_t(w) * size_t(h));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(w / 2 + 1) * size_t(h));
    fftwf_plan forward =
        fftwf_plan_dft_r2c_2d(h, w, real, spectrum, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_plan inverse =
        fftwf_plan_dft_c2r_2d(h, w, spectrum, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    Fill(real, size_t(w) * size_t(h));
    for (auto _ : state) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(real[0]);
    }
    fftwf_destroy_plan(inverse);
    fftwf_destroy_plan(forward);
    fftwf_free(spectrum);
    fftwf_free(real);
}
BENCHMARK(BM_FftwExecuteForwardInverse)->Apply(Sizes);

#ifdef ZKT_BENCH_OPENCV
void BM_OpenCvDftForwardInverse(benchmark::State& state) {
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    cv::setNumThreads(1);
    cv::Mat real(h, w, CV_32F), spectrum, back;
    Fill(real.ptr<float>(), size_t(w) * size_t(h));
    for (auto _ : state) {
        cv::dft(real, spectrum, cv::DFT_COMPLEX_OUTPUT);
        cv::dft(spectrum, back, cv::DFT_INVERSE | cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
        benchmark::DoNotOptimize(back.data);
    }
}
BENCHMARK(BM_OpenCvDftForwardInverse)->Apply(Sizes);
#endif

} // namespace
