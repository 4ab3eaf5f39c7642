/*
 * Maps destination pixels to texture positions by intersecting their sight lines with the sphere
 * as a quadratic. The constructor splits the quadratic's coefficients into a part per row and a
 * part per column, then marks the columns of each row that the sphere covers. After that MapLine
 * fills the covered spans and MapEdgePixels the fringes around them, both going from root to hit
 * vector, to angles, to texture position. The mapping just reads the tables, so rows don't depend
 * on each other.
 */
#include "NewSphereSupport.h"

#include "SphereMatrix.h"
#include "SphereProjector.h"
#include "SphereRotation.h"
#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFullTurn16 = 0x1680000; // 360 degrees in 16.16

} // namespace

// The names lower and upper hold for a > 0, which the sight-line coefficients give; t^2 - 5t + 6
// yields 2 and 3. Either output may be null.
void QuadraticRootPair(float a, float b, float c, float* lower, float* upper, bool* real) {
    const float disc = b * b - 4 * a * c;
    if (disc < 0) {
        *real = false;
        // The parabola's lowest point, which for a sight line is its closest approach to the
        // sphere's centre.
        const float r = -b / (2 * a);
        if (lower)
            *lower = r;
        if (upper)
            *upper = r;
        return;
    }
    *real = true;
    const float root = std::sqrt(disc);
    if (lower)
        *lower = (-b - root) / (2 * a);
    if (upper)
        *upper = (-b + root) / (2 * a);
}

void QuadraticLowerRoot(const float* a, const float* b, const float* c, float* out, bool* real) {
    QuadraticRootPair(*a, *b, *c, out, nullptr, real);
}

void QuadraticUpperRoot(const float* a, const float* b, const float* c, float* out, bool* real) {
    QuadraticRootPair(*a, *b, *c, nullptr, out, real);
}

NewSphereSupport::NewSphereSupport(Host* host, const SphereDistortionData* data, PixWorld* texture,
                                   PixWorld* destination, bool composite, bool externalPoints)
    : CommonSphereSupport(host, data, texture, destination, composite, externalPoints) {
    typedef SphereDistortionData D;
    try {
        // Whatever matrix and rotation the base constructor left are replaced by ones built from
        // the layer's matrix. The pointers are cleared first, so a throwing allocation leaves no
        // dangling pointer for the base destructor.
        delete fSphereMatrix;
        fSphereMatrix = nullptr;
        delete fRotation;
        fRotation = nullptr;

        const Vector3 centre = data->GetVector(D::kCentre);
        const float radius = data->GetFloat(D::kRadius);
        // A field row counts as two picture rows, so half the picture height is fDestHeight
        // itself.
        const float frameCentreRow = fFieldRendering ? float(fDestHeight) : fDestHeight / 2.0f;
        fSphereMatrix = new SphereMatrix(data->matrix, centre, radius, fDestWidth / 2.0f,
                                         frameCentreRow, fWrapModeAround);
        fRotation = new SphereRotation();
        fRotation->SetFromMatrix(*fSphereMatrix);

        fCamera = data->GetVector(D::kCameraPosition);
        fProjector = new SphereProjector(fCamera, centre, radius);
        fProjector->ComputeRowOutline(fDestHeight, GetFieldRendering());

        fCentre = centre;
        fDx = fCamera.x - fCentre.x;
        fDy = fCamera.y - fCentre.y;
        // Measured the other way round from fDx and fDy: centre minus camera. The coefficient
        // formulas below depend on that sign.
        fDzPrime = fCentre.z - fCamera.z;
        fDx2 = fDx * fDx;
        fDy2 = fDy * fDy;
        fDzPrime2 = fDzPrime * fDzPrime;
        fCrossX = 2 * fDx * fDzPrime;
        fCrossY = 2 * fDy * fDzPrime;
        fBaseTerm = fDx2 + fDy2 - fRadiusSquare;

        fRowOffsets = new float[fMapHeight];
        fRowSlopes = new float[fMapHeight];
        fRowSlopeSquares = new float[fMapHeight];
        fRowA = new float[fMapHeight];
        fRowB = new float[fMapHeight];
        fRowC = new float[fMapHeight];
        // With s = t - dz', the hit vector is (-(s tx + dx), -(s ty + dy), t), and setting its
        // length to the radius gives a t^2 + b t + c = 0. The row tables hold the terms in ty plus
        // the constants 1 and fBaseTerm; the column tables hold the terms in tx.
        for (long y = 0; y < fMapHeight; ++y) {
            const float rowY = float(fFieldRendering ? y * 2 : y);
            const float offset = rowY - fCamera.y;
            const float ty = offset / fCamera.z;
            const float ty2 = ty * ty;
            fRowOffsets[y] = offset;
            fRowSlopes[y] = ty;
            fRowSlopeSquares[y] = ty2;
            fRowA[y] = ty2 + 1;
            fRowB[y] = 2 * (fDy * ty - fDzPrime * ty2);
            fRowC[y] = (fBaseTerm - fCrossY * ty) + fDzPrime2 * ty2;
        }

        fPixelAspect = GetPixelAspect();
        fColumnOffsets = new float[fMapWidth];
        fColumnSlopes = new float[fMapWidth];
        fColumnSlopeSquares = new float[fMapWidth];
        fColumnA = new float[fMapWidth];
        fColumnB = new float[fMapWidth];
        fColumnC = new float[fMapWidth];
        for (long x = 0; x < fMapWidth; ++x) {
            // Columns are scaled by the pixel aspect into the units of the rows. The constant
            // terms are already in the row tables and must not be added again here.
            const float offset = float(x) * fPixelAspect - fCamera.x;
            const float tx = offset / fCamera.z;
            const float tx2 = tx * tx;
            fColumnOffsets[x] = offset;
            fColumnSlopes[x] = tx;
            fColumnSlopeSquares[x] = tx2;
            fColumnA[x] = tx2;
            fColumnB[x] = 2 * (fDx * tx - fDzPrime * tx2);
            fColumnC[x] = -fCrossX * tx + fDzPrime2 * tx2;
        }

        // Needs the projector's outline and fPixelAspect, hence last.
        BuildRowSpans();
    } catch (...) {
        // The destructor doesn't run for a constructor that throws, so the tables are freed here.
        ReleaseTables();
        throw;
    }
}

