/*
 * Works out where on the texture the destination pixels of a perspective sphere look, and how
 * strongly a point light reaches them. ComputeGeometry drives it: row spans first, then a table of
 * sight-line intersections for one eighth of the image plane, then the rows that read that table,
 * and last the pixels round the outline, which are computed without it. Points are relative to the
 * sphere's centre, x to the left, y up and z towards the eye, in 1/256 pixels where they are
 * integers. Mirror symmetry is used where rotation, crop and centre allow it.
 */
#include "OldSphereSupport.h"

#include "SphereGeometryProcess.h"
#include "SphereMatrix.h"
#include "SphereRotation.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/LookupTables.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "render/particles/ParticleMemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kMemFull = -108;
constexpr float kPi = 3.14159265358979f;
constexpr SInt32 kFullTurn16 = 360 * 65536;
// Percent to light level. The line lighter works on 256 as full light in
// both builds, so its levels keep the 8-bit scale.
constexpr float kLevelPerPercent = 2.565f;

SInt32 RoundHalfAway(float v) {
    return TruncToSInt32(v > 0 ? v + 0.5f : v - 0.5f);
}

float Length(const float v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float Dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

OldSphereSupport::OldSphereSupport(
    Host* host, float radius, float eyeDistance, long destHeight, long destWidth,
    long textureHeight, long textureWidth, float discRadius, RenderFace face, long imageCentre,
    float wrapFraction, float polarOffset, float longitudeOffset, float rowsPerRadian,
    float columnsPerRadian, ShapeWrapping wrapping, PixWorld* texture, float angleX, float angleY,
    float angleZ, float ambient, float diffuse, float specular, Pix32 lightColour, float lightX,
    float lightY, float lightZ, float specularExponent, SpecularApplyMode specularMode,
    float offsetX, float offsetY, float left, float top, float right, float bottom,
    PixWorld* destination, bool composite, unsigned short opacity, bool suppressSubPixel)
    : CommonSphereSupport(host, radius, eyeDistance, destHeight, destWidth, textureHeight,
                          textureWidth, discRadius, face, imageCentre, wrapFraction, polarOffset,
                          longitudeOffset, rowsPerRadian, columnsPerRadian, wrapping, texture,
                          angleX, angleY, angleZ, left, top, right, bottom, destination, composite,
                          opacity) {
    try {
        fOffsetX = offsetX;
        fOffsetY = offsetY;
        // MapMirroredLines picks its row mapping by this case. No rotation, spin and tumble reuse
        // mirrored pixels; a pure rotate takes the general path.
        if (angleX == 0 && angleY == 0 && angleZ == 0)
            fRotationCase = kNoRotation;
        else if (angleX == 0 && angleY == 0)
            fRotationCase = kSpinOnly;
        else if (angleX == 0 && angleZ == 0)
            fRotationCase = kRotateOnly;
        else if (angleY == 0 && angleZ == 0)
            fRotationCase = kTumbleOnly;
        else
            fRotationCase = kGeneralRotation;

        // Whole-picture symmetry needs a practically centred sphere, even sizes, so that halving
        // them loses nothing, and a texture of the destination's size.
        fSymmetric = std::fabs(offsetX) <= 0.01f && std::fabs(offsetY) <= 0.01f &&
                     destWidth % 2 == 0 && destHeight % 2 == 0 && textureWidth == destWidth &&
                     textureHeight == destHeight;
        if (fSymmetric) {
            fCentreRow = fImageCentreRow;
            fCentreColumn = fImageCentreColumn;
            fCentreX = fCentreColumn;
            fCentreY = fCentreRow;
            fSubPixelCentre = false;
        } else {
            // A width of 640 and an offset of 3.3 give 323.3: the sphere is mapped about column
            // 323, and 0.3 is kept as the fraction for the final shift.
            fCentreX = float(destWidth) / 2.0f + offsetX;
            fCentreY = float(destHeight) / 2.0f + offsetY;
            fCentreColumn = SInt16(RoundHalfAway(fCentreX));
            fCentreRow = SInt16(RoundHalfAway(fCentreY));
            fSubPixelCentre = fHighQuality && !suppressSubPixel &&
                              (std::fabs(fCentreX - fCentreColumn) > 0.01f ||
                               std::fabs(fCentreY - fCentreRow) > 0.01f);
            if (fSubPixelCentre) {
                fFractionX = fCentreX - fCentreColumn;
                fFractionY = fCentreY - fCentreRow;
                // The final nudge composites.
                fComposite = false;
            }
            fCentreX = fCentreColumn;
            fCentreY = fCentreRow;
            // The mirrored mapping measures rows from the image centre, which need not be the
            // sphere's centre here.
            fRotationCase = kGeneralRotation;
        }
        // Unrotated and spun rows are mirrored by flipping positions about the whole texture,
        // which doesn't hold for a cropped rectangle.
        if (fCropped && (fRotationCase == kNoRotation || fRotationCase == kSpinOnly))
            fRotationCase = kGeneralRotation;

        // Ambient 100 without diffuse or specular leaves the texture as it is.
        fLightingNeeded = !(ambient == 100 && diffuse == 0 && specular == 0);
        fPerPixelLighting = face == kRenderFront && (diffuse != 0 || specular != 0);
        if (fLightingNeeded) {
            // Zeroed: faces without per-pixel light get no diffuse or specular.
            // The rows are zeroed in bands (their first touches are the
            // costly part); the release hands the storage back as it came.
            const size_t width = size_t(std::max(fMapWidth, 0L));
            const SInt32 height = SInt32(std::max(fMapHeight, 0L));
            fLightLevels = static_cast<PointLightLevels*>(::operator new[](
                std::max<size_t>(width * size_t(height), 1) * sizeof(PointLightLevels)));
            auto zero = [&](SInt32 first, SInt32 last) {
                std::uninitialized_value_construct_n(fLightLevels + size_t(first) * width,
                                                     size_t(last - first + 1) * width);
            };
            if (!QueuedBands(GetHost(), height, zero) && height > 0)
                zero(0, height - 1);
            const float fieldScale = fFieldRendering ? 2.0f : 1.0f;
            // Light and eye are placed relative to the sphere's centre. x grows to the left, so a
            // light at column 100 with the centre at 320 has x = 220. lightZ counts from the
            // sphere's nearest point, hence the added radius. Field rows are doubled to match the
            // column scale.
            fLight[0] = fCentreColumn - lightX;
            fLight[1] = (fCentreRow - lightY) * fieldScale;
            fLight[2] = lightZ + radius;
            fEye[0] = float(fCentreColumn - fImageCentreColumn);
            fEye[1] = float(fCentreRow - fImageCentreRow) * fieldScale;
            fEye[2] = eyeDistance;
            fAmbientLevel = TruncToSInt32(ambient * kLevelPerPercent);
            const bool inside = face == kRenderBack;
            fDiffuseLevel = inside ? 0 : TruncToSInt32(diffuse * kLevelPerPercent);
            fSpecularLevel = inside ? 0 : TruncToSInt32(specular * kLevelPerPercent);
            fLineLighter = new LineLighter(fAmbientLevel, fDiffuseLevel, fSpecularLevel,
                                           lightColour, specularMode);
            if (fSpecularLevel != 0) {
                // Entry i is (i / 100)^exponent in 16.16, limited to 1: with an exponent of 2,
                // entry 50 is 16384. Entries past 100 let the lookup interpolate for cosines that
                // come out slightly above 1.
                fSpecularCurve = new SInt32[kCurveEntries];
                for (int i = 0; i < kCurveEntries; ++i)
                    fSpecularCurve[i] = TruncToSInt32(
                        std::min(std::pow(i * 0.01, double(specularExponent)), 1.0) * 65536 + 0.5);
            }
        }
    } catch (...) {
        ReleaseBuffers();
        throw;
    }
}

OldSphereSupport::~OldSphereSupport() {
    ReleaseBuffers();
}

// Both pointers are cleared, so a second call, or one after ComputeGeometry has dropped the table,
// deletes nothing twice.
void OldSphereSupport::ReleaseBuffers() {
    delete[] fSpecularCurve;
    fSpecularCurve = nullptr;
    delete[] fTable;
    fTable = nullptr;
}

// Returns false when the table was cancelled or the line group was not valid. A sphere outside the
// picture or an empty rectangle gives true, with the row spans already marked inactive.
bool OldSphereSupport::ComputeGeometry() {
    const long a = std::max<long>(fCentreColumn, fDestWidth - fCentreColumn);
    long b = std::max<long>(fCentreRow, fDestHeight - fCentreRow);
    if (fFieldRendering)
        b *= 2;
    // The table has to reach the farther image edge or the disc's rim, whichever is nearer. Centre
    // (320, 240) in 640 by 480 with a disc radius of 150.7 gives 150 + 2 = 152 entries a side.
    fTableSize = TruncToSInt32(std::min(float(std::max(a, b)), fDiscRadius)) + 2;
    fTableSize = std::max(fTableSize, 2L);
    fTableSquare = fTableSize * fTableSize;
    fDiscRadiusSquare = fDiscRadius >= 1e10f ? 1e20f : fDiscRadius * fDiscRadius;
    ComputeRowSpans();
    if (fEmptyRectangle || fFirstRow >= fDestHeight || fLastDiscRow < 0)
        return true;
    BuildIntersectionTable();
    if (fCancelled) {
        delete[] fTable;
        fTable = nullptr;
        return false;
    }
    // The rows read fTable, so it is released after Process; the edge pixels don't use it.
    SphereGeometryProcess process(GetHost(), this);
    process.Process();
    if (!process.LineGroupValid())
        return false;
    delete[] fTable;
    fTable = nullptr;
    MapEdgePixels();
    return true;
}

// Entry (i, j) with j <= i is where the sight line through the image point i pixels along one axis
// and j along the other meets the sphere. PixelPoint gets the other seven eighths of the plane by
// swapping and negating. Entries with j > i stay zero.
void OldSphereSupport::BuildIntersectionTable() {
    const long n = fTableSize;
    if (!ParticleBytesFit(SInt64(n) * n, SInt64(sizeof(TablePoint))))
        throw LException(kMemFull);
    delete[] fTable;
    fTable = new (std::nothrow) TablePoint[size_t(n) * size_t(n)]();
    if (fTable == nullptr)
        throw LException(kMemFull);
    const float R = fRadius, D = fEyeDistance;
    const float d2 = D * D;
    const SInt32 r256 = TruncToSInt32(R * 256);
    // Row 0 would divide by i = 0 below. x and y are 1/256 pixel instead of 0, which leaves the
    // arctangent a direction.
    fTable[0] = {1, 1, fRenderFace == kRenderFront ? r256 : -r256};
    // Rows 1 .. n - 1, band row r being table row r + 1: the progress asked
    // before every 64th table row, in order on this thread; the rows in bands.
    auto stop = [&](SInt32 r) {
        if ((r + 1) % 64 != 0 || GetHost() == nullptr)
            return false;
        fCancelled = GetHost()->ProgressReport(0, 0);
        return fCancelled;
    };
    auto rows = [&](SInt32 first, SInt32 last) {
        for (long i = long(first) + 1; i <= long(last) + 1; ++i) {
            const float fi = float(i);
            for (long j = 0; j <= i; ++j) {
                const float fj = float(j);
                // The hit lies the share g / i of the way from the eye to the image point, and a
                // distance of R from the centre makes that a quadratic in g. For R = 100, D = 200,
                // i = 100, j = 0 on the front: k = 50000, g = (4000000 - 1000000) / 50000 = 60 and
                // z = 200 * (1 - 0.6) = 80, which is on the sphere.
                const float k = d2 + fi * fi + fj * fj;
                const float di = d2 * fi;
                float q = di * di - fi * fi * k * (d2 - R * R);
                // Negative when the sight line misses the sphere; 0 then gives the line's closest
                // point to the centre.
                q = std::max(q, 0.0f);
                const float g =
                    fRenderFace == kRenderFront ? (di - std::sqrt(q)) / k : (di + std::sqrt(q)) / k;
                fTable[i * n + j] = {TruncToSInt32(256 * fj * g / fi), TruncToSInt32(256 * g),
                                     TruncToSInt32(256 * D * (1 - g / fi))};
            }
        }
    };
    StoppableBands(GetHost(), SInt32(n - 1), stop, rows);
}

// Covered rows get their chord first. The rows touching the disc, the fringes and the row pairs
// are derived afterwards, in that order, since each of these steps reads the first and last
// columns of neighbouring rows.
void OldSphereSupport::ComputeRowSpans() {
    const float r = fFieldRendering ? fDiscRadius / 2 : fDiscRadius;
    const long h = fDestHeight, w = fDestWidth;
    const long cr = fCentreRow, cc = fCentreColumn;
    // The limit of 1e9 keeps the value within SInt32 before it is truncated.
    fFirstRow = std::max<long>(cr - TruncToSInt32(std::min(r, 1e9f)), 0);
    const float lastSum = float(cr) + std::min(r, 1e9f);
    fLastDiscRow = lastSum >= 0 ? TruncToSInt32(lastSum) : -1;
    // The last row may be h itself, one below the picture, so fRowSpans has to reach that index.
    fLastDiscRow = std::min(fLastDiscRow, h);
    for (long y = 0; y < fMapHeight; ++y) {
        SphereRowSpan& s = fRowSpans[y];
        s.active = s.edge = s.inside = 0;
    }
    if (fFirstRow >= h || fLastDiscRow < 0 || fEmptyRectangle)
        return;
    const long firstRow = fFirstRow, lastRow = fLastDiscRow;
    auto distance = [&](long y) {
        const long d = std::labs(y - cr);
        return fFieldRendering ? 2 * d : d;
    };
    for (long y = firstRow; y <= lastRow; ++y) {
        SphereRowSpan& s = fRowSpans[y];
        s.active = s.inside = 1;
        const float d = float(distance(y));
        // Half the chord at distance d: a disc radius of 100 and d = 60 give 80, so centre column
        // 320 yields 240..400.
        const float half = std::sqrt(std::max(fDiscRadiusSquare - d * d, 0.0f));
        const float halfLimited = std::min(half, 1e9f);
        s.first = SInt32(cc - TruncToSInt32(halfLimited));
        s.last = TruncToSInt32(std::min(float(cc) + halfLimited, 1e9f));
        if (fSymmetric) {
            s.first = std::max<SInt32>(s.first, 0);
            s.last = std::min<SInt32>(s.last, SInt32(w));
        }
        if (s.last < s.first || s.last < 0 || s.first > w + 1)
            s.active = s.inside = 0;
    }
    // A row next to the disc has no chord of its own and borrows the ends of the disc's first or
    // last row for its fringe.
    auto outside = [&](SphereRowSpan& s, const SphereRowSpan& from) {
        s.active = 1;
        s.inside = 0;
        s.fringeStart = from.first - 1;
        s.innerStart = std::min<SInt32>(from.last + 1, SInt32(w));
        s.fringeEnd = std::min<SInt32>(s.innerStart + 1, SInt32(w));
    };
    if (firstRow > 0 && fRowSpans[firstRow].active)
        outside(fRowSpans[firstRow - 1], fRowSpans[firstRow]);
    if (lastRow < h && fRowSpans[lastRow].active) {
        SphereRowSpan& below = fRowSpans[lastRow + 1];
        outside(below, fRowSpans[lastRow]);
        if (fHighQuality) {
            below.active = 0;
            below.edge = 1;
        }
    }
    for (long y = firstRow; y <= lastRow; ++y) {
        SphereRowSpan& s = fRowSpans[y];
        // The neighbour towards the centre is the wider one, and its ends set the fringe. A row
        // 240..400 beside one of 239..401 gets the fringe 238..402 and an innerStart of 239.
        const long n = y < cr ? y + 1 : y - 1;
        if (y == cr || n < 0 || n > h) {
            s.fringeStart = s.first - 1;
            s.innerStart = s.fringeStart;
            s.fringeEnd = s.last + 1;
        } else {
            const SphereRowSpan& ns = fRowSpans[n];
            s.fringeStart = ns.first - 1;
            s.innerStart = s.first - 1;
            s.fringeEnd = std::min<SInt32>(ns.last + 1, SInt32(w));
            if (ns.active && fHighQuality)
                s.edge = 1;
        }
    }
    if (!fHighQuality)
        return;
    // Compares each row with the one below: 240..400 and 239..401 share the inner columns 240..400
    // and reach 238..402 in all. It starts a row early because the row above the disc takes its
    // columns from the first covered row.
    for (long y = std::max(firstRow - 1, 0L); y <= std::min(lastRow, h - 1); ++y) {
        SphereRowSpan& s = fRowSpans[y];
        const SphereRowSpan& n = fRowSpans[y + 1];
        if (s.inside && n.inside && s.first != s.last && n.first != n.last) {
            s.paired = 1;
            s.active = 1;
            s.pairInnerStart = std::max(s.first, n.first);
            s.pairInnerEnd = std::min(s.last, n.last);
            s.pairStart = std::min(s.first, n.first) - 1;
            s.pairEnd = std::min<SInt32>(std::max(s.last, n.last) + 1, SInt32(w));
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
            s.pairInnerStart = s.pairEnd;
        }
        s.pairStart = std::max<SInt32>(s.pairStart, 0);
    }
    // The row under an active one joins the smoothing. The loop reads active and writes edge, so
    // the marks don't run on downwards.
    for (long y = 0; y < h; ++y)
        if (fRowSpans[y].active)
            fRowSpans[y + 1].edge = 1;
}

// A linear ramp across the rim by the distance of the pixel's centre: on the 8-bit scale 0 at
// radius + 0.7, 127 at the radius, 254 at radius - 0.7 and full a little further in.
EngineChannel OldSphereSupport::EdgeCoverage(long row, long column) const {
    float a = std::fabs(float(row) + 0.5f - float(fCentreRow));
    if (fFieldRendering)
        a *= 2;
    const float b = float(column) + 0.5f - float(fCentreColumn);
    const float d = std::sqrt(a * a + b * b);
    // Kept in 32 bits: a 16-bit value would wrap deep inside a large disc.
    const float v = (fDiscRadius + 0.7f - d) * 182;
    if (!(v >= 0))
        return 0;
    const SInt32 c = v >= 65536 ? 65536 : TruncToSInt32(v);
#if ZKT_IS_16BIT
    return EngineChannel(std::min<SInt32>(c * 128 > 0x8000 ? 0x8000 : c * 128, 0x8000));
#else
    return EngineChannel(std::min<SInt32>(c, 255));
#endif
}

// p lies on the sphere, so p / R is the surface normal and s / (R |l|) the cosine between normal
// and light. Where s is zero or negative the surface faces away from the light and both levels
// stay 0.
void OldSphereSupport::LightPoint(const float p[3], PointLightLevels* out) const {
    out->diffuse = out->specular = 0;
    const float l[3] = {fLight[0] - p[0], fLight[1] - p[1], fLight[2] - p[2]};
    const float s = Dot(l, p);
    if (s <= 0)
        return;
    const float R = fRadius;
    const float ll = Length(l);
    if (fDiffuseLevel != 0)
        out->diffuse = TruncToSInt32(float(fDiffuseLevel) * s / (R * ll));
    if (fSpecularLevel != 0 && fSpecularCurve != nullptr) {
        const float e[3] = {fEye[0] - p[0], fEye[1] - p[1], fEye[2] - p[2]};
        const float el = Length(e);
        // Cosine between the eye direction and the light mirrored at the normal: 2 (n.l)(n.e) -
        // l.e, with the lengths divided out.
        float c = 2 * s * Dot(e, p) / (R * ll * R * el) - Dot(e, l) / (ll * el);
        c = std::max(c, 0.0f);
        const SInt32 k = TruncToSInt32(std::min(c, 2.0f) * 100 * 65536 + 0.5f);
        // The limit of 108 keeps i + 1 at 109 or less. c = 0.625 gives 62.5, thus i = 62 and t =
        // 128, halfway between entries 62 and 63.
        const SInt32 i = std::min(k >> 16, 108);
        const SInt32 t = (k & 0xFFFF) >> 8;
        const SInt64 s16 =
            (SInt64(t) * fSpecularCurve[i + 1] + SInt64(256 - t) * fSpecularCurve[i]) >> 8;
        out->specular = SInt32((SInt64(fSpecularLevel) * s16) / 65536);
    }
}

void OldSphereSupport::LightFixedPoint(const SInt32 p[3], PointLightLevels* out) const {
    const float f[3] = {float(p[0] / 256.0), float(p[1] / 256.0), float(p[2] / 256.0)};
    LightPoint(f, out);
}

// The table's first index is the larger distance, so h and d change places when the pixel is
// farther from the centre sideways than vertically. Centre column 320, x = 310 and d = 4 read
// entry (10, 4), whose y becomes the pixel's x. The caller has already doubled d for field
// rendering.
void OldSphereSupport::PixelPoint(long x, long d, bool below, SInt32 p[3]) const {
    const long cc = fCentreColumn;
    const long h = std::labs(x - cc);
    auto entry = [this](long i, long j) -> const TablePoint& {
        const long last = fTableSize - 1;
        return fTable[std::min(i, last) * fTableSize + std::min(j, last)];
    };
    if (h > d) {
        const TablePoint& t = entry(h, d);
        p[0] = x < cc ? t.y : -t.y;
        p[1] = t.x;
        p[2] = t.z;
    } else {
        const TablePoint& t = entry(d, h);
        p[0] = x <= cc ? t.x : -t.x;
        p[1] = t.y;
        p[2] = t.z;
    }
    if (below)
        p[1] = -p[1];
}

// Expects a point in the texture's frame, with z along the polar axis. The longitude can round up
// to 360 degrees, which is brought back to 0.
void OldSphereSupport::StoreAngles(long row, long column, float x, float y, float z) {
    SInt32 longitude = TruncToSInt32((kPi - ArcTan2(y, x)) * k180Pi * 65536 + 0.5f);
    if (longitude >= kFullTurn16)
        longitude -= kFullTurn16;
    const SInt32 polar = TruncToSInt32(gArcCos.Lookup(z / fEdgeRadius) * k180Pi * 65536 + 0.5f);
    const SInt32 angles[2] = {polar, longitude};
    SInt32 out[2];
    AnglesToSource(angles, out);
    Fixed24Point* point = fDistortionMap->MapPoint(row, column);
    point->v = out[0];
    point->h = out[1];
}

void OldSphereSupport::StorePoint(long row, long column, const SInt32 q[3]) {
    StoreAngles(row, column, float(q[0] / 256.0), float(q[1] / 256.0), float(q[2] / 256.0));
}

// The same angles as in StoreAngles, but returned, so that MapRowSymmetric can derive the mirrored
// pixel's longitude from them.
void OldSphereSupport::PointAngles(const SInt32 q[3], SInt32 angles[2]) const {
    const float x = float(q[0] / 256.0), y = float(q[1] / 256.0), z = float(q[2] / 256.0);
    SInt32 longitude = TruncToSInt32((kPi - ArcTan2(y, x)) * k180Pi * 65536 + 0.5f);
    if (longitude >= kFullTurn16)
        longitude -= kFullTurn16;
    angles[0] = TruncToSInt32(gArcCos.Lookup(z / fEdgeRadius) * k180Pi * 65536 + 0.5f);
    angles[1] = longitude;
}

void OldSphereSupport::StoreSource(long row, long column, const SInt32 angles[2]) {
    SInt32 out[2];
    AnglesToSource(angles, out);
    Fixed24Point* point = fDistortionMap->MapPoint(row, column);
    point->v = out[0];
    point->h = out[1];
}

bool OldSphereSupport::InMap(long row, long column) const {
    return row >= 0 && row < fMapHeight && column >= 0 && column < fMapWidth;
}

// The light need not be symmetric, so its levels are computed for each mirrored point; what
// mirroring saves is the rotation.
void OldSphereSupport::LightMirrored(long row, long column, const SInt32 p[3], bool flipX,
                                     bool flipY) const {
    if (!fPerPixelLighting || !InMap(row, column))
        return;
    const SInt32 m[3] = {flipX ? -p[0] : p[0], flipY ? -p[1] : p[1], p[2]};
    LightFixedPoint(m, LevelsAt(row, column));
}

// The turns about one axis: a computed pixel of the left half gives its
// mirror across the centre column (and, unturned, across the centre row)
// without further geometry.
void OldSphereSupport::MapRowSymmetric(long row, long mirrorRow, long d, long first, long last) {
    const long c = fCentreColumn;
    const bool below = row > fCentreRow;
    const bool pairRows = fRotationCase != kTumbleOnly && mirrorRow != row && mirrorRow >= 0 &&
                          mirrorRow < fMapHeight;
    const SInt32 lastColumn24 = fTextureWidth24 - 1, lastRow24 = fTextureHeight24 - 1;
    first = std::max(first, 0L);
    last = std::min({last, c, fMapWidth - 1});
    for (long x = first; x <= last; ++x) {
        SInt32 p[3];
        PixelPoint(x, d, below, p);
        SInt32 q[3];
        switch (fRotationCase) {
        case kNoRotation:
            // The vertical axis becomes the polar axis. The centre of the front face gets
            // longitude 180 degrees with the wrap-around and 90 degrees with the other modes.
            if (fWrapMode == kWrapAround) {
                q[0] = p[2], q[1] = p[0], q[2] = p[1];
            } else {
                q[0] = -p[0], q[1] = p[2], q[2] = p[1];
            }
            break;
        case kSpinOnly:
            fRotation->TransformKeepY(q, p[0], p[1], p[2]);
            break;
        default:
            if (fWrapMode == kWrapAround)
                fRotation->TransformKeepX(q, p[0], p[1], p[2]);
            else
                fRotation->TransformNegateX(q, p[0], p[1], p[2]);
            break;
        }
        LightMirrored(row, x, p, false, false);
        SInt32 angles[2];
        PointAngles(q, angles);
        StoreSource(row, x, angles);
        const Fixed24Point here = *fDistortionMap->MapPoint(row, x);
        const long mirror = 2 * c - x;
        const bool mirrorIn = mirror != x && InMap(row, mirror);
        if (mirrorIn) {
            LightMirrored(row, mirror, p, true, false);
            if (fRotationCase == kNoRotation) {
                Fixed24Point* m = fDistortionMap->MapPoint(row, mirror);
                m->v = here.v;
                m->h = lastColumn24 - here.h;
            } else {
                // Mirroring turns the longitude into fSpinReference minus itself. The remainder
                // can be negative, so -30 degrees becomes 330.
                SInt32 turned[2] = {angles[0], (fSpinReference - angles[1]) % kFullTurn16};
                if (turned[1] < 0)
                    turned[1] += kFullTurn16;
                StoreSource(row, mirror, turned);
            }
        }
        if (!pairRows)
            continue;
        // The row below the centre: the same columns, the texture rows flipped.
        LightMirrored(mirrorRow, x, p, false, true);
        Fixed24Point* under = fDistortionMap->MapPoint(mirrorRow, x);
        under->v = lastRow24 - here.v;
        under->h = here.h;
        if (mirrorIn) {
            LightMirrored(mirrorRow, mirror, p, true, true);
            // Read back from the map, so the mirrored pixel of this row must have been stored
            // first.
            const Fixed24Point across = *fDistortionMap->MapPoint(row, mirror);
            Fixed24Point* m = fDistortionMap->MapPoint(mirrorRow, mirror);
            m->v = lastRow24 - across.v;
            m->h = across.h;
        }
    }
}

// The path without symmetry: each pixel goes through table, light, rotation and angles on its own.
void OldSphereSupport::MapRow(long row, long d, bool below, long first, long last) {
    if (row < 0 || row >= fMapHeight)
        return;
    first = std::max(first, 0L);
    last = std::min(last, fMapWidth - 1);
    for (long x = first; x <= last; ++x) {
        SInt32 p[3];
        PixelPoint(x, d, below, p);
        if (fPerPixelLighting)
            LightFixedPoint(p, LevelsAt(row, x));
        SInt32 q[3];
        fRotation->Transform(q, p[0], p[1], p[2]);
        StorePoint(row, x, q);
    }
}

// Both rows use the span and distance of the first, so they have to lie equally far from the image
// centre row.
void OldSphereSupport::MapMirroredLines(long row, long mirrorRow) {
    long d = std::labs(row - fImageCentreRow);
    if (fFieldRendering)
        d *= 2;
    const SphereRowSpan& s = fRowSpans[row];
    const bool mirrored = mirrorRow != row && mirrorRow >= 0 && mirrorRow < fMapHeight;
    if (fRotationCase == kNoRotation || fRotationCase == kSpinOnly) {
        MapRowSymmetric(row, mirrorRow, d, s.first, s.last);
        return;
    }
    // A tumble breaks the symmetry between upper and lower half, so each row is mapped separately
    // and just its left half is mirrored to the right.
    if (fRotationCase == kTumbleOnly) {
        MapRowSymmetric(row, row, d, s.first, s.last);
        if (mirrored)
            MapRowSymmetric(mirrorRow, mirrorRow, d, s.first, s.last);
        return;
    }
    MapRow(row, d, row > fCentreRow, s.first, s.last);
    if (mirrored)
        MapRow(mirrorRow, d, mirrorRow > fCentreRow, s.first, s.last);
}

// Distance counts from the sphere's own centre row here, and each row uses its own span, so the
// sphere may lie off the image centre.
void OldSphereSupport::MapLinesAboutCentre(long rowAbove, long rowBelow) {
    if (rowAbove > fDestHeight || rowBelow < 0)
        return;
    const long centre = fCentreRow;
    auto map = [&](long row) {
        if (row < 0 || row > fDestHeight)
            return;
        const SphereRowSpan& s = fRowSpans[row];
        if (!s.inside)
            return;
        long d = std::labs(row - centre);
        if (fFieldRendering)
            d *= 2;
        MapRow(row, d, row > centre, s.first, std::min<long>(s.last, fDestWidth));
    };
    map(rowAbove);
    if (rowBelow != rowAbove)
        map(rowBelow);
}

// The float path for the rim. The light needs p before the rotation, because the light's position
// is not turned with the sphere.
void OldSphereSupport::StoreFloatPoint(long row, long column, const float p[3]) {
    if (fPerPixelLighting)
        LightPoint(p, LevelsAt(row, column));
    const Vector3 q = fSphereMatrix->TransformPoint3XT(Vector3(p[0], p[1], p[2]));
    StoreAngles(row, column, q.x, q.y, q.z);
}

void OldSphereSupport::MapEdgePixels() {
    const long h = fDestHeight, w = fDestWidth;
    const long cr = fCentreRow, cc = fCentreColumn;
    // Height of the outline circle above the sphere's centre, towards the eye: R = 100 and D = 200
    // give 50.
    const float zs = fRadiusSquare / fEyeDistance;
    for (long k = 0;; ++k) {
        const long u = cr - k, lw = cr + k;
        const bool upperIn = u >= 0 && u <= h;
        const bool lowerIn = lw >= 0 && lw <= h;
        // With the centre row outside the picture neither row may have reached it yet; the walk
        // ends once both have passed beyond opposite ends.
        if (!upperIn && !lowerIn) {
            if (u < 0 && lw > h)
                break;
            continue;
        }
        const bool both = upperIn && lowerIn && u != lw;
        const long r = upperIn ? u : lw;
        const SphereRowSpan& s = fRowSpans[r];
        if (!s.active && !s.edge)
            continue;
        // Outside the disc's rows the left half is mapped up to the centre column, elsewhere just
        // up to innerStart; the mirror supplies the right side.
        const long a =
            (r < fFirstRow || r > fLastDiscRow) ? std::min(cc, w) : std::min<long>(s.innerStart, w);
        float dv = float(std::labs(r - cr));
        if (fFieldRendering)
            dv *= 2;
        for (long x = long(s.fringeStart) - 1; x <= a; ++x) {
            const float dx = float(cc - x);
            const float o = std::sqrt(dx * dx + dv * dv);
            // The sideways length becomes o * o / fDiscRadius before the point is put on the
            // sphere, so pixels farther out land nearer the plane z = 0.
            const float sc = fDiscRadius > 0 ? o / fDiscRadius : 0;
            float p[3] = {dx * sc, float(cr - r) * sc * (fFieldRendering ? 2 : 1), zs};
            const float len = Length(p);
            if (len > 0)
                for (float& c : p)
                    c *= fRadius / len;
            const long mirror = 2 * cc - x;
            const bool mirrorIn = mirror >= 0 && mirror <= w && mirror != cc;
            // Done even for x < 0, whose mirror can still lie in the picture.
            if (mirrorIn) {
                const float m[3] = {-p[0], p[1], p[2]};
                StoreFloatPoint(r, mirror, m);
            }
            if (both) {
                const float b[3] = {p[0], -p[1], p[2]};
                if (x >= 0)
                    StoreFloatPoint(lw, x, b);
                if (mirrorIn) {
                    const float bm[3] = {-p[0], -p[1], p[2]};
                    StoreFloatPoint(lw, mirror, bm);
                }
            }
            if (x >= 0)
                StoreFloatPoint(r, x, p);
        }
    }
}

ZKT_END_NAMESPACE
