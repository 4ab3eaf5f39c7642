/*
 * Maps points on a sphere to positions in its texture, for single points and for whole grid rows.
 * A point is expressed as a vector to the centre, rotated into the texture frame, turned into
 * polar angle and longitude, then scaled, wrapped and shifted by AnglesToTexture. MapLayerLine
 * gets its vectors by solving a quadratic per sight line and hands each root to StoreRoot, which
 * runs that chain; point queries enter it through PointToTexture. The constructor derives the axis
 * scales and offsets from base class values, and the const mapping methods only read them.
 */
#include "ZSpaceSphereSupport.h"

#include "SphereMatrix.h"
#include "SphereRotation.h"
#include "SphereWrapping.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "render/layers3d/ZSpaceResampleBuffers.h"
#include "render/layers3d/ZSpaceSphereLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace {

// Held in 64 bits because 2^31 is one more than a signed 32-bit integer can hold.
constexpr SInt64 kTwo31 = SInt64(1) << 31;
constexpr SInt64 kNoBound = std::numeric_limits<SInt64>::max();

bool Inside(SInt64 v, SInt64 bound) {
    return -bound < v && v < bound;
}

} // namespace

ZSpaceSphereSupport::ZSpaceSphereSupport(Host* host, const SphereDistortionData* data,
                                         const PixWorld& texture, const PixWorld& destination,
                                         ZSpaceSphereLayer* owner)
    : NewSphereSupport(host, data, const_cast<PixWorld*>(&texture),
                       const_cast<PixWorld*>(&destination), false, true),
      fOwner(owner) {
    // The scales and offsets read here belong to the base class, so this has to stay in the body,
    // after the base constructor has run. The shifts by 8 take the offsets from 16.16 to the 24.8
    // of the angles.
    fRows = MakeAxis(fPolarScale, fRowsPerRadian);
    fColumns = MakeAxis(fLongitudeScale, fColumnsPerRadian);
    fPolarOffset24 = fPolarOffset16 >> 8;
    fLongitudeOffset24 = fLongitudeOffset16 >> 8;
}

ZSpaceSphereSupport::Axis ZSpaceSphereSupport::MakeAxis(SInt32 scale16, float perRadian) {
    Axis axis;
    axis.multiplier = scale16 >> 4;
    axis.floatMultiplier = perRadian * kPi180;
    // A texture without extent on this axis has no multiplier: the integer
    // form then takes every value to the axis's origin.
    const UInt32 m = static_cast<UInt32>(axis.multiplier);
    // Below this bound |v * multiplier| stays under 2^31. A multiplier of 4096, which is 1.0 in
    // 20.12, gives 524288, or 2048 degrees in 24.8. The second bound is 16 times as far because
    // Scale then shifts both factors right by 2; the test before the multiplication keeps kNoBound
    // from overflowing.
    axis.bounds[0] = m == 0 ? kNoBound : kTwo31 / m;
    axis.bounds[1] = axis.bounds[0] > kNoBound / 16 ? kNoBound : axis.bounds[0] * 16;
    // The float product has to stay below 2^31 to fit the result. A quotient that is not a number
    // becomes 0, a bound that no value lies inside, so Scale goes on to saturate.
    const long double third = static_cast<long double>(kTwo31) / axis.floatMultiplier;
    axis.bounds[2] = std::isnan(third) ? 0 : TruncToSInt64(third);
    return axis;
}

// Tries the most precise form first and moves to a coarser one as |v| grows, so the order of the
// tests matters. With a multiplier of 8192 (2.0), v = 256 gives 256 * 8192 >> 12 = 512.
SInt32 ZSpaceSphereSupport::Scale(const Axis& axis, SInt32 v) {
    if (Inside(v, axis.bounds[0]))
        return static_cast<SInt32>((SInt64(v) * axis.multiplier) >> 12);
    if (Inside(v, axis.bounds[1])) {
        // Two bits are dropped from each factor, so 8 of the 12 fraction bits remain to be shifted
        // out. The price is the lowest two bits of the angle and of the multiplier.
        const SInt32 m = static_cast<SInt32>(static_cast<UInt32>(axis.multiplier) >> 2);
        return static_cast<SInt32>((SInt64(v >> 2) * m) >> 8);
    }
    if (Inside(v, axis.bounds[2]))
        return TruncToSInt32(static_cast<float>(v) * axis.floatMultiplier);
    return v > 0 ? std::numeric_limits<SInt32>::max() : std::numeric_limits<SInt32>::min();
}