NewSphereSupport::~NewSphereSupport() {
    ReleaseTables();
}

void NewSphereSupport::ReleaseTables() {
    for (float** t :
         {&fRowOffsets, &fRowSlopes, &fRowSlopeSquares, &fRowA, &fRowB, &fRowC, &fColumnOffsets,
          &fColumnSlopes, &fColumnSlopeSquares, &fColumnA, &fColumnB, &fColumnC}) {
        delete[] * t;
        *t = nullptr;
    }
    delete fProjector;
    fProjector = nullptr;
}

// 3.2 gives 4 and 3.0 gives 3; a negative value is already rounded up by the truncation, -2.5 to
// -2.
SInt32 NewSphereSupport::SpanFirstColumn(float left) {
    SInt32 first = TruncToSInt32(left);
    if (left > 0 && float(first) != left)
        ++first;
    return first;
}

SInt32 NewSphereSupport::SpanLastColumn(float right, long lastColumn) {
    return std::min<SInt32>(RoundHalfAwayToSInt32(right), SInt32(lastColumn));
}

// Row fDestHeight, one below the picture, is included. A row whose span lies beside the picture
// loses active and inside but keeps edge, and it still counts for the first and last row handed
// on.
void NewSphereSupport::BuildRowSpans() {
    long firstRow = 99999, lastRow = -1;
    for (long r = 0; r <= fDestHeight; ++r) {
        SphereRowSpan& s = fRowSpans[r];
        if (!fProjector->RowCovered(r) || fEmptyRectangle) {
            s.active = s.edge = s.inside = s.paired = 0;
            continue;
        }
        firstRow = std::min(firstRow, r);
        lastRow = std::max(lastRow, r);
        s.active = s.edge = s.inside = 1;
        const float left = fProjector->RowLeft(r) / fPixelAspect;
        const float right = fProjector->RowRight(r) / fPixelAspect;
        const SInt32 first = SpanFirstColumn(left);
        const SInt32 last = SpanLastColumn(right, fLastColumn);
        s.first = first;
        s.last = last;
        if (last < first || last < 0 || first > fMapWidth)
            s.active = s.inside = 0;
    }
    if (!fEmptyRectangle)
        ExtendSphereRowSpans(fRowSpans, firstRow, lastRow, fDestHeight, fDestWidth, fHighQuality,
                             nullptr, nullptr);
}

// Samples sit at the centres of 8 by 8 cells, from 1/16 to 15/16 of the pixel. 32 hits give 128 in
// 8 bits; 64 would give 256, which doesn't fit, hence 255.
EngineChannel NewSphereSupport::EdgeCoverage(long row, long column) const {
    const float f = fFieldRendering ? 2.0f : 1.0f;
    float xs[8];
    for (int i = 0; i < 8; ++i)
        xs[i] = (float(column) + i / 8.0f + 0.0625f) * fPixelAspect;
    int count = 0;
    for (int j = 0; j < 8; ++j) {
        const float y = (float(row) + j / 8.0f + 0.0625f) * f;
        for (int i = 0; i < 8; ++i)
            if (fProjector->CentreDistance(y, xs[i]) < fRadius)
                ++count;
    }
#if ZKT_IS_16BIT
    return EngineChannel(count * 512);
#else
    return EngineChannel(count < 64 ? count * 4 : 255);
#endif
}

