#include "RockSurface.h"

#include "SurfaceSupport.h"
#include "params/BaseKeyFrame.h"
#include "params/RenderKey.h"
#include "render/noise/GradientNoise.h"

#include <new>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Rows 0..H of periodic noise; row H repeats row 0 and entry W entry 0, as
// the lattice wraps at the periods. toNormals takes each pair of rows.
template <class ToNormals>
void NoiseRows(const BumpMap& map, float z, float octaves, float amplitude, ToNormals toNormals) {
    const int w = map.fWidth, h = map.fHeight;
    std::vector<float> cur(size_t(w) + 1), prev(size_t(w) + 1);
    const float sx = NoiseStep(1.0f, w, map.fPeriodX);
    const float sy = NoiseStep(1.0f, h, map.fPeriodY);
    for (int r = 0; r <= h; ++r) {
        for (int c = 0; c < w; ++c)
            cur[size_t(c)] = periodfBm(float(c) * sx, float(r) * sy, z, 0.6f, 2.0f, octaves,
                                       map.fPeriodX, map.fPeriodY) *
                             amplitude;
        cur[size_t(w)] = cur[0];
        if (r >= 1)
            toNormals(r, cur.data(), prev.data());
        std::swap(cur, prev);
    }
}

} // namespace

RockSurface* RockSurface::CreateSurf(BaseKeyFrame* keyFrame, Host* host) {
    if (keyFrame == nullptr)
        return nullptr;
    BaseKeyFrame& k = *keyFrame;
    const int size = TruncToInt(k.GetParamValue(kResolution).GetFloat()) / 8 * 8;
    auto* surface = new (std::nothrow) RockSurface(size, false);
    if (surface == nullptr)
        return nullptr;
    surface->fPeriodX = surface->fPeriodY = 8;
    surface->fType = SurfaceRock;
    surface->fScaleX = 100.0f / k.GetParamValue(kScaleX).GetFloat();
    surface->fScaleY = 100.0f / k.GetParamValue(kScaleY).GetFloat();
    surface->fStainScaleX = surface->fScaleX * 2000.0f / k.GetParamValue(kStainScaleX).GetFloat();
    surface->fStainScaleY = surface->fScaleY * 2000.0f / k.GetParamValue(kStainScaleY).GetFloat();
    surface->fHost = host;
    surface->fKeyFrame = keyFrame;
    surface->fSymmetric = false;
    surface->fGenerateMap();
    return surface;
}

void RockSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    StreamParams(keyFrame, key, instance, {kResolution, kBumpHeight, kBumpDetail});
}

void RockSurface::fGenerateMap() {
    if (!fIsSet())
        return;
    NoiseRows(*this, 5.236f, Param(kBumpDetail) / 10.0f, Param(kBumpHeight) / 10.0f,
              [this](int r, const float* cur, const float* prev) {
                  fGenerateSummedAreaTable(r, 1.0f, cur, prev);
              });
}

void ScratchSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    StreamParams(keyFrame, key, instance, {kResolution, kBumpHeight, kScratchDirection});
}

void ScratchSurface::fGenerateMap() {
    if (!fIsSet())
        return;
    NoiseRows(*this, 2.236f, 3.0f, Param(kBumpHeight) / 100.0f,
              [this](int r, const float* cur, const float* prev) {
                  fGenerateSummedAreaTable(r, 1.0f, cur, prev);
              });
}

ZKT_END_NAMESPACE