// Leaves out untouched for a wrap mode outside the known range. Wrapping comes before the origin
// is added, so a cropped texture repeats within its own rectangle and not across the whole image.
void ZSpaceSphereSupport::AnglesToTexture(const SInt32 angles[2], Fixed24Point& out) const {
    if (fWrapMode < kWrapAround || fWrapMode > kWrapTile)
        return;
    // The subtraction is done unsigned so that an overflow wraps round instead of being undefined.
    const SInt32 v = Scale(fRows, static_cast<SInt32>(static_cast<UInt32>(angles[0]) -
                                                      static_cast<UInt32>(fPolarOffset24)));
    SInt32 c;
    const bool repeats = fWrapMode == kWrapOneWayRepeat || fWrapMode == kWrapBackAndForthRepeat ||
                         fWrapMode == kWrapTile;
    if (repeats && fPartialWrap) {
        // Measures the longitude from the quarter turn and brings it into -180 to 180 degrees, so
        // that 90 degrees lands on the middle of the texture. A longitude of 300 degrees gives
        // 210, which becomes -150 and falls left of the middle for a positive scale.
        SInt64 n = SInt64(angles[1]) - kQuarterTurn;
        while (n < -kHalfTurn)
            n += kFullTurn;
        while (n > kHalfTurn)
            n -= kFullTurn;
        c = static_cast<SInt32>(static_cast<UInt32>(Scale(fColumns, SInt32(n))) +
                                static_cast<UInt32>(fHalfWidth24));
    } else {
        c = Scale(fColumns, static_cast<SInt32>(static_cast<UInt32>(angles[1]) -
                                                static_cast<UInt32>(fLongitudeOffset24)));
    }
    const SInt32 w = fCropped ? fRectWidth24 : fTextureWidth24;
    const SInt32 h = fCropped ? fRectHeight24 : fTextureHeight24;
    SInt32 vertical = v, horizontal = c;
    SInt32 originY = fOriginY24, originX = fOriginX24;
    switch (fWrapMode) {
    case kWrapOneWayRepeat:
        horizontal = PositiveModulo(c, w);
        break;
    case kWrapBackAndForthRepeat:
        horizontal = SphereMirror(c, w);
        break;
    case kWrapTile:
        vertical = PositiveModulo(v, h);
        horizontal = PositiveModulo(c, w);
        // Tiling counts from the corner of the rectangle, not from the origin used by the other
        // modes.
        originY = fRectTop24;
        originX = fRectLeft24;
        break;
    default:
        break;
    }
    if (fCropped) {
        vertical =
            static_cast<SInt32>(static_cast<UInt32>(vertical) + static_cast<UInt32>(originY));
        horizontal =
            static_cast<SInt32>(static_cast<UInt32>(horizontal) + static_cast<UInt32>(originX));
    }
    out.v = vertical;
    out.h = horizontal;
}

