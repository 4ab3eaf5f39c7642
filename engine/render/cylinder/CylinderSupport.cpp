/*
 * Turns the effect's parameters into the numbers, tables and buffers that the cylinder's line
 * routines read. The constructor settles the centre, makes the distortion map and, for a rotated
 * result, an intermediate image, then derives the crop and the fixed-point values. SetupProjection
 * follows with the radius, the eye distance and the per-column terms; SetupLights comes after it
 * because it hands radius and eye distance to the light. Failure shows only in fValid: the
 * constructor or SetupProjection returns early and leaves later members at their initial values,
 * so check it before going on.
 */
#include "CylinderSupport.h"

#include "CylinderMath.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/MinMax.h"
#include "foundation/PolygonHelpers.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// A NaN is the one value that differs from itself; it becomes 0.
float NotNaN(float v) {
    return v == v ? v : 0.0f;
}

} // namespace

CylinderSupport::CylinderSupport(Host* host, FilterUtil* filterUtil, const ShortPoint* frameMiddle,
                                 bool bestQuality, const XGWorld* source, const XGWorld* dest,
                                 long wrapStyle, float tumble, float spin, float scaleX,
                                 float scaleY, float perspective, float wrapFraction,
                                 bool horizontalAxis, long faces, float axialOffset, float ambient,
                                 float diffuse, float specular, Pix32 lightColor, float lightX,
                                 float lightY, float lightZ, float lightFalloff,
                                 SpecularApplyMode specularApply, bool tumbleEnabled,
                                 float centerOffsetX, float centerOffsetY, FilterQuality quality,
                                 float cropLeft, float cropTop, float cropRight, float cropBottom,
                                 bool composite, UInt16 opacity, float rotate)
    : HostDependent(host) {
    fCropLeft = cropLeft;
    fCropTop = cropTop;
    fCropRight = cropRight;
    fCropBottom = cropBottom;
    fCropBoxLeft = TruncToSInt32(cropLeft);
    fCropBoxTop = TruncToSInt32(cropTop);
    fCropBoxRight = TruncToSInt32(cropRight);
    fCropBoxBottom = TruncToSInt32(cropBottom);

    fOpacity = opacity;
    fComposite = composite;
    // A NaN angle would reach integers through the geometry.
    fRotate = NotNaN(rotate);
    fPerspective = perspective;
    fWrapFraction = wrapFraction;
    fFilterUtil = filterUtil;
    fCenterOffsetX = centerOffsetX;
    fCenterOffsetY = centerOffsetY;
    fSource = source;
    fScaleX = scaleX;
    fScaleY = scaleY;
    fTumble = NotNaN(tumble);
    fAxialOffset = axialOffset;
    fAmbient = ambient;
    fDiffuse = diffuse;
    fSpecular = specular;
    fLightColor = lightColor;
    fLightX = lightX;
    fLightY = lightY;
    fLightZ = lightZ;
    fLightFalloff = lightFalloff;
    fSpecularApply = specularApply;
    fWrapStyle = wrapStyle;
    fBestQuality = bestQuality;
    fHorizontalAxis = horizontalAxis;
    fFaces = faces;
    fQuality = quality;
    fValid = true;
    fAborted = false;
    fRepeat = wrapStyle == 1 || wrapStyle == 2;
    fFieldRendering = filterUtil != nullptr && filterUtil->GetFieldRendering() != 0;

    fSourceWidth = source ? source->Width() : 0;
    fSourceHeight = source ? source->Height() : 0;
    fDestWidth = dest ? dest->Width() : 0;
    fDestHeight = dest ? dest->Height() : 0;

    // Offsets of up to 0.01 pixel on both axes count as centred, which keeps the centre on a whole
    // pixel and needs no nudge.
    fCentered = std::fabs(fCenterOffsetX) <= 0.01f && std::fabs(fCenterOffsetY) <= 0.01f;
    if (fCentered) {
        fCenter.v = frameMiddle ? frameMiddle->v : SInt32(fDestHeight / 2);
        fCenter.h = frameMiddle ? frameMiddle->h : SInt32(fDestWidth / 2);
        fCenterF = Vector2(float(fCenter.h), float(fCenter.v));
        fNeedsNudge = false;
    } else {
        fCenterF.y = float(fDestHeight) / 2 + fCenterOffsetY;
        fCenterF.x = float(fDestWidth) / 2 + fCenterOffsetX;
        fCenter.v = SInt32(RoundFloatToLong(fCenterF.y));
        fCenter.h = SInt32(RoundFloatToLong(fCenterF.x));
        const float nx = fCenterF.x - float(fCenter.h), ny = fCenterF.y - float(fCenter.v);
        // The geometry works from a whole-pixel centre, and the fraction left over is kept as a
        // nudge. A centre at 50.7 rounds to 51 and leaves -0.3. Below best quality the fraction is
        // dropped and fCenterF takes the rounded centre; with a nudge, direct compositing is
        // switched off.
        fNeedsNudge = fBestQuality && (std::fabs(nx) > 0.01f || std::fabs(ny) > 0.01f);
        if (fNeedsNudge) {
            fNudgeX = nx;
            fNudgeY = ny;
            fComposite = false;
        } else {
            fCenterF = Vector2(float(fCenter.h), float(fCenter.v));
        }
    }

    // A field holds half of the frame's lines, so vertical distances are doubled before rotating
    // and halved afterwards. Without this, a rotation would shear the picture.
    const float fieldScale = fFieldRendering ? 2.0f : 1.0f;
    fRotationCenter = Vector2(float(fCenter.h), float(fCenter.v) * fieldScale);
    const float H = float(fDestHeight) * fieldScale, W = float(fDestWidth);

    if (fRotate == 0) {
        // One column and one line more than the destination, because drawing a line also reads the
        // map line below it.
        fMap = std::make_unique<FixedDistortionMap>(
            fFieldRendering, fDestWidth + 1, fDestHeight + 1, true, false, fQuality, false, true);
        if (!fMap->IsValid()) {
            fValid = false;
            return;
        }
    } else {
        const float a = fRotate * kPi180;
        // The corners are given vertical first, then horizontal.
        const float corners[4][2] = {{0, 0}, {0, W}, {H, 0}, {H, W}};
        Vector2 rotated[4];
        for (int i = 0; i < 4; ++i) {
            RotateDPoint(rotated[i], corners[i][0], corners[i][1], fRotationCenter, a);
            if (fFieldRendering)
                rotated[i].y /= 2;
        }
        // The centre may lie far outside the frame: the box's origin keeps
        // 32 bits, its size is bounded by the frame's diagonal.
        LongRect box;
        BoxCorners(box, rotated);
        box.top -= 3;
        box.left -= 3;
        box.bottom += 3;
        box.right += 3;
        // The differences are taken in 64 bits because the box edges may lie near the 32-bit
        // limits. An empty box, or one with a side beyond 16 bits, is refused, as the intermediate
        // image's rectangle has 16-bit sides.
        const std::int64_t boxWidth = std::int64_t(box.right) - box.left;
        const std::int64_t boxHeight = std::int64_t(box.bottom) - box.top;
        if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > INT16_MAX || boxHeight > INT16_MAX) {
            fValid = false;
            return;
        }
        // Keep the frame's centre before fCenter moves into box coordinates; the light below still
        // needs it. With box.left at -40, a centre column of 100 becomes 140.
        fDestCenter = fCenter;
        fTempOrigin.v = box.top;
        fTempOrigin.h = box.left;
        fCenter.v = SInt32(std::int64_t(fCenter.v) - box.top);
        fCenter.h = SInt32(std::int64_t(fCenter.h) - box.left);
        fRotationCenter = Vector2(float(fCenter.h), float(fCenter.v) * fieldScale);
        fMap = std::make_unique<FixedDistortionMap>(fFieldRendering, long(boxWidth) + 1,
                                                    long(boxHeight) + 1, true, false, fQuality,
                                                    false, true);
        fTempPixWorld = std::make_unique<PixWorld>(ShortRect(SInt16(boxWidth), SInt16(boxHeight)));
        if (!fMap->IsValid() || !fTempPixWorld->Valid()) {
            fValid = false;
            return;
        }
        // Turns the light about the frame's centre by the same angle as the corners, then places
        // it relative to the box's centre. At 90 degrees, without fields, a light 10 pixels to the
        // right of the centre ends up 10 lines below it.
        const float dx = lightX - float(fDestCenter.h);
        const float dy = (lightY - float(fDestCenter.v)) * fieldScale;
        const float c = std::cos(a), s = std::sin(a);
        fLightX = dx * c - dy * s + float(fCenter.h);
        fLightY = (dx * s + dy * c) / fieldScale + float(fCenter.v);
        fComposite = false;
    }

    fMapWidth = fMap->MapWidth();
    fMapLastColumn = fMapWidth - 1;
    fMapHeight = fMap->MapHeight();

    fCropWidth = fCropRight - fCropLeft;
    fCropHeight = fCropBottom - fCropTop;
    if (fWrapStyle == 1 || fWrapStyle == 2) {
        fWrapCropLeft = fCropLeft;
        fWrapCropTop = fCropTop;
        fWrapCropRight = fCropRight;
        fWrapCropBottom = fCropBottom;
    } else {
        // Blends from the whole source at fraction 0 to the crop at fraction 1. For a source 200
        // wide cropped to 20..180, a fraction of 0.5 gives 10..190.
        const float w = fWrapFraction;
        fWrapCropLeft = fCropLeft * w;
        fWrapCropTop = fCropTop * w;
        fWrapCropRight = (1 - w) * float(fSourceWidth) + w * fCropRight;
        fWrapCropBottom = (1 - w) * float(fSourceHeight) + w * fCropBottom;
    }
    // Written as a negated test so that a NaN crop size counts as cropped.
    fCropped = !(std::fabs(float(fSourceWidth) - fCropWidth) <= 0.01f &&
                 std::fabs(float(fSourceHeight) - fCropHeight) <= 0.01f);

    // Along is the source direction that runs around the cylinder and sets its radius: the width
    // for an upright axis, the height for a horizontal one. Across is the other direction.
    if (!fHorizontalAxis) {
        fCropStartAlong = fWrapCropLeft;
        fSourceAlong = fSourceWidth;
        fCropFraction = (fWrapCropRight - fWrapCropLeft) / float(fSourceWidth);
        fCropLength = fCropRight - fCropLeft;
        fSourceAcross = fSourceHeight;
    } else {
        fCropStartAlong = fWrapCropTop;
        fSourceAlong = fSourceHeight;
        fCropFraction = (fWrapCropBottom - fWrapCropTop) / float(fSourceHeight);
        fCropLength = fCropBottom - fCropTop;
        fSourceAcross = fSourceWidth;
    }
    fCropCenterAlong = float(fSourceAlong) / 2;
    fCropCenterAcross = float(fSourceAcross) / 2;
    if (fCropped) {
        const float middleH = (fWrapCropLeft + fWrapCropRight) / 2;
        const float middleV = (fWrapCropTop + fWrapCropBottom) / 2;
        fCropCenterAlong = fHorizontalAxis ? middleV : middleH;
        fCropCenterAcross = fHorizontalAxis ? middleH : middleV;
    }

    const bool doubled = fFieldRendering && !fHorizontalAxis;
    fFieldAxialOffset = doubled ? 2 * fAxialOffset : fAxialOffset;
    fFieldScaleY = doubled ? 2 * fScaleY : fScaleY;

    fCropCenterFix24 = FloatToFix24(fCropCenterAlong);
    fCropStartFix24 = FloatToFix24(fCropStartAlong);
    fCropLengthFix24 = FloatToFix24(fCropLength);
    // Subtracted in 64 bits, since two 24.8 values of opposite sign can exceed 32 bits.
    fCropHalfFix24 = SInt32(std::int64_t(fCropCenterFix24) - fCropStartFix24);
    fCropCenterAcrossFix24 = FloatToFix24(fCropCenterAcross);
    // Shifting 16.16 down by 4 leaves 12 fraction bits, matching the division by 4096 in FixMul12.
    // A scale of 2 gives 32768 >> 4 = 2048, which halves a coordinate.
    fInvScaleYFix12 = FloatToFixed(1 / fFieldScaleY) >> 4;
    fAxialOffsetFix24 = FloatToFix24(fFieldAxialOffset);

    // Entries past the columns in use and those at the axis are never
    // written; they read as 0.
    const std::size_t columns = std::size_t(std::max(fMapWidth, 0L));
    fColumnLinearTerm.reset(new float[columns]());
    fColumnSinSqTerm.reset(new float[columns]());
    fColumnEyeCosSqTerm.reset(new float[columns]());

    fSpin = PositiveFmod(NotNaN(spin), 360);
    fSpinRadians = fSpin * kPi180;
    fSpinFixed = FloatToFixed(fSpinRadians);

    // The switch affects only the sine and cosine. The choice between tumbled and untumbled lines
    // tests fTumble, which keeps its value.
    if (tumbleEnabled) {
        const float t = fTumble * kPi180;
        fCosTumble = std::cos(t);
        fSinTumble = std::sin(t);
    } else {
        fCosTumble = 1;
        fSinTumble = 0;
    }
    fSinTumbleFixed = FloatToFixed(fSinTumble);
    fCosTumbleFixed = FloatToFixed(fCosTumble);
    // The untumbled columns read the table too.
    gFixedArcSinRadians.Initialize();

    // Only styles 0 and 2 depend on the fraction, and the comparison is exact: 0.999 is treated as
    // a partial wrap.
    const bool full = fWrapFraction == 1;
    switch (fWrapStyle) {
    case 0:
        fWrapMode = full ? 1 : 0;
        fValidityTest = full ? 2 : 3;
        break;
    case 1:
        fWrapMode = 1;
        fValidityTest = 2;
        break;
    case 2:
        fWrapMode = full ? 0 : 1;
        fValidityTest = 2;
        break;
    default:
        fWrapMode = 0;
        fValidityTest = 3;
        break;
    }
}

