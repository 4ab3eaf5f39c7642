/*
 * Holds the groundwork for drawing a textured sphere. Both constructors store their inputs and
 * call Setup, which derives the fixed-point scales, offsets and limits and allocates the buffers
 * that ReleaseBuffers frees. AnglesToSource relies on those values to turn a pair of sphere angles
 * into a texture position. Separately, Reset and SetSpan describe the columns covered in a row,
 * and ExtendSphereRowSpans then works out the ranges that join each row to its neighbours.
 */
#include "CommonSphereSupport.h"

#include "SphereMatrix.h"
#include "SphereRotation.h"
#include "SphereWrapping.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/WaveTable.h"
#include "image/PixWorld.h"
#include "render/resampling/LineLighter.h"

#include <algorithm>
#include <type_traits>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kDegrees16 = 65536;
constexpr float kSpanLimit = 1000000.0f;

SInt32 To24(float v) {
    return TruncToSInt32(static_cast<long double>(v) * 256.0L);
}

// a x k / 2^24 of a 16.16 angle and a 16.16 scale: 24.8 pixels. Scales of
// 0.25 and more take the float form, where the integer product could
// overflow.
SInt32 ScaleAngle(SInt32 a, SInt32 k) {
    // The mask is zero just for scales from 0 to below 0.25, so negative ones take the float form
    // too. The shifts by 4, 4 and 16 make up the division by 2^24: 90 degrees at 0.125 pixels per
    // degree is 368640 x 512 >> 16 = 2880, or 11.25 pixels.
    if ((k & 0x7FFFC000) == 0)
        return static_cast<SInt32>((static_cast<SInt64>(a >> 4) * (k >> 4)) >> 16);
    return TruncToSInt32(static_cast<double>(a) * (static_cast<double>(k) / 16777216.0));
}

// a - 90 degrees brought into -180..180 degrees.
SInt32 FromQuarterTurn(SInt32 a) {
    // 64 bits keep the subtraction from overflowing near the lowest angle. 300 degrees becomes 210
    // and then -150; exactly -180 and 180 both stay as they are.
    SInt64 v = SInt64(a) - 90 * kDegrees16;
    while (v < -180 * kDegrees16)
        v += 360 * kDegrees16;
    while (v > 180 * kDegrees16)
        v -= 360 * kDegrees16;
    return SInt32(v);
}

} // namespace

// Leaves the ranges empty: the starts are huge and the ends -1, so any real column wins when
// ExtendSphereRowSpans takes a minimum or maximum.
void SphereRowSpan::Reset() {
    active = edge = inside = paired = 0;
    first = fringeStart = pairStart = 999999;
    last = fringeEnd = pairInnerEnd = pairEnd = -1;
}

void SphereRowSpan::SetSpan(float firstColumn, float lastColumn) {
    active = edge = inside = 1;
    // Keeps columns within a million either way, so that the later steps of one column can't
    // overflow. The upper limit applies before the conversion to an integer, the lower one after
    // it.
    auto limit = [](float v) {
        SInt32 c = TruncToSInt32(std::min(v, kSpanLimit));
        return c < -999999 ? -1000000 : c;
    };
    first = limit(firstColumn);
    last = limit(lastColumn);
}

