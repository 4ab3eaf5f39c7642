/*
 * Draws a wipe with straight edges by comparing each pixel's 24.8 distance with an inner and an
 * outer limit, between which lies the soft edge. In linear style the distance is signed and comes
 * from the rotated grid arrays; in stripes style it is the smallest distance to the stripes'
 * centre lines. The constructor settles angle, softness, stripes and the edge's place as a
 * percentage of the width, MakeDistanceTables turns these into limit tables bent by the variances,
 * and RenderLine reads them pixel by pixel. The tables have to exist before a line is rendered,
 * because ComputeRawOutput looks both up without a check.
 */
#include "LinearWipeRenderer.h"

#include "EdgeFraction.h"
#include "foundation/FloatToInt.h"
#include "jobs/LensFlareTestParms.h"
#include "params/KeyFrame.h"
#include "render/noise/GeometricVariance.h"
#include "render/noise/ProcNoiseRenderer.h"
#include "render/noise/Variance.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

using namespace linearparams;

namespace {

constexpr double kDegrees = M_PI / 180.0;

// An angle folded into 0..180, then onto 0..90 by its mirror.
float FoldQuarter(float a) {
    // A negative angle is folded through its magnitude: -30 gives 150 here and 30 after the mirror
    // below, while -180 gives 180 and then 0.
    float f = a >= 0 ? std::fmod(a, 180.0f) : 180.0f - std::fmod(-a, 180.0f);
    if (f >= 90.0f)
        f = 180.0f - f;
    return f;
}

} // namespace

LinearStripe::~LinearStripe() = default;

// Splits the signed distance (y - centre.y) * cos - (x - centre.x) * sin into a row part and a
// column part in 24.8, so that the integer Distance needs no trigonometry. The steps turn indices
// into square-pixel units: at angle 0, with a row step of 1 and centre.y at 100, row 103 stores 3
// * 256 = 768 and the column terms are 0.
void LinearStripe::Initialize(const Vector2& centre, float angle, float widthOffset,
                              const PixWorld& world, float rowStep, float columnStep) {
    fRows = UInt32(std::max<SInt32>(world.Height(), 0));
    fColumns = UInt32(std::max<SInt32>(world.Width(), 0));
    fCentre = centre;
    fAngle = angle;
    // The offset is added to the absolute distance, so a positive one narrows the stripe by that
    // much on each side and a negative one widens it.
    fWidthOffset = widthOffset;
    fWidthOffset24 = TruncToSInt32(widthOffset * 256.0f);
    fRowStep = rowStep;
    fColumnStep = columnStep;
    fCos = float(std::cos(double(angle) * kDegrees));
    fSin = float(std::sin(double(angle) * kDegrees));
    fRowTerms.resize(fRows);
    fColumnTerms.resize(fColumns);
    for (UInt32 i = 0; i < fRows; ++i)
        fRowTerms[i] = TruncToSInt32((float(i) * rowStep - centre.y) * fCos * 256.0f);
    for (UInt32 j = 0; j < fColumns; ++j)
        fColumnTerms[j] = TruncToSInt32(-((float(j) * columnStep - centre.x) * fSin * 256.0f));
}

float LinearStripe::Distance(const Vector2& p) const {
    return std::fabs((p.y - fCentre.y) * fCos - (p.x - fCentre.x) * fSin) + fWidthOffset;
}

float LinearStripe::ComputeDistanceAt100Percent() const {
    // An empty grid has no corner pixels; the indices below would be -1.
    if (fRows == 0 || fColumns == 0)
        return 0;
    const SInt32 r = SInt32(fRows) - 1, c = SInt32(fColumns) - 1;
    // The distance to a line is convex, so its maximum over the frame is found at one of the four
    // corners.
    const SInt32 d = std::max({Distance(0, 0), Distance(0, c), Distance(r, 0), Distance(r, c)});
    return float(d) / 256.0f;
}

