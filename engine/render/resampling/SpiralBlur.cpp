/*
 * Blurs an image along spirals in several short passes. Render reads the settings through
 * InitParameters, estimates the samples the path needs and lets FactorSmall turn that number into
 * factors. DoRecursiveSpiralBlur then builds one table of 2 x 2 matrices per pass, and
 * BlurRecursion averages one sample per matrix into a pixel. Steps, matrices and falloff pass
 * between these methods in members, so the order of the calls matters.
 */
#include "SpiralBlur.h"

#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/PixWorldAccessor.h"
#include "platform/Handles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kEpsilon = FLT_EPSILON; // 2^-23
constexpr float kLn2 = 0.69314718f;

// Sample counts of 3s, 4s and 5s: value, then how many of each.
struct SmallProduct {
    int value, threes, fours, fives;
};
// Must stay in ascending order, with value equal to the product of its factors: FactorSmall
// searches between neighbouring entries and takes the passes from the counts.
constexpr SmallProduct kProducts[17] = {
    {3, 1, 0, 0},  {4, 0, 1, 0},  {5, 0, 0, 1},  {9, 2, 0, 0},   {12, 1, 1, 0}, {15, 1, 0, 1},
    {16, 0, 2, 0}, {20, 0, 1, 1}, {27, 3, 0, 0}, {36, 2, 1, 0},  {45, 2, 0, 1}, {48, 1, 2, 0},
    {64, 0, 3, 0}, {75, 1, 0, 2}, {81, 4, 0, 0}, {100, 0, 1, 2}, {108, 3, 1, 0}};

} // namespace

constexpr int SpiralBlur::kFactorOrder[4];

// Takes out fours until the rest fits the table, then picks the nearer neighbour, the larger at
// the midpoint. 500 becomes 125, then 31 with two fours; 31 is the truncated midpoint of 27 and
// 36, so the count ends as 36 x 16 = 576, with factors[3] = 2 and factors[4] = 3.
void FactorSmall(int* count, int* factors) {
    factors[4] = 0;
    while (*count > 107) {
        *count /= 4;
        ++factors[4];
    }
    // Counts below 4, zero and negative ones included, match no interval and keep this entry, so
    // there is at least one pass of three samples.
    const SmallProduct* pick = &kProducts[0];
    for (int i = 15; i >= 1; --i) {
        const int lo = kProducts[i].value, hi = kProducts[i + 1].value, mid = (lo + hi) / 2;
        if (mid <= *count && *count <= hi) {
            pick = &kProducts[i + 1];
            break;
        }
        if (lo <= *count && *count <= mid) {
            pick = &kProducts[i];
            break;
        }
    }
    // INT32_MAX shrinks to 31 after thirteen divisions, and 36 x 4^13 is 2415919104, so the
    // product needs 64 bits and a cap.
    long long value = pick->value;
    for (int i = 0; i < factors[4]; ++i)
        value *= 4;
    *count = int(std::min<long long>(value, INT32_MAX));
    factors[0] = factors[1] = factors[2] = 0;
    factors[3] = pick->threes;
    factors[4] += pick->fours;
    factors[5] = pick->fives;
}

SpiralBlur::SpiralBlur(SpiralBlurShell* shell, const PixWorld& source, const PixWorld& destination)
    : fSource(&source), fDest(&destination), fShell(shell) {
    fDestWidth = float(destination.Width());
    fDestHeight = float(destination.Height());
    fXLimit = (destination.Width() - 1) * 256;
    fYLimit = (destination.Height() - 1) * 256;
    fFullWidth = float(shell->FullResPixelWidth());
    fFullHeight = float(shell->FullResPixelHeight());
    const SInt32 pw = shell->PixelWidth(), ph = shell->PixelHeight();
    fXScale = pw > 0 ? fDestWidth / float(pw) : 1.0f;
    fYScale = ph > 0 ? fDestHeight / float(ph) : 1.0f;
}

void SpiralBlur::SetCenter(Vector2 centre) {
    fCenterX = centre.x;
    fCenterY = centre.y;
    fCenterXFixed = TruncToSInt32(centre.x * 256.0);
    fCenterYFixed = TruncToSInt32(centre.y * 256.0);
}

