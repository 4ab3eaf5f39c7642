// The engine's OpenGL lens flare, glare and glitter renders of whole
// frames, and the bright-cell scan alone (the glare's cells and the
// glint's smaller ones) beside a plain read of the frame (the memory
// floor) and, with OpenCV, a threshold with per-cell moments.
#include "ZktConfig.h"

#if ZKT_BPC == 8

#include "files/CVkfAppInterface.h"
#include "image/PixWorld.h"
#include "platform/ResourceImp.h"
#include "rs3d/GLLensFlareRenderer.h"
#include "rs3d/GlareRenderer.h"
#include "rs3d/GlitterRenderer.h"
#include "rs3d/RenderSystem3d.h"

#include "FrameHost.h"
#include "StoredKeyFrame.h"

#include "zktport/Modules.h"

#include <benchmark/benchmark.h>

#ifdef ZKT_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <map>

using namespace zkt;

namespace {

void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

// OpenGL on, with texture memory to spare.
class BenchApp : public CVkfAppInterface {
public:
    // The box is fixed and does not follow the benchmark's frame size.
    ShortRect GetDestFrameBox() override { return ShortRect{0, 0, 1080, 1920}; }
    bool GetFlipGLOffScreen() override { return false; }
    eChannelOrder GetChannelOrder() override { return kChannelOrderPix32; }
    // The map's operator[] inserts 0 for a key that has no entry yet, so an option nobody set
    // reads as 0 and the call can grow the map.
    UInt32 GetUserPrefsOption(UInt32 key) override { return fOptions[key]; }
    Pix32 GetUserPrefsParamPix32(UInt32) override { return Pix32{}; }
    void SetUserPrefsOption(UInt32 key, UInt32 value) override { fOptions[key] = value; }
    bool CriticalHostRS3dEngine() override { return false; }
    // The render state lives in slot 5 of the options map. Setting option 5 through
    // SetUserPrefsOption therefore also changes what GetOGLRenderState returns.
    void SetOGLRenderState(UInt32 state) override { fOptions[5] = state; }
    UInt32 GetOGLRenderState() override { return fOptions[5]; }
    bool WeAreAPlugin() override { return true; }
    void ShowErrorMessage(char*) override {}
    void* GetVkfRenderTree() override { return nullptr; }

private:
    // The options before any setter runs. Entry 5 is the render state, so GetOGLRenderState
    // returns 3 until something writes that slot.
    std::map<UInt32, UInt32> fOptions{{3, 1}, {4, 268435456}, {5, 3}};
};

// The render system and the shipped element pictures for one benchmark.
class GLScene {
public:
    // The current resource instance is read in the initializer list, before the body can replace
    // it, so the destructor has the right handle to put back.
    GLScene() : fBefore(GetResourceInstance()) {
#ifdef ZKT_BENCH_GL_PICTURES
        // Loading as a data file maps the module for its resources without running its code. If
        // the load fails, fModule stays null and the earlier resource instance remains in place.
        fModule = LoadLibraryExA(ZKT_BENCH_GL_PICTURES, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (fModule)
            SetResourceInstance(fModule);
#endif
        // This comes after the switch of the resource instance, so lookups made from here on go to
        // the pictures' module. The system is given a pointer to fApp, a member, so this object
        // has to stay alive and in place while the system is in use.
        RenderSystem3d::Initialize(3, &fApp);
    }
    // Undoes the constructor in reverse. The render system is cleared while fApp and the module
    // still exist, and the old instance is restored before the module is freed, so the current
    // instance never names an unloaded module.
    ~GLScene() {
        RenderSystem3d::Clear();
        SetResourceInstance(fBefore);
        if (fModule)
            FreeLibrary(fModule);
    }
    // A copy would free the same module twice, and clear a render system that was set up with the
    // other object's fApp.
    GLScene(const GLScene&) = delete;
    GLScene& operator=(const GLScene&) = delete;

private:
    BenchApp fApp;
    HINSTANCE fBefore;
    // Stays null when no picture module is configured or its load fails; the destructor then has
    // nothing to free.
    HMODULE fModule = nullptr;
};

// A dark frame with a grid of bright blocks, one in about every fourth cell.
PixWorld Frame(SInt32 width, SInt32 height) {
    PixWorld world(width, height);
    for (SInt32 y = 0; y < height; ++y) {
        Pix32* row = world.LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            // Works on squares of 48 pixels. Columns 48 to 95, 240 to 287 and so on meet rows 48
            // to 95, 192 to 239 and so on, so one square in twelve is bright.
            const bool bright = (x / 48) % 4 == 1 && (y / 48) % 3 == 1;
            // The casts to UInt8 wrap, so the ramps repeat every 256 pixels: x = 300 gives 44.
            row[x] = bright ? Pix32(255, 250, 240, 230) : Pix32(255, UInt8(x), UInt8(y), 40);
        }
    }
    return world;
}

void SetPixels(benchmark::State& state, SInt32 width, SInt32 height) {
    // The iteration count is widened to 64 bits before the multiplication, so long runs of large
    // frames do not overflow.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void Set(StoredKeyFrame& keys, uint32_t id, float v) {
    keys.fValues[id] = ParameterValue(v);
}

void SetOn(StoredKeyFrame& keys, uint32_t id) {
    // The u suffix matters: it stores an unsigned value, where Set stores a float.
    keys.fValues[id] = ParameterValue(1u);
}

void BM_GLLensFlareRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Declared first and so destroyed last: the render system outlives the host, the images and
    // each renderer made in the loop.
    GLScene scene;
    benchframes::FrameHost host(width, height);
    // FrameHost sets fAspectX to the frame width, so this gives 1440 for a width of 1920 and 2880
    // for 3840.
    host.fAspectY = host.fAspectX * 0.75f;
    StoredKeyFrame keys;
    const Pix32 white(255, 255, 255, 255);
    for (uint32_t id : {0x004F000A, 0x004F000B})
        Set(keys, id, 0.5f);
    Set(keys, 0x004F000F, 0.7f);
    Set(keys, 0x004F0010, 0.3f);
    Set(keys, 0x004F000D, 100.0f);
    Set(keys, 0x004F000E, 1.0f);
    Set(keys, 0x004F0093, 80.0f);
    Set(keys, 0x004F0003, 0.2f);
    Set(keys, 0x004F0108, 12.0f);
    Set(keys, 0x004F004D, 100.0f);
    Set(keys, 0x004F008B, 1.0f);
    Set(keys, 0x004F0106, 4.0f);
    Set(keys, 0x004F008A, 1.0f);
    Set(keys, 0x004F0101, 60.0f);
    Set(keys, 0x004F00FF, 1.0f);
    Set(keys, 0x004F0105, 0.05f);
    for (uint32_t id : {0x004F010F, 0x004F0110, 0x004F0111, 0x004F0112, 0x004F0113, 0x004F0114,
                        0x004F0115, 0x004F0117, 0x004F0118, 0x004F0119})
        SetOn(keys, id);
    for (uint32_t id : {0x004F0009, 0x004F00CA, 0x004F00D4, 0x004F00E2, 0x004F00F0})
        Set(keys, id, 8.0f);
    for (uint32_t id : {0x004F0002, 0x004F001C, 0x004F0006, 0x004F0103, 0x004F0052, 0x004F00D3,
                        0x004F00E1, 0x004F00EF})
        keys.fValues[id] = ParameterValue(white);
    // Painted once before the loop, so that the cost of making the picture stays out of the
    // timing.
    const PixWorld source = Frame(width, height);
    PixWorld dest(width, height);
    for (auto _ : state) {
        // A new renderer is built for each iteration, so its construction and destruction are part
        // of the measured time.
        GLLensFlareRenderer renderer(&host, keys, dest);
        renderer.SetUseBackGroundMap(false);
        renderer.Render(source, dest, source);
        benchmark::ClobberMemory();
    }
    SetPixels(state, width, height);
}
BENCHMARK(BM_GLLensFlareRender)->Apply(FrameSize);