LinearWipeRenderer::LinearWipeRenderer(Host* host, BaseKeyFrame* keyFrame,
                                       const PixWorld& foreground, const PixWorld& destination,
                                       const PixWorld& influence, ChannelProcessMap* texture,
                                       ChannelProcessMap* second, const PixWorld* background,
                                       CompositeDataBlock* composite, LinearWipeStyle style,
                                       UInt32 idOffset)
    : GeometricWipeRenderer(host, keyFrame, foreground, destination, influence, texture, second,
                            background, composite),
      fStyle(style), fIdOffset(idOffset) {
    // In linear style the count keeps its initial 1, and the division by it below changes nothing.
    if (fStyle == kLinearWipeStripes) {
        // A key frame's count below one still draws one stripe; above the
        // declared range it draws the range's last.
        const float n = std::round(GetParam(Id(kStripeCount)));
        fStripeCount = n >= float(kMaxStripes) ? UInt32(kMaxStripes) : n >= 1 ? UInt32(n) : 1;
    }
    fBorderScale = 0.35f;
    fSoftness = 0.35f * GetParam(kSoftness) / 100.0f;
    fSoftnessWidth = fSoftness * fWidthSq;
    fAngle = -GetParam(Id(kAngle));
    if (!fAnimated) {
        // The amount is shared among the stripes: 40 percent over 4 stripes lets each reach 10
        // percent of the width to either side of its centre line.
        fScalePercent = GetParam(Id(kWipeAmount)) / float(fStripeCount);
        if (fStyle == kLinearWipeStripes)
            InitializeStripes();
    } else {
        if (fStyle == kLinearWipeLinear) {
            fCentreColumn = float(fWidth) / 2.0f;
            fCentreRow = float(fHeight) / 2.0f;
            fCentreX = fWidthSq / 2.0f;
            fCentreY = fFrameHeight / 2.0f;
        } else {
            InitializeStripes();
        }
        // Reads the angle, the softness width, the centre and, in stripes style, the finished
        // stripes, so it has to follow all of them.
        ComputeWipeSettingsFromPercentDone();
    }

    const float textureIntensity = GetParam(wipeparams::kTextureIntensity);
    fInfluenceDistance = fWidthSq * GetParam(wipeparams::kInfluenceIntensity) / 2.0f;
    fInfluenceAmount = TruncNegatedToSInt32(fInfluenceDistance * fRampBoth / 200.0f * 256.0f);
    fFractalAmount = TruncNegatedToSInt32(
        (textureIntensity / 200.0f) * (fWidthSq * GetParam(wipeparams::kFractalIntensity) / 2.0f) *
        fRampBoth / 200.0f * 256.0f);
    fNoiseAmount = TruncNegatedToSInt32((textureIntensity / 400.0f) *
                                        (fWidthSq * GetParam(wipeparams::kNoiseIntensity) / 2.0f) *
                                        fRampBoth / 400.0f * 256.0f);
    GateModulationAmounts();
}

LinearWipeRenderer::~LinearWipeRenderer() = default;

