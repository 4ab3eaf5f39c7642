/*
 * Draws a rotated rectangle whose half extents grow with the wipe and whose edge is softened over
 * a band centred on the boundary. The constructor turns the parameters into a percentage of the
 * frame width, which an animated wipe replaces with one derived from its progress.
 * MakeDistanceTables then fixes the two half extents and the pair of limits, and has to run before
 * RenderLine or BoundaryDistance, which read them. For each pixel RenderLine takes the boundary
 * distance, adds the map modulation if there is any, and turns the result into a transition index.
 */
#include "RectangularWipeRenderer.h"

#include "EdgeFraction.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

enum : uint32_t {
    kWidth = 0x710003,
    kSoftness = 0x710004,
    kAspect = 0x710005,
    kRotation = 0x710006,
    kScaleAspect = 0x710057
};

constexpr UInt32 kSteps = 2880;

} // namespace

RectangularWipeRenderer::RectangularWipeRenderer(
    Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground, const PixWorld& destination,
    const PixWorld& influence, ChannelProcessMap* texture, ChannelProcessMap* second,
    const PixWorld* background, CompositeDataBlock* composite)
    : GeometricWipeRenderer(host, keyFrame, foreground, destination, influence, texture, second,
                            background, composite) {
    fAngleSteps = kSteps;
    // Kept as a fraction of the corrected frame width: a parameter of 100 gives a band 0.35 widths
    // wide.
    fSoftness = GetParam(kSoftness) * 0.35f / 100.0f;
    fAngle = -GetParam(kRotation);
    fStretch = GetParam(kAspect) / 100.0f;
    fScalePercent = GetParam(kWidth) * 0.5f;
    // Measures the rectangle against the frame's own proportions. At 1920 x 1080 with width and
    // aspect both 100, the percentage falls from 50 to 28.125 and the stretch becomes 1.778, so
    // the half extents are 540 across and 960 along.
    if (GetOption(kScaleAspect) != 0 && fFrameHeight > 0) {
        fScalePercent = fScalePercent / (fWidthSq / fFrameHeight);
        fStretch = fStretch * fWidthSq / fFrameHeight;
    }
    // Needs the final fStretch, so it follows the aspect scaling; the width parameter no longer
    // counts.
    if (fAnimated)
        ComputeWipeRadiusKeyframeValueFromPercentDone();
    const float textureIntensity = GetParam(wipeparams::kTextureIntensity);
    fInfluenceAmount = TruncNegatedToSInt32(fInfluenceDistance / 25.0f * 256.0f);
    fFractalAmount = TruncNegatedToSInt32(
        (textureIntensity / 200.0f) * (fWidthSq * GetParam(wipeparams::kFractalIntensity) / 2.0f) /
        50.0f * 256.0f);
    fNoiseAmount = TruncNegatedToSInt32((textureIntensity / 400.0f) *
                                        (fWidthSq * GetParam(wipeparams::kNoiseIntensity) / 2.0f) /
                                        100.0f * 256.0f);
    // The assignments above overwrote the zeros the base constructor had set for modulation kinds
    // that are switched off, so they are gated again.
    GateModulationAmounts();
}

RectangularWipeRenderer::~RectangularWipeRenderer() = default;

void RectangularWipeRenderer::ComputeLimitHalfWidths(float& smallest, float& largest) const {
    smallest = 0;
    largest = 0;
    const double a = double(fAngle) * M_PI / 180.0;
    const double co = std::cos(a), si = std::sin(a);
    const double corners[4][2] = {
        {0, 0}, {fWidthSq, 0}, {fWidthSq, fFrameHeight}, {0, fFrameHeight}};
    for (const auto& p : corners) {
        const double dx = p[0] - fCentreX, dy = p[1] - fCentreY;
        // Dividing by the stretch expresses the along distance as the half width that reaches it:
        // with a stretch of 2, a corner 400 along needs only 200.
        const double along = std::fabs((co * dx + si * dy) / double(fStretch));
        const double across = std::fabs(co * dy - si * dx);
        largest = std::max(largest, float(std::max(along, across)));
    }
}

void RectangularWipeRenderer::ComputeWipeRadiusKeyframeValueFromPercentDone() {
    float smallest, largest;
    ComputeLimitHalfWidths(smallest, largest);
    float S = fSoftness * fWidthSq;
    float A, B;
    ComputeMaxBorderThickness(A, B);
    // The along side moves by only fStretch for each unit of half width, so below 1 the margins
    // must grow to clear it: at 0.5, a 10 pixel margin takes 20 units.
    if (fStretch < 1.0f) {
        S /= fStretch;
        A /= fStretch;
        B /= fStretch;
    }
    // At fRemaining 0 the edge starts below the smallest distance by half the softness, the
    // modulation's reach, the border and one spare pixel; at 1 it ends as far beyond the farthest
    // corner.
    const float start = smallest - S / 2.0f - float(fExcursionLow) / 256.0f - 1.0f - A;
    const float end = largest + S / 2.0f + float(fExcursionHigh) / 256.0f + 1.0f + B;
    fScalePercent = (start + (end - start) * fRemaining) * 100.0f / fWidthSq;
}

void RectangularWipeRenderer::MakeDistanceTables() {
    const float S = fSoftness * fWidthSq;
    const float h = fScalePercent * fWidthSq / 100.0f;
    // Distances are measured from the boundary itself, so the bands are built around an edge of 0.
    InitializeWipeBorders(0);
    fHalfAlong = TruncToSInt32(h * fStretch * 256.0f);
    fHalfAcross = TruncToSInt32(h * 256.0f);
    fInnerTable = std::make_unique<DistanceTable>(kSteps + 2, kSteps, -S / 2.0f);
    fOuterTable = std::make_unique<DistanceTable>(kSteps + 2, kSteps, S / 2.0f);
    ListDistanceTables();
    MakeRotatedDistanceArrays();
    for (DistanceTable* table : fDistanceTables)
        table->SetInitialValues();
    for (DistanceTable* table : fDistanceTables)
        table->RotateScaleAndMakeLookupTable(0, fVarianceBlend, fScale, fScalePercent, false);
}

SInt32 RectangularWipeRenderer::BoundaryDistance(SInt32 row, SInt32 column) const {
    const int64_t u = int64_t(fColumnCos[size_t(column)]) + fRowSin[size_t(row)];
    const int64_t v = int64_t(fColumnNegSin[size_t(column)]) + fRowCos[size_t(row)];
    // The larger excess decides. With half extents of 100 and 50 pixels, a point at 110 along and
    // 20 across gives 10 and -30, so it lies 10 pixels outside.
    const int64_t d = std::max(std::llabs(u) - fHalfAlong, std::llabs(v) - fHalfAcross);
    return SInt32(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

void RectangularWipeRenderer::RenderLine(SInt32 row) {
    const WipeLine line = BeginLine(row);
    // The limits are the same in every direction, so position 0 serves the whole line.
    const SInt32 b = fOuterTable->LookUp(0), a = fInnerTable->LookUp(0);
    for (UInt32 c = 0; c < fWidth; ++c) {
        SInt32 value = BoundaryDistance(row, SInt32(c));
        if (fHasMaps)
            value = Modulate(value, line, c);
        // With no softness both limits coincide and one of the first two tests takes every value,
        // so EdgeFraction never gets an empty ramp.
        const SInt32 index = value >= b   ? 0
                             : value <= a ? SInt32(kTransitionFull)
                                          : EdgeFraction(value, a, b);
        OutputPixel(line, c, index, value, 0, false);
    }
}

ZKT_END_NAMESPACE
