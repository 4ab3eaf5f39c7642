/*
 * Builds bump surfaces from periodic fractal noise. CreateSurf sizes a rock surface, sets its
 * periods and scales and then generates it. Both surface classes generate through
 * GenerateNormalTable, which asks for heights one row at a time, and NoiseRow answers from the
 * map's size and periods. Rock and scratches differ here in their noise slice, octaves and
 * amplitude.
 */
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

// Row r (0..H) of periodic noise; row H repeats row 0 and entry W entry 0,
// as the lattice wraps at the periods.
void NoiseRow(const BumpMap& map, float z, float octaves, float amplitude, int r, float* row) {
    const int w = map.fWidth, h = map.fHeight;
    const float sx = NoiseStep(1.0f, w, map.fPeriodX);
    const float sy = NoiseStep(1.0f, h, map.fPeriodY);
    for (int c = 0; c < w; ++c)
        row[c] = periodfBm(float(c) * sx, float(r) * sy, z, 0.6f, 2.0f, octaves, map.fPeriodX,
                           map.fPeriodY) *
                 amplitude;
    row[w] = row[0];
}

} // namespace

RockSurface* RockSurface::CreateSurf(BaseKeyFrame* keyFrame, Host* host) {
    if (keyFrame == nullptr)
        return nullptr;
    BaseKeyFrame& k = *keyFrame;
    // Rounds down to a multiple of 8, the period set below: 100 becomes 96.
    const int size = TruncToInt(k.GetParamValue(kResolution).GetFloat()) / 8 * 8;
    auto* surface = new (std::nothrow) RockSurface(size, false);
    if (surface == nullptr)
        return nullptr;
    surface->fPeriodX = surface->fPeriodY = 8;
    surface->fType = SurfaceRock;
    surface->fScaleX = 100.0f / k.GetParamValue(kScaleX).GetFloat();
    surface->fScaleY = 100.0f / k.GetParamValue(kScaleY).GetFloat();
    // The stain scale builds on the surface scale: a scale of 50 gives 2, and a stain scale of 100
    // then gives 2 * 20 = 40.
    surface->fStainScaleX = surface->fScaleX * 2000.0f / k.GetParamValue(kStainScaleX).GetFloat();
    surface->fStainScaleY = surface->fScaleY * 2000.0f / k.GetParamValue(kStainScaleY).GetFloat();
    surface->fHost = host;
    surface->fKeyFrame = keyFrame;
    surface->fSymmetric = false;
    surface->ClearTables();
    // Generation comes last because NoiseRow reads the periods set above.
    surface->fGenerateMap();
    return surface;
}

void RockSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    StreamParams(keyFrame, key, instance, {kResolution, kBumpHeight, kBumpDetail});
}

void RockSurface::fGenerateMap() {
    if (!fIsSet())
        return;
    // The noise tables are built on this thread, not in a band.
    InitNoiseTables();
    const float octaves = Param(kBumpDetail) / 10.0f, amplitude = Param(kBumpHeight) / 10.0f;
    GenerateNormalTable(
        1.0f, [&](int r, float* row) { NoiseRow(*this, 5.236f, octaves, amplitude, r, row); });
}

void ScratchSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    // The direction belongs to the key although fGenerateMap reads only the bump height; the
    // lattice periods are used as they stand in the map.
    StreamParams(keyFrame, key, instance, {kResolution, kBumpHeight, kScratchDirection});
}

void ScratchSurface::fGenerateMap() {
    if (!fIsSet())
        return;
    InitNoiseTables();
    // The divisor is 100 where rock uses 10, so the same bump height gives a tenth of the
    // amplitude: 50 gives 0.5 here and 5 there.
    const float amplitude = Param(kBumpHeight) / 100.0f;
    GenerateNormalTable(
        1.0f, [&](int r, float* row) { NoiseRow(*this, 2.236f, 3.0f, amplitude, r, row); });
}

ZKT_END_NAMESPACE
