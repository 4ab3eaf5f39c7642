#include "PageTurnEffect.h"

#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Where the back face's highlight steps up by one, from 1 to 100, and where
// it steps down again, from 99 to 36.
constexpr short kHighlightRises[] = {
    243, 257, 267, 276, 284, 291, 298, 304, 310, 315, 320, 325, 330, 335, 340, 344, 349,
    353, 357, 361, 365, 369, 373, 377, 381, 384, 388, 392, 395, 399, 402, 406, 409, 413,
    416, 420, 423, 426, 430, 433, 436, 440, 443, 446, 449, 453, 456, 459, 462, 466, 469,
    472, 475, 479, 482, 485, 488, 492, 495, 498, 502, 505, 508, 512, 515, 518, 522, 525,
    529, 532, 536, 539, 543, 547, 550, 554, 558, 562, 566, 570, 574, 578, 582, 586, 591,
    595, 600, 605, 610, 615, 620, 626, 632, 638, 645, 653, 661, 671, 682, 699};
constexpr short kHighlightFalls[] = {
    746, 763, 774, 784, 792, 800, 807, 813, 819, 825,  830,  835,  840,  845,  850,  854,
    859, 863, 867, 871, 875, 879, 883, 887, 891, 895,  898,  902,  906,  909,  913,  916,
    920, 923, 927, 930, 933, 937, 940, 943, 947, 950,  953,  957,  960,  963,  966,  970,
    973, 976, 979, 983, 986, 989, 992, 996, 999, 1002, 1005, 1009, 1012, 1015, 1019, 1022};
static_assert(sizeof(kHighlightRises) / sizeof(short) == 100, "rises to 100");
static_assert(sizeof(kHighlightFalls) / sizeof(short) == 64, "falls to 36");

// Both tables are indexed by 1024 * v / R, the position across the roll from the fold (0) to its
// outer rim (1024). That last index is reached, hence 1025 entries.
struct CurlTables {
    float shadow[1025];
    float highlight[1025];

    CurlTables() {
        // The shadow follows the angle round the roll: index 512 gives floor(64 * 0.5236) = 33 and
        // index 1024 gives floor(100.53) = 100.
        for (int i = 0; i <= 1024; ++i)
            shadow[i] = float(std::floor(64.0 * std::asin(double(i) / 1024.0)));
        int level = 0;
        size_t rise = 0, fall = 0;
        for (int i = 0; i <= 1024; ++i) {
            // At most one entry is taken per index and the match is exact, so the step lists must
            // stay strictly ascending. A repeated or out-of-order entry would never match and
            // would block those after it.
            if (rise < std::size(kHighlightRises) && kHighlightRises[rise] == i) {
                ++level;
                ++rise;
            }
            if (fall < std::size(kHighlightFalls) && kHighlightFalls[fall] == i) {
                --level;
                ++fall;
            }
            // The level is 0 up to index 242, 1 from 243, 64 at 512, 100 from 699 to 745, and ends
            // at 36 from 1022 on.
            highlight[i] = float(level);
        }
    }
};

const CurlTables kCurlTables;

constexpr float kPi = 3.1415927f;
// Marks a page point that does not exist.
constexpr float kNoPoint = 1e10f;

#if ZKT_IS_16BIT
constexpr SInt32 kFull = 0x8000;
constexpr int kShift = 15;
constexpr float kShadeScale = 128.50197f;
constexpr double kOpacityPerPercent = 327.685;
#else
// Full is 255 but the shift divides by 256, so a product with full loses one: 255 * 255 >> 8 =
// 254. Code that scales by an alpha therefore tests for kFull first and skips the multiplication.
constexpr SInt32 kFull = 255;
constexpr int kShift = 8;
constexpr float kShadeScale = 1.0f;
// Slightly above kFull / 100, so that 100 percent gives 255.5 and truncates to exactly 255 rather
// than falling one short.
constexpr double kOpacityPerPercent = 2.555;
#endif

const EnginePixel kTransparent(0, 0, 0, 0);

// gArcSin is shared by every effect, so the table is filled once even when several are constructed
// at the same time on different threads.
void FillArcSin() {
    static std::once_flag once;
    std::call_once(once, [] { gArcSin.Initialize(); });
}

