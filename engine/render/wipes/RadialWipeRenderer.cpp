/*
 * Draws a wipe that grows from a centre as an ellipse or a square, by comparing each pixel's
 * distance with limits looked up by its angle. The constructor settles radius, softness and
 * modulation amounts; MakeDistanceTables then shapes the limit tables by stretch, taffy and
 * variances. RenderLine settles pixels beyond the tables' extremes from the squared distance alone
 * and computes root and angle just for the rest. It depends on those tables and extremes, so
 * MakeDistanceTables has to run first.
 */
#include "RadialWipeRenderer.h"

#include "EdgeFraction.h"
#include "foundation/FixedSqrt.h"
#include "foundation/FloatToInt.h"
#include "foundation/MathSolvers.h"
#include "jobs/LensFlareTestParms.h"
#include "render/lightrays/PolarLightRayMap.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

using namespace radialparams;

namespace {

constexpr double kDegrees = M_PI / 180.0;
// The two entries past the full circle fall on the angles of entries 0 and 1, so the tables carry
// on across 360 degrees.
constexpr UInt32 kEntries = RadialWipeRenderer::kAngleSteps + 2;

} // namespace

RadialWipeRenderer::RadialWipeRenderer(Host* host, BaseKeyFrame* keyFrame,
                                       const PixWorld& foreground, const PixWorld& destination,
                                       const PixWorld& influence, ChannelProcessMap* texture,
                                       ChannelProcessMap* second, float*, UInt32,
                                       const PixWorld* background, CompositeDataBlock* composite,
                                       RadialWipeRenderType type)
    : GeometricWipeRenderer(host, keyFrame, foreground, destination, influence, texture, second,
                            background, composite),
      fType(type) {
    fAngleSteps = kAngleSteps;
    const FloatRect frame(0.0f, 0.0f, fWidthSq, fFrameHeight);
    const Vector2 centre(fCentreX, fCentreY);
    // Nearest and farthest distance of the frame from the centre; they bound the range of the
    // square root table.
    const float m = RectDistance(frame, centre), M = MaxCornerDistance(frame, centre);
    fUseSquareRoot = gLensFlareTestParms[5] == 0;
    if (fUseSquareRoot)
        fSquareRoot = std::make_unique<SquareRootByLookup>(m * m, M * M);

    fAngle = -GetParam(kAngle);
    fStretch = GetParam(kStretch) / 100.0f;
    // Stretches the square to the frame's proportions: at 1600 by 900 a stretch of 1 becomes about
    // 1.78.
    if (fType == kRadialSquareAspect && GetOption(kScaleAspect) != 0)
        fStretch = fStretch * fWidthSq / fFrameHeight;
    const bool halfWidth = fType == kRadialSquare || fType == kRadialSquareAspect;
    if (fAnimated) {
        fSoftness = GetParam(kSoftness) * (fBorderScale * 0.35f) / 100.0f;
        ComputeWipeRadiusKeyframeValueFromPercentDone();
        fScaleToRadius = false;
    } else {
        fScaleToRadius = GetOption(kScaleToRadius) != 0;
        if (fScaleToRadius)
            fBorderScale = 0.35f;
        fSoftness = GetParam(kSoftness) * (fBorderScale * 0.35f) / 100.0f;
        // For the squares the parameter is the full side, and the distance to a side is half of
        // it.
        fScalePercent = GetParam(kRadius) * (halfWidth ? 0.5f : 1.0f);
    }

    // When scaling to the radius, the modulation amounts follow it: 35 percent leaves them as they
    // are, 70 percent doubles them.
    const float k = fScaleToRadius ? fScalePercent / 35.0f : 1.0f;
    const float textureIntensity = GetParam(wipeparams::kTextureIntensity);
    fInfluenceDistance = k * fInfluenceDistance;
    fInfluenceAmount = TruncNegatedToSInt32(fInfluenceDistance / 25.0f * 256.0f);
    fFractalAmount =
        TruncNegatedToSInt32((fWidthSq * GetParam(wipeparams::kFractalIntensity) / 2.0f) *
                             (textureIntensity / 200.0f) * k / 50.0f * 256.0f);
    fNoiseAmount = TruncNegatedToSInt32((textureIntensity / 400.0f) *
                                        (fWidthSq * GetParam(wipeparams::kNoiseIntensity) / 2.0f) *
                                        k / 100.0f * 256.0f);
    GateModulationAmounts();
}

RadialWipeRenderer::~RadialWipeRenderer() = default;