// Needs spans filled for the rows from firstRow to lastRow and room for rowCount + 1 entries, as
// row r is compared with r + 1 up to r = rowCount - 1. The column arrays, when given, need the
// same length. A negative lastRow means no covered rows and changes nothing.
void ExtendSphereRowSpans(SphereRowSpan* spans, long firstRow, long lastRow, long rowCount,
                          long lastColumn, long, const SInt32* minColumns,
                          const SInt32* maxColumns) {
    if (lastRow < 0)
        return;
    auto lastCol = SInt32(lastColumn);
    // The rows just outside the spans smooth the outline's top and bottom.
    auto neighbour = [lastCol](SphereRowSpan& s, const SphereRowSpan& from) {
        s.active = 1;
        s.inside = 0;
        s.fringeStart = from.first - 1;
        s.innerStart = std::min(from.last + 1, lastCol);
        s.fringeEnd = std::min(s.innerStart + 1, lastCol);
    };
    if (firstRow > 0 && spans[firstRow].active)
        neighbour(spans[firstRow - 1], spans[firstRow]);
    if (lastRow < rowCount && spans[lastRow].active) {
        SphereRowSpan& below = spans[lastRow + 1];
        neighbour(below, spans[lastRow]);
        // The row below is marked as an edge but not as active, unlike the row above.
        below.active = 0;
        below.edge = 1;
    }
    // Starts one row early, so that the pair range of firstRow - 1 exists when the next loop reads
    // it.
    for (long r = std::max(firstRow - 1, 0L); r <= std::min(lastRow, rowCount - 1); ++r) {
        SphereRowSpan& s = spans[r];
        const SphereRowSpan& n = spans[r + 1];
        // Both rows must be wider than one column to count as paired. The overlap holds the
        // columns they share, the pair range those of either plus one on each side: 10 to 20 and 8
        // to 22 give an overlap of 10 to 20 and a pair range of 7 to 23.
        if (s.inside && n.inside && s.first != s.last && n.first != n.last) {
            s.paired = 1;
            s.active = 1;
            s.overlapStart = std::max(s.first, n.first);
            s.overlapEnd = std::min(s.last, n.last);
            s.pairStart = std::min(s.first, n.first) - 1;
            s.pairEnd = std::min(std::max(s.last, n.last) + 1, lastCol);
        } else {
            s.paired = 0;
            if (!s.inside && !n.inside) {
                s.active = 0;
            } else if (!s.inside) {
                s.pairStart = n.first - 1;
                s.pairEnd = n.last + 1;
            } else if (!n.inside) {
                s.pairStart = s.first - 1;
                s.pairEnd = s.last + 1;
            } else {
                s.pairStart = std::min(s.first, n.first) - 1;
                s.pairEnd = std::max(s.last, n.last) + 1;
            }
            s.overlapStart = s.pairEnd;
        }
        if (minColumns) {
            s.fringeStart = std::min({s.fringeStart, minColumns[r], minColumns[r + 1]});
            s.fringeEnd = std::max({s.fringeEnd, maxColumns[r], maxColumns[r + 1]});
        }
        s.pairStart = std::max(s.pairStart, SInt32(0));
    }
    // A row belongs to two pairs, with the row below and the row above, so its fringe has to cover
    // both pair ranges. Ranges of 5 to 25 here and 7 to 27 above give a fringe from 5 to 28.
    for (long r = firstRow; r <= lastRow; ++r) {
        SphereRowSpan& s = spans[r];
        s.fringeStart = s.pairStart;
        s.fringeEnd = s.pairEnd + 1;
        if (r > 0 && s.active) {
            s.fringeStart = std::min(s.fringeStart, spans[r - 1].pairStart);
            s.fringeEnd = std::max(s.fringeEnd, spans[r - 1].pairEnd + 1);
        }
        s.innerStart = s.fringeStart;
    }
    for (long r = 0; r < rowCount; ++r) {
        SphereRowSpan& s = spans[r];
        SphereRowSpan& n = spans[r + 1];
        if (s.active)
            n.edge = 1;
        // The inner range lies in the overlaps of two successive pairs, less the last column:
        // overlaps of 10 to 20 and 12 to 18 give 12 to 17. Other rows keep the empty range from
        // Reset. Going downwards matters, as the previous round may have set s.edge.
        if (s.inside && s.edge && s.paired && n.paired) {
            s.pairInnerStart = std::max(s.overlapStart, n.overlapStart);
            s.pairInnerEnd = std::min(n.overlapEnd - 1, s.overlapEnd - 1);
        }
    }
}

CommonSphereSupport::CommonSphereSupport(Host* host, const SphereDistortionData* data,
                                         PixWorld* texture, PixWorld* destination, bool composite,
                                         bool externalPoints)
    : HostDependent(host) {
    typedef SphereDistortionData D;
    fComposite = composite;
    fExternalPoints = externalPoints;
    fWrapMode = data->GetWrapping();
    fRectLeft = data->GetFloat(D::kCropLeft);
    fRectTop = data->GetFloat(D::kCropTop);
    fRectRight = data->GetFloat(D::kCropRight);
    fRectBottom = data->GetFloat(D::kCropBottom);
    fTextureLeft = TruncToSInt32(fRectLeft);
    fTextureTop = TruncToSInt32(fRectTop);
    fTextureRight = TruncToSInt32(fRectRight);
    fTextureBottom = TruncToSInt32(fRectBottom);
    fOpacity = long(TruncToSInt64(data->GetFloat(D::kOpacity)));
    fRadius = data->GetFloat(D::kRadius);
    fEyeDistance = data->GetFloat(D::kCameraDistance);
    fDiscRadius = data->GetFloat(D::kDiscRadius);
    fRenderFace = RenderFace(data->GetFaceMode());
    fWrapFraction = data->GetFloat(D::kWrapFraction);
    fPolarOffset = data->GetFloat(D::kPolarOffset);
    fLongitudeOffset = data->GetFloat(D::kLongitudeOffset);
    fRowsPerRadian = data->GetFloat(D::kRowsPerRadian);
    fColumnsPerRadian = data->GetFloat(D::kColumnsPerRadian);
    fAngleX = data->GetFloat(D::kXAngle);
    fAngleY = data->GetFloat(D::kYAngle);
    fAngleZ = data->GetFloat(D::kZAngle);
    // This points into data, which must outlive any use of the matrix. Being set, it also tells
    // Setup to take the sizes from the images and to build no matrix or rotation of its own.
    fExternalMatrix = &data->matrix;
    fPerLineMode = true;
    Setup(texture, destination);
}