void LinearWipeRenderer::InitializeStripes() {
    const UInt32 n = fStripeCount;
    const UInt32 mode = GetOption(Id(kRandomize));
    const float amount = GetParam(Id(kRandomAmount)) / 100.0f;
    float positionSpread = fWidthSq * amount * GetParam(Id(kRandomPosition)) / 500.0f;
    float widthSpread = fWidthSq * amount * GetParam(Id(kRandomWidth)) / 1000.0f;
    // Mode 0 varies nothing, 1 just the widths, 2 and 3 just the positions, 4 and 5 both. Modes 3
    // and 5 also let the position shifts build up from stripe to stripe.
    if (mode == 0 || mode == 1)
        positionSpread = 0;
    if (mode == 0 || mode == 2 || mode == 3)
        widthSpread = 0;
    const bool coherent = mode == 3 || mode == 5;

    Variance positions, widths;
    positions.Initialize(kVarianceSmoothRandom, GetParam(Id(kSeed)), 0, 0);
    widths.Initialize(kVarianceSmoothRandom, GetParam(Id(kSecondSeed)), 0, 0);

    // The centres are laid out at right angles to the stripes, so moving a centre by d along (co,
    // si) shifts the signed distance by d as well.
    const double normal = (double(fAngle) + 90.0) * kDegrees;
    const float co = float(std::cos(normal)), si = float(std::sin(normal));
    const float f = FoldQuarter(fAngle - 90.0f);
    const double W = fWidthSq, H = fFrameHeight;
    // Equals W cos f + H sin f, the frame's extent across the stripes: for 1600 by 900 it is 900
    // at angle 0 and 1600 at angle 90.
    const float span = float(std::sqrt(W * W + H * H) * std::cos(std::atan(H / W) - f * kDegrees));

    float s = fWidthSq * GetParam(Id(kSeparation)) / 200.0f;
    if (GetOption(kFitStripes) != 0)
        s = span / 2.0f;
    // Pulls the outer centres in by half a step, so that each stripe owns an equal share. A span
    // of 900 with 3 stripes gives s = 450, then 300, a step of 300 and centres at -300, 0 and 300.
    s = float(n - 1) * s / float(n);
    const float h = -(fWidthSq * GetParam(Id(kStripeOffset)) / 200.0f);
    const float firstX = fCentreX - s * co + h * co, firstY = fCentreY - s * si + h * si;
    const float step = n > 1 ? 2.0f * s / float(n - 1) : 0.0f;

    // Random numbers in -1..1, one per stripe and one more.
    const UInt32 L = std::max<UInt32>(n + 1, 102);
    std::vector<float> A(L), B(L);
    if (gLensFlareTestParms[2].load() != 0) {
        for (UInt32 i = 0; i < L; ++i) {
            A[i] = float(positions.NextRandomNumber()) / 32767.0f * 2.0f - 1.0f;
            B[i] = float(widths.NextRandomNumber()) / 32767.0f * 2.0f - 1.0f;
        }
    } else {
        ProcNoiseDataBlock block;
        block.horizontalScale = block.verticalScale = 1.0f;
        block.octaves = 1;
        block.mode = 0;
        // The seed selects a depth in the noise and the second line is read 1000 deeper, which
        // keeps widths and positions apart: seed 50 gives depths 5 and 1005.
        block.depth = GetParam(Id(kSecondSeed)) * 0.1f;
        ProcNoiseRenderer(nullptr, nullptr, block).RenderNormalizedLine(A.data(), L, true);
        block.depth += 1000.0f;
        ProcNoiseRenderer(nullptr, nullptr, block).RenderNormalizedLine(B.data(), L, true);
    }

    // In the coherent modes g is a running sum of the random shifts. The extra entry A[n] sets
    // where it starts, so the first stripe isn't tied to its regular place.
    float g = coherent ? (-positionSpread * float(n) / 2.0f) * A[n] : 0.0f;
    fStripes.reset(new LinearStripe[n]);
    for (UInt32 i = 0; i < n; ++i) {
        float d = float(i) * step;
        if (positionSpread != 0) {
            if (coherent) {
                g += positionSpread * A[i];
                d += g;
            } else {
                d += positionSpread * A[i];
            }
        }
        const Vector2 centre(firstX + d * co, firstY + d * si);
        const float widthOffset = widthSpread != 0 ? widthSpread * B[i] : 0.0f;
        fStripes[i].Initialize(centre, fAngle, widthOffset, fDestWorld, fRowStep, fPixelAspect);
    }
}

// Needs InitializeStripes to have run: linear style leaves fStripes null although its count is 1.
// The width offsets are already in the distances compared, so a widened stripe can win over one
// whose centre line is nearer.
SInt32 LinearWipeRenderer::NearestStripeDistance(SInt32 row, SInt32 column) const {
    SInt32 best = INT32_MAX;
    for (UInt32 i = 0; i < fStripeCount; ++i)
        best = std::min(best, fStripes[i].Distance(row, column));
    return best;
}

float LinearWipeRenderer::NearestStripeDistance(const Vector2& p) const {
    float best = INFINITY;
    for (UInt32 i = 0; i < fStripeCount; ++i)
        best = std::min(best, fStripes[i].Distance(p));
    return best;
}

// Finds how far the frame reaches along the edge, one table step per unit, and the offset that
// makes positions start at 0. At angle 0 with a height of 1080 and the centre at 540, the corners
// give -540 to 540, hence 1080 steps and an offset of 540. Without variances the limits are the
// same all along the edge, so one step and position 0 are enough.
void LinearWipeRenderer::ComputeOffsetsAndDistanceTableLength() {
    fAngleSteps = 1;
    fEdgeOffset = 0;
    fEdgeOffset24 = 0;
    fEdgePosition = HasAnyVariances();
    if (!fEdgePosition)
        return;
    const double a = double(fAngle) * kDegrees;
    const double c = std::cos(a), s = std::sin(a);
    const double corners[4][2] = {
        {0, 0}, {fWidthSq, 0}, {fWidthSq, fFrameHeight}, {0, fFrameHeight}};
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& p : corners) {
        const double v = (p[1] - fCentreY) * c - (p[0] - fCentreX) * s;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    lo = std::floor(lo);
    hi = std::ceil(hi);
    fAngleSteps = UInt32(std::max(1.0, hi - lo));
    fEdgeOffset = float(-lo);
    fEdgeOffset24 = TruncToSInt32(-lo * 256.0);
}

