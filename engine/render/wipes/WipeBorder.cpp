/*
 * Lays one soft band of colour or texture over pixels near a wipe's edge. Initialize turns edge,
 * thickness, softness and balance into four ascending limits and puts each in its own distance
 * table. ApplyToPixel compares a pixel's distance with those tables to get a weight, then
 * composites the colour with it. The tables must exist before the first pixel is drawn.
 */
#include "WipeBorder.h"

#include "EdgeFraction.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixelOver.h"
#include "params/BaseKeyFrame.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

WipeBorder::WipeBorder() : fColour(EngineChannel(kEngineChannelMax), 0, 0, 0) {}

WipeBorder::~WipeBorder() = default;

void WipeBorder::Initialize(BaseKeyFrame* keyFrame, SInt32 index, float edge, float thickness,
                            float offset, SInt32 opacity, float, bool squared,
                            const PixWorld* texture, UInt32 angleSteps) {
    using namespace wipeborder;
    // The parameters of each band lie one stride apart: band 2 reads its softness at 0x712047.
    const uint32_t o = uint32_t(index) * kStride;
    auto param = [&](uint32_t id) { return keyFrame->GetParamValue(id + o).GetFloat(); };
    // Dropped first, so a band initialized again without a usable texture falls back to fColour.
    fTexture.reset();
    if (texture != nullptr && texture->Valid() && texture->Width() > 0 && texture->Height() > 0) {
        auto t = std::make_unique<BorderTexture>();
        t->width = texture->Width();
        t->height = texture->Height();
        // LineStart answers rows from the top whichever way they are stored.
        t->top = reinterpret_cast<const UInt8*>(texture->LineStart(0));
        // A single-row texture has no second line to measure the step from.
        t->step = t->height > 1 ? reinterpret_cast<const UInt8*>(texture->LineStart(1)) - t->top
                                : ptrdiff_t(texture->RowBytes());
        t->lastRow = t->height - 1;
        fTexture = std::move(t);
    }
    const float S = param(kSoftness) / 100.0f, B = param(kBalance) / 100.0f;
    const float c = edge + offset, h = thickness / 2.0f;
    // Balance moves softness from the inner ramp to the outer. For edge 100, thickness 10,
    // softness 50 and balance 20 the ramps are 4 and 6 long, and the limits 93, 97, 102 and 108.
    const float Li = thickness * S * (1.0f - B), Lo = thickness * S * (1.0f + B);
    float d[4];
    d[0] = c - h - Li / 2.0f;
    d[1] = d[0] + Li;
    d[3] = c + h + Lo / 2.0f;
    d[2] = d[3] - Lo;
    // Multiplying by the magnitude keeps the sign, so limits inside the centre stay in order: -32
    // becomes -4 and 32 becomes 4.
    if (squared)
        for (float& v : d)
            v = v * std::fabs(v) / 256.0f;
    fInnerStart = d[0];
    fInnerFull = d[1];
    fOuterFull = d[2];
    fOuterEnd = d[3];
    fColour = keyFrame->GetParamValue(kColor + o).GetColor();
    fInnerStartTable = std::make_unique<DistanceTable>(angleSteps + 2, angleSteps, d[0]);
    fInnerFullTable = std::make_unique<DistanceTable>(angleSteps + 2, angleSteps, d[1]);
    fOuterFullTable = std::make_unique<DistanceTable>(angleSteps + 2, angleSteps, d[2]);
    fOuterEndTable = std::make_unique<DistanceTable>(angleSteps + 2, angleSteps, d[3]);
    fOpacity = opacity;
    // Opacity 1024 gives 256 and 512 gives 128.
    fFullWeight = UInt32(RoundHalfAwayToSInt32(double(opacity) * 256.0 / 1024.0));
}

void WipeBorder::ApplyToPixel(EnginePixel& pixel, SInt32 distance, SInt32 position, UInt32 row,
                              UInt32 column) const {
    // The outermost limit is tested first, so pixels beyond the band cost one lookup.
    const SInt32 r3 = fOuterEndTable->LookUp(position);
    if (distance > r3)
        return;
    const SInt32 r0 = fInnerStartTable->LookUp(position);
    if (distance < r0)
        return;
    const SInt32 r1 = fInnerFullTable->LookUp(position);
    UInt32 weight;
    if (distance < r1) {
        // EdgeFraction falls from r0 to r1, so its complement makes the weight rise: a fraction of
        // 256 at opacity 1024 gives 1024 x 768 >> 12 = 192.
        weight = (UInt32(fOpacity) * UInt32(1024 - EdgeFraction(distance, r0, r1))) >> 12;
    } else {
        const SInt32 r2 = fOuterFullTable->LookUp(position);
        if (distance <= r2)
            weight = fFullWeight;
        else
            weight = (UInt32(EdgeFraction(distance, r2, r3)) * UInt32(fOpacity)) >> 12;
    }
    const EnginePixel* colour = &fColour;
    if (fTexture) {
        // A texture smaller than the frame lends no colour outside itself.
        if (SInt32(row) >= fTexture->height || SInt32(column) >= fTexture->width)
            return;
        // The signed row offset lets a negative step walk a bottom-up image.
        colour =
            reinterpret_cast<const EnginePixel*>(fTexture->top + ptrdiff_t(row) * fTexture->step) +
            column;
    }
    // Weights are on 0..256; the 16-bit build's coverage is on 0..0x8000.
    CompositePixelWithOpacity(&pixel, colour, weight << (channelmath::kShift - 8));
}

ZKT_END_NAMESPACE