// t is the z of the vector from the surface point to the centre, so the upper root is the
// intersection with the smaller z. The real flag is ignored: a sight line that misses yields its
// closest approach.
float NewSphereSupport::GridRoot(long row, long column) const {
    const float a = fRowA[row] + fColumnA[column];
    const float b = fRowB[row] + fColumnB[column];
    const float c = fRowC[row] + fColumnC[column];
    float t;
    bool real;
    if (fRenderFace == kRenderFront)
        QuadraticUpperRoot(&a, &b, &c, &t, &real);
    else
        QuadraticLowerRoot(&a, &b, &c, &t, &real);
    return t;
}

Vector3 NewSphereSupport::HitVector(long row, long column, float t) const {
    const float s = t - fDzPrime;
    return Vector3(-(s * fColumnSlopes[column] + fDx), -(s * fRowSlopes[row] + fDy), t);
}

// The longitude is 180 degrees minus the arctangent, so +x lies at 180, and a result of exactly
// 360 becomes 0. The polar angle is measured from +z: z = 0 gives 90 degrees, 5898240 in 16.16.
void NewSphereSupport::VectorAngles(float x, float y, float z, SInt32 angles[2]) const {
    SInt32 longitude = TruncToSInt32((floatPi - ArcTan2(y, x)) * k180Pi * 65536.0f + 0.5f);
    if (longitude == kFullTurn16)
        longitude = 0;
    angles[0] = TruncToSInt32(gArcCos.Lookup(z / fEdgeRadius) * k180Pi * 65536.0f + 0.5f);
    angles[1] = longitude;
}

bool NewSphereSupport::MapHasPoints() const {
    return fDistortionMap && fDistortionMap->LineStart(0) != nullptr;
}

void NewSphereSupport::MapLine(long row) {
    const SphereRowSpan& s = fRowSpans[row];
    if (!s.edge || !s.inside || !MapHasPoints())
        return;
    const long end = std::min<long>(s.last, fMapWidth);
    for (long x = std::max<long>(0, s.first); x < end; ++x) {
        const Vector3 d = HitVector(row, x, GridRoot(row, x));
        SInt32 r[3];
        fRotation->Transform(r, TruncToSInt32(d.x * 256.0f), TruncToSInt32(d.y * 256.0f),
                             TruncToSInt32(d.z * 256.0f));
        SInt32 angles[2];
        VectorAngles(r[0] / 256.0f, r[1] / 256.0f, r[2] / 256.0f, angles);
        Fixed24Point* p = fDistortionMap->MapPoint(row, x);
        SInt32 out[2] = {p->v, p->h};
        AnglesToSource(angles, out);
        p->v = out[0];
        p->h = out[1];
    }
}

void NewSphereSupport::MapEdgePixels() {
    if (!MapHasPoints())
        return;
    for (long r = 0; r <= fDestHeight; ++r) {
        const SphereRowSpan& s = fRowSpans[r];
        if (!s.active && !s.edge)
            continue;
        const bool hasInside = s.inside && s.first < s.last;
        const long end = std::min<long>(s.fringeEnd, fLastColumn);
        for (long x = std::max<long>(0, s.fringeStart); x <= end; ++x) {
            // Jumps over the columns MapLine fills. Its span excludes s.last, so mapping resumes
            // there: with a fringe of 8..22 and a span of 10..20, columns 8, 9, 20, 21 and 22 are
            // done here.
            if (hasInside && x >= s.first && x < s.last) {
                x = s.last;
                if (x > end)
                    break;
            }
            Vector3 d = HitVector(r, x, GridRoot(r, x));
            // Sight lines that miss the sphere are put on it.
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (length > 0)
                d = Vector3(d.x * fRadius / length, d.y * fRadius / length, d.z * fRadius / length);
            const Vector3 q = fSphereMatrix->TransformPoint3XT(d);
            SInt32 angles[2];
            VectorAngles(q.x, q.y, q.z, angles);
            Fixed24Point* p = fDistortionMap->MapPoint(r, x);
            SInt32 out[2] = {p->v, p->h};
            AnglesToSource(angles, out);
            p->v = out[0];
            p->h = out[1];
        }
    }
}

ZKT_END_NAMESPACE