void LinearWipeRenderer::MakeDistanceTables() {
    // Comes first because the table sizes and the variance offsets depend on its results.
    ComputeOffsetsAndDistanceTableLength();
    const float w = fScalePercent * fWidthSq / 100.0f;
    fWidth24 = TruncToSInt32(w * 256.0f);
    InitializeWipeBorders(w);
    // The soft edge is centred on w, with half of the softness on each side.
    fInnerTable =
        std::make_unique<DistanceTable>(fAngleSteps + 2, fAngleSteps, w - fSoftnessWidth / 2.0f);
    fOuterTable =
        std::make_unique<DistanceTable>(fAngleSteps + 2, fAngleSteps, w + fSoftnessWidth / 2.0f);
    ListDistanceTables();
    MakeRotatedDistanceArrays();
    // The variances add to the tables after this call, and the lookup tables are made after them;
    // keep that order.
    for (DistanceTable* table : fDistanceTables)
        table->SetInitialValues();

    UInt32 n = std::min<UInt32>(GetOption(wipevariance::kBlockCount), 16);
    UInt32 last = 4;
    // With four blocks the last one, index 3, only modulates the others: option 0 applies it to
    // all three, 1 to 3 to that block alone, 4 to none.
    if (n == 4) {
        last = UInt8(GetOption(0x710074));
        n = 3;
    }
    for (UInt32 i = 0; i < n; ++i)
        ApplyLinearVariance(i, (last == 0 || i + 1 == last) ? SInt32(n) : -1);

    for (DistanceTable* table : fDistanceTables)
        table->RotateScaleAndMakeLookupTable(0, fVarianceBlend, fScale, fScalePercent,
                                             fSquaredMode);
    fSmallestRSQ = INT64_MAX;
    fLargestRSQ = INT64_MIN;
    for (DistanceTable* table : fDistanceTables) {
        fSmallestRSQ = std::min(fSmallestRSQ, table->ComputeSmallestRSQ(fSquaredMode));
        fLargestRSQ = std::max(fLargestRSQ, table->ComputeLargestRSQ(fSquaredMode));
    }
}

// Returns 0 outside the outer limit, kTransitionFull inside the inner one and a fraction between.
// In linear style the distance is signed, so everything behind the edge counts as inside.
UInt32 LinearWipeRenderer::ComputeRawOutput(SInt32 column, const WipeLine& line, SInt32 row,
                                            SInt32& value, SInt32& position) const {
    const size_t c = size_t(column), r = size_t(row);
    if (fStyle == kLinearWipeLinear) {
        // The terms saturate at the ends of the range; so does their sum.
        value =
            SInt32(std::clamp<int64_t>(int64_t(fColumnCos[c]) + fRowSin[r], INT32_MIN, INT32_MAX));
        position = 0;
        if (fEdgePosition) {
            // Pixel centres lie inside the corners' span; kept inside the
            // table whatever the rounding.
            const int64_t p = int64_t(fColumnNegSin[c]) + fRowCos[r] + fEdgeOffset24;
            position = SInt32(std::clamp<int64_t>(p, 0, int64_t(fAngleSteps) * 256));
        }
    } else {
        value = NearestStripeDistance(row, column);
        position = 0;
    }
    // The maps shift the distance before it meets the limits, which makes the edge itself ragged.
    if (fHasMaps)
        value = Modulate(value, line, UInt32(column));
    const SInt32 b = fOuterTable->LookUp(position), a = fInnerTable->LookUp(position);
    // The outer limit is tested first. With no softness both limits coincide, these two tests then
    // cover every value, and EdgeFraction is never given an empty span.
    if (value >= b)
        return 0;
    if (value <= a)
        return kTransitionFull;
    return UInt32(EdgeFraction(value, a, b));
}

void LinearWipeRenderer::RenderLine(SInt32 row) {
    const WipeLine line = BeginLine(row);
    for (UInt32 c = 0; c < fWidth; ++c) {
        SInt32 value, position;
        const UInt32 index = ComputeRawOutput(SInt32(c), line, row, value, position);
        OutputPixel(line, c, SInt32(index), value, position, false);
    }
}

