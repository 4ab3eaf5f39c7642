// Bump maps: the summed-area table build of an image surface (a 1024 x 1024
// relief without colours, an HD image with colours) and the lit render over
// HD and UHD frames, alone and with a source image over the surface. With
// the peers switched on, OpenCV's integral image of the same cells (three
// float channels into double sums, four 8-bit channels into double sums)
// runs beside the table build.
#include "BenchFrames.h"
#include "StoredKeyFrame.h"
#include "params/ParamDescription.h"
#include "render/procedural/ImageSurface.h"

#include <benchmark/benchmark.h>
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/imgproc.hpp>
#endif

#include <memory>

using namespace zkt;

namespace {

// The bump effects' defaults, with or without the image's colours.
StoredKeyFrame Defaults(bool colours) {
    StoredKeyFrame k;
    ParamDescription d;
    BumpMap::InitParameterMap(d, true);
    for (const auto& entry : d.GetMap())
        k.fValues[uint32_t(entry.first)] = entry.second.GetDefaultValue();
    k.fValues[BumpMap::kUseTextureColor] = colours ? 1u : 0u;
    return k;
}

PixWorld Picture(SInt32 width, SInt32 height) {
    PixWorld image(width, height);
    benchframes::Pattern(image, 7);
    return image;
}

// Arguments: width, height, colours.
void TableSizes(benchmark::internal::Benchmark* b) {
    b->Args({1024, 1024, 0})->Args({1920, 1080, 1});
    b->ArgNames({"w", "h", "colours"})->Unit(benchmark::kMillisecond);
}

void BM_BumpTableBuild(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    StoredKeyFrame k = Defaults(state.range(2) != 0);
    PixWorld image = Picture(width, height);
    for (auto _ : state) {
        std::unique_ptr<ImageSurface> surface(ImageSurface::CreateSurf(&k, nullptr, &image));
        benchmark::DoNotOptimize(surface.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_BumpTableBuild)->Apply(TableSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The same build beside the integral images of the normals (and colours)
// that the build sums.
void BM_PeerBumpTableBuildBesideIntegral(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool colours = state.range(2) != 0;
    StoredKeyFrame k = Defaults(colours);
    PixWorld image = Picture(width, height);
    cv::Mat normals(height, width, CV_32FC3, cv::Scalar(0.1f, -0.2f, 0.97f));
    cv::Mat pixels(height, width, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    cv::Mat normalSums, colourSums;
    peerbench::Beside(
        state,
        [&] {
            std::unique_ptr<ImageSurface> surface(ImageSurface::CreateSurf(&k, nullptr, &image));
            benchmark::DoNotOptimize(surface.get());
        },
        [&] {
            cv::integral(normals, normalSums, CV_64F);
            if (colours)
                cv::integral(pixels, colourSums, CV_64F);
            benchmark::DoNotOptimize(normalSums.data);
        });
}
BENCHMARK(BM_PeerBumpTableBuildBesideIntegral)->Apply(TableSizes);
#endif

// Arguments: width, height, with a source image.
void RenderSizes(benchmark::internal::Benchmark* b) {
    for (int64_t source : {0, 1}) {
        b->Args({1920, 1080, source});
        b->Args({3840, 2160, source});
    }
    b->ArgNames({"w", "h", "source"})->Unit(benchmark::kMillisecond);
}

void BM_BumpRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const bool withSource = state.range(2) != 0;
    StoredKeyFrame k = Defaults(true);
    PixWorld relief = Picture(512, 512);
    PixWorld source = Picture(width, height);
    PixWorld destination(width, height);
    for (auto _ : state) {
        // The render changes the surface's scale in place: one surface per
        // render, as the effects make it.
        state.PauseTiming();
        std::unique_ptr<ImageSurface> surface(ImageSurface::CreateSurf(&k, nullptr, &relief));
        state.ResumeTiming();
        if (withSource)
            surface->Render(source, destination);
        else
            surface->Render(destination);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_BumpRender)->Apply(RenderSizes);

} // namespace
