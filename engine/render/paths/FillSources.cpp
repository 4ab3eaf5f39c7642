/*
 * Computes the colour of a fill at a device position for gradients, outline-based effects and
 * bitmaps. The sources share three parts: a ramp that turns a 2.30 position into a colour, a
 * mapper that takes device points back into the fill's or path's own space, and a supersampler
 * that refines a pixel by calling back into PointSample. A ColorAt call typically maps the point,
 * reduces it to a distance or an angle, settles the end colours and asks the ramp for the rest.
 * Mapper, supersampler, row and distance caches change with each query, so results are cheapest
 * when pixels are asked for left to right along a row.
 */
#include "FillSources.h"

#include "UBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr int kChannels = 4;

// Channel 0 is the lowest bits of the packed value and holds alpha; CBitmapSource::ColorAt relies
// on that.
SInt32 ChannelOf(TPackedColor c, int i) {
    return static_cast<SInt32>((c >> (i * kPackedChannelBits)) & kPackedChannelMask);
}

// The value is ORed in, so channel i of c must already be zero.
TPackedColor WithChannel(TPackedColor c, int i, SInt64 value) {
    return c | (static_cast<TPackedColor>(static_cast<UInt64>(value) & kPackedChannelMask)
                << (i * kPackedChannelBits));
}

// Per channel (a + b + 1) >> 1.
TPackedColor Mean(TPackedColor a, TPackedColor b) {
    TPackedColor r = 0;
    for (int i = 0; i < kChannels; ++i)
        r = WithChannel(r, i, (ChannelOf(a, i) + ChannelOf(b, i) + 1) >> 1);
    return r;
}

// Whether every channel of |a - b| vanishes under the depth's tolerance:
// the low depth + 1 bits of an 8-bit channel; a 16-bit channel, 128 times
// finer in scale, ignores 7 bits more.
bool WithinTolerance(TPackedColor a, TPackedColor b, SInt32 depth) {
#if ZKT_IS_16BIT
    const SInt32 mask = (0xFFFF << (depth + 8)) & 0xFFFF;
#else
    // At depth 0 a difference of 1 passes; at depth 3 the mask is 0xF0 and differences up to 15
    // pass. Deeper levels cover less of the pixel, so they may be coarser.
    const SInt32 mask = (0xFE << depth) & 0xFF;
#endif
    for (int i = 0; i < kChannels; ++i)
        if (std::abs(ChannelOf(a, i) - ChannelOf(b, i)) & mask)
            return false;
    return true;
}

// The inverse of the matrix's linear part, in doubles; zero when singular.
void InvertLinear(const MatrixRecord& m, double inverse[2][2], bool* ok) {
    const double a = m.matrix[0][0] * invFixed1, b = m.matrix[0][1] * invFixed1;
    const double c = m.matrix[1][0] * invFixed1, d = m.matrix[1][1] * invFixed1;
    const double det = a * d - b * c;
    *ok = det != 0;
    if (!*ok) {
        inverse[0][0] = inverse[0][1] = inverse[1][0] = inverse[1][1] = 0;
        return;
    }
    inverse[0][0] = d / det;
    inverse[0][1] = -b / det;
    inverse[1][0] = -c / det;
    inverse[1][1] = a / det;
}

// The texture's matrix applies first and the path's after it.
MatrixRecord Combined(const MatrixRecord& texture, const MatrixRecord& path) {
    MatrixRecord m = texture;
    MatrixPostConcat(&path, &m);
    return m;
}

MatrixType CombinedType(const MatrixRecord& texture, const MatrixRecord& path) {
    const MatrixRecord m = Combined(texture, path);
    return MatrixGetType(&m);
}

// The translation follows the inverse, so passing a negated origin makes mapped points come out
// relative to that origin. A matrix that cannot be inverted is replaced by the identity.
MatrixRecord InverseOf(const MatrixRecord& m, Fixed dx, Fixed dy) {
    MatrixRecord inverse;
    if (!MatrixInvert(&m, &inverse))
        MatrixSetIdentity(&inverse);
    MatrixTranslate(&inverse, dx, dy);
    return inverse;
}

MatrixRecord Identity() {
    MatrixRecord m;
    MatrixSetIdentity(&m);
    return m;
}

constexpr TPackedColor kOpaque = kBlackColor;
constexpr TPackedColor kWhite = kWhiteColor;

