/*
 * Reads the lens settings of a keyframe into fixed-point pixel positions and plain numbers, then
 * serves renderers with geometry, colour and blur steps built on them. The light location is the
 * shared anchor: OffsetPoint measures from it, the stretch matrix is centred on it by default, and
 * AdjustLightLocation moves it, so a move has to come before the calls meant to follow it. The
 * obscuring methods combine a sample with a colour in integer channel arithmetic, then blend by
 * alpha and amount.
 */
#include "LensFilterSupport.h"

#include "RayGeometry.h"
#include "foundation/ChannelMath.h"
#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "jobs/StretchScales.h"
#include "params/BaseKeyFrame.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/SpreadBlur.h"
#include "render/paths/LPath.h"
#include "foundation/MatrixRecord.h"

#include <algorithm>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

using channelmath::kFull;
using channelmath::kShift;
#if ZKT_IS_16BIT
constexpr float kHueLimit = 32768.0f;
#else
constexpr float kHueLimit = 256.0f;
#endif

SInt32 Luma(SInt32 r, SInt32 g, SInt32 b) {
    // The weights add up to 256, so a grey keeps its value: 100 in all channels gives 25600 >> 8 =
    // 100.
    return (77 * r + 150 * g + 29 * b) >> 8;
}

// The signed sum is shifted arithmetically.
SInt32 LumaOfDifferences(const SInt32 d[3]) {
    return (77 * d[0] + 150 * d[1] + 29 * d[2]) >> 8;
}

void Rgb(const EnginePixel& p, SInt32 out[3]) {
    out[0] = p.red;
    out[1] = p.green;
    out[2] = p.blue;
}

SInt32 Saturation(const SInt32 c[3]) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// base + D per channel, where base brings the luma back to lc.
void AddAtLuma(SInt32 lc, const SInt32 d[3], SInt32 w[3]) {
    // Truncation can leave the differences with a luma of their own, which is taken off here so
    // the sum still lands on lc; the clamp below can move it again.
    const SInt32 base = lc - LumaOfDifferences(d);
    for (int i = 0; i < 3; ++i)
        w[i] = std::clamp(base + d[i], 0, kFull);
}

// The sample's hue with the colour's saturation and luma.
void HueOf(const SInt32 s[3], const SInt32 c[3], SInt32 w[3]) {
    // Sample (200, 100, 100) and colour (100, 50, 50): lumas 130 and 65, k 0.5, differences (70,
    // -30, -30) scaled to (35, -15, -15), result (100, 50, 50).
    const SInt32 ls = Luma(s[0], s[1], s[2]);
    const SInt32 lc = Luma(c[0], c[1], c[2]);
    const SInt32 satS = Saturation(s);
    // A grey sample has no hue to give and would divide by zero, so the result is the colour's
    // luma as grey.
    if (satS == 0) {
        w[0] = w[1] = w[2] = lc;
        return;
    }
    float k = float(Saturation(c)) / float(satS);
    SInt32 d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = s[i] - ls;
    if (k > 1.0f) {
        // A colour more saturated than the sample is held to what fits.
        for (int i = 0; i < 3; ++i) {
            if (d[i] > 0)
                k = std::min(k, (kHueLimit - float(lc)) / float(d[i]));
            else if (d[i] < 0)
                k = std::min(k, -float(lc) / float(d[i]));
        }
    }
    SInt32 scaled[3];
    for (int i = 0; i < 3; ++i)
        scaled[i] = TruncToSInt32(float(d[i]) * k);
    AddAtLuma(lc, scaled, w);
}

// The sample's hue and saturation with the colour's luma.
void ColorOf(const SInt32 s[3], const SInt32 c[3], SInt32 w[3]) {
    const SInt32 ls = Luma(s[0], s[1], s[2]);
    const SInt32 lc = Luma(c[0], c[1], c[2]);
    SInt32 d[3];
    float m = 1.0f;
    for (int i = 0; i < 3; ++i) {
        d[i] = s[i] - ls;
        // At 8 bits, with lc 230 and a difference of 70, t is 300 and q is 25 / 70; the smallest q
        // of the three scales all differences, which keeps the hue.
        const SInt32 t = lc + d[i];
        // t outside 0..F needs d of its sign, so the quotients are defined.
        float q = 1.0f;
        if (t > kFull)
            q = float(kFull - lc) / float(d[i]);
        else if (t < 0)
            q = -float(lc) / float(d[i]);
        m = std::min(m, q);
    }
    if (m < 1.0f)
        for (SInt32& v : d)
            v = TruncToSInt32(float(v) * m);
    AddAtLuma(lc, d, w);
}