void ZSpaceSphereSupport::LocalPointToAngles(const float point[3], SInt32 angles[2]) const {
    const float x = point[0], y = point[1], z = point[2];
    // The added full turn keeps the angle positive before truncation, and one subtraction then
    // brings it below a full turn. A quarter turn becomes 450 degrees, 115200 in 24.8, and less
    // 92160 that leaves 23040, which is kQuarterTurn.
    SInt32 longitude = TruncToSInt32((ArcTan2(x, z) + kTwoPi) * k180Pi * 256.0f);
    if (longitude >= kFullTurn)
        longitude -= kFullTurn;
    SInt32 polar;
    // Points at or beyond the poles are settled first, which keeps the quotient for the arc cosine
    // table strictly between -1 and 1 even when rounding puts y outside the radius. In between, y
    // = 0 gives 180 - 90 = 90 degrees.
    if (y <= fNegativeRadius)
        polar = 0;
    else if (y >= fRadius)
        polar = kHalfTurn;
    else
        polar = kHalfTurn - TruncToSInt32(gArcCos.Lookup(y / fRadius) * k180Pi * 256.0f);
    angles[0] = polar;
    angles[1] = longitude;
}

void ZSpaceSphereSupport::VectorToAngles(const SInt32 d[3], SInt32 angles[2]) const {
    SInt32 r[3];
    fRotation->Transform(r, d[0], d[1], d[2]);
    const float local[3] = {r[0] / 256.0f, r[1] / 256.0f, r[2] / 256.0f};
    LocalPointToAngles(local, angles);
}

void ZSpaceSphereSupport::PointToTexture(const Vector3& point, Fixed24Point& out) const {
    const SInt32 d[3] = {TruncToSInt32((fCentre.x - point.x) * 256.0f),
                         TruncToSInt32((fCentre.y - point.y) * 256.0f),
                         TruncToSInt32((fCentre.z - point.z) * 256.0f)};
    SInt32 angles[2];
    VectorToAngles(d, angles);
    AnglesToTexture(angles, out);
}

// The sums are 64-bit because Scale can saturate at the 32-bit limit, where adding 128 would
// overflow. A position of 127 reads texel 0 and 128 reads texel 1.
UInt32 ZSpaceSphereSupport::TextureAlphaAtPoint(const Vector3& point) const {
    Fixed24Point p;
    PointToTexture(point, p);
    // Nearest pixel, rounding down: -129 is row -1.
    const SInt64 row = (SInt64(p.v) + 128) >> 8;
    const SInt64 column = (SInt64(p.h) + 128) >> 8;
    // The position has to pass the full extent, then the texture's rectangle, then the number of
    // rows in the table, before the row table may be indexed.
    if (row < 0 || row >= fTextureHeight || column < 0 || column >= fTextureWidth)
        return 0;
    if (row < fTextureTop || row >= fTextureBottom || column < fTextureLeft ||
        column >= fTextureRight)
        return 0;
    if (row >= fTextureRowCount)
        return 0;
    return UInt32(fTextureRows[row][column].alpha);
}

// Compares centre and radius only, each within 0.01; rotation, texture and wrapping may differ.
bool ZSpaceSphereSupport::IsSameSphere(const ZSpaceSphereSupport& other) const {
    const float differences[4] = {fCentre.x - other.fCentre.x, fCentre.y - other.fCentre.y,
                                  fCentre.z - other.fCentre.z, fRadius - other.fRadius};
    for (float d : differences)
        if (std::fabs(d) > 0.01f)
            return false;
    return true;
}

// The exact path stays in float and uses the matrix, while the other truncates to 24.8 and uses
// the fixed-point rotation. Rescaling d to the radius comes before the outputs are written, so the
// surface point, lighting vector and depth agree with the texture position.
void ZSpaceSphereSupport::StoreRoot(SInt32 y, SInt32 x, float t, bool exact,
                                    ZSpaceResampleLayerBuffer& buffer) const {
    Vector3 d = HitVector(y, x, t);
    SInt32 angles[2];
    if (exact) {
        // Sight lines that miss the sphere land on its outline.
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0)
            d = Vector3(d.x * fRadius / length, d.y * fRadius / length, d.z * fRadius / length);
        const Vector3 q = fSphereMatrix->TransformPoint3XT(d);
        const float local[3] = {q.x, q.y, q.z};
        LocalPointToAngles(local, angles);
    } else {
        const SInt32 v[3] = {TruncToSInt32(d.x * 256.0f), TruncToSInt32(d.y * 256.0f),
                             TruncToSInt32(d.z * 256.0f)};
        VectorToAngles(v, angles);
    }
    AnglesToTexture(angles, buffer.resample->pointLineB[x]);
    float* l = buffer.nextLightingPoints + 3 * size_t(x);
    l[0] = d.x;
    l[1] = d.y;
    l[2] = d.z;
    // The vector points from the surface to the centre.
    float* p = buffer.nextCornerPoints + 3 * size_t(x);
    p[0] = fCentre.x - d.x;
    p[1] = fCentre.y - d.y;
    p[2] = fCentre.z - d.z;
    buffer.nextDepth[x] = fCentre.z - d.z;
}