CommonSphereSupport::CommonSphereSupport(
    Host* host, float radius, float eyeDistance, long destHeight, long destWidth,
    long textureHeight, long textureWidth, float discRadius, RenderFace face, long imageCentre,
    float wrapFraction, float polarOffset, float longitudeOffset, float rowsPerRadian,
    float columnsPerRadian, ShapeWrapping wrapping, PixWorld* texture, float angleX, float angleY,
    float angleZ, float left, float top, float right, float bottom, PixWorld* destination,
    bool composite, unsigned short opacity)
    : HostDependent(host) {
    fRadius = radius;
    fEyeDistance = eyeDistance;
    fDestHeight = destHeight;
    fDestWidth = destWidth;
    fTextureHeight = textureHeight;
    fTextureWidth = textureWidth;
    fDiscRadius = discRadius;
    fRenderFace = face;
    // imageCentre packs two signed 16-bit numbers, the row in the low half and the column in the
    // high half: 0x00640032 is row 50, column 100.
    fImageCentreRow = SInt16(imageCentre & 0xFFFF);
    fImageCentreColumn = SInt16((imageCentre >> 16) & 0xFFFF);
    fWrapFraction = wrapFraction;
    fPolarOffset = polarOffset;
    fLongitudeOffset = longitudeOffset;
    fRowsPerRadian = rowsPerRadian;
    fColumnsPerRadian = columnsPerRadian;
    fWrapMode = wrapping;
    fAngleX = angleX;
    fAngleY = angleY;
    fAngleZ = angleZ;
    fRectLeft = left;
    fRectTop = top;
    fRectRight = right;
    fRectBottom = bottom;
    fTextureLeft = TruncToSInt32(left);
    fTextureTop = TruncToSInt32(top);
    fTextureRight = TruncToSInt32(right);
    fTextureBottom = TruncToSInt32(bottom);
    fComposite = composite;
    fOpacity = opacity;
    Setup(texture, destination);
}

CommonSphereSupport::~CommonSphereSupport() {
    ReleaseBuffers();
}

// Setting each pointer to null makes a second call harmless. Only the array of row pointers is
// freed, as the pixels belong to the texture.
void CommonSphereSupport::ReleaseBuffers() {
    // Raw storage of trivially destroyed levels (see OldSphereSupport).
    static_assert(std::is_trivially_destructible_v<PointLightLevels>);
    ::operator delete[](fLightLevels);
    fLightLevels = nullptr;
    delete[] fRowSpans;
    fRowSpans = nullptr;
    delete fSphereMatrix;
    fSphereMatrix = nullptr;
    delete fRotation;
    fRotation = nullptr;
    delete fDistortionMap;
    fDistortionMap = nullptr;
    delete fLineLighter;
    fLineLighter = nullptr;
    delete[] fTextureRows;
    fTextureRows = nullptr;
}