// Gives the radius, before stretching, at which the shape reaches the farthest corner. Each corner
// is turned into the wipe's frame and its stretched axis divided by the stretch: with stretch 2,
// angle 0 and a corner 800 across and 450 down, that is the root of 400² + 450², about 602.
void RadialWipeRenderer::ComputeLimitRadii(float& smallest, float& largest) const {
    smallest = 0;
    largest = 0;
    const double co = std::cos(double(fAngle) * kDegrees), si = std::sin(double(fAngle) * kDegrees);
    const float corners[4][2] = {
        {0, 0}, {fWidthSq, 0}, {fWidthSq, fFrameHeight}, {0, fFrameHeight}};
    bool first = true;
    for (const auto& corner : corners) {
        const double dx = double(corner[0]) - fCentreX, dy = double(corner[1]) - fCentreY;
        const double u = dy * co - dx * si, v = (dy * si + dx * co) / double(fStretch);
        const float r = float(std::sqrt(u * u + v * v));
        if (first || r > largest)
            largest = r;
        first = false;
    }
}

// Reads fSoftness, so that must be set before. The start lies below 0, which leaves the shape
// empty when fRemaining is 0.
void RadialWipeRenderer::ComputeWipeRadiusKeyframeValueFromPercentDone() {
    float smallest, largest;
    ComputeLimitRadii(smallest, largest);
    const float S = fSoftness * fWidthSq;
    float A, B;
    ComputeMaxBorderThickness(A, B);
    const float start = smallest - S / 2.0f - float(fExcursionLow) / 256.0f - 1.0f - A;
    const float end = largest + S / 2.0f + float(fExcursionHigh) / 256.0f + 1.0f + B;
    fScalePercent = (start + (end - start) * fRemaining) * 100.0f / fWidthSq;
}

// Multiplies the limits by the polar radius of an ellipse that is s along angle a and 1 across it.
// Below 1 the long axis is built across a and then scaled down: s = 0.5 gives 0.5 along a and 2 *
// 0.5 = 1 across.
void RadialWipeRenderer::StretchRadiusArrays(float s, float a) {
    if (std::fabs(s - 1.0f) < 0.0001f)
        return;
    const float k = s > 1.0f ? s : 1.0f / s;
    const float phi = s > 1.0f ? a : a + 90.0f;
    for (UInt32 i = 0; i < kEntries; ++i) {
        const double theta = (double(i) * 360.0 / kAngleSteps + phi) * kDegrees;
        const double c = std::cos(theta), sn = std::sin(theta);
        float t = float(k / std::sqrt(c * c + double(k) * k * sn * sn));
        if (s < 1.0f)
            t *= s;
        // In squared mode the tables hold squared radii, so the factor has to be squared as well.
        if (fSquaredMode)
            t *= t;
        for (DistanceTable* table : fDistanceTables)
            table->ScaleValue(int(i), t);
    }
}

// Pulls the shape out along angle a and leaves it unchanged across. Along a the factor is 1 +
// taffiness * amount: 1 and 0.5 give 1.5. Several taffies multiply.
void RadialWipeRenderer::TaffyStretchRadiusArrays(float amount, float a, float taffiness) {
    const double q = double(taffiness) + 1.0;
    for (UInt32 i = 0; i < kEntries; ++i) {
        const double theta = (double(i) * 360.0 / kAngleSteps + a) * kDegrees;
        const double c = std::cos(theta), sn = std::sin(theta);
        float r = float(1.0 + (q / std::sqrt(c * c + q * q * sn * sn) - 1.0) * amount);
        if (fSquaredMode)
            r *= r;
        for (DistanceTable* table : fDistanceTables)
            table->ScaleValue(int(i), r);
    }
}

