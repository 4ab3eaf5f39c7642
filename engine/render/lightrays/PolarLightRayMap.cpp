/*
 * Sets up a light map made of straight rays fanned out from the light centre, and converts
 * destination offsets into positions on that map. The constructor sizes the fan from image width,
 * quality and centre, creates the polar map, then fills tables per radius and per ray from the
 * geometry the map reports back. Later lookups take one of two routes to the same 24.8 radius and
 * column: table and integer arithmetic, or floating point when the image reaches too far from the
 * centre. Both routes depend on the start angle, angle step and minimum radius stored during
 * construction, and the integer route also on the arc tangent table initialised there.
 */
#include "PolarLightRayMap.h"

#include "RayFixedPoint.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/LRefusal.h"
#include "foundation/LookupTables.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

ZKT_BEGIN_NAMESPACE

using namespace lightrays;

namespace {

// Angles in 16.16 degrees: 90 * 65536 = 0x5A0000.
constexpr long kDegrees90 = 0x5A0000, kDegrees180 = 0xB40000, kDegrees360 = 0x1680000;
// Far corners beyond this many pixels overflow the fixed polar position.
constexpr double kLargeGeometry = 4000.0;
// Slot of the test parameters that overrides the geometry choice: 1 forces the float path, 2 the
// fixed path, other values leave the measured result.
constexpr SInt32 kGeometryTestParm = 5;
constexpr SInt32 kExactRadiusTestParm = 2;

long Fixed24(double v) {
    // The clamp comes before the conversion so that a huge distance saturates within 32 bits
    // instead of overflowing.
    return TruncToSInt32(std::clamp(v * 256.0, -2.0e9, 2.0e9));
}

// The table arc tangent of a 16.16 ratio 0 .. 1.
long ArcTanOfRatio(SInt32 n, SInt32 d) {
    // The upper bits of the ratio pick one of 256 steps and the low 8 bits interpolate within it;
    // 0.5 is 0x8000, so entry 128 with no fraction.
    const SInt32* t = gFixedArcTanDegrees.entries;
    const SInt32 q = std::clamp<SInt32>(FixedDivide(n, d), 0, 0x10000);
    const SInt32 i = q >> 8, f = q & 0xFF;
    // A ratio of exactly 1 gives index 256, which has to return here because the interpolation
    // would read entry 257.
    if (i >= 256)
        return t[256];
    return t[i] + (((t[i + 1] - t[i]) * f) >> 8);
}

} // namespace

