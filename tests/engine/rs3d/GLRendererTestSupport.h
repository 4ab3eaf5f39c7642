// What the OpenGL light renderers' tests share: the shipped element
// pictures (read from the OpenGL probe plug-in), a host with a pixel
// aspect of the test's choosing, frames filled in the test and the
// generator the renderers seed, written out again for expected values.
#pragma once

#include "image/PixWorld.h"
#include "platform/ResourceImp.h"
#include "rs3d/RenderSystem3d.h"

#include "RS3dTestSupport.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>
#include <string>
#include <utility>

namespace gltest {

using namespace zkt;

class LightHost : public TestHost {
public:
    float fPixelAspect = 1.0f;
    float GetPixelAspect() override { return fPixelAspect; }
};

// The runtime's generator: state * 1103515245 + 12345, bits 16..30.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : fState(seed) {}
    int Next() {
        fState = fState * 1103515245u + 12345u;
        return int((fState >> 16) & 0x7FFF);
    }
    float Unit() { return float(Next()) * (1.0f / 32767.0f); }
    float Signed() { return Unit() * 2.0f - 1.0f; }

private:
    uint32_t fState;
};

// Every test draws into a fresh render system with the plug-in's pictures.
class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string probe = std::string(ZKT_TEST_PLUGIN_DIR) + "/ZKT GL Probe.ab8";
        fModule = LoadLibraryExA(probe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, fModule) << probe;
        fBefore = GetResourceInstance();
        SetResourceInstance(fModule);
        RenderSystem3d::Initialize(3, &fApp);
    }
    void TearDown() override {
        while (RenderSystem3d::RenderingOffScreen())
            RenderSystem3d::End(true);
        RenderSystem3d::Clear();
        if (fModule) {
            SetResourceInstance(fBefore);
            FreeLibrary(fModule);
        }
    }

    void Set(uint32_t id, float v) { fKeys.fValues[id] = ParameterValue(v); }
    void SetColor(uint32_t id, Pix32 c) { fKeys.fValues[id] = ParameterValue(c); }

    // Top-down over memory of the test's, as the host's worlds are: the
    // frame's y runs up, as the drawing space's does.
    PixWorld Frame(SInt32 w, SInt32 h, Pix32 fill) {
        fMemory.emplace_back(size_t(w) * size_t(h));
        PixWorld world(w, h, w * 4, fMemory.back().data());
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                *world.PixelPtr(y, x) = fill;
        return world;
    }
    static void Fill(const PixWorld& world, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, Pix32 p) {
        for (SInt32 y = y0; y < y1; ++y)
            for (SInt32 x = x0; x < x1; ++x)
                *world.PixelPtr(y, x) = p;
    }
    static int Light(const Pix32& p) { return p.red + p.green + p.blue; }
    static bool Same(const PixWorld& a, const PixWorld& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height())
            return false;
        for (SInt32 y = 0; y < a.Height(); ++y)
            for (SInt32 x = 0; x < a.Width(); ++x)
                if (std::memcmp(a.PixelPtr(y, x), b.PixelPtr(y, x), 4) != 0)
                    return false;
        return true;
    }
    static int64_t TotalLight(const PixWorld& w) {
        int64_t sum = 0;
        for (SInt32 y = 0; y < w.Height(); ++y)
            for (SInt32 x = 0; x < w.Width(); ++x)
                sum += Light(*w.PixelPtr(y, x));
        return sum;
    }
    // The light-weighted centre (x, y from the top) of what b adds to a.
    static std::pair<double, double> AddedCentre(const PixWorld& a, const PixWorld& b) {
        double sx = 0, sy = 0, s = 0;
        for (SInt32 y = 0; y < a.Height(); ++y)
            for (SInt32 x = 0; x < a.Width(); ++x) {
                const int d = Light(*b.PixelPtr(y, x)) - Light(*a.PixelPtr(y, x));
                if (d > 0) {
                    sx += d * (x + 0.5);
                    sy += d * (y + 0.5);
                    s += d;
                }
            }
        return s > 0 ? std::make_pair(sx / s, sy / s) : std::make_pair(-1.0, -1.0);
    }
    // Rows (from the top) and columns holding light.
    struct Extent {
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
        int Width() const { return right - left + 1; }
        int Height() const { return bottom - top + 1; }
    };
    static Extent LitExtent(const PixWorld& w, int above = 0) {
        Extent e;
        for (SInt32 y = 0; y < w.Height(); ++y)
            for (SInt32 x = 0; x < w.Width(); ++x)
                if (Light(*w.PixelPtr(y, x)) > above) {
                    e.left = std::min<int>(e.left, x);
                    e.right = std::max<int>(e.right, x);
                    e.top = std::min<int>(e.top, y);
                    e.bottom = std::max<int>(e.bottom, y);
                }
        return e;
    }

    rs3dtest::FakeApp fApp;
    LightHost fHost;
    StoredKeyFrame fKeys;
    std::deque<std::vector<Pix32>> fMemory;
    HMODULE fModule = nullptr;
    HINSTANCE fBefore = nullptr;
};

} // namespace gltest
