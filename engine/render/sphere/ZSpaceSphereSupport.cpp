#include "ZSpaceSphereSupport.h"

#include "SphereRotation.h"
#include "SphereWrapping.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace {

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
    axis.bounds[0] = m == 0 ? kNoBound : kTwo31 / m;
    axis.bounds[1] = axis.bounds[0] > kNoBound / 16 ? kNoBound : axis.bounds[0] * 16;
    const long double third = static_cast<long double>(kTwo31) / axis.floatMultiplier;
    axis.bounds[2] = std::isnan(third) ? 0 : TruncToSInt64(third);
    return axis;
}

SInt32 ZSpaceSphereSupport::Scale(const Axis& axis, SInt32 v) {
    if (Inside(v, axis.bounds[0]))
        return static_cast<SInt32>((SInt64(v) * axis.multiplier) >> 12);
    if (Inside(v, axis.bounds[1])) {
        const SInt32 m = static_cast<SInt32>(static_cast<UInt32>(axis.multiplier) >> 2);
        return static_cast<SInt32>((SInt64(v >> 2) * m) >> 8);
    }
    if (Inside(v, axis.bounds[2]))
        return TruncToSInt32(static_cast<float>(v) * axis.floatMultiplier);
    return v > 0 ? std::numeric_limits<SInt32>::max() : std::numeric_limits<SInt32>::min();
}

void ZSpaceSphereSupport::AnglesToTexture(const SInt32 angles[2], Fixed24Point& out) const {
    if (fWrapMode < kWrapAround || fWrapMode > kWrapTile)
        return;
    const SInt32 v = Scale(fRows, static_cast<SInt32>(static_cast<UInt32>(angles[0]) -
                                                      static_cast<UInt32>(fPolarOffset24)));
    SInt32 c;
    const bool repeats = fWrapMode == kWrapOneWayRepeat || fWrapMode == kWrapBackAndForthRepeat ||
                         fWrapMode == kWrapTile;
    if (repeats && fPartialWrap) {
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
    SInt32 longitude = TruncToSInt32((ArcTan2(x, z) + kTwoPi) * k180Pi * 256.0f);
    if (longitude >= kFullTurn)
        longitude -= kFullTurn;
    SInt32 polar;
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

UInt32 ZSpaceSphereSupport::TextureAlphaAtPoint(const Vector3& point) const {
    Fixed24Point p;
    PointToTexture(point, p);
    // Nearest pixel, rounding down: -129 is row -1.
    const SInt64 row = (SInt64(p.v) + 128) >> 8;
    const SInt64 column = (SInt64(p.h) + 128) >> 8;
    if (row < 0 || row >= fTextureHeight || column < 0 || column >= fTextureWidth)
        return 0;
    if (row < fTextureTop || row >= fTextureBottom || column < fTextureLeft ||
        column >= fTextureRight)
        return 0;
    if (row >= fTextureRowCount)
        return 0;
    return UInt32(fTextureRows[row][column].alpha);
}

bool ZSpaceSphereSupport::IsSameSphere(const ZSpaceSphereSupport& other) const {
    const float differences[4] = {fCentre.x - other.fCentre.x, fCentre.y - other.fCentre.y,
                                  fCentre.z - other.fCentre.z, fRadius - other.fRadius};
    for (float d : differences)
        if (std::fabs(d) > 0.01f)
            return false;
    return true;
}

ZKT_END_NAMESPACE