// Projects half the frame's diagonal onto the wipe direction, giving W/2 cos g + H/2 sin g. A 1600
// by 900 frame runs from -800 to 800 at angle 0 and from -450 to 450 at angle 90.
void LinearWipeRenderer::ComputeDistancesAtPercent0100() {
    const double W = fWidthSq, H = fFrameHeight;
    const double e = std::sqrt(W * W + H * H) / 2.0;
    const float f = fAngle >= 0 ? std::fmod(fAngle, 180.0f) : 180.0f - std::fmod(-fAngle, 180.0f);
    double g = double(f) * kDegrees;
    if (g > M_PI / 2.0)
        g = M_PI - g;
    const float d = float(e * std::cos(g - std::atan(H / W)));
    fDistanceAt0 = -d;
    fDistanceAt100 = d;
}

// Finds the edge distances at which nothing and everything is covered, then places the edge
// between them by fRemaining. A 1600 wide linear wipe at angle 0 with a softness width of 20 and
// no borders or excursions runs from -811 to 811, so fRemaining 0.5 puts the edge at 0.
void LinearWipeRenderer::ComputeWipeSettingsFromPercentDone() {
    float A, B;
    ComputeMaxBorderThickness(A, B);
    float start, end;
    if (fStyle == kLinearWipeLinear) {
        ComputeDistancesAtPercent0100();
        start = fDistanceAt0;
        end = fDistanceAt100;
    } else {
        const float f = FoldQuarter(fAngle - 90.0f);
        const double W = fWidthSq, H = fFrameHeight;
        const float span =
            float(std::sqrt(W * W + H * H) * std::cos(std::atan(H / W) - f * kDegrees));
        // Stripe distances change only across the stripes, so sampling one line through the
        // frame's centre at right angles to them, long enough for the whole span, finds the
        // extremes.
        const SInt32 T = SInt32(std::ceil(span / 2.0f));
        const double a = (double(fAngle) - 90.0) * kDegrees;
        const float co = float(std::cos(a)), si = float(std::sin(a));
        float lo = INFINITY, hi = -INFINITY;
        for (SInt32 t = -T; t <= T; ++t) {
            const Vector2 p(fWidthSq / 2.0f + float(t) * co, fFrameHeight / 2.0f + float(t) * si);
            const float D = NearestStripeDistance(p);
            lo = std::min(lo, D);
            hi = std::max(hi, D);
        }
        const float m = std::max(fPixelAspect, 1.0f) * fRowStep;
        // The samples are one unit apart and can miss an extreme, hence the margin of a pixel
        // step. Taking the minimum with 0 keeps the start low enough when every sampled distance
        // is positive.
        start = std::min(0.0f, lo) - m;
        end = hi + m;
    }
    // Widens the range by half the softness, the 24.8 map excursions and the borders, so that
    // these too are off the frame at both ends.
    start = start - fSoftnessWidth / 2.0f - float(fExcursionLow) / 256.0f - 1.0f - A;
    end = end + fSoftnessWidth / 2.0f + float(fExcursionHigh) / 256.0f + 1.0f + B;
    fDistanceAt0 = start;
    fDistanceAt100 = end;
    // Kept as a percentage of the width; MakeDistanceTables multiplies it back.
    fScalePercent = (start + (end - start) * fRemaining) * 100.0f / fWidthSq;
}