// The clamp must come before the narrowing cast: in 8 bits 200 + 100 stops at 255, where a bare
// cast would wrap to 44.
EngineChannel ClampChannel(SInt32 v) {
    return EngineChannel(std::clamp<SInt32>(v, 0, kFull));
}

SInt32 Lerp16(SInt32 a, SInt32 b, SInt32 f) {
    // The 16-bit channels times a 16-bit fraction reach 2^31.
    return a + SInt32((int64_t(b - a) * f) >> 16);
}

// Lays the back face over the front, with colours not premultiplied by alpha. The early returns
// also guarantee a back alpha of at least 1 further down, which keeps the divisor t from being
// zero.
EnginePixel OverFront(const EnginePixel& back, const EnginePixel& front) {
    const SInt32 ab = back.alpha, af = front.alpha;
    if (ab == 0)
        return front;
    if (ab == kFull || af == 0)
        return back;
    EnginePixel out;
    if (af == kFull) {
        auto mix = [ab](SInt32 b, SInt32 f) {
            return EngineChannel(f + (((b - f) * ab) >> kShift));
        };
        out.alpha = EngineChannel(kFull);
        out.red = mix(back.red, front.red);
        out.green = mix(back.green, front.green);
        out.blue = mix(back.blue, front.blue);
        return out;
    }
    // g is the share of the front that shows through the back, and t the combined alpha. In 8
    // bits, two alphas of 128 give g = 127 * 128 >> 8 = 63 and t = 191.
    const SInt32 g = ((kFull - ab) * af) >> kShift;
    const SInt32 t = ab + g;
#if ZKT_IS_16BIT
    auto mix = [&](SInt32 b, SInt32 f) { return EngineChannel((b * ab + f * g) / t); };
#else
    // One reciprocal replaces three divisions. With t = 191, q is 343, and back 200 over front 100
    // gives (25600 + 6300) * 343 >> 16 = 166. The weights sum to t, so the product stays within 32
    // bits.
    const SInt32 q = 65536 / t;
    auto mix = [&](SInt32 b, SInt32 f) { return EngineChannel(((b * ab + f * g) * q) >> 16); };
#endif
    out.alpha = EngineChannel(t);
    out.red = mix(back.red, front.red);
    out.green = mix(back.green, front.green);
    out.blue = mix(back.blue, front.blue);
    return out;
}

} // namespace

const float (&gPageCurlShadow)[1025] = kCurlTables.shadow;
const float (&gPageCurlHighlight)[1025] = kCurlTables.highlight;

void CurlMatrix::SetIdentity() {
    *this = CurlMatrix();
}