void ZSpaceSphereSupport::MapLayerLine(SInt32 y, ZSpaceResampleLayerBuffer& front,
                                       ZSpaceResampleLayerBuffer* back,
                                       ZSpaceResampleBuffer& depthLine) const {
    if (fRenderFace == kRenderFrontAndBack && back == nullptr)
        return;
    // Grid rows may run past the last pixel row. Such a row still gets its corners mapped, but no
    // coverage is written for it.
    if (y < 0 || y >= fMapHeight)
        return;
    ZSpaceResampleLayerBuffer* const buffers[2] = {&front, back};
    const SInt32 width = SInt32(fDestWidth);
    const SphereRowSpan& s = fRowSpans[y];
    if (y < fDestHeight) {
        if (!s.active) {
            for (ZSpaceResampleLayerBuffer* b : buffers)
                if (b != nullptr)
                    std::fill(b->nextCoverage, b->nextCoverage + width + 1, UInt8(0));
            if (!s.edge)
                return;
        } else {
            // Coverage is 1 on [left, right) and 0 elsewhere, including the extra column at width.
            // With a width of 100 and a pair from 20 to 60, columns 20 to 59 are set and 0 to 19
            // and 60 to 100 are cleared.
            SInt32 left = std::min<SInt32>(s.pairStart, width - 1);
            if (left < 1)
                left = 0;
            const SInt32 right = std::min<SInt32>(s.pairEnd, width);
            for (ZSpaceResampleLayerBuffer* b : buffers) {
                if (b == nullptr)
                    continue;
                std::fill(b->nextCoverage, b->nextCoverage + std::max<SInt32>(left, 0), UInt8(0));
                std::fill(b->nextCoverage + std::clamp<SInt32>(right, 0, width),
                          b->nextCoverage + width + 1, UInt8(0));
                if (right > left)
                    std::fill(b->nextCoverage + left, b->nextCoverage + right, UInt8(1));
            }
            if (right < left)
                return;
        }
    }
    SInt32 innerFirst = 0, innerEnd = 0;
    // These start values describe an empty span, which stays in force unless this row and the next
    // are both paired. Otherwise the span is the part common to both: 10 to 50 and 14 to 46 give
    // 14 to 46.
    SInt32 wellFirst = width + 1, wellEnd = -1;
    if (s.inside && s.edge) {
        innerFirst = std::max<SInt32>(0, s.first);
        innerEnd = std::min<SInt32>(s.last, width);
        const SphereRowSpan* next = y < fDestHeight ? &fRowSpans[y + 1] : nullptr;
        if (next != nullptr && s.paired && next->paired) {
            wellFirst = std::max(s.overlapStart, next->overlapStart);
            wellEnd = std::min(s.overlapEnd, next->overlapEnd);
        }
    }
    // The well-inside span is kept half-open: [first, end).
    for (ZSpaceResampleLayerBuffer* b : buffers)
        if (b != nullptr) {
            b->nextSecondFirst = wellFirst;
            b->nextSecondEnd = wellEnd;
        }

    // The corners go to the layer of the front face: an inner face points
    // the shared support's owner at itself.
    ZSpaceLayer* owner = front.layer != nullptr ? front.layer : fOwner;
    // Each coefficient is a row part plus a column part, so nothing but the sum is computed per
    // column. The root is the z component of the vector to the centre, so the upper root has the
    // smaller depth and goes to the front buffer, the lower one to the back.
    const auto mapColumn = [&](SInt32 x, bool exact) {
        const float a = fRowA[y] + fColumnA[x];
        const float b = fRowB[y] + fColumnB[x];
        const float c = fRowC[y] + fColumnC[x];
        bool real;
        float t;
        if (fRenderFace == kRenderFrontAndBack) {
            float lower;
            QuadraticRootPair(a, b, c, &lower, &t, &real);
            StoreRoot(y, x, lower, exact, *back);
        } else if (fRenderFace == kRenderFront) {
            QuadraticUpperRoot(&a, &b, &c, &t, &real);
        } else {
            QuadraticLowerRoot(&a, &b, &c, &t, &real);
        }
        StoreRoot(y, x, t, exact, front);
        const float depth = front.nextDepth[x];
        ZSpaceLayer*& corner = depthLine.nextFrontLayer[x];
        // A corner already taken changes hands only when this surface is nearer by more than
        // 0.001, so on a near tie the earlier layer keeps it.
        if (corner == nullptr || depth < depthLine.nextFrontDepth[x] - 0.001f) {
            corner = owner;
            depthLine.nextFrontDepth[x] = depth;
        }
    };
    for (SInt32 x = innerFirst; x < innerEnd; ++x)
        mapColumn(x, false);
    // The fringe includes its end column and skips the inner span already mapped above. A fringe
    // of 5 to 20 around an inner span [8, 17) maps 5 to 7 and 17 to 20 by the exact path.
    const SInt32 edgeEnd = std::min<SInt32>(s.fringeEnd, width);
    for (SInt32 x = std::max<SInt32>(0, s.fringeStart); x <= edgeEnd; ++x) {
        if (innerFirst < innerEnd && x == innerFirst) {
            x = innerEnd;
            if (x > edgeEnd)
                break;
        }
        mapColumn(x, true);
    }
}