// Fills the block from the parameters of variance k. For type 0 it sets the amplitude and nothing
// else, so a caller must test the amplitude before using other fields.
void LinearWipeRenderer::SetVarianceData(UInt8 type, UInt32 k,
                                         LinearVarianceDataBlock& block) const {
    using namespace wipevariance;
    const UInt32 o = k * kStride;
    if (type == 0) {
        block.amplitude = 0;
        return;
    }
    if (type >= 1 && type <= 5) {
        block.type = kVarianceNoise;
        block.octaves = type;
    } else if (type == 6 || type == 7) {
        block.type = kVarianceTurbulence;
        block.octaves = type == 6 ? 1 : 3;
    } else if (type == 10 || type == 11) {
        // Types 10 and 11 are curves that ApplyLinearVariance computes itself, without the table's
        // values.
        block.type = kVarianceConstant;
    } else if (type == 100) {
        block.type = kVarianceMorph;
    } else {
        block.type = VarianceType(UInt8(type - 9));
    }
    const float a = GetParam(kAmount + o) / 100.0f;
    // Grows faster than the amount: 50 percent gives 0.3125, 100 percent 0.75 and 200 percent 2.
    block.amplitude = a / 2.0f + a * a / 4.0f;
    block.frequency = GetParam(kDetail + o) / 100.0f * GetParam(kDetailFactor) / 100.0f;
    // Taking off the edge offset anchors the pattern to the wipe's centre instead of the table's
    // start: with an edge offset of 540 and no pattern offset, entry 540 is x = 0.
    block.offset = -GetParam(kPatternOffset + o) * fWidthSq / 100.0f - fEdgeOffset;
    block.seed = GetParam(kShapeA + o);
    block.phase = GetParam(kShapeB + o);
    block.evolution = GetParam(kPhase + o);
    // Qualified because linearparams has a kSeed too, and the bare name would be ambiguous here.
    block.startStep = RoundHalfAwayToSInt32(GetParam(wipevariance::kSeed + o));
}

// Adds the pattern of block i to the limits, entry by entry along the edge. A modulator of -1, or
// one whose type or amplitude is 0, leaves the pattern unmodulated.
void LinearWipeRenderer::ApplyLinearVariance(UInt32 i, SInt32 modulator) {
    using namespace wipevariance;
    const UInt8 type = UInt8(GetOption(kKind + i * kStride));
    LinearVarianceDataBlock block;
    SetVarianceData(type, i, block);
    if (block.amplitude == 0)
        return;
    // From here on the limits differ along the edge, so ComputeRawOutput has to work out a real
    // position.
    fEdgePosition = true;
    KeyFrame* keyFrame = dynamic_cast<KeyFrame*>(fKeyFrame);
    const UInt32 n = fAngleSteps;
    LinearVarianceTable first(block, n, fWidthSq, GetHost(), keyFrame);
    std::unique_ptr<LinearVarianceTable> second;
    if (modulator >= 0) {
        const UInt8 secondType = UInt8(GetOption(kKind + UInt32(modulator) * kStride));
        if (secondType != 0) {
            LinearVarianceDataBlock b;
            SetVarianceData(secondType, UInt32(modulator), b);
            if (b.amplitude != 0)
                second = std::make_unique<LinearVarianceTable>(b, n, fWidthSq, GetHost(), keyFrame);
        }
    }
    if (type != 10 && type != 11)
        for (UInt32 k = 0; k < n; ++k) {
            first.ComputeValue(k, SInt32(k * 256));
            if (second)
                second->ComputeValue(k, SInt32(k * 256));
        }
    const float q = GetParam(linearparams::kPatternVariation + i * kStride) / 100.0f;
    const float W = fWidthSq, amount = block.amplitude, detail = block.frequency;
    const SInt32* A = first.GetValues();
    const SInt32* B = second ? second->GetValues() : nullptr;
    for (UInt32 k = 0; k < n; ++k) {
        const float x = float(k) + block.offset;
        float delta;
        // Type 10 is a parabola and type 11 a cubic that bends the two sides of x = 0 opposite
        // ways; q adds a sine ripple to both. For type 10 with W = 1600, amount 0.75, x = 800 and
        // q = 0, delta is 300.
        if (type == 10)
            delta =
                amount * x * x / W +
                0.2f * amount * W * q * float(std::sin(2.0 * M_PI * 50.0 * detail * x / W * 0.1));
        else if (type == 11)
            delta = amount * x * x * x / (0.02f * W * W) +
                    0.2f * amount * W * q * float(std::sin(2.0 * M_PI * 50.0 * detail * x / W));
        else {
            // Table values are 16.16 fractions of the width: 32768 moves the edge by half of it.
            delta = float(A[k]) / 65536.0f * W;
            // A modulator value of 0 leaves delta alone and -65536 cancels it. The absolute value
            // keeps it from turning the pattern's direction round.
            if (B != nullptr)
                delta *= std::fabs(float(B[k]) / 65536.0f + 1.0f);
        }
        // Every table gets the same shift, so the softness stays equally wide along the bent edge.
        // The tables may differ in length, hence the check.
        for (DistanceTable* table : fDistanceTables)
            if (k < table->Count())
                table->AddValue(int(k), delta);
    }
}

ZKT_END_NAMESPACE