// The shared 4 x 4 checkerboard. Its pixels are constant and need no lock;
// each source draws from its own copy, since a copy caches its own row.
const CMemoryBitmap& DefaultBitmap() {
    static const TPackedColor pixels[16] = {kOpaque, kOpaque, kWhite,  kWhite, kOpaque, kOpaque,
                                            kWhite,  kWhite,  kWhite,  kWhite, kOpaque, kOpaque,
                                            kWhite,  kWhite,  kOpaque, kOpaque};
    static const CMemoryBitmap bitmap(0, 0, 4, 4, 4 * sizeof(TPackedColor), pixels);
    return bitmap;
}

// Brings C++'s negative remainders into 0 to n - 1, so -1 with n = 4 gives 3. n must be positive.
SInt32 PositiveMod(SInt32 a, SInt32 n) {
    SInt32 r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

// --- ramp

CGradientRamp::CGradientRamp(SInt32 count, const TGradientStop* stops)
    : fTable(nullptr), fCount(count > 0 ? count : 0), fStops(stops) {
    // Two stops are tabulated in 256 steps; 255 * 0x404040 is 64 units short of 1.0, so the
    // entries span the whole range. Other counts interpolate for each query. The stops are
    // borrowed, so the record must outlive the ramp.
    if (fCount == 2) {
        fTable = new TPackedColor[256];
        for (SInt32 i = 0; i < 256; ++i)
            fTable[i] = Interpolate(i * 0x404040);
    }
}

CGradientRamp::~CGradientRamp() {
    delete[] fTable;
}

// Answers 0 up to the first stop, fCount from the last stop on, and otherwise the i for which stop
// i - 1 <= p < stop i.
SInt32 CGradientRamp::FindStopSegment(Fract p) const {
    if (fCount < 2 || p <= fStops[0].position)
        return 0;
    if (p >= fStops[fCount - 1].position)
        return fCount;
    // The search needs no bound because the last stop is known to lie beyond p. Stops at the same
    // position are passed over together: with stops at 0, 0.5, 0.5 and 1, p = 0.5 gives 3, so the
    // later twin's colour starts there.
    SInt32 i = 1;
    while (fStops[i].position <= p)
        ++i;
    return i;
}

TPackedColor CGradientRamp::Interpolate(Fract p) const {
    const SInt32 i = FindStopSegment(p);
    if (i == 0)
        return FirstColor();
    if (i == fCount)
        return LastColor();
    const TGradientStop& s0 = fStops[i - 1];
    const TGradientStop& s1 = fStops[i];
    // The blend reaches one half at the middle and is linear on either side. With stops at 0 and 1
    // and the middle at 0.25, p = 0.125 gives 0x4000 and p = 0.625 gives 0xC000. Neither divisor
    // can be zero, since p lies at or after s0 and before s1.
    const Fract m = s0.middle;
    const SInt32 f = p < m ? FixedDiv(p - s0.position, m - s0.position) >> 1
                           : (FixedDiv(p - m, s1.position - m) >> 1) + 0x8000;
    TPackedColor r = 0;
    for (int c = 0; c < kChannels; ++c) {
        // The two weights add up to 0x10000. The products are taken in 64 bits because a 16-bit
        // channel times 0x10000 does not fit in 32.
        const SInt64 v =
            (SInt64(ChannelOf(s1.color, c)) * f + SInt64(ChannelOf(s0.color, c)) * (0x10000 - f)) >>
            16;
        r = WithChannel(r, c, v);
    }
    return r;
}

TPackedColor CGradientRamp::ColorAtPosition(Fract p) const {
    // The top 8 of the 30 fraction bits choose the entry, so 0.5 gives 128. Position 1.0 would
    // become 256 and wrap to entry 0, so callers settle it beforehand, as
    // CEdgeAngleSource::ColorForAngle does.
    if (fTable)
        return fTable[(p >> 22) & 0xFF];
    return Interpolate(p);
}

// --- point mapper

CPointMapper::CPointMapper(const MatrixRecord& m) : fType(MatrixGetType(&m)) {
    std::memcpy(fM, m.matrix, sizeof fM);
    // These values differ from 0 and are not one pixel away from it, so Map(0, 0) takes the full
    // products and fills both sets of terms.
    fLastX = fLastY = 1;
    Map(0, 0);
}

// The x and y contributions are kept apart, so along a row only the x terms change. A step of
// exactly one pixel adds the matrix entries instead of multiplying; for the first two columns this
// gives the same result as the full product, rounding included. The last position is compared in
// 64 bits so that far-apart coordinates cannot overflow.
void CPointMapper::Map(Fixed x, Fixed y) {
    if (y != fLastY) {
        if (SInt64(y) - fLastY == kFixed1) {
            fYTerms[0] += fM[1][0];
            fYTerms[1] += fM[1][1];
            fYTerms[2] += fM[1][2] >> 14;
        } else {
            // The first two columns are 16.16 and the third is 2.30, hence the shifts by 16 and by
            // 30. All terms end up in 16.16.
            fYTerms[0] = static_cast<SInt32>((SInt64(fM[1][0]) * y + 0x8000) >> 16);
            fYTerms[1] = static_cast<SInt32>((SInt64(fM[1][1]) * y + 0x8000) >> 16);
            fYTerms[2] = static_cast<SInt32>((SInt64(fM[1][2]) * y + (1 << 29)) >> 30);
        }
        fLastY = y;
    }
    if (x != fLastX) {
        if (SInt64(x) - fLastX == kFixed1) {
            fXTerms[0] += fM[0][0];
            fXTerms[1] += fM[0][1];
            fXTerms[2] += fM[0][2] >> 14;
        } else {
            fXTerms[0] = static_cast<SInt32>((SInt64(fM[0][0]) * x + 0x8000) >> 16);
            fXTerms[1] = static_cast<SInt32>((SInt64(fM[0][1]) * x + 0x8000) >> 16);
            fXTerms[2] = static_cast<SInt32>((SInt64(fM[0][2]) * x + (1 << 29)) >> 30);
        }
        fLastX = x;
    }
    fResultX = fXTerms[0] + fYTerms[0] + fM[2][0];
    fResultY = fXTerms[1] + fYTerms[1] + fM[2][1];
    // Only perspective needs the divide. A matrix[2][2] of 1.0 in 2.30 shifts down to 65536, which
    // is 1.0 in 16.16.
    if (fType == kPerspectiveMatrixType) {
        const SInt32 w = fXTerms[2] + fYTerms[2] + (fM[2][2] >> 14);
        fResultX = FixedDiv(fResultX, w);
        fResultY = FixedDiv(fResultY, w);
    }
}

// --- supersampler

TPackedColor CSuperSampler::Sample(Fixed x, Fixed y) {
    TPackedColor tl, bl;
    // The right corners of the previous pixel are the left corners of this one, so a run along a
    // row costs two new corner samples a pixel instead of four.
    if (fCached && y == fLastY && SInt64(x) - fLastX == kFixed1) {
        tl = fTopRight;
        bl = fBottomRight;
    } else {
        tl = PointSample(x, y);
        bl = PointSample(x, y + kFixed1);
    }
    const TPackedColor tr = PointSample(x + kFixed1, y);
    const TPackedColor br = PointSample(x + kFixed1, y + kFixed1);
    fCached = true;
    fLastX = x;
    fLastY = y;
    fTopRight = tr;
    fBottomRight = br;
    // Four equal corners count as a flat pixel, and no finer sample is taken.
    if (tl == tr && tl == bl && tl == br)
        return tl;
    const FixedPoint pTL = {x, y}, pTR = {x + kFixed1, y}, pBL = {x, y + kFixed1},
                     pBR = {x + kFixed1, y + kFixed1};
    // The pixel is cut along its diagonal into two triangles, both passed with their right-angled
    // corner in the middle.
    return Mean(Subdivide(0, pTL, tl, pTR, tr, pBR, br), Subdivide(0, pTL, tl, pBL, bl, pBR, br));
}

TPackedColor CSuperSampler::Subdivide(SInt32 depth, FixedPoint p1, TPackedColor c1, FixedPoint p2,
                                      TPackedColor c2, FixedPoint p3, TPackedColor c3) {
    // At the depth limit the middle corner counts twice: 0, 255 and 255 give (0 + 255 + 510) >> 2
    // = 191.
    if (depth >= fMaxDepth) {
        TPackedColor r = 0;
        for (int i = 0; i < kChannels; ++i)
            r = WithChannel(r, i,
                            (ChannelOf(c1, i) + ChannelOf(c3, i) + 2 * ChannelOf(c2, i)) >> 2);
        return r;
    }
    if (WithinTolerance(c1, c2, depth) && WithinTolerance(c2, c3, depth))
        return c2;
    // The midpoint of the long side splits the triangle into two halves, each with its right angle
    // at the new point. With fMaxDepth 4 a triangle takes at most 1 + 2 + 4 + 8 = 15 such samples.
    const FixedPoint m = {static_cast<Fixed>((SInt64(p1.x) + p3.x) >> 1),
                          static_cast<Fixed>((SInt64(p1.y) + p3.y) >> 1)};
    const TPackedColor cm = PointSample(m.x, m.y);
    return Mean(Subdivide(depth + 1, p1, c1, m, cm, p2, c2),
                Subdivide(depth + 1, p2, c2, m, cm, p3, c3));
}

// --- memory bitmap

CMemoryBitmap::CMemoryBitmap(SInt16 t, SInt16 l, SInt16 b, SInt16 r, SInt32 rowBytes,
                             const void* firstPixel)
    : fRowBytes(rowBytes), fBaseAddress(static_cast<const char*>(firstPixel)) {
    // firstPixel is the pixel at (l, t). The pixels are borrowed, so they must outlive this bitmap
    // and its clones.
    top = t;
    left = l;
    bottom = b;
    right = r;
}

// The clone shares the pixels but starts with no cached row, so two users do not disturb each
// other. The caller owns it.
BaseBitmap* CMemoryBitmap::Clone() const {
    CMemoryBitmap* copy = new CMemoryBitmap(*this);
    copy->fCachedRow = nullptr;
    copy->fCachedRowNumber = 0;
    return copy;
}

TPackedColor CMemoryBitmap::PixelAt(SInt32 x, SInt32 y) {
    // Outside the bounds the answer is clear. Bottom and right are exclusive.
    if (y < top || y >= bottom || x < left || x >= right)
        return 0;
    if (!fCachedRow || fCachedRowNumber != y) {
        fCachedRow =
            reinterpret_cast<const TPackedColor*>(fBaseAddress + ptrdiff_t(y - top) * fRowBytes);
        fCachedRowNumber = y;
    }
    return fCachedRow[x - left];
}

// --- kind 0, linear

CLinearGradientSource::CLinearGradientSource(const TLinearGradient& record,
                                             const MatrixRecord& matrix)
    : fRamp(record.stopCount, reinterpret_cast<const TGradientStop*>(&record.stopCount + 1)),
      fFirst(fRamp.FirstColor()), fLast(fRamp.LastColor()), fLength(record.length * invFixed1),
      fPositionScale(fLength != 0 ? 1073741824.0 / fLength : 0),
      fType(CombinedType(record.matrix, matrix)), fCos(std::cos(record.angle * invFixed1)),
      fSin(std::sin(record.angle * invFixed1)),
      fMapper(InverseOf(Combined(record.matrix, matrix), -record.originX, -record.originY)) {
    // For matrices without perspective the whole projection is reduced to two factors and a
    // constant, so a pixel needs no matrix mapping.
    const MatrixRecord m = Combined(record.matrix, matrix);
    fTranslateX = m.matrix[2][0] * invFixed1;
    fTranslateY = m.matrix[2][1] * invFixed1;
    double inverse[2][2];
    bool ok;
    InvertLinear(m, inverse, &ok);
    // b = (Q A^-1 - origin) . (cos, sin); a singular matrix projects all to 0.
    fCoefX = inverse[0][0] * fCos + inverse[0][1] * fSin;
    fCoefY = inverse[1][0] * fCos + inverse[1][1] * fSin;
    fOriginProjection =
        ok ? record.originX * invFixed1 * fCos + record.originY * invFixed1 * fSin : 0;
}

TPackedColor CLinearGradientSource::ColorAt(Fixed x, Fixed y) {
    double b;
    if (fType == kPerspectiveMatrixType) {
        // With perspective the divisor changes from point to point, so the factors cannot be used.
        // The mapper's inverse already takes off the origin, which is why fOriginProjection is
        // absent here.
        fMapper.Map(x, y);
        b = fMapper.X() * invFixed1 * fCos + fMapper.Y() * invFixed1 * fSin;
    } else {
        const double qx = x * invFixed1 - fTranslateX, qy = y * invFixed1 - fTranslateY;
        b = qx * fCoefX + qy * fCoefY - fOriginProjection;
    }
    // What passes both tests lies strictly between 0 and fLength. With length 100, b = 25 gives
    // position 0.25; with length 0 one of the tests is met and the scale is not used.
    if (b <= 0)
        return fFirst;
    if (b >= fLength)
        return fLast;
    return fRamp.ColorAtPosition(static_cast<Fract>(b * fPositionScale));
}

// --- kind 1, radial

CRadialGradientSource::CRadialGradientSource(const TRadialGradient& record,
                                             const MatrixRecord& matrix)
    : fRamp(record.stopCount, reinterpret_cast<const TGradientStop*>(&record.stopCount + 1)),
      fLast(fRamp.LastColor()), fRadius(record.radius * invFixed1),
      fPositionScale(fRadius > 0 ? 1073741824.0 / fRadius : 0),
      fCenterX(record.centerX * invFixed1), fCenterY(record.centerY * invFixed1),
      fType(CombinedType(record.matrix, matrix)),
      fMapper(InverseOf(Combined(record.matrix, matrix), -record.centerX, -record.centerY)) {
    const MatrixRecord m = Combined(record.matrix, matrix);
    fTranslateX = m.matrix[2][0] * invFixed1;
    fTranslateY = m.matrix[2][1] * invFixed1;
    bool ok;
    InvertLinear(m, fInverse, &ok);
}

TPackedColor CRadialGradientSource::ColorAt(Fixed x, Fixed y) {
    double u, v;
    if (fType == kPerspectiveMatrixType) {
        fMapper.Map(x, y);
        u = fMapper.X() * invFixed1;
        v = fMapper.Y() * invFixed1;
    } else {
        // The translation is removed before the inverse of the linear part, and the centre after
        // it, since the centre is given in the gradient's own space.
        const double qx = x * invFixed1 - fTranslateX, qy = y * invFixed1 - fTranslateY;
        u = qx * fInverse[0][0] + qy * fInverse[1][0] - fCenterX;
        v = qx * fInverse[0][1] + qy * fInverse[1][1] - fCenterY;
    }
    const double b = std::sqrt(u * u + v * v);
    // A radius of 0 also ends here. With radius 50, u = 15 and v = 20 give b = 25 and position
    // 0.5.
    if (b >= fRadius)
        return fLast;
    return fRamp.ColorAtPosition(static_cast<Fract>(b * fPositionScale));
}

// --- kind 2, pen and outset

namespace {

// The stops lie directly after the count in the record, so count must be a reference to the
// record's own field and not to a copy.
const TGradientStop* StopsAfter(const SInt32& count) {
    return reinterpret_cast<const TGradientStop*>(&count + 1);
}

// Brings the angle, 16.16 radians, into 0 up to but not including a full turn: -pi/2 becomes
// 3pi/2.
Fixed ReferenceAngle(Fixed angle) {
    SInt64 a = SInt64(angle) % kFixed2Pi;
    return static_cast<Fixed>(a < 0 ? a + kFixed2Pi : a);
}

// The direction against the reference as a position: 0 along it, 1.0 opposite.
Fract AnglePosition(Fixed tangent, Fixed reference) {
    // With the tangent within -pi to pi and the reference within 0 to 2pi, the difference is at
    // least -3pi, so one added turn is enough. Tangent 0 against 3pi/2 gives -3pi/2, then pi/2,
    // and position 0.5. Dropping the sign makes both sides of the reference mirror each other.
    SInt32 a = tangent - reference;
    if (a < -kFixedPi)
        a += kFixed2Pi;
    return FractDiv(a < 0 ? -a : a, kFixedPi);
}

} // namespace

CPenGradientSource::CPenGradientSource(const TPenGradient& record, const MatrixRecord& matrix,
                                       const LPath& path, Fixed width)
    : fRamp(record.stopCount, StopsAfter(record.stopCount)),
      fList(path.GetPathData(), nullptr, path.GetFillType()), fWidth(width),
      fInverseWidth(width != 0 ? 1.0 / width : 0), fLast(fRamp.LastColor()),
      fMapper(InverseOf(matrix, 0, 0)) {
    // The cache must be reset before the first distance query. The list is built without a matrix,
    // so distances are in path units whatever the path's scale.
    fList.ResetDistanceCache(fCache);
}

TPackedColor CPenGradientSource::ColorAt(Fixed x, Fixed y) {
    // Half a pixel is added so that the distance is taken from the pixel's centre.
    fMapper.Map(x + 0x8000, y + 0x8000);
    const Fixed signedDistance = fList.DistanceTo({fMapper.X(), fMapper.Y()}, fCache);
    // Both sides of the outline are coloured alike. A width of 0 answers the last colour at the
    // test below, before the inverse width matters.
    const double d = std::fabs(double(signedDistance));
    if (d >= fWidth)
        return fLast;
    return fRamp.ColorAtPosition(static_cast<Fract>(d * fInverseWidth * 1073741824.0 + 0.5));
}

COutsetGradientSource::COutsetGradientSource(const TPenGradient& record, const MatrixRecord& matrix,
                                             const LPath& path, Fixed outset)
    : fRamp(record.stopCount, StopsAfter(record.stopCount)),
      fList(path.GetPathData(), nullptr, path.GetFillType()), fOutset(outset),
      fTwiceOutset(2.0 * outset), fInverseTwiceOutset(outset != 0 ? 1.0 / (2.0 * outset) : 0),
      fLast(fRamp.LastColor()), fFirst(fRamp.FirstColor()), fMapper(InverseOf(matrix, 0, 0)) {
    fList.ResetDistanceCache(fCache);
}

TPackedColor COutsetGradientSource::ColorAt(Fixed x, Fixed y) {
    fMapper.Map(x + 0x8000, y + 0x8000);
    // Shifts signed distances from -outset..outset to 0..2 * outset. The ramp runs backwards over
    // them: with outset 10, distance -10 gives the last colour, 0 gives position 0.5 and 10 gives
    // the first colour.
    const double e = fList.DistanceTo({fMapper.X(), fMapper.Y()}, fCache) + fOutset;
    if (e <= 0)
        return fLast;
    if (e >= fTwiceOutset)
        return fFirst;
    return fRamp.ColorAtPosition(kFract1 -
                                 static_cast<Fract>(e * fInverseTwiceOutset * 1073741824.0 + 0.5));
}

// --- kind 3, edge direction

CEdgeAngleSource::CEdgeAngleSource(const TEdgeAngleGradient& record, const MatrixRecord& matrix,
                                   const LPath& path)
    : fRamp(record.stopCount, StopsAfter(record.stopCount)),
      fList(path.GetPathData(), &matrix, path.GetFillType()),
      fReferenceAngle(ReferenceAngle(record.referenceAngle)), fLast(fRamp.LastColor()) {
    // This list is built with the matrix, so PointSample passes device points straight in without
    // a mapper.
    fList.ResetDistanceCache(fCache);
    fMaxDepth = 4;
}

TPackedColor CEdgeAngleSource::ColorForAngle(Fixed angle) const {
    const Fract position = AnglePosition(angle, fReferenceAngle);
    return position >= kFract1 ? fLast : fRamp.ColorAtPosition(position);
}

TPackedColor CEdgeAngleSource::PointSample(Fixed x, Fixed y) {
    return ColorForAngle(fList.TangentAngle({x, y}, fCache));
}

TPackedColor CEdgeAngleSource::ColorAt(Fixed x, Fixed y) {
    return Sample(x, y);
}

TPackedColor CStrokeAngleSource::PointSample(Fixed x, Fixed y) {
    // TangentAngle must run first, because the distance tested next is the one it leaves in the
    // cache. On the negative side the direction is turned by half a turn towards the other sign:
    // pi/4 becomes -3pi/4.
    Fixed angle = fList.TangentAngle({x, y}, fCache);
    if (fCache.distance < 0)
        angle = angle <= 0 ? angle + kFixedPi : angle - kFixedPi;
    return ColorForAngle(angle);
}

// --- kind 4, bevel

CBevelSource::CBevelSource(const TBevelGradient& record, const MatrixRecord& matrix,
                           const LPath& path)
    : fRamp(record.stopCount, StopsAfter(record.stopCount)),
      fList(path.GetPathData(), &matrix, path.GetFillType()), fInverse(InverseOf(matrix, 0, 0)),
      fReferenceAngle(ReferenceAngle(record.referenceAngle)), fWidth(record.width),
      fMiddle(fRamp.ColorAtPosition(0x20000000)), fLast(fRamp.LastColor()) {
    fList.ResetDistanceCache(fCache);
    fMaxDepth = 4;
}

TPackedColor CBevelSource::PointSample(Fixed x, Fixed y) {
    // This call also leaves in the cache the offset to the nearest outline point, which the lines
    // below use.
    const Fixed angle = fList.TangentAngle({x, y}, fCache);
    // The distance in path units: the point and its nearest outline point
    // taken back through the path's matrix.
    FixedPoint ends[2] = {{x, y}, {x + fCache.dx, y + fCache.dy}};
    MatrixMapPoints(&fInverse, ends, 2);
    const SInt32 l = static_cast<SInt32>(
        std::hypot(double(ends[1].x) - ends[0].x, double(ends[1].y) - ends[0].y) + 0.5);
    // From the width inwards or outwards the colour is the flat middle of the ramp. A width of 0
    // ends here too, so the division below has a positive divisor when the width is not negative.
    if (l >= fWidth)
        return fMiddle;
    // The position starts at s on the outline and moves to 0.5 as l nears the width. With s = 1.0
    // and l half the width it is 0.75.
    const SInt32 s = kFract1 - AnglePosition(angle, fReferenceAngle);
    const SInt64 position = SInt64(s) + Divide64By32(SInt64(0x20000000 - s) * l, fWidth);
    return position >= kFract1 ? fLast : fRamp.ColorAtPosition(static_cast<Fract>(position));
}

TPackedColor CBevelSource::ColorAt(Fixed x, Fixed y) {
    return Sample(x, y);
}

// --- kind 5, centre

CCenterGradientSource::CCenterGradientSource(const TCenterGradient& record,
                                             const MatrixRecord& matrix, const LPath& path)
    : fRamp(record.stopCount, StopsAfter(record.stopCount)),
      fList(path.GetPathData(), nullptr, path.GetFillType()), fCenterX(record.centerX),
      fCenterY(record.centerY), fFirst(fRamp.FirstColor()), fLast(fRamp.LastColor()),
      fMapper(InverseOf(matrix, 0, 0)) {
    fList.ResetDistanceCache(fCache);
}

TPackedColor CCenterGradientSource::ColorAt(Fixed x, Fixed y) {
    fMapper.Map(x, y);
    const FixedPoint u = {fMapper.X(), fMapper.Y()};
    const Fixed d = fList.DistanceTo(u, fCache);
    // The position is r / (r + |d|), with r the distance to the centre and d the distance to the
    // outline: 0 at the centre, 1 on the outline. r = 30 and d = 10 give 0.75.
    const SInt64 r =
        static_cast<SInt64>(std::hypot(double(u.x) - fCenterX, double(u.y) - fCenterY) + 0.5);
    const SInt64 m = r + (d < 0 ? -SInt64(d) : SInt64(d));
    if (m < 1)
        return fFirst;
    if (r >= m)
        return fLast;
    SInt64 rr = r, mm = m;
    // Both are halved together until the divisor fits 32 bits, which keeps their ratio up to
    // rounding.
    while (mm > 0x7FFFFFFF) {
        rr >>= 1;
        mm >>= 1;
    }
    return fRamp.ColorAtPosition(FractDiv(static_cast<SInt32>(rr), static_cast<SInt32>(mm)));
}

// --- kind 6, angular

CConicalGradientSource::CConicalGradientSource(const TConicalGradient& record,
                                               const MatrixRecord& matrix)
    : fRamp(record.stopCount, reinterpret_cast<const TGradientStop*>(&record.stopCount + 1)),
      fCenterX(record.centerX), fCenterY(record.centerY), fStartAngle(record.startAngle),
      fFirst(fRamp.FirstColor()), fMapper(InverseOf(matrix, 0, 0)) {
    fMaxDepth = 4;
}

// Answers the direction from the centre as a fraction of a full turn after the start angle, or
// false at the centre itself, where there is no direction.
bool CConicalGradientSource::TurnAt(Fixed x, Fixed y, Fract* turn) {
    fMapper.Map(x - fCenterX, y - fCenterY);
    const Fixed u = fMapper.X(), v = fMapper.Y();
    if (u == 0 && v == 0)
        return false;
    SInt64 e = SInt64(FixedAtan2(u, v)) - fStartAngle;
    // Makes the angle non-negative before it is scaled. 170890707 / 2^30 is about 1 / 2pi, and the
    // last shift goes from 16.16 to 2.30, so a quarter turn (102944) becomes 16384 and then
    // 0x10000000.
    while (e < 0)
        e += kFixed2Pi;
    *turn = static_cast<Fract>(((e * 170890707 + (SInt64(1) << 29)) >> 30) << 14);
    return true;
}

TPackedColor CConicalGradientSource::PointSample(Fixed x, Fixed y) {
    Fract g;
    return TurnAt(x, y, &g) ? fRamp.ColorAtPosition(g) : fFirst;
}

TPackedColor CConicalGradientSource::ColorAt(Fixed x, Fixed y) {
    Fract g;
    if (!TurnAt(x, y, &g))
        return fFirst;
    // Only within 1/128 of a turn of the start angle, where the ramp's end meets its beginning, is
    // the pixel supersampled. Elsewhere one sample is enough.
    if (g > 0x800000 && g < 0x3F800000)
        return fRamp.ColorAtPosition(g);
    return Sample(x, y);
}

// --- kind 7, bitmap

CBitmapSource::CBitmapSource(const TBitmapTexture& record, BaseBitmap* bitmap,
                             const MatrixRecord& matrix)
    : fTile(record.flags & kBitmapTile), fOpacity(record.opacity), fMapper(Identity()) {
    MatrixRecord m = record.matrix;
    if (!(record.flags & kBitmapAbsoluteMatrix))
        MatrixPostConcat(&matrix, &m);
    // Without perspective the translation is taken off the coordinates before mapping, so the
    // matrix to invert holds only the linear part.
    if (MatrixGetType(&m) != kPerspectiveMatrixType) {
        fTranslateX = m.matrix[2][0];
        fTranslateY = m.matrix[2][1];
        m.matrix[2][0] = m.matrix[2][1] = 0;
    }
    // Degenerate when the determinant the inverse divides by is zero: the
    // pixels are then clear.
    MatrixRecord inverse;
    if (!MatrixInvert(&m, &inverse)) {
        fTranslateX = fTranslateY = 0;
        return;
    }
    fMapper = CPointMapper(inverse);
    // The lengths of the inverse's rows tell how far one device pixel moves in the bitmap, in
    // 16.16.
    const SInt32 lengthX = static_cast<SInt32>(
        std::hypot(double(inverse.matrix[0][0]), double(inverse.matrix[0][1])) + 0.5);
    const SInt32 lengthY = static_cast<SInt32>(
        std::hypot(double(inverse.matrix[1][0]), double(inverse.matrix[1][1])) + 0.5);
    const bool perspective = MatrixGetType(&inverse) == kPerspectiveMatrixType;
    // Supersampled only when minified: a bitmap at 1:1 or magnified (a pixel
    // step of at most one bitmap pixel) is drawn pixel for pixel.
    if (!(record.flags & kBitmapNoSuperSample) &&
        (lengthX > kFixed1 || lengthY > kFixed1 || perspective)) {
        fSuperSample = true;
        // A bitmap drawn at half size has a step of 131072, which gives depth 2; stronger
        // reduction goes deeper.
        fMaxDepth = std::max(lengthX, lengthY) / 46341;
    }
    if (bitmap) {
        fBitmap = bitmap;
    } else {
        // Without a bitmap the source draws the checkerboard from a clone of its own, tiled to
        // cover the plane. A bitmap passed in stays the caller's, and the destructor deletes only
        // the clone.
        fOwnedBitmap = DefaultBitmap().Clone();
        fBitmap = fOwnedBitmap;
        fTile = true;
    }
    fTop = fBitmap->top;
    fLeft = fBitmap->left;
    fBottom = fBitmap->bottom;
    fRight = fBitmap->right;
    fHeight = fBottom - fTop;
    fWidth = fRight - fLeft;
    // A tiled bitmap without pixels has nothing to repeat.
    if (fTile && (fHeight <= 0 || fWidth <= 0))
        fBitmap = nullptr;
}

CBitmapSource::~CBitmapSource() {
    delete fOwnedBitmap;
}

TPackedColor CBitmapSource::PointSample(Fixed x, Fixed y) {
    if (!fBitmap)
        return 0;
    fMapper.Map(x - fTranslateX, y - fTranslateY);
    // The shift rounds down, so -0.5 falls in column -1 and not in column 0.
    SInt32 column = fMapper.X() >> 16, row = fMapper.Y() >> 16;
    if (fTile) {
        // Wraps relative to the bitmap's own left edge: with left 10 and width 4, column 9 becomes
        // 13. Without tiling, PixelAt answers clear outside the bounds.
        column = fLeft + PositiveMod(column - fLeft, fWidth);
        row = fTop + PositiveMod(row - fTop, fHeight);
    }
    return fBitmap->PixelAt(column, row);
}

TPackedColor CBitmapSource::ColorAt(Fixed x, Fixed y) {
    TPackedColor c = fSuperSample ? Sample(x, y) : PointSample(x, y);
    if (fOpacity < kFract1) {
        // Opacity scales alpha alone, rounded to nearest: 255 at 0.5 becomes 128. The old alpha is
        // cleared first because WithChannel only ORs bits in.
        const SInt64 alpha = (SInt64(ChannelOf(c, 0)) * fOpacity + (SInt64(1) << 29)) >> 30;
        c = WithChannel(c & ~TPackedColor(kPackedChannelMask), 0, alpha);
    }
    return c;
}

ZKT_END_NAMESPACE