void SpiralBlur::InitParameters() {
    BaseKeyFrame& key = fShell->GetKeyFrame();
    fBlurType = MotionBlurType(key.GetParamValue(851).Bytes()[0]);
    const float a = key.GetParamValue(806).GetFloat() / 100.0f;
    // A percentage becomes an exponent of two: 100 gives a zoom of 2 and -100 gives 0.5, or 2 for
    // the centred type.
    fZoomAmount = std::pow(2.0f, fBlurType == kCentredBlur ? std::fabs(a) : a);
    fSpinAmount = float(key.GetParamValue(803).GetFloat() * 3.141592653589793 / 180.0);
    const float w = fDestWidth, h = fDestHeight;
    const float cx = key.GetParamValue(804).GetFloat() * w;
    const float cy = key.GetParamValue(805).GetFloat() * h;
    const float t = key.GetParamValue(802).GetFloat() / 100.0f + 1.0f;
    const float r =
        std::max(fFullWidth * std::max(cx, w - cx) / w, fFullHeight * std::max(cy, h - cy) / h);
    SetCenter(Vector2(cx, cy));
    const float z = fZoomAmount;
    // Zoom ratio between neighbouring samples. With z = 2 and r = 500 it is 1.001, one pixel at
    // distance 1000. Below z = 1 the ratio is under 1 too, so both logarithms in Render have the
    // same sign and the count is positive.
    fZoomStep = z >= 1 ? 1.0f + 1.0f / (z * r) : 1.0f / (1.0f + z / r);
    // The floor keeps the division finite for settings of 0 and less. At 50, t is 1.5 and the
    // smear 0.6931 / 0.4055 - 1, about 0.71; above 100 it turns negative, which leads to equal
    // weights.
    const float l = t > 0 && std::log(t) > kEpsilon ? std::log(t) : kEpsilon;
    fSpinSmear = kLn2 / l - (1.0f - kEpsilon);
    if (fBlurType == kCentredBlur) {
        fZoomSmear = 0;
        fSpinSmear = 0;
    } else {
        fZoomSmear = 1;
    }
    if (std::fabs(fZoomStep) < 1e-7f)
        fZoomStep = fZoomStep < 0 ? -1e-7f : 1e-7f;
    fFalloff = fZoomSmear * fSpinSmear > 0 ? fSpinSmear : 0;
}

void SpiralBlur::Render() {
    InitParameters();
    const float w = fDestWidth, h = fDestHeight;
    const float r2 = std::max(std::max(fCenterX, w - fCenterX), std::max(fCenterY, h - fCenterY));
    // Share of the whole turn that moves the farthest edge by one pixel. Without spin it is
    // infinite and capped at FLT_MAX, which makes the spin count 0.
    const float step = 1.0f / (fSpinAmount * r2);
    fSpinStep = std::isnan(step) ? FLT_MAX : std::min(step, FLT_MAX);
    const SInt64 spinSamples = TruncToSInt32(fZoomAmount / fSpinStep);
    fLnZoomStep = std::log(fZoomStep);
    const SInt64 zoomSamples = TruncToSInt32(std::log(fZoomAmount) / fLnZoomStep);
    // Combines both counts as the sides of a right angle. A spin count of 200 without zoom gives
    // 200, which FactorSmall rounds to 192 = 3 x 4 x 4 x 4, or 15 samples per pixel over four
    // passes.
    int n = TruncToSInt32(std::sqrt(double(spinSamples * spinSamples + zoomSamples * zoomSamples)));
    if (fShell->GetQuality() != 2)
        n = std::min(n, 16);
    int factors[6] = {};
    FactorSmall(&n, factors);
    fSource->CopyTo(*fDest, nullptr);
    DoRecursiveSpiralBlur(*fSource, *fDest, factors);
}