PolarLightRayMap::PolarLightRayMap(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                                   const PixWorld& destination, ChannelProcessMap* pixelChooserMap,
                                   const PixWorld* colorSource, NoiseProcessMap* noiseMap,
                                   const ShortRect* area, const LongPoint* offset)
    : LightRayMap(host, keyFrame, source, destination, pixelChooserMap, colorSource, noiseMap, area,
                  offset) {
    try {
        // Measures the distance from the centre to the farthest image corner. A centre in the
        // middle of a 6000 x 6000 frame with square pixels gives about 4243, above the limit, so
        // lookups go through the float path.
        mHighQuality = host->GetQuality() == 2;
        const float W = float(mWidth), H = float(mHeight);
        const float cx = mCenterX, cy = mCenterY;
        const double X =
            double(std::max(std::fabs(cx - W), std::fabs(cx))) * host->GetPixelAspect();
        double Y = std::max(std::fabs(cy - H), std::fabs(cy));
        if (host->GetFieldRendering())
            Y *= 2;
        mLargeGeometry = std::sqrt(X * X + Y * Y) > kLargeGeometry;
        if (gLensFlareTestParms[kGeometryTestParm] == 1)
            mLargeGeometry = true;
        else if (gLensFlareTestParms[kGeometryTestParm] == 2)
            mLargeGeometry = false;
        gFixedArcTanDegrees.Initialize();
        gIntToFloat.Initialize();

        // Choices above 6 take the finest factor.
        static constexpr float kRaysPerPixel[6] = {1.4f, 2.0f, 2.8f, 4.0f, 5.6f, 8.0f};
        // Below the top quality the resolution option is ignored and the coarsest factor applies.
        // With option 2, a width of 1000 asks for 2000 rays.
        const uint32_t choice =
            mHighQuality ? std::clamp<uint32_t>(GetOption(kPolarResolution), 1, 6) : 1;
        long n = TruncToSInt32(W * kRaysPerPixel[choice - 1]);

        const float sx = mStretchX, sy = mStretchY;
        // Map-space centre and extents are image pixels divided by the stretch. They use the
        // centre from before NudgeCentre, while the polar map is built with the nudged one.
        mCenterYMap = cy / sy;
        mCenterXMap = cx / sx;
        mHeightMap = H / sy;
        mWidthMap = W / sx;
        NudgeCentre();
        // A centre outside the image widened by one stretch step sees it under
        // a narrower angle: half the rays serve.
        const bool inside =
            mCenterX >= -sx && mCenterX <= W + sx && mCenterY >= -sy && mCenterY <= H + sy;
        if (!inside)
            n >>= 1;

        mVarianceMode = UInt8(GetOption(kVarianceSwitch));
        if (GetParam(kVarianceAmount) == 0.0f)
            mVarianceMode = 0;
        // The two ranges don't overlap, so at most one flag is set; modes 0 and 1 set neither.
        mVarianceOnInfluence = mVarianceMode >= 2 && mVarianceMode <= 5;
        mVarianceOnBias = mVarianceMode == 6 || mVarianceMode == 7;

        const ShortRect box = destination.Box();
        const float centre[2] = {mCenterY, mCenterX};
        mPolarMap = new PolarProcessMap(box, centre, (unsigned long)std::max(n, 0L), sx, sy, 0);
        // The ray count is read back from the map, not taken from n, because the per-ray arrays
        // and the column limit must match the map's real columns.
        mNumRays = mPolarMap->mNumRays;
        mMaxColumn = long(mNumRays) * 256;
        mLightMap = mPolarMap;
        mNumRadii = (unsigned long)mPolarMap->Height();
        mRadius = new float[mNumRadii];
        mRadius2 = new float[mNumRadii];
        mFalloff = new float[mNumRadii]();
        mExitRadius = new float[mNumRays];
        mFirstRow = new long[mNumRays]();
        mLastRow = new long[mNumRays]();

        mMaxRadiusF = float(mPolarMap->mMaxRadius);
        mMinRadius = mPolarMap->mMinRadius;
        mMinRadiusFixed = mMinRadius * 256;
        mStartAngle = mPolarMap->mStartAngle;
        mEndAngle = mPolarMap->mEndAngle;
        mAngleStep = mPolarMap->mAngleStep;
        // The start angle has 16 fraction bits but the step only 14; AngleToColumn's factor of 64
        // depends on exactly this pair of scales.
        mStartAngleFixed = RoundHalfUpToSInt32(double(mStartAngle) * 65536.0);
        mAngleStepFixed = RoundHalfAwayToSInt32(double(mAngleStep) * 16384.0);
        mVarianceBias = GetParam(kVarianceBias) * 0.01f;
        mVarianceExponent = GetParam(kVarianceExponent) * 0.01f;
        for (unsigned long i = 0; i < mNumRadii; ++i) {
            // Row i stands for the whole radius mMinRadius + i, so a radius must have the minimum
            // subtracted before it serves as a row.
            mRadius[i] = float(mMinRadius + long(i));
            mRadius2[i] = mRadius[i] * mRadius[i];
        }
        mFullCircle = mPolarMap->mFullCircle;
        mNumRows = mPolarMap->Height();

        // Corners of the map-space box widened by one pixel on each side, in the order top left,
        // top right, bottom left, bottom right that ExitRadius expects.
        const float px[4] = {-1, mWidthMap + 1, -1, mWidthMap + 1};
        const float py[4] = {-1, -1, mHeightMap + 1, mHeightMap + 1};
        for (int i = 0; i < 4; ++i)
            mCornerAngles[i] =
                WrapRadians(std::atan2(double(py[i] - mCenterYMap), double(px[i] - mCenterXMap)));

        // A full circle needs only the exit distance, and mEntryRadius stays null. Otherwise a ray
        // can cross the box twice, so both distances are stored.
        if (mFullCircle) {
            for (unsigned long i = 0; i < mNumRays; ++i)
                mExitRadius[i] = ExitRadius(mPolarMap->RayAngle(long(i)));
        } else {
            mEntryRadius = new float[mNumRays];
            for (unsigned long i = 0; i < mNumRays; ++i)
                RayBoxRadii(mPolarMap->RayAngle(long(i)), mEntryRadius[i], mExitRadius[i]);
        }

        if (colorSource != nullptr && colorSource->GetImage() != nullptr &&
            colorSource->Width() > 0 && colorSource->Height() > 0) {
            // The carried colours of a ray are one image row.
            if (mNumRays > 0x7FFF || mNumRadii > 0x7FFF)
                throw LRefusal(paramErr,
                               "the rays carry the image's colours in an image of one row per "
                               "ray and one pixel per radius, " +
                                   std::to_string(mNumRadii) + " x " + std::to_string(mNumRays) +
                                   " pixels for this frame and pixel aspect; the engine's images "
                                   "are at most 32767 pixels on a side");
            // Rays are the image's rows and radii its columns. The casts to SInt16 hold only
            // because of the size check above.
            if (mPolarImage.Size(ShortRect(0, 0, SInt16(mNumRays), SInt16(mNumRadii))) == 0)
                throw LException(-108);
            mColorSourceView = new PixWorldAccessor(*colorSource, 0);
            mPolarImageView = new PixWorldAccessor(mPolarImage, mFullCircle ? 1 : 0);
            mHasColorSource = true;
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the raw
        // allocations must be released here. Members not yet reached are still null from their
        // initialisers.
        CleanUp();
        throw;
    }
}

PolarLightRayMap::~PolarLightRayMap() {
    CleanUp();
}

void PolarLightRayMap::CleanUp() {
    // mLightMap points to the same object as mPolarMap, so it is only reset and never deleted.
    // Nulling the pointers makes a second call harmless.
    delete mPolarMap;
    mPolarMap = nullptr;
    mLightMap = nullptr;
    delete mColorSourceView;
    delete mPolarImageView;
    mColorSourceView = mPolarImageView = nullptr;
    for (float** a : {&mRadius, &mRadius2, &mFalloff, &mExitRadius, &mEntryRadius,
                      &mRadialInfluenceMax, &mRadialInfluenceMin}) {
        delete[] * a;
        *a = nullptr;
    }
    for (long** a : {&mRadialSourceScale, &mFirstRow, &mLastRow}) {
        delete[] * a;
        *a = nullptr;
    }
}

void PolarLightRayMap::NudgeCentre() {
    // Image-pixel centre against the image's own extents, whatever the stretch.
    const float W = float(mWidth), H = float(mHeight);
    // A centre within 0.01 pixel of an edge coordinate is moved just inside it: 0 becomes 0.01,
    // and W becomes W - 0.01.
    if (std::fabs(mCenterY) < 0.01f)
        mCenterY = 0.01f;
    if (std::fabs(mCenterX) < 0.01f)
        mCenterX = 0.01f;
    if (std::fabs(mCenterY - H) < 0.01f)
        mCenterY = H - 0.01f;
    if (std::fabs(mCenterX - W) < 0.01f)
        mCenterX = W - 0.01f;
}

float PolarLightRayMap::ExitRadius(float a) const {
    // Picks the edge the ray leaves through by comparing its angle with the corner angles, which
    // must rise in the order br, bl, tl, tr on the same range as the angle. The last return takes
    // the right edge, whose interval crosses angle zero. With mCenterXMap at 100, a ray pointing
    // straight left exits at 101.
    const float tl = mCornerAngles[0], tr = mCornerAngles[1];
    const float bl = mCornerAngles[2], br = mCornerAngles[3];
    auto over = [](float n, float d) { return d == 0 ? 0.0f : n / d; };
    if (a >= br && a <= bl)
        return over(mHeightMap + 1 - mCenterYMap, std::sin(a));
    if (a >= bl && a <= tl)
        return over(mCenterXMap + 1, -std::cos(a));
    if (a >= tl && a <= tr)
        return over(mCenterYMap + 1, -std::sin(a));
    return over(mWidthMap + 1 - mCenterXMap, std::cos(a));
}

void PolarLightRayMap::RayBoxRadii(float a, float& entry, float& exit) const {
    // Intersects the line through the centre with the four edges of the widened box. For a centre
    // at (-100, 50), a 200 x 100 map and angle 0, the hits at x = -1 and x = 201 give entry 99 and
    // exit 301.
    const float c = std::cos(a), s = std::sin(a);
    const float cx = mCenterXMap, cy = mCenterYMap, W = mWidthMap, H = mHeightMap;
    // The far negative start values fail the range tests below, so an edge the line runs nearly
    // parallel to yields no hit.
    float x0 = -1e8f, x1 = -1e8f, y2 = -1e8f, y3 = -1e8f;
    if (std::fabs(s) >= 0.0001f && std::fabs(c) >= 0.0001f) {
        const float t = s / c;
        x0 = cx - (cy + 1) / t;
        x1 = cx - ((cy - 1) - H) / t;
        y2 = cy - (cx + 1) * t;
        y3 = cy - ((cx - 1) - W) * t;
    } else if (std::fabs(s) >= 0.0001f) {
        x0 = x1 = cx;
    } else {
        y2 = y3 = cy;
    }
    float d[2];
    int kept = 0;
    auto keep = [&](float x, float y) {
        // A line through a corner passes the test of both edges meeting there, so more than two
        // hits can arrive; the limit keeps d within bounds.
        if (kept < 2)
            d[kept++] = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    };
    if (x0 >= -1 && x0 <= W + 1)
        keep(x0, -1);
    if (x1 >= -1 && x1 <= W + 1)
        keep(x1, H + 1);
    if (y2 >= -1 && y2 <= H + 1)
        keep(-1, y2);
    if (y3 >= -1 && y3 <= H + 1)
        keep(W + 1, y3);
    if (kept == 2) {
        entry = std::min(d[0], d[1]);
        exit = std::max(d[0], d[1]);
    } else {
        // With fewer than two hits the ray gets the whole range of radii.
        entry = 0;
        exit = mMaxRadiusF;
    }
}

long PolarLightRayMap::AngleToColumn(long angle) const {
    // Only one turn is added, so the angle may lie at most 360 degrees below the start. With a
    // step of 0.25 degrees (4096), 90 degrees past the start gives 5898240 * 64 / 4096 = 92160,
    // which is column 360 in 24.8.
    long d = angle - mStartAngleFixed;
    if (d < 0)
        d += kDegrees360;
    return mAngleStepFixed == 0 ? 0 : (d * 64) / mAngleStepFixed;
}

long PolarLightRayMap::FixedArcTan2Degrees(long y, long x) {
    // Each branch divides the smaller magnitude by the larger, keeping the ratio within the
    // table's 0 to 1. The added 1 avoids a zero divisor when both offsets are 0, at the cost of a
    // slight bias: (256, -256) gives about 135.1 degrees.
    auto T = [](long n, long d) { return ArcTanOfRatio(SInt32(n), SInt32(d)); };
    if (y >= 0) {
        if (x >= 0)
            return x < y ? kDegrees90 - T(x, y) : T(y, x + 1);
        return -x < y ? kDegrees90 + T(-x, y) : kDegrees180 - T(y, -x + 1);
    }
    if (x >= 0)
        return -y <= x ? -T(-y, x + 1) : T(x, -y) - kDegrees90;
    return -y <= -x ? T(-y, -x + 1) - kDegrees180 : -kDegrees90 - T(-x, -y);
}

void PolarLightRayMap::PolarPosition(long dy24, long dy2, long dx24, long& radius,
                                     long& column) const {
    // Dropping 4 bits leaves 4 fraction bits, so the square has 8, the scale dy2 must also have.
    // Offsets of 30 and 40 pixels at stretch 1 give 230400 + 409600 = 640000, root 800, times 16 =
    // 12800, or 50 pixels in 24.8.
    const long dxs = TruncToSInt32(double(dx24) / double(mStretchX));
    const long q = dxs >> 4;
    // 256 times the squared distance: wraps beyond 4096 pixels, where the
    // float path takes over.
    const UInt32 sum = UInt32(uint64_t(int64_t(q) * q) + uint64_t(dy2));
    long r = long(IntegerSquareRoot(sum)) * 16 - mMinRadiusFixed;
    // The integer root resolves only sixteenths of a pixel, so a radius that lands below the first
    // row can be recomputed from the full offsets when the test parameter is set.
    if (r < 0 && gLensFlareTestParms[kExactRadiusTestParm] != 0)
        r = Fixed24(std::sqrt(double(dxs) / 256 * double(dxs) / 256 +
                              double(dy24) / 256 * double(dy24) / 256)) -
            mMinRadiusFixed;
    const long angle = FixedArcTan2Degrees(dy24, dxs);
    // The column may equal mMaxColumn, one past the last ray. The radius is bounded only from
    // below, so positions inside the minimum radius use row 0.
    column = std::clamp(AngleToColumn(angle), 0L, mMaxColumn);
    radius = std::max(r, 0L);
}

void PolarLightRayMap::PolarPositionFloat(float dy, float dy2, float dx, long& radius,
                                          long& column) const {
    // Here dx is in whole pixels, not 24.8, and only dx is divided by the stretch; dy and dy2 are
    // used as passed. The results have the same scales and limits as in PolarPosition.
    const double dxf = double(dx) / double(mStretchX);
    const long r = Fixed24(std::sqrt(dxf * dxf + double(dy2))) - mMinRadiusFixed;
    const long angle = RoundHalfUpToSInt32(
        std::clamp(std::atan2(double(dy), dxf) * 180.0 / kPi, -360.0, 360.0) * 65536.0);
    column = std::clamp(AngleToColumn(angle), 0L, mMaxColumn);
    radius = std::max(r, 0L);
}

ZKT_END_NAMESPACE