CylinderSupport::~CylinderSupport() = default;

// Gives 0 while the centre column is inside the map, otherwise minus its distance from the nearest
// map column. With a last column of 99, a centre at -5 gives -5 and one at 120 gives -21.
long CylinderSupport::TableOrigin() const {
    const long cx = fCenter.h;
    if (cx < 0)
        return cx;
    if (cx > fMapLastColumn)
        return fMapLastColumn - cx;
    return 0;
}

void CylinderSupport::SetupProjection(bool constantsOnly) {
    const float w = fWrapFraction, Sx = fScaleX;
    float R = float(fSourceAlong) * Sx / (kTwoPi / 2);
    // A smaller fraction enlarges the radius: 314 scaled pixels give about 100 for a full wrap and
    // about 200 for half. A fraction of 0 divides by zero and is caught by the range check below.
    R = ((1 - w) + w) * R / w;
    fRadius = R;
    // Beyond 24.8 the cylinder is too large to draw.
    const double R24 = double(R) * 256;
    // The comparisons are negated so that a NaN radius fails as well as one that is too large or
    // negative.
    if (!(R24 < 2147483647.0) || !(R24 >= 0)) {
        fValid = false;
        return;
    }
    fRadiusFix24 = TruncToSInt32(R24);
    fSourceRadius = R / Sx;
    if (fWrapStyle == 0)
        fSourceRadius *= 1 - 0.5f * w;
    fWrapCorrection = (1 - w) * 0.9672f + w;
    // Overwrites the input value, so call this once per object; a second call would take the
    // exponential again and move the eye. An input of 0 becomes 1/32, which puts the eye at about
    // 1.29 * R / Sx.
    fPerspective = std::exp(0.9f * fPerspective) / 32;
    float D = (std::exp(1.25f * fPerspective) + 0.25f) * R / Sx;
    const float cosSq = fCosTumble * fCosTumble;
    if (std::fabs(D * D * cosSq - R * R) < 0.01f)
        D = R * R / cosSq + 0.01f;
    fEyeDistance = D;
    // 24.8 shifted down by 4 leaves 4 fraction bits, so that FixMul12 with a 16.16 angle returns
    // 24.8. A scale of 100 is stored as 1600; one radian then gives 1600 * 65536 / 4096 = 25600,
    // or 100 pixels.
    fAngleScaleFix4 =
        TruncToSInt32(double(fSourceRadius * fCropFraction / fWrapCorrection) * 256) >> 4;
    fPartialWrap = w < 1;
    fEyeDistanceSq = D * D;
    fRadiusSq = R * R;
    fSinSqTumble = fSinTumble * fSinTumble;
    fSinCosTumble = fSinTumble * fCosTumble;
    fEyeCosSq = fEyeDistanceSq * cosSq;
    fQuadraticC = fEyeCosSq - fRadiusSq;
    fTwiceEyeCosSq = 2 * fEyeCosSq;
    if (constantsOnly)
        return;

    const long cx = fCenter.h, W = fMapWidth;
    const long L = TableOrigin();
    // The tables are indexed by distance from the centre column, so one entry serves the columns
    // on both sides and the longer side sets the count. Centre 30 in a map 100 wide needs max(31,
    // 70) = 70 entries. A centre outside the map is capped at the map width.
    fColumnCount = std::min(std::max(cx + 1, W - cx), W);
    for (long i = 0; i < fColumnCount; ++i) {
        // Zero only for the first entry with the centre inside the map. That entry cannot be
        // divided, so it gets a fixed large number in one table and keeps 0 in the other two.
        const float d = float(L - i);
        if (d != 0) {
            fColumnSinSqTerm[i] = fSinSqTumble / (d * d);
            fColumnEyeCosSqTerm[i] = fEyeDistanceSq * cosSq / (d * d);
            fColumnLinearTerm[i] = -fTwiceEyeCosSq / d;
        } else {
            fColumnSinSqTerm[i] = 12345679.0f;
        }
    }
    // Has to follow the projection constants above, because the column table is built from this
    // frame's geometry.
    if (fTumble == 0) {
        fColumnTable.reset(new UntumbleColumn[std::size_t(std::max(W, 0L))]());
        MakeUntumbleColumns();
    }
}