void CommonSphereSupport::Setup(PixWorld* texture, PixWorld* destination) {
    fTexture = texture;
    fDestination = destination;
    if (fExternalMatrix) {
        // The layer form reads both sizes from the images.
        fTextureWidth = texture ? texture->Width() : 0;
        fTextureHeight = texture ? texture->Height() : 0;
        fDestWidth = destination ? destination->Width() : 0;
        fDestHeight = destination ? destination->Height() : 0;
        fImageCentreRow = SInt16(fDestHeight / 2);
        fImageCentreColumn = SInt16(fDestWidth / 2);
    }
    try {
        gArcCos.Initialize();
        gArcTan.Initialize();
        gFixedArcTanDegrees.Initialize();
        gFixedArcCosDegrees.Initialize();
        fHighQuality = GetQuality() == 2;
        MakeWavetable(gSineWaveTable, kSineWave, false);

        // One more column and row than the destination has pixels, since the map holds pixel
        // corners.
        fDistortionMap = new FixedDistortionMap(false, fDestWidth + 1, fDestHeight + 1, false,
                                                false, kFilterQualityNone, false, false);
        if (!fExternalPoints)
            fDistortionMap->AllocatePointsInBands(GetHost());
        fFieldRendering = GetFieldRendering();

        const long rows =
            texture && texture->Valid() ? std::min<long>(fTextureHeight, texture->Height()) : 0;
        // Limited to the rows the image really has; a missing or invalid texture gives 0. The
        // array still gets one null entry in that case.
        fTextureRowCount = rows;
        fTextureRows = new const EnginePixel*[std::max(rows, 1L)]();
        for (long r = 0; r < rows; ++r)
            fTextureRows[r] = texture->LineStart(SInt32(r));

        fMapWidth = fDestWidth + 1;
        fMapHeight = fDestHeight + 1;
        fLastColumn = fDestWidth;
        fLastRow = fDestHeight;
        fRowSpans = new SphereRowSpan[fMapHeight];

        const bool repeats = fWrapMode != kWrapAround && fWrapMode != kWrapFront;
        // A partial wrap exists only in the repeating modes; in the other two the fraction instead
        // blends density and origin further down.
        fPartialWrap = fWrapFraction < 1 && repeats;
        fWrapVertically =
            (fWrapFraction == 1.0f || fWrapMode == kWrapTile) && fWrapMode != kWrapFront;
        fWrapModeAround = fWrapMode == kWrapAround;

        const float angleX = fAngleX + 90;
        const float angleZ = fAngleZ + (fWrapModeAround ? 90.0f : 180.0f);
        const float base = fWrapModeAround ? 180.0f : 90.0f;
        // Twice the angle from the base, in 16.16 degrees: with kWrapAround and a Z angle of 30 it
        // is 2 x (180 - 30) = 300 degrees.
        fSpinReference = RoundHalfUpToSInt32((2 * (base - fAngleZ)) * 65536.0L);
        {
            const Matrix4 orientation(GetHost(), angleX, fAngleY, angleZ,
                                      ShortRect(0, 0, SInt16(fDestHeight), SInt16(fDestWidth)));
            if (!fExternalMatrix) {
                fSphereMatrix = new SphereMatrix(orientation);
                fRotation = new SphereRotation(angleX, fAngleY, angleZ);
            }
        }

        fRectWidth = fRectRight - fRectLeft;
        fRectHeight = fRectBottom - fRectTop;
        // Share of the texture that the crop covers; an empty texture gives 0 instead of a
        // division by zero.
        const float u = fTextureWidth ? fRectWidth / float(fTextureWidth) : 0.0f;
        const float v = fTextureHeight ? fRectHeight / float(fTextureHeight) : 0.0f;
        if (repeats) {
            fColumnsPerRadian *= u;
            fRowsPerRadian *= v;
            fOriginX = fRectLeft;
            fOriginY = fRectTop;
        } else {
            // Blends between the whole texture at 0 and the crop at 1. A crop of half the width
            // starting at column 100, with a fraction of 0.5, scales the density by 0.75 and puts
            // the origin at 50.
            const float f = fWrapFraction;
            fColumnsPerRadian *= u * f + 1 - f;
            fRowsPerRadian *= v * f + 1 - f;
            fOriginX = fRectLeft * f;
            fOriginY = fRectTop * f;
        }

        fRectLeft24 = To24(fRectLeft);
        fRectTop24 = To24(fRectTop);
        fOriginX24 = To24(fOriginX);
        fOriginY24 = To24(fOriginY);
        fTextureWidth24 = To24(float(fTextureWidth));
        fHalfWidth24 = fTextureWidth24 / 2;
        fTextureHeight24 = To24(float(fTextureHeight));
        // Last 24.8 position still inside the texture: 640 columns are 163840, so the limit is
        // 163839.
        fTextureRight24 = fTextureWidth24 - 1;
        fTextureBottom24 = fTextureHeight24 - 1;
        fRectBottomLimit24 = To24(fRectBottom) - 1;
        fRectWidth24 = To24(fRectWidth);
        fRectHeight24 = To24(fRectHeight);
        // Converts from radians to 16.16 degrees, the units ScaleAngle expects: 57.2958 rows per
        // radian is one row per degree, or 65536. It has to follow the crop adjustment of both
        // densities above.
        fPolarScale =
            RoundHalfUpToSInt32(static_cast<long double>(fRowsPerRadian) * kPi180 * 65536.0L);
        fLongitudeScale =
            RoundHalfUpToSInt32(static_cast<long double>(fColumnsPerRadian) * kPi180 * 65536.0L);
        fPolarOffset16 =
            RoundHalfUpToSInt32(static_cast<long double>(fPolarOffset) * k180Pi * 65536.0L);
        fLongitudeOffset16 =
            RoundHalfUpToSInt32(static_cast<long double>(fLongitudeOffset) * k180Pi * 65536.0L);
        // Squaring a float beyond about 1.8e19 would give infinity, so very large radii share one
        // finite square.
        fDiscRadiusSquare = fDiscRadius >= 1e10f ? 1e20f : fDiscRadius * fDiscRadius;
        fRadiusSquare = fRadius * fRadius;
        fEyeDistanceSquare = fEyeDistance * fEyeDistance;
        fEyeTerm = fEyeDistanceSquare - fRadiusSquare;

        fEmptyRectangle = fRectBottom <= fRectTop || fRectRight <= fRectLeft;
        // A difference of up to a hundredth of a pixel still counts as the full size, which
        // absorbs rounding in the crop edges.
        fCropped = !(std::fabs(float(fTextureWidth) - fRectWidth) <= 0.01f &&
                     std::fabs(float(fTextureHeight) - fRectHeight) <= 0.01f);

        fEdgeRadius = fRadius * 1.002f;
        fNegativeRadius = -fRadius;
        fEdgeRadius24 = To24(fEdgeRadius);
    } catch (...) {
        // The destructor doesn't run when a constructor throws, so what was allocated so far must
        // be freed here. This needs the pointers not yet assigned to be null.
        ReleaseBuffers();
        throw;
    }
}