// The values that the glare and the glitter share. Each benchmark calls this first and then adds
// the ids that only it sets.
void StarKeys(StoredKeyFrame& keys) {
    Set(keys, 0x00730001, 100.0f);
    keys.fValues[0x00730002] = ParameterValue(Pix32(255, 255, 255, 255));
    Set(keys, 0x00730003, 0.1f);
    Set(keys, 0x00730006, 1.0f);
    Set(keys, 0x0073000B, 10.0f);
    Set(keys, 0x0073000C, 1.0f);
    Set(keys, 0x0073000D, 6.0f);
    SetOn(keys, 0x00730014);
    Set(keys, 0x00730019, 100.0f);
    Set(keys, 0x0073001A, 2.0f);
}

void BM_GlareRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    GLScene scene;
    benchframes::FrameHost host(width, height);
    host.fAspectY = host.fAspectX * 0.75f;
    StoredKeyFrame keys;
    StarKeys(keys);
    Set(keys, 0x00730007, 80.0f);
    const PixWorld source = Frame(width, height);
    PixWorld dest(width, height);
    for (auto _ : state) {
        GlareRenderer renderer(&host, keys, dest);
        renderer.SetUseBackGroundMap(false);
        renderer.Render(source, dest, source);
        benchmark::ClobberMemory();
    }
    SetPixels(state, width, height);
}
BENCHMARK(BM_GlareRender)->Apply(FrameSize);