// The row is not checked and must be a valid index. An uncovered row returns first = fDestWidth
// and end = -1, so a loop over the span does not run.
void ZSpaceSphereSupport::GetRowSpan(long row, bool* active, long* first, long* end) const {
    const SphereRowSpan& s = fRowSpans[row];
    *active = s.active != 0;
    if (*active) {
        *first = std::max<long>(std::min<long>(s.pairStart, fDestWidth - 1), 0);
        *end = std::min<long>(s.pairEnd, fDestWidth);
    } else {
        *first = fDestWidth;
        *end = -1;
    }
}

void ZSpaceSphereSupport::HitPointAtPixel(Vector3* out, float row, float column, bool lower) const {
    const float f = fFieldRendering ? 2.0f : 1.0f;
    const float tx = (column * fPixelAspect - fCamera.x) / fCamera.z;
    const float ty = (row * f - fCamera.y) / fCamera.z;
    // Quadratic in t for a vector to the centre whose length is the radius, with x and y parts -(s
    // * tx + fDx) and -(s * ty + fDy), z part t and s = t - fDzPrime. On the axis, where tx and ty
    // are 0, it reduces to a = 1, b = 0 and c = fBaseTerm.
    const float a = ty * ty + 1 + tx * tx;
    const float b = 2 * (fDy * ty - fDzPrime * ty * ty) + 2 * (fDx * tx - fDzPrime * tx * tx);
    const float c =
        (fBaseTerm - fCrossY * ty) + fDzPrime2 * ty * ty + (-fCrossX * tx + fDzPrime2 * tx * tx);
    float lowerRoot, upperRoot;
    bool real;
    QuadraticRootPair(a, b, c, &lowerRoot, &upperRoot, &real);
    const float t = lower ? lowerRoot : upperRoot;
    const float s = t - fDzPrime;
    const Vector3 d(-(s * tx + fDx), -(s * ty + fDy), t);
    *out = Vector3(fCentre.x - d.x, fCentre.y - d.y, fCentre.z - t);
}

ZKT_END_NAMESPACE