// Takes 16.16 degrees, the polar angle first and the longitude second, and returns the row and
// column in 24.8 pixels. Outside kWrapTile the row isn't wrapped or limited, and in the default
// case neither is the column, so a result may lie outside the texture.
void CommonSphereSupport::AnglesToSource(const SInt32 angles[2], SInt32 out[2]) const {
    // A mode the effects never pass behaves as wrapping around.
    const ShapeWrapping mode =
        fWrapMode >= kWrapAround && fWrapMode <= kWrapTile ? fWrapMode : kWrapAround;
    // Setup derives fPartialWrap from the raw mode, where an unknown value counts as repeating.
    // Testing the replaced mode keeps such a value on the kWrapAround path.
    const bool partial = fPartialWrap && mode != kWrapAround && mode != kWrapFront;
    const SInt32 row = ScaleAngle(angles[0] - fPolarOffset16, fPolarScale);
    // A partial wrap is laid out from the middle of the texture, which falls at 90 degrees. With
    // 400 columns and one per degree, 90 degrees gives column 200 and 300 degrees gives 200 - 150
    // = 50.
    const SInt32 col = partial
                           ? fHalfWidth24 + ScaleAngle(FromQuarterTurn(angles[1]), fLongitudeScale)
                           : ScaleAngle(angles[1] - fLongitudeOffset16, fLongitudeScale);
    // Repeats have the period of the crop, counted from 0; the crop's origin is added only after
    // wrapping, as adding it earlier would shift the seam.
    const SInt32 width = fCropped ? fRectWidth24 : fTextureWidth24;
    switch (mode) {
    case kWrapOneWayRepeat:
        out[1] = PositiveModulo(col, width);
        break;
    case kWrapBackAndForthRepeat:
        out[1] = SphereMirror(col, width);
        break;
    case kWrapTile:
        out[1] = PositiveModulo(col, width);
        out[0] =
            fCropped ? PositiveModulo(row, fRectHeight24) : PositiveModulo(row, fTextureHeight24);
        if (fCropped) {
            out[0] += fRectTop24;
            out[1] += fRectLeft24;
        }
        return;
    default:
        out[1] = col;
        break;
    }
    out[0] = row;
    if (fCropped) {
        out[0] += fOriginY24;
        out[1] += fOriginX24;
    }
}

ZKT_END_NAMESPACE