void BM_GlitterRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    GLScene scene;
    benchframes::FrameHost host(width, height);
    host.fAspectY = host.fAspectX * 0.75f;
    StoredKeyFrame keys;
    StarKeys(keys);
    Set(keys, 0x0073001E, 30.0f);
    Set(keys, 0x0073001F, 5.0f);
    Set(keys, 0x00730021, 2.0f);
    const PixWorld source = Frame(width, height);
    PixWorld dest(width, height);
    float time = 0.0f;
    for (auto _ : state) {
        GlitterRenderer renderer(&host, keys, dest);
        // The assignment yields the new time, so the first frame is at 0.04, the next at 0.08, and
        // no two neighbouring iterations render the same moment. It has to come before Render to
        // affect that frame.
        renderer.SetCurrentTime(time += 0.04f);
        renderer.SetUseBackGroundMap(false);
        renderer.Render(source, dest, source);
        benchmark::ClobberMemory();
    }
    SetPixels(state, width, height);
}
BENCHMARK(BM_GlitterRender)->Apply(FrameSize);

void BM_GlareBrightCells(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const PixWorld source = Frame(width, height);
    for (auto _ : state)
        benchmark::DoNotOptimize(GlareRenderer::BrightCells(source, 204, false));
    SetPixels(state, width, height);
}
BENCHMARK(BM_GlareBrightCells)->Apply(FrameSize);

// The glint's cells at its default frequency: 0.04 of the width.
void BM_GlintBrightCells(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const PixWorld source = Frame(width, height);
    // The product is cut to an integer: 76.8 becomes 76 at a width of 1920, and 153.6 becomes 153
    // at 3840.
    const int cell = int(float(width) * 0.04f);
    for (auto _ : state)
        benchmark::DoNotOptimize(GlareRenderer::BrightCells(source, 204, cell, cell));
    SetPixels(state, width, height);
}
BENCHMARK(BM_GlintBrightCells)->Apply(FrameSize);

#ifdef ZKT_BENCH_OPENCV
// The peer of the glint's scan: the alpha-weighted luma, a threshold and
// the moments of every (unjittered) cell.
void BM_GlintCellsOpenCV(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const PixWorld source = Frame(width, height);
    // The matrix wraps the frame's own memory without a copy, so source must outlive it. The row
    // stride is passed because rows may be longer than width * 4 bytes.
    const cv::Mat argb(height, width, CV_8UC4, source.BaseAddress(), size_t(source.RowBytes()));
    const int cell = int(float(width) * 0.04f);
    cv::Mat luma, bright;
    for (auto _ : state) {
        cv::cvtColor(argb, luma, cv::COLOR_RGBA2GRAY);
        // Strictly above the limit: 204 becomes 0 and 205 becomes 255.
        cv::threshold(luma, bright, 204, 255, cv::THRESH_BINARY);
        int cells = 0;
        for (int y = 0; y < height; y += cell)
            for (int x = 0; x < width; x += cell) {
                // Cells at the right and bottom edges are cut to the frame. With cells of 76 in a
                // width of 1920, the last one starts at 1900 and is 20 wide; without the cut the
                // view would reach outside the matrix.
                const cv::Rect r(x, y, std::min(cell, width - x), std::min(cell, height - y));
                // The true flag treats each nonzero pixel as 1, so m00 is the number of bright
                // pixels in the cell and not a sum of 255s.
                const cv::Moments m = cv::moments(bright(r), true);
                // Adds one for a cell with at least 11 bright pixels.
                cells += m.m00 > 10;
            }
        benchmark::DoNotOptimize(cells);
    }
    SetPixels(state, width, height);
}
BENCHMARK(BM_GlintCellsOpenCV)->Apply(FrameSize);
#endif

// Every pixel read once: the floor under the scan.
void BM_GlareFrameRead(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const PixWorld source = Frame(width, height);
    for (auto _ : state) {
        // 64 bits are needed: a UHD frame of 8,294,400 pixels with four channels of up to 255 can
        // reach 8,460,288,000, more than 32 bits hold.
        uint64_t sum = 0;
        for (SInt32 y = 0; y < height; ++y) {
            const Pix32* row = source.LineStart(y);
            for (SInt32 x = 0; x < width; ++x)
                sum += row[x].alpha + row[x].red + row[x].green + row[x].blue;
        }
        // Without a use of the sum, the compiler could drop the whole read loop.
        benchmark::DoNotOptimize(sum);
    }
    SetPixels(state, width, height);
}
BENCHMARK(BM_GlareFrameRead)->Apply(FrameSize);

} // namespace

#endif