void SpiralBlur::DoRecursiveSpiralBlur(const PixWorld& source, const PixWorld& destination,
                                       int* factors) {
    PixWorld working(source.Box());
    if (!working.Valid()) {
        const SInt32 error = MemError();
        throw LException(error != 0 ? error : -108);
    }
    double sum = 0;
    for (int k : kFactorOrder)
        sum += double(k) * factors[k];
    fProgressTotal = TruncToSInt32((fDestHeight - 1) * sum);

    bool first = true;
    for (int k : kFactorOrder)
        for (int pass = 0; pass < factors[k]; ++pass) {
            // The first pass cuts the whole zoom and turn into k steps, a later one cuts the
            // previous step. A turn of 0.6 with factors 3 and 4 gives steps of 0.2 and 0.05,
            // together 12 offsets spanning 0.55. These values replace the steps Render used for
            // counting.
            if (first) {
                fLnZoomStep = std::log(fZoomAmount) / float(k);
                fSpinStep = fSpinAmount / float(k);
            } else {
                fLnZoomStep /= float(k);
                fSpinStep /= float(k);
            }
            const float u = std::exp(-fLnZoomStep);
            fStepCosine = fXScale * std::cos(fSpinStep);
            fStepSine = fYScale * std::sin(fSpinStep);
            // Trailing samples start at the pixel itself. Otherwise the first matrix goes back
            // half the path: for k = 3 the turns are -1, 0 and 1 steps. The loop below then turns
            // each matrix by one more step and scales it by u.
            if (fSpinSmear > 0) {
                fA0[0] = fA3[0] = 1;
                fA1[0] = fA2[0] = 0;
            } else {
                const float e = std::exp(float(k - 1) * fLnZoomStep * 0.5f);
                const float phi = -float(k - 1) * fSpinStep * 0.5f;
                fA0[0] = fA3[0] = e * std::cos(phi) * fXScale;
                fA1[0] = e * std::sin(phi) * fYScale;
                fA2[0] = -fA1[0];
            }
            for (int t = 1; t < k; ++t) {
                fA0[t] = u * (fStepSine * fA2[t - 1] + fStepCosine * fA0[t - 1]);
                fA1[t] = u * (fStepSine * fA3[t - 1] + fStepCosine * fA1[t - 1]);
                fA2[t] = -fA1[t];
                fA3[t] = fA0[t];
            }
            BlurRecursion(first ? source : working, destination, k);
            // The next pass reads this result from working while it overwrites destination;
            // reading destination itself would mix the two passes.
            destination.CopyTo(working, nullptr);
            first = false;
        }
}

void SpiralBlur::BlurRecursion(const PixWorld& source, const PixWorld& destination, int k) {
    float weights[kTaps];
    if (fFalloff <= 0) {
        for (int i = 0; i < k; ++i)
            weights[i] = 1.0f / (float(k) + FLT_MIN);
    } else {
        // Step length in the plane of log zoom and angle; a weight halves over each fFalloff of
        // it. With r = 0.1 and fFalloff = 0.2 the raw weights are 1, 0.71 and 0.5.
        const float r = std::sqrt(fLnZoomStep * fLnZoomStep + fSpinStep * fSpinStep);
        float e[kTaps], total = 0;
        for (int i = 0; i < k; ++i) {
            e[i] = std::exp(-float(i) * r * kLn2 / fFalloff);
            total += e[i];
        }
        for (int i = 0; i < k; ++i)
            weights[i] = e[i] / (total + FLT_MIN);
    }
    float sum = 0;
    for (int i = 0; i < k; ++i)
        sum += weights[i];
    // The first weight absorbs the rounding error, so that repeated passes don't drift in
    // brightness.
    weights[0] += 1.0f - sum;

    const PixWorldAccessor in(source, 0);
    const PixWorldAccessor out(destination, 0);
    if (in.base == nullptr || out.base == nullptr)
        return;
    const SInt32 width = std::min(in.width, out.width), height = std::min(in.height, out.height);
    constexpr float kMax = float(kEngineChannelMax);
    for (SInt32 y = 0; y < height; ++y) {
        fProgressDone += k;
        if (fShell->ProgressReport(fProgressDone, fProgressTotal, true) != 0)
            return;
        const float dy = float(y) - fCenterY;
        EnginePixel* row = out.Row(y);
        for (SInt32 x = 0; x < width; ++x) {
            const float dx = float(x) - fCenterX;
            // Starting at 0.5 makes a truncating conversion to EngineChannel round to nearest.
            float a = 0.5f, r = 0.5f, g = 0.5f, b = 0.5f;
            for (int t = 0; t < k; ++t) {
                SInt32 sx = TruncToSInt32((fA0[t] * dx + fA1[t] * dy + fCenterX) * 256.0f);
                SInt32 sy = TruncToSInt32((fA2[t] * dx + fA3[t] * dy + fCenterY) * 256.0f);
                sx = std::clamp(sx, 0, fXLimit);
                sy = std::clamp(sy, 0, fYLimit);
                EnginePixel p;
                in.BilinearSampleClamped(&p, sy, sx);
                a += weights[t] * p.alpha;
                r += weights[t] * p.red;
                g += weights[t] * p.green;
                b += weights[t] * p.blue;
            }
            row[x] = EnginePixel(
                EngineChannel(std::clamp(a, 0.0f, kMax)), EngineChannel(std::clamp(r, 0.0f, kMax)),
                EngineChannel(std::clamp(g, 0.0f, kMax)), EngineChannel(std::clamp(b, 0.0f, kMax)));
        }
    }
}

ZKT_END_NAMESPACE
