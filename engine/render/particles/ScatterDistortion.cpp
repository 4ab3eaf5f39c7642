#include "ParticleMemoryBudget.h"
#include "ScatterMap.h"
#include "foundation/FloatToInt.h"
#include "image/FilterUtil.h"
#include "render/resampling/DistortionProcess.h"

#include <algorithm>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// A position in 24.8. Particles flown far off (or to no number) are held
// a long way outside the image, so that the resampler's spans between
// neighbouring points stay within 32 bits.
SInt32 MapCoordinate(float v) {
    constexpr float kFar = float(1 << 21);
    if (!(v > -kFar))
        v = -kFar;
    else if (v > kFar)
        v = kFar;
    return TruncToSInt32(v * 256.0f);
}

} // namespace

bool ScatterMap::DistortMe(const PixWorld& destination, const PixWorld& source, PinMode pin,
                           float time, PixelChooser** choosers, SInt32 chooserCount) {
    if (fFailures > 0)
        return false;
    fBaseOpacity = 255;
    if (!SetDestPoly(destination.Box()))
        return false;
    fEdgeCorrection = false;
    fHidePastCenter = false;
    try {
        ScatterParticle* list = fParticles.get();
        const SInt32 W = source.Valid() ? source.Width() : 0;
        const SInt32 H = source.Valid() ? source.Height() : 0;
        // Every map point reads one particle of a (W + 1) x (H + 1) grid.
        if (!list || W < 1 || H < 1 || fColumns != W + 1 || fRows != H + 1 ||
            SInt64(fColumns) * fRows > fParticleCount)
            throw std::bad_alloc();
        for (SInt32 i = 0; i < fParticleCount; ++i)
            list[i].Move(time);
        // The warp cannot fold: positions rise along rows and down columns.
        if (fDirection != 4 && fDirection != 5)
            for (SInt32 r = 1; r < fRows; ++r)
                for (SInt32 c = 1; c < fColumns; ++c) {
                    ScatterParticle& p = list[size_t(r) * size_t(fColumns) + size_t(c)];
                    p.fX = std::max(p.fX, list[size_t(r) * size_t(fColumns) + size_t(c - 1)].fX);
                    p.fY = std::max(p.fY, list[size_t(r - 1) * size_t(fColumns) + size_t(c)].fY);
                }
        if (!ParticleBytesFit(SInt64(W + 1) * (H + 1), sizeof(Fixed24Point)))
            throw std::bad_alloc();
        auto map = std::make_unique<FixedDistortionMap>(false, W + 1, H + 1, false, false,
                                                        kFilterQualityNone, false, true);
        for (SInt32 r = 0; r <= H; ++r) {
            map->SetLineBounds(r, 0, W);
            Fixed24Point* out = map->MapPoint(long(r), 0L);
            for (SInt32 c = 0; c <= W; ++c) {
                const ScatterParticle& p = list[size_t(r) * size_t(fColumns) + size_t(c)];
                out[c].v = MapCoordinate(p.fY);
                out[c].h = MapCoordinate(p.fX);
            }
        }
        FilterUtil sampler(source, H, W, GetHost()->GetFieldRendering(), kFilterQualityNone);
        DistortionProcess process(GetHost(), destination, source, map.get(), &sampler, true, pin,
                                  choosers, chooserCount, 0.5f, nullptr, false);
        process.Process();
    } catch (...) {
        // Reported, counted, and not passed off as a drawn frame.
        PostMemoryAlert();
        CancelRender();
        return false;
    }
    return true;
}

ZKT_END_NAMESPACE