void CylinderSupport::SetupLights() {
    // Full ambient light alone leaves the picture as it is, so fLit stays false and the pixel pass
    // skips lighting.
    if (fAmbient == 100 && fDiffuse == 0 && fSpecular == 0)
        return;
    fLit = true;
    fShaded = fDiffuse != 0 || fSpecular != 0;
    if (fShaded) {
        const std::size_t width = std::size_t(std::max(fMapWidth, 0L));
        const SInt32 height = SInt32(std::max(fMapHeight, 0L));
        fLightStorage.reset(new std::byte[std::size_t(height) * width * sizeof(PointLightLevels)]);
        fLightLevels = reinterpret_cast<PointLightLevels*>(fLightStorage.get());
        // The storage is raw bytes, so each level must be constructed here before any line writes
        // to it. If the queue does not take the work, the calling thread constructs all lines
        // itself.
        auto start = [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y)
                for (std::size_t x = 0; x < width; ++x)
                    new (fLightLevels + std::size_t(y) * width + x) PointLightLevels();
        };
        if (height > 0 && !QueuedBands(GetHost(), height, start))
            start(0, height - 1);
        // Set only for diffuse or specular light; with ambient alone it stays null and LightStart
        // answers null.
        fActiveLightLevels = fLightLevels;
    }
    const RenderFace face = fFaces != 0 ? kRenderBack : kRenderFront;
    // For a rotated result the light position and centre are already in the intermediate image's
    // coordinates.
    fLight = std::make_unique<CylinderLight>(
        fAmbient, fDiffuse, fSpecular, fLightColor, fLightX, fLightY, fLightZ, fLightFalloff,
        fSpecularApply, MakeShortPoint(fCenter.v, fCenter.h), UInt8(fFieldRendering), fEyeDistance,
        face, fRadius, fAxialOffset, 0, fCosTumble, fSinTumble);
    // The lighter's levels run to 256; diffuse and specular only switch it.
    const bool back = fFaces == 1;
    fLineLighter = std::make_unique<LineLighter>(
        PercentToLighterLevel(fAmbient), back ? 0 : PercentToLightLevel(fDiffuse),
        back ? 0 : PercentToLightLevel(fSpecular), fLightColor, fSpecularApply);
}

ZKT_END_NAMESPACE
