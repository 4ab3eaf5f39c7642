// An off-screen OpenGL frame: Begin, clear and End with its read-back into
// the world, beside a memcpy of the same bytes, the floor of the read-back.
// Texture images on their way to the card: a direct upload into a
// rectangle or a power-of-two texture, and a re-bind that the texture cache
// answers without an upload; the pixel maps' box blur and resampling,
// beside OpenCV's where the peers are built.
#include "ZktConfig.h"

#if ZKT_BPC == 8

#include "platform/XGWorld.h"
#include "rs3d/AcceleratedPixMap.h"
#include "rs3d/PixWorldTexture.h"
#include "rs3d/RS3dHardwareManager.h"
#include "rs3d/RS3dPixWorld.h"
#include "rs3d/RenderSystem3d.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#if ZKT_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void SetBytes(benchmark::State& state, SInt32 width, SInt32 height) {
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

void BM_OffScreenReadBack(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    RenderSystem3d::Initialize(3, nullptr);
    XGWorld world(width, height);
    for (auto _ : state) {
        RenderSystem3d::Begin(world, false, true);
        RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
        RenderSystem3d::End(true);
        benchmark::ClobberMemory();
    }
    RenderSystem3d::Clear();
    SetBytes(state, width, height);
}
BENCHMARK(BM_OffScreenReadBack)->Apply(FrameSize);

void BM_OffScreenReadBackMemcpy(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_OffScreenReadBackMemcpy)->Apply(FrameSize);

// Both frame sizes with nearest (0), linear (1) and cubic (2) resampling.
void FrameSizeAndInterpolation(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind)
        b->Args({1920, 1080, kind})->Args({3840, 2160, kind});
    b->Unit(benchmark::kMillisecond);
}

XGWorld Frame(SInt32 width, SInt32 height) {
    XGWorld world(width, height);
    std::memset(world.BaseAddress(), 0x7F, size_t(world.RowBytes()) * size_t(height));
    return world;
}

// A render open over a small world for the texture calls.
struct OpenRender {
    OpenRender() {
        RenderSystem3d::Initialize(3, nullptr);
        RenderSystem3d::Begin(target, false, true);
    }
    ~OpenRender() {
        RenderSystem3d::End(true);
        RenderSystem3d::Clear();
    }
    XGWorld target{16, 16};
};

// 0: rectangle texture; 1: power-of-two texture; 2: cache hit.
void TextureBind(benchmark::State& state, int kind) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    OpenRender render;
    const XGWorld pixels = Frame(width, height);
    RS3dTextureParam param(kind == 0 ? 1 : 0, 0, true);
    RS3dHardwareManager::UpdateTextureParam(param, kind != 0);
    if (kind == 0) {
        param.fPowerOf2 = false;
        param.fTarget = 0x84F5;
    }
    // The direct uploads come from an image the cache never holds.
    const RS3dPixWorld direct(pixels, param);
    const RS3dPixWorld cached(pixels, RenderKey(), 1, 0, param);
    const RS3dPixWorld& image = kind == 2 ? cached : direct;
    PixWorldTexture::SetPixMap(image);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PixWorldTexture::SetPixMap(image));
        RenderSystem3d::ClearBuffer(0); // waits for nothing; keeps the call order
    }
    SetBytes(state, width, height);
}

void BM_TextureUploadRectangle(benchmark::State& state) {
    TextureBind(state, 0);
}
BENCHMARK(BM_TextureUploadRectangle)->Apply(FrameSize);

void BM_TextureUploadPowerOfTwo(benchmark::State& state) {
    TextureBind(state, 1);
}
BENCHMARK(BM_TextureUploadPowerOfTwo)->Apply(FrameSize);

void BM_TextureCacheHit(benchmark::State& state) {
    TextureBind(state, 2);
}
BENCHMARK(BM_TextureCacheHit)->Apply(FrameSize);

void BM_AcceleratedPixMapBlur(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const XGWorld source = Frame(width, height);
    XGWorld out(width, height);
    const AcceleratedPixMap map(source);
    for (auto _ : state) {
        map.Blur(3, out);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_AcceleratedPixMapBlur)->Apply(FrameSize);

// Half the size each way, by the interpolation in the third argument.
void BM_AcceleratedPixMapScale(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const XGWorld source = Frame(width, height);
    XGWorld out(width / 2, height / 2);
    const AcceleratedPixMap map(source);
    for (auto _ : state) {
        map.Scale(out, eInterpolationType(state.range(2)));
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_AcceleratedPixMapScale)->Apply(FrameSizeAndInterpolation);

#if ZKT_BENCH_OPENCV
void BM_AcceleratedPixMapBlurOpenCV(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::Mat source(height, width, CV_8UC4, cv::Scalar::all(0x7F)), out;
    for (auto _ : state) {
        cv::blur(source, out, cv::Size(5, 5), cv::Point(2, 2), cv::BORDER_CONSTANT);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_AcceleratedPixMapBlurOpenCV)->Apply(FrameSize);

void BM_AcceleratedPixMapScaleOpenCV(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int kinds[3] = {cv::INTER_NEAREST, cv::INTER_LINEAR, cv::INTER_CUBIC};
    cv::Mat source(height, width, CV_8UC4, cv::Scalar::all(0x7F));
    cv::Mat out(height / 2, width / 2, CV_8UC4);
    for (auto _ : state) {
        cv::resize(source, out, out.size(), 0, 0, kinds[state.range(2)]);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_AcceleratedPixMapScaleOpenCV)->Apply(FrameSizeAndInterpolation);
#endif

} // namespace

#endif