SInt32 Multiply(SInt32 s, SInt32 c) {
    // A full sample returns the colour untouched, since the shifted product alone would fall
    // short: at 8 bits 255 * 200 >> 8 is 199.
    return s == kFull ? c : (s * c) >> kShift;
}

SInt32 Screen(SInt32 s, SInt32 c) {
#if ZKT_IS_16BIT
    return kFull - (((kFull - s) * (kFull - c)) >> 15);
#else
    // Multiplying by 32897 and shifting by 23 divides by 255 without a division: 100 and 200 give
    // 155 * 55 = 8525, then 33, then 222. The largest product still fits 32 bits.
    return 255 - SInt32((UInt32(255 - s) * UInt32(255 - c) * 32897u) >> 23);
#endif
}

} // namespace

LensFilterSupport::LensFilterSupport(Host* host, BaseKeyFrame* keyFrame, ShortRect frame)
    : mHost(host) {
    const float width = float(SInt16(frame.right - frame.left));
    const float height = float(SInt16(frame.bottom - frame.top));
    auto value = [keyFrame](UInt32 id) { return keyFrame->GetParamValue(id); };
    auto fixed = [](float v) { return Fixed(DoubleToFixed(v)); };
    mObscurationType = UInt8(value(kLensObscurationTypeID).GetUInt32() & 0xFF);
    mObscurationAmount = value(kLensObscurationAmountID).GetFloat() / 100.0f;
    // The frame's left and top are not added, so points count from its top left corner; 0.5 of a
    // width of 1920 becomes 960 pixels in fixed point.
    mPivotPoint.x = fixed(value(kLensPivotPointXID).GetFloat() * width);
    mPivotPoint.y = fixed(value(kLensPivotPointYID).GetFloat() * height);
    mLightLocation.x = fixed(value(kLensLightSourceXID).GetFloat() * width);
    mLightLocation.y = fixed(value(kLensLightSourceYID).GetFloat() * height);
    mBlurQuality = value(kLensBlurQualityID).GetUInt32();
    mNormalizeColors = value(kLensNormalizeColorsID).GetUInt32() != 0;
}

FixedPoint LensFilterSupport::OffsetPoint(float along, float across, float degrees) const {
    FixedPoint p = mPivotPoint;
    RotatePoint(mLightLocation, p, degrees);
    // In double precision, so that along 0 and 1 give the light and the
    // pivot exactly.
    const double dx = double(p.x) - double(mLightLocation.x);
    const double dy = double(p.y) - double(mLightLocation.y);
    FixedPoint out;
    // The sideways step is the axis turned by a right angle: light (0, 0), pivot (10, 0), along
    // 0.5 and across 1 give (5, -10).
    out.x = TruncToSInt32(double(mLightLocation.x) + along * dx + across * dy);
    out.y = TruncToSInt32(double(mLightLocation.y) + along * dy - across * dx);
    return out;
}

FixedPoint LensFilterSupport::OffsetPoint(float t) const {
    FixedPoint out;
    out.x = TruncToSInt32(double(mLightLocation.x) +
                          t * (double(mPivotPoint.x) - double(mLightLocation.x)));
    out.y = TruncToSInt32(double(mLightLocation.y) +
                          t * (double(mPivotPoint.y) - double(mLightLocation.y)));
    return out;
}

void LensFilterSupport::ConvertStretch(float stretch, float& xScale, float& yScale) const {
    zkt::ConvertStretch(stretch, xScale, yScale, nullptr);
}

void LensFilterSupport::ApplyStretchedPixelAspectMatrix(LPath* path, const FixedPoint* centre,
                                                        float stretch) const {
    float xScale, yScale;
    zkt::ConvertStretch(stretch, xScale, yScale, mHost);
    const FixedPoint c = centre != nullptr ? *centre : mLightLocation;
    MatrixRecord m;
    MatrixSetIdentity(&m);
    MatrixScale(&m, DoubleToFixed(xScale), DoubleToFixed(yScale), c.x, c.y);
    path->SetMatrix(&m);
}

