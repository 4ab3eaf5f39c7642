// A frame for the light maps and their renderers, shared by their tests and
// benchmarks: a source, a destination and a colour layer of one size, a host
// whose extent is the frame's width at 4:3 (square pixels, full resolution),
// and a key frame with the light at full intensity from a point of the frame.
#pragma once

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/LensFlareTestParms.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/lighting/LightMapParameters.h"
#include "render/noise/NoiseProcessMap.h"

#include <cstdint>
#include <memory>

namespace lightframes {

using zkt::EngineChannel;
using zkt::EnginePixel;

// An 8-bit channel value in the build's depth.
inline EngineChannel C8(int v) {
    return EngineChannel(ZKT_IS_16BIT ? zkt::Channel8To16(UInt8(v)) : v);
}
inline EnginePixel Rgb(int a8, int r8, int g8, int b8) {
    return EnginePixel(C8(a8), C8(r8), C8(g8), C8(b8));
}

// One of the tuning values the light maps read, set for a scope.
struct TestParm {
    SInt32 index, old;
    TestParm(SInt32 i, SInt32 v) : index(i), old(zkt::gLensFlareTestParms[i]) {
        zkt::gLensFlareTestParms[i] = v;
    }
    ~TestParm() { zkt::gLensFlareTestParms[index] = old; }
};

// The light's outputs left out, for what only the map's computation needs.
template <class Map> class BareMap : public Map {
public:
    using Map::Map;
    void ApplyAlpha(zkt::WipeApplyMode, float, long) override {}
    void RenderImage(zkt::LightMixDataBlock&) override {}
};

struct LightFrame {
    SInt32 W, H;
    TestHost host;
    StoredKeyFrame keys;
    zkt::PixWorld src, dst, colors;
    // Optional inputs of the maps, none until a test makes them.
    std::unique_ptr<zkt::ChannelProcessMap> chooser;
    std::unique_ptr<zkt::NoiseProcessMap> noise;

    // The light at (x, y), fractions of the frame.
    LightFrame(SInt32 w, SInt32 h, float x = 0.5f, float y = 0.5f)
        : W(w), H(h), src(w, h), dst(w, h), colors(w, h) {
        Extent(float(w));
        Set(zkt::lightmaps::kIntensity, 100.0f);
        Set(zkt::lightmaps::kLightSourceX, x);
        Set(zkt::lightmaps::kLightSourceY, y);
    }
    // Square pixels: 4:3 extents.
    void Extent(float x) {
        host.fAspectX = x;
        host.fAspectY = x * 0.75f;
    }
    void Set(uint32_t id, float v) { keys.fValues[id] = zkt::ParameterValue(v); }
    void Option(uint32_t id, int v) { keys.fValues[id] = zkt::ParameterValue(v); }
    // The light at (x, y) in pixels.
    void Center(float x, float y) {
        Set(zkt::lightmaps::kLightSourceX, x / float(W));
        Set(zkt::lightmaps::kLightSourceY, y / float(H));
    }
    // Every grid point the same noise value.
    void Noise(SInt32 value) {
        noise = std::make_unique<zkt::NoiseProcessMap>(&host, zkt::NoiseProcessMapDataBlock{}, src);
        noise->CreateMap(H + 1, W + 1);
        noise->Set(value);
    }
    // A map of the frame, carrying the colour layer's colours when asked.
    template <class Map>
    std::unique_ptr<Map> MakeMap(bool withColors = false, const zkt::ShortRect* area = nullptr,
                                 const zkt::LongPoint* offset = nullptr) {
        return std::make_unique<Map>(&host, &keys, src, dst, chooser.get(),
                                     withColors ? &colors : nullptr, noise.get(), area, offset);
    }
};

} // namespace lightframes