namespace {

// The result is built in a separate matrix, so callers may assign it back to one of the operands.
CurlMatrix Product(const CurlMatrix& a, const CurlMatrix& b) {
    CurlMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

} // namespace

// The offsets sit in the bottom row and the new step is multiplied on the right, so Translate,
// Scale and Rotate take effect in the order they are called.
void CurlMatrix::Translate(float tx, float ty) {
    CurlMatrix t;
    t.m[2][0] = tx;
    t.m[2][1] = ty;
    *this = Product(*this, t);
}

void CurlMatrix::Scale(float sx, float sy) {
    CurlMatrix s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    *this = Product(*this, s);
}

void CurlMatrix::Rotate(float theta) {
    CurlMatrix r;
    const float c = std::cos(theta), s = std::sin(theta);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    *this = Product(*this, r);
}

// Gauss-Jordan elimination on the matrix with the identity beside it; once the left half is the
// identity, the right half is the inverse. Returns false for a near-zero pivot and then leaves out
// untouched.
bool CurlMatrix::Invert(CurlMatrix* out) const {
    float a[3][6];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 3] = i == j ? 1.0f : 0.0f;
        }
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        // Taking the largest entry left in the column keeps rounding errors small and avoids
        // dividing by a zero on the diagonal, as a quarter-turn rotation can put there.
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-10f)
            return false;
        if (pivot != col)
            for (int j = 0; j < 6; ++j)
                std::swap(a[pivot][j], a[col][j]);
        const float p = a[col][col];
        for (int j = 0; j < 6; ++j)
            a[col][j] /= p;
        for (int r = 0; r < 3; ++r) {
            if (r == col)
                continue;
            // Saved before the loop, because the subtraction overwrites this very entry when j
            // reaches col.
            const float f = a[r][col];
            for (int j = 0; j < 6; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = a[i][j + 3];
    return true;
}

// Caches a view of the face's rows without owning the pixels. A null, invalid or empty face leaves
// valid false, and Check then answers with transparent pixels.
void PageTurnEffect::FaceRows::Set(const PixWorld* face) {
    *this = FaceRows();
    if (!face)
        return;
    width = face->Width();
    height = face->Height();
    valid = face->Valid() && height > 0 && width > 0;
    if (!valid)
        return;
    top = reinterpret_cast<const char*>(face->LineStart(0));
    step = face->IsBottomUp() ? -ptrdiff_t(face->RowBytes()) : ptrdiff_t(face->RowBytes());
}

inline EnginePixel PageTurnEffect::FaceRows::Check(SInt32 row, SInt32 column) const {
    if (!valid)
        return EnginePixel(0, 0, 0, 0);
    auto at = [this](SInt32 r, SInt32 c) {
        return reinterpret_cast<const EnginePixel*>(top + ptrdiff_t(r - 1) * step)[c - 1];
    };
    if (row >= 1 && row <= height && column >= 1 && column <= width)
        return at(row, column);
    const SInt32 r = std::min<SInt32>(std::max<SInt32>(SInt16(row), 1), height);
    const SInt32 c = std::min<SInt32>(std::max<SInt32>(SInt16(column), 1), width);
    // Outside the face the nearest edge pixel is returned with zero alpha. Keeping its colour lets
    // bilinear sampling fade the border out without pulling it towards black.
    EnginePixel edge = at(r, c);
    edge.alpha = 0;
    return edge;
}

PageTurnEffect::PageTurnEffect(Host* host, SInt16 quality, PixWorld* front, PixWorld* back,
                               PixWorld* output, float light, float shadow, float flapTransparency,
                               float offset, float flapRadius, float direction)
    : HostDependent(host), fFront(front), fBack(back), fOutput(output) {
    // One more than the size, so that half of it is the middle of the 1-based coordinates: width
    // 100 gives 101 / 2 = 50.5, midway between 1 and 100. SetGeometry reads both counts, so they
    // are set before it is called.
    fColumnCount = front->Width() + 1;
    fRowCount = front->Height() + 1;
    fFrontRows.Set(front);
    fBackRows.Set(back);
    fLightScale = light / 100.0f * kShadeScale;
    fShadowScale = shadow / 100.0f * kShadeScale;
    fBackOpacity = kFull - TruncToSInt32(double(flapTransparency) * kOpacityPerPercent);
    fQuality = quality;
    fMinX = 0;
    fMinY = 0;
    // Points from 0 up to width + 1 are accepted, one pixel beyond the face on either side. At x =
    // 0.5 bilinear sampling mixes column 1 with a transparent neighbour, which softens the page's
    // edge.
    fLimitX = float(fColumnCount);
    fLimitY = float(fRowCount);
    SetGeometry(offset, direction, flapRadius, host->GetFieldRendering());
    FillArcSin();
}

PageTurnEffect::~PageTurnEffect() = default;

void PageTurnEffect::SetGeometry(float offset, float direction, float flapRadius,
                                 bool fieldRendering) {
    const float f = fieldRendering ? 2.0f : 1.0f;
    const float theta = direction * kPi / 180.0f;
    const float w1 = float(fColumnCount), h1 = float(fRowCount);
    fForward.SetIdentity();
    fForward.Translate(-w1 / 2.0f, -h1 / 2.0f);
    fForward.Scale(1.0f / f, 1.0f);
    fForward.Rotate(theta);
    // The result needs no test: a translation, a scale by 1 or 1/2 and a rotation can always be
    // undone.
    fForward.Invert(&fInverse);
    const float d = std::sqrt(w1 * w1 + (h1 / f) * (h1 / f));
    fRadius = d / 2.0f * flapRadius / 100.0f;
    fQuarterArc = kPi * 2.0f * fRadius / 4.0f;
    // A zero radius leaves the inverse alone; DrawLine uses it just for 0 < v <= R, which no pixel
    // then meets.
    if (fRadius != 0.0f)
        fInverseRadius = 1.0f / fRadius;
    // Offset 0 puts the fold at the page's corner distance, so the page lies flat; 100 puts it a
    // full radius past the opposite side, so the page is gone. With d = 500 and R = 50 it runs
    // from 250 through -25 at 50 percent to -300.
    fFoldPosition = d / 2.0f - offset / 100.0f * (d + fRadius);
}

void PageTurnEffect::DrawLines() {
    Host* host = GetHost();
    const SInt32 lines = fRowCount - 1;
    // The views are taken afresh before drawing, so they match the faces' present rows rather than
    // those seen at construction.
    fFrontRows.Set(fFront);
    fBackRows.Set(fBack);
    if (host->GetBankQueue()) {
        // Each line's progress question on this thread in the order the
        // lines were handed out one by one; the lines before a stop run.
        StoppableBands(
            host, lines, [host](SInt32) { return host->ProgressReport(0, 0) != 0; },
            [this](SInt32 first, SInt32 last) {
                for (SInt32 row = first; row <= last; ++row)
                    DrawLine(float(row + 1), fOutput->LineStart(row));
            });
        return;
    }
    for (SInt32 y = 1; y <= lines; ++y) {
        if (host->ProgressReport(0, 0))
            break;
        DrawLine(float(y), fOutput->LineStart(y - 1));
        host->ProgressReport(0, 0);
    }
}

// Writes front width pixels to row, so the output must be at least as wide as the front face.
void PageTurnEffect::DrawLine(float y, EnginePixel* row) const {
    const SInt32 width = fColumnCount - 1;
    for (SInt32 x = 1; x <= width; ++x) {
        float cx, cy;
        fForward.Transform(float(x), y, &cx, &cy);
        // v is the signed distance past the fold: up to 0 the page is flat with the flap perhaps
        // above it, up to R the pixel looks at the roll, and beyond R both points stay missing and
        // the pixel is transparent.
        const float v = cx - fFoldPosition;
        SInt32 backEdge = kFull, frontEdge = kFull;
        SInt32 backShade = 0, frontShade = 0;
        float frontX = kNoPoint, frontY = kNoPoint, backX = kNoPoint, backY = kNoPoint;
        bool frontFlat = false;
        float backCurl = kNoPoint, frontCurl = kNoPoint;
        if (v <= 0.0f) {
            // The flat part keeps its own integer coordinates instead of going through both
            // matrices, so no rounding blurs the untouched page.
            frontFlat = true;
            frontX = float(x);
            frontY = y;
            backCurl = fFoldPosition + 2.0f * fQuarterArc - v;
        } else if (v <= fRadius) {
            // The roll's last pixel fades out by its coverage: with R = 50 and v = 49.75, a is
            // 0.25 and the 8-bit alpha is 63.
            const float a = std::fabs(fRadius - v);
            if (a <= 1.0f && v < fRadius)
                backEdge = frontEdge = TruncToSInt32(a * float(kFull));
            // Rounding can carry v / R past 1.
            const float s = std::min(v * fInverseRadius, 1.0f);
            const float angle = gArcSin.Lookup(s);
            // Turns the distance across the roll into arc length along the paper. With R = 50 and
            // v = 25 the angle is pi / 6, so the front point lies 26.2 past the fold and the back
            // point 78.5 + 52.4 = 130.9. Both layers meet at v = R, and at v = 0 the back joins
            // the flat flap.
            frontCurl = fFoldPosition + fRadius * angle;
            backCurl = fFoldPosition + fQuarterArc + fRadius * (kPi / 2.0f - angle);
            const SInt32 u = TruncToSInt32(1024.0f * s);
            backShade = TruncToSInt32(fLightScale * gPageCurlHighlight[u]);
            frontShade = TruncToSInt32(fShadowScale * gPageCurlShadow[u]);
        }
        auto toFace = [&](float curlX, float* fx, float* fy) {
            if (curlX == kNoPoint)
                return;
            float sx, sy;
            // Rolling moves paper only across the fold, so cy is kept. A point off the page leaves
            // fx and fy at kNoPoint, which Shade turns into transparency.
            fInverse.Transform(curlX, cy, &sx, &sy);
            if (sx >= fMinX && sx < fLimitX && sy >= fMinY && sy < fLimitY) {
                *fx = sx;
                *fy = sy;
            }
        };
        if (!frontFlat)
            toFace(frontCurl, &frontX, &frontY);
        toFace(backCurl, &backX, &backY);
        EnginePixel back = kTransparent, front = kTransparent;
        back.alpha = EngineChannel(backEdge);
        front.alpha = EngineChannel(frontEdge);
        Shade(true, &back, backX, backY, backShade);
        Shade(false, &front, frontX, frontY, frontShade);
        row[x - 1] = OverFront(back, front);
    }
}

inline void PageTurnEffect::Shade(bool backFace, EnginePixel* pixel, float x, float y,
                                  SInt32 shade) const {
    // On entry the pixel's alpha carries the edge coverage from DrawLine; it is read here before
    // the sample replaces the pixel.
    const SInt32 edge = pixel->alpha;
    if (x == kNoPoint || y == kNoPoint) {
        *pixel = kTransparent;
        return;
    }
    EnginePixel p;
    Sample(&p, backFace ? fBackRows : fFrontRows, x, y);
    if (backFace) {
        // Unsigned, so a negative opacity leaves the back face opaque.
        if (UInt32(fBackOpacity) < UInt32(kFull))
            p.alpha = EngineChannel((fBackOpacity * SInt32(p.alpha)) >> kShift);
        p.red = ClampChannel(SInt32(p.red) + shade);
        p.green = ClampChannel(SInt32(p.green) + shade);
        p.blue = ClampChannel(SInt32(p.blue) + shade);
    } else {
        p.red = ClampChannel(SInt32(p.red) - shade);
        p.green = ClampChannel(SInt32(p.green) - shade);
        p.blue = ClampChannel(SInt32(p.blue) - shade);
    }
    // Applied after the face's own alpha and opacity, so the fading rim of the roll multiplies
    // with them.
    if (edge < kFull)
        p.alpha = EngineChannel((SInt32(p.alpha) * edge) >> kShift);
    *pixel = p;
}

void PageTurnEffect::ShadeFacePixel(bool backFace, EnginePixel* pixel, float x, float y,
                                    SInt32 shade) const {
    Shade(backFace, pixel, x, y, shade);
}

void PageTurnEffect::SampleFace(EnginePixel* out, const PixWorld* face, float x, float y) const {
    // A face other than the two this curl reads asks the image itself.
    FaceRows other;
    if (face != fFront && face != fBack)
        other.Set(face);
    Sample(out, face == fFront ? fFrontRows : face == fBack ? fBackRows : other, x, y);
}

inline void PageTurnEffect::Sample(EnginePixel* out, const FaceRows& rows, float x, float y) const {
    auto Neighbour = [&rows](SInt32 row, SInt32 column) { return rows.Check(row, column); };
    // Quality 2 blends four neighbours; other values take the pixel at the truncated coordinates.
    if (fQuality != 2) {
        *out = Neighbour(SInt16(TruncToSInt32(y)), SInt16(TruncToSInt32(x)));
        return;
    }
    // 16.16 fixed point: x = 10.25 becomes 671744, which is column 10 and fraction 16384. Between
    // channel values 100 and 200 that gives 125.
    const SInt32 fx16 = SInt32(std::nearbyint(double(x) * 65536.0));
    const SInt32 fy16 = SInt32(std::nearbyint(double(y) * 65536.0));
    const SInt32 c = SInt16(fx16 >> 16), r = SInt16(fy16 >> 16);
    const SInt32 fx = fx16 & 0xFFFF, fy = fy16 & 0xFFFF;
    const EnginePixel p00 = Neighbour(r, c), p10 = Neighbour(r, c + 1);
    const EnginePixel p01 = Neighbour(r + 1, c), p11 = Neighbour(r + 1, c + 1);
    auto channel = [&](SInt32 a00, SInt32 a10, SInt32 a01, SInt32 a11) {
        const SInt32 top = Lerp16(a00, a10, fx), bottom = Lerp16(a01, a11, fx);
        return EngineChannel(Lerp16(top, bottom, fy));
    };
    out->alpha = channel(p00.alpha, p10.alpha, p01.alpha, p11.alpha);
    out->red = channel(p00.red, p10.red, p01.red, p11.red);
    out->green = channel(p00.green, p10.green, p01.green, p11.green);
    out->blue = channel(p00.blue, p10.blue, p01.blue, p11.blue);
}

ZKT_END_NAMESPACE