void LensFilterSupport::AdjustLightLocation(const Vector2& target, float amount) {
    // The stored light is 16.16 fixed point and the target is in pixels, so the mix is done in
    // pixels: from 100 to 200 with amount 0.25 gives 125. The pivot stays.
    const float oldX = float(double(mLightLocation.x) * (1.0 / 65536.0));
    const float oldY = float(double(mLightLocation.y) * (1.0 / 65536.0));
    const float newX = float((1.0 - amount) * oldX + double(amount) * target.x);
    const float newY = float((1.0 - amount) * oldY + double(amount) * target.y);
    mLightLocation.x = DoubleToFixed(newX);
    mLightLocation.y = DoubleToFixed(newY);
}

void LensFilterSupport::ObscureColor(const EnginePixel& sample, EnginePixel& colour) const {
    SInt32 s[3], c[3], w[3];
    Rgb(sample, s);
    Rgb(colour, c);
    // Type 0 is not tested, and like the level types it reaches the default branch, so the caller
    // decides whether to call at all.
    switch (mObscurationType) {
    case eObscureColorMultiply:
        for (int i = 0; i < 3; ++i)
            w[i] = Multiply(s[i], c[i]);
        break;
    case eObscureColorScreen:
        for (int i = 0; i < 3; ++i)
            w[i] = Screen(s[i], c[i]);
        break;
    case eObscureColorDifference:
        for (int i = 0; i < 3; ++i)
            w[i] = std::abs(s[i] - c[i]);
        break;
    case eObscureHue:
        HueOf(s, c, w);
        break;
    case eObscureColor:
        ColorOf(s, c, w);
        break;
    default: // "Replace RGB" and every type without a combination
        for (int i = 0; i < 3; ++i)
            w[i] = s[i];
        break;
    }
#if ZKT_IS_16BIT
    const SInt64 weight = RoundHalfAwayToSInt32(double(colour.alpha) * mObscurationAmount);
#else
    // At 8 bits the weight runs to 256, not 255, so full alpha and amount reach w exactly; alpha
    // 128 at amount 0.5 gives 64, moving 200 towards 100 to 175.
    const SInt64 weight =
        RoundHalfAwayToSInt32(double(colour.alpha) * 256.0 * mObscurationAmount / 255.0);
#endif
    // Held to the channel so that an amount beyond 100 % cannot wrap.
    auto blend = [weight](SInt32 cv, SInt32 wv) {
        const SInt64 v = cv + ((SInt64(wv - cv) * weight) >> kShift);
        return EngineChannel(std::clamp<SInt64>(v, 0, kFull));
    };
    colour.red = blend(c[0], w[0]);
    colour.green = blend(c[1], w[1]);
    colour.blue = blend(c[2], w[2]);
}

void LensFilterSupport::ObscureIntensity(float& intensity, EngineChannel level) const {
#if ZKT_IS_16BIT
    constexpr double kLevelFull = 32768.0;
#else
    constexpr double kLevelFull = 255.0;
#endif
    const double amount = mObscurationAmount;
    // Amount 0.8 with an 8-bit level of 51 gives 0.8 * 0.2 + 0.2 = 0.36.
    const float factor = float(amount * double(level) / kLevelFull + (1.0 - amount));
    intensity = intensity * factor;
}

void LensFilterSupport::ApplyBlur(const PixWorld& world, float amount) const {
    if (amount == 0.0f || mBlurQuality > UInt32(ePyramidSmoother))
        return;
    const float r = amount / 1000.0f;
    const bool fields = mHost != nullptr && mHost->GetFieldRendering();
    if (mBlurQuality == UInt32(ePyramid) || mBlurQuality == UInt32(ePyramidSmoother)) {
        const bool smoother = mBlurQuality == UInt32(ePyramidSmoother);
        // Amount 100 gives r 0.1 and n 32, or 22 for each of the smoother's two passes.
        const long n = TruncToSInt32(smoother ? r * 320.0f * 0.95f / 1.35f : r * 320.0f);
        const int passes = smoother ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // A non-zero report stops here, leaving the world with the first pass only.
            if (pass > 0 && mHost != nullptr && mHost->ProgressReport(0, 0))
                return;
            BlurSomePixels(mHost, world, world, world, n, n, PcParms(), 0.0f, fields,
                           eBlurAllChannels, eAlphaWeighted, false, false);
        }
        return;
    }
    SpreadBlur blur(mHost, world, world, r, r,
                    SpreadBlur::QuantisationStep(BlurQuality(mBlurQuality)), fields, world.Box(),
                    nullptr, PixelApplyMode(0), 0.0f, 0.0f, true, 0.0f, eAlphaWeighted,
                    BlurPixelChooserOption(0), nullptr, nullptr, nullptr, nullptr, false);
    blur.Render();
}

ZKT_END_NAMESPACE