void RadialWipeRenderer::MakeDistanceTables() {
    const float R = fScaleToRadius ? fWidthSq : fWidthSq * fScalePercent / 100.0f;
    const float S = fWidthSq * fSoftness;
    InitializeWipeBorders(R);
    float inner = R - S / 2.0f, outer = R + S / 2.0f;
    if (fSquaredMode) {
        // Multiplying by the absolute value keeps the sign, so a negative radius stays negative
        // and covers nothing. The division by 256 matches the shift in RenderLine: radius 32 is
        // stored as 4, which is 1024 in 24.8, the same as 32².
        inner = inner * std::fabs(inner) / 256.0f;
        outer = outer * std::fabs(outer) / 256.0f;
    }
    fInnerTable = std::make_unique<DistanceTable>(kEntries, kAngleSteps, inner);
    fOuterTable = std::make_unique<DistanceTable>(kEntries, kAngleSteps, outer);
    ListDistanceTables();

    StretchRadiusArrays(fStretch, GetParam(kAngle));
    const UInt32 taffies = std::min<UInt32>(GetOption(kTaffyCount), 16);
    for (UInt32 k = 0; k < taffies; ++k)
        TaffyStretchRadiusArrays(fRampBoth * GetParam(kTaffyStretch + 0x1000 * k) / 100.0f,
                                 GetParam(kTaffyAngle + 0x1000 * k),
                                 fRampBoth * GetParam(kTaffiness) / 100.0f);
    for (DistanceTable* table : fDistanceTables)
        table->SetInitialValues();

    UInt32 n = std::min<UInt32>(GetOption(wipevariance::kBlockCount), 16);
    UInt32 last = 4;
    if (n == 4) {
        last = UInt8(GetOption(kLastVariance));
        n = 3;
    }
    const bool testModulator = gLensFlareTestParms[5] != 0;
    for (UInt32 i = 0; i < n; ++i) {
        // With the test parameter on, a modulated block is paired with itself instead of block n.
        const SInt32 second = (last == 0 || i + 1 == last) ? SInt32(testModulator ? i : n) : -1;
        ApplyAngularVariance(i, second);
    }

    for (DistanceTable* table : fDistanceTables)
        table->RotateScaleAndMakeLookupTable(0, fVarianceBlend, fScaleToRadius, fScalePercent,
                                             fSquaredMode);
    fSmallestRSQ = INT64_MAX;
    fLargestRSQ = INT64_MIN;
    for (DistanceTable* table : fDistanceTables) {
        fSmallestRSQ = std::min(fSmallestRSQ, table->ComputeSmallestRSQ(fSquaredMode));
        fLargestRSQ = std::max(fLargestRSQ, table->ComputeLargestRSQ(fSquaredMode));
    }
}

// Uses the lookup table where it covers the value and a computed root elsewhere, held within 0 and
// INT32_MAX.
SInt32 RadialWipeRenderer::Root(int64_t r2) const {
    if (fUseSquareRoot && fSquareRoot && fSquareRoot->Covers(r2))
        return fSquareRoot->LookUp(r2);
    return SInt32(std::min<int64_t>(FixedSqrt64(uint64_t(std::max<int64_t>(r2, 0))), INT32_MAX));
}

void RadialWipeRenderer::RenderLine(SInt32 row) {
    const WipeLine line = BeginLine(row);
    float yf = float(row) - fCentreRow;
    // In field rendering successive rows lie two frame lines apart.
    if (fFieldRendering)
        yf *= 2.0f;
    const SInt32 dy = TruncToSInt32(yf * 256.0f);
    // 64 bits: squared 24.8 distances pass 2^31 beyond 2896 pixels.
    const int64_t dy2 = TruncToSInt64(yf * yf * 256.0f);
    const bool ellipse = fType == kRadialEllipse;
    for (UInt32 c = 0; c < fWidth; ++c) {
        // Both terms are squares, each saturated: so is their sum.
        const int64_t dx2 = fColumnDx2[c];
        // A sum of squares gives the ellipse, the larger of the two the square. The comparison
        // comes before the addition, which could overflow.
        const int64_t r2 =
            ellipse ? (dy2 > INT64_MAX - dx2 ? INT64_MAX : dy2 + dx2) : std::max(dx2, dy2);
        // The maps move distances, so the tables' extremes can settle a pixel only when there are
        // none.
        if (!fHasMaps) {
            if (r2 >= fLargestRSQ) {
                OutputPixel(line, c, 0, 0, 0, true);
                continue;
            }
            if (r2 <= fSmallestRSQ) {
                OutputPixel(line, c, kTransitionFull, 0, 0, true);
                continue;
            }
        }
        SInt32 d = fSquaredMode ? SInt32(std::min<int64_t>(r2 >> 8, INT32_MAX)) : Root(r2);
        if (fHasMaps)
            d = Modulate(d, line, c);
        SInt32 p = SInt32(PolarLightRayMap::FixedArcTan2Degrees(dy, fColumnDx[c]) >> 5);
        // Positions run from 0 to 360 degrees in steps of 1/2048: -90 degrees, -184320, becomes
        // 552960, which is 270.
        if (p < 0)
            p += 360 * 2048;
        const SInt32 b = fOuterTable->LookUp(p), a = fInnerTable->LookUp(p);
        const SInt32 index = d >= b ? 0 : d <= a ? SInt32(kTransitionFull) : EdgeFraction(d, a, b);
        OutputPixel(line, c, index, d, p, false);
    }
}

ZKT_END_NAMESPACE
