// Footprint averages of a bump map: texture boxes folded into the tile and
// read from the summed-area tables with four bilinear lookups each.
#include "BumpAvx2.h"
#include "BumpMap.h"

#include "foundation/ChannelMath.h"
#include "foundation/ProcessorFeatures.h"
#include "image/PixWorld.h"
#include "image/PolygonCoverage.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

Vector2* MakeBox(Vector2* box, float r0, float c0, float r1, float c1) {
    box[0] = MapPosition(r0, c0);
    box[1] = MapPosition(r0, c1);
    box[2] = MapPosition(r1, c1);
    box[3] = MapPosition(r1, c0);
    return box;
}

Vector3 Add(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// A channel from an average, truncated and kept in the channel's range.
EngineChannel ToChannel(double v) {
    if (!(v > 0.0))
        return 0;
    if (v >= double(kEngineChannelMax))
        return EngineChannel(kEngineChannelMax);
    return EngineChannel(v);
}

void SetColour(EnginePixel& p, const double* c) {
    p.red = ToChannel(c[0]);
    p.green = ToChannel(c[1]);
    p.blue = ToChannel(c[2]);
    p.alpha = ToChannel(c[3]);
}

// The cell index of a coordinate and the weight of the next cell; outside
// the tile (or not a number) the nearest edge cell alone.
void Cell(float v, int size, int& i, double& f) {
    if (!(v > 0.0f)) {
        i = 0;
        f = 0;
        return;
    }
    if (v >= float(size - 1)) {
        i = size - 1;
        f = 0;
        return;
    }
    const double fl = std::floor(double(v));
    i = int(fl);
    f = double(v) - fl;
}

float Fraction(float v) {
    return v - std::floor(v);
}

bool IsEvenTile(float v) {
    return std::fmod(std::floor(v), 2.0f) == 0.0f;
}

} // namespace

NormalSum BumpMap::fGetInterpolated(Vector2 p, double* colour) const {
    int i, j;
    double fr, fc;
    Cell(p.y, fHeight, i, fr);
    Cell(p.x, fWidth, j, fc);
    // i and j lie in the tile: the next cell wraps at its end.
    const int i1 = i + 1 == fHeight ? 0 : i + 1;
    const int j1 = j + 1 == fWidth ? 0 : j + 1;
    const double w00 = (1 - fr) * (1 - fc), w01 = (1 - fr) * fc, w10 = fr * (1 - fc), w11 = fr * fc;
    const NormalSum &a = fNorm[i][j], &b = fNorm[i][j1], &c = fNorm[i1][j], &d = fNorm[i1][j1];
    NormalSum s;
    s.x = w00 * a.x + w01 * b.x + w10 * c.x + w11 * d.x;
    s.y = w00 * a.y + w01 * b.y + w10 * c.y + w11 * d.y;
    s.z = w00 * a.z + w01 * b.z + w10 * c.z + w11 * d.z;
    if (fColorOn && colour != nullptr) {
        ColorSum** const tables[4] = {fRed, fGreen, fBlue, fAlpha};
        for (int k = 0; k < 4; ++k) {
            ColorSum** t = tables[k];
            colour[k] = w00 * double(t[i][j]) + w01 * double(t[i][j1]) + w10 * double(t[i1][j]) +
                        w11 * double(t[i1][j1]);
        }
    }
    return s;
}

namespace {

// S2 - S3 - S1 + S0 of the four corner sums, in double.
struct BoxSums {
    double n[3];
    double c[4];
};

} // namespace

#if ZKT_BUMP_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
namespace avx2 {

// The table pointers of one map, read once per box.
struct Tables {
    const NormalSum* const* norm;
    const ColorSum* const* colour[4];
    const double* cells;
    int width, height;
    bool colorOn;
};

Tables TablesOf(const BumpMap& map) {
    return {map.NormTable(),
            {map.ColorTable(0), map.ColorTable(1), map.ColorTable(2), map.ColorTable(3)},
            map.CellSums(),
            map.Width(),
            map.Height(),
            map.fIsColorOn()};
}

// Whole numbers below 2^51 in size to double, exactly (as the scalar
// conversion gives them): the magic constant's exponent puts the integer
// in the mantissa.
inline __m256d ToDouble(__m256i v) {
    const __m256i magic = _mm256_set1_epi64x(0x4338000000000000LL);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(v, magic)),
                         _mm256_castsi256_pd(magic));
}

// Cell j of four channel rows, a channel a lane.
inline __m256d Channels(const ColorSum* const* rows, int j) {
    return ToDouble(_mm256_set_epi64x(rows[3][j], rows[2][j], rows[1][j], rows[0][j]));
}

// w00 a + w01 b + w10 c + w11 d, summed left to right as the scalar lookup
// sums each channel.
inline __m256d Weighted(const double* w, __m256d a, __m256d b, __m256d c, __m256d d) {
    const __m256d s = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(w[0]), a),
                                    _mm256_mul_pd(_mm256_set1_pd(w[1]), b));
    return _mm256_add_pd(_mm256_add_pd(s, _mm256_mul_pd(_mm256_set1_pd(w[2]), c)),
                         _mm256_mul_pd(_mm256_set1_pd(w[3]), d));
}

// fGetInterpolated with the three normal sums in lanes 0..2 (lane 3 is
// whatever follows them) and the four colour sums in lanes 0..3.
inline void Interpolated(const Tables& m, Vector2 p, __m256d& n, __m256d& c) {
    int i, j;
    double fr, fc;
    Cell(p.y, m.height, i, fr);
    Cell(p.x, m.width, j, fc);
    const int i1 = i + 1 == m.height ? 0 : i + 1;
    const int j1 = j + 1 == m.width ? 0 : j + 1;
    const double w[4] = {(1 - fr) * (1 - fc), (1 - fr) * fc, fr * (1 - fc), fr * fc};
    const NormalSum* row0 = m.norm[i];
    const NormalSum* row1 = m.norm[i1];
    n = Weighted(w, _mm256_loadu_pd(&row0[j].x), _mm256_loadu_pd(&row0[j1].x),
                 _mm256_loadu_pd(&row1[j].x), _mm256_loadu_pd(&row1[j1].x));
    if (!m.colorOn) {
        c = _mm256_setzero_pd();
        return;
    }
    const ColorSum* const r0[4] = {m.colour[0][i], m.colour[1][i], m.colour[2][i], m.colour[3][i]};
    const ColorSum* const r1[4] = {m.colour[0][i1], m.colour[1][i1], m.colour[2][i1],
                                   m.colour[3][i1]};
    c = Weighted(w, Channels(r0, j), Channels(r0, j1), Channels(r1, j), Channels(r1, j1));
}

// ((s2 - s3) - s1) + s0, lane by lane.
inline __m256d Corners(const __m256d* s) {
    return _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(s[2], s[3]), s[1]), s[0]);
}

// Cells j and j + 1 of four channel rows, each cell's channels in lanes
// (red, blue, green, alpha).
inline void ChannelPair(const ColorSum* const* rows, int j, __m256d& a, __m256d& b) {
    auto pair = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + j));
    };
    const __m256i rg = _mm256_set_m128i(pair(1), pair(0));
    const __m256i ba = _mm256_set_m128i(pair(3), pair(2));
    a = ToDouble(_mm256_unpacklo_epi64(rg, ba));
    b = ToDouble(_mm256_unpackhi_epi64(rg, ba));
}

// Cell j of four channel rows, its channels in lanes (red, blue, green,
// alpha).
inline __m256d ChannelsSwapped(const ColorSum* const* rows, int j) {
    return ToDouble(_mm256_set_epi64x(rows[3][j], rows[1][j], rows[2][j], rows[0][j]));
}

// The box of a small footprint is often one cell wide and high, corner
// rows and columns a cell apart: its four lookups read a grid of three by
// three cells. Answers false (nothing done) for any other box.
bool GridCorners(const Tables& m, const Vector2* box, __m256d* s, __m256d* c) {
    if (!(box[1].y == box[0].y && box[3].y == box[2].y && box[3].x == box[0].x &&
          box[2].x == box[1].x))
        return false;
    int i[2], j[2];
    double fr[2], fc[2];
    Cell(box[0].y, m.height, i[0], fr[0]);
    Cell(box[2].y, m.height, i[1], fr[1]);
    Cell(box[0].x, m.width, j[0], fc[0]);
    Cell(box[1].x, m.width, j[1], fc[1]);
    // Neither far cell wraps: both lie before the tile's last.
    if (i[1] != i[0] + 1 || j[1] != j[0] + 1 || i[1] + 1 >= m.height || j[1] + 1 >= m.width)
        return false;
    const int j0 = j[0];
    __m256d n[3][3], col[3][3];
    // The cell sums hold the colours in lanes (red, green, blue, alpha);
    // the tables' pairs load them as (red, blue, green, alpha).
    const bool swapped = m.cells == nullptr && m.colorOn;
    for (int r = 0; r < 3; ++r) {
        const int at = i[0] + r;
        if (m.cells != nullptr) {
            const double* cell = m.cells + (size_t(at) * size_t(m.width) + size_t(j0)) * 8;
            for (int q = 0; q < 3; ++q, cell += 8) {
                n[r][q] = _mm256_load_pd(cell);
                col[r][q] = _mm256_load_pd(cell + 4);
            }
            continue;
        }
        const NormalSum* row = m.norm[at];
        for (int q = 0; q < 3; ++q)
            n[r][q] = _mm256_loadu_pd(&row[j0 + q].x);
        if (m.colorOn) {
            const ColorSum* const rows[4] = {m.colour[0][at], m.colour[1][at], m.colour[2][at],
                                             m.colour[3][at]};
            ChannelPair(rows, j0, col[r][0], col[r][1]);
            col[r][2] = ChannelsSwapped(rows, j0 + 2);
        }
    }
    // Corner k's row (0 top, 1 bottom) and column (0 left, 1 right).
    static constexpr int kRow[4] = {0, 0, 1, 1}, kCol[4] = {0, 1, 1, 0};
    for (int k = 0; k < 4; ++k) {
        const int a = kRow[k], b = kCol[k];
        const double r = fr[a], q = fc[b];
        const double w[4] = {(1 - r) * (1 - q), (1 - r) * q, r * (1 - q), r * q};
        s[k] = Weighted(w, n[a][b], n[a][b + 1], n[a + 1][b], n[a + 1][b + 1]);
        c[k] = m.colorOn ? Weighted(w, col[a][b], col[a][b + 1], col[a + 1][b], col[a + 1][b + 1])
                         : _mm256_setzero_pd();
        if (swapped)
            c[k] = _mm256_permute4x64_pd(c[k], 0xD8);
    }
    return true;
}

// The box's corner sums combined, the normal's in lanes 0..2 and the
// colour's in lanes 0..3.
void CornerSums(const Tables& m, const Vector2* box, BumpMap::CornerMemo* memo, __m256d& normal,
                __m256d& colour) {
    __m256d s[4], c[4];
    // A memo's sums are those the lookup gives again: the grid may skip it.
    const bool grid = GridCorners(m, box, s, c);
    for (int k = 0; k < 4 && !grid; ++k) {
        int hit = -1;
        if (memo != nullptr && memo->valid)
            for (int h = 0; h < 2 && hit < 0; ++h)
                if (memo->p[h] == box[k])
                    hit = h;
        if (hit < 0) {
            Interpolated(m, box[k], s[k], c[k]);
        } else {
            const NormalSum& v = memo->s[hit];
            s[k] = _mm256_set_pd(0.0, v.z, v.y, v.x);
            c[k] = _mm256_loadu_pd(memo->c[hit]);
        }
    }
    if (memo != nullptr) {
        for (int h = 0; h < 2; ++h) {
            double v[4];
            _mm256_storeu_pd(v, s[1 + h]);
            memo->p[h] = box[1 + h];
            memo->s[h] = {v[0], v[1], v[2]};
            _mm256_storeu_pd(memo->c[h], c[1 + h]);
        }
        memo->valid = true;
    }
    normal = Corners(s);
    colour = Corners(c);
}

BoxSums Differences(const Tables& m, const Vector2* box, BumpMap::CornerMemo* memo) {
    __m256d n, c;
    CornerSums(m, box, memo, n, c);
    BoxSums r;
    double v[4];
    _mm256_storeu_pd(v, n);
    r.n[0] = v[0];
    r.n[1] = v[1];
    r.n[2] = v[2];
    _mm256_storeu_pd(r.c, c);
    return r;
}

// fGet4ConerValue's average over the box, the quotients four lanes at a
// time (each correctly rounded, as the scalar ones are).
// The box's area as fGet4ConerValue takes it.
inline double BoxArea(const Vector2* box) {
    return double(box[2].y - box[0].y) * double(box[2].x - box[0].x);
}

// The average of a box's combined sums over its area: the quotients four
// lanes at a time (each correctly rounded, as the scalar ones are).
inline Vector3 Average(__m256d n, __m256d c, double area, bool colorOn, EnginePixel& colour) {
    alignas(16) float f[4];
    if (!(area != 0.0)) {
        _mm_store_ps(f, _mm256_cvtpd_ps(n));
        return Vector3(f[0], f[1], f[2]);
    }
    const __m256d a = _mm256_set1_pd(area);
    if (colorOn) {
        // ToChannel: truncated, not above the channel's top; not above 0
        // (or not a number) gives 0.
        const __m256d v = _mm256_div_pd(c, a);
        const __m256d top = _mm256_set1_pd(double(kEngineChannelMax));
        __m256d t = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        t = _mm256_blendv_pd(t, top, _mm256_cmp_pd(v, top, _CMP_GE_OQ));
        t = _mm256_and_pd(t, _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GT_OQ));
        alignas(16) SInt32 q[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(q), _mm256_cvttpd_epi32(t));
        colour.red = EngineChannel(q[0]);
        colour.green = EngineChannel(q[1]);
        colour.blue = EngineChannel(q[2]);
        colour.alpha = EngineChannel(q[3]);
    }
    _mm_store_ps(f, _mm256_cvtpd_ps(_mm256_div_pd(n, a)));
    return Vector3(f[0], f[1], f[2]);
}

// fGet4ConerValue's average over the box.
Vector3 BoxAverage(const Tables& m, const Vector2* box, EnginePixel& colour,
                   BumpMap::CornerMemo* memo) {
    __m256d n, c;
    CornerSums(m, box, memo, n, c);
    return Average(n, c, BoxArea(box), m.colorOn, colour);
}

// Normalised on the vectors of the lanes set in mask (bit k for v[k]),
// eight at a time.
inline void NormaliseLanes(Vector3* v, int mask) {
    alignas(32) float a[3][8];
    for (int k = 0; k < 8; ++k) {
        a[0][k] = v[k].x;
        a[1][k] = v[k].y;
        a[2][k] = v[k].z;
    }
    __m256 x = _mm256_load_ps(a[0]), y = _mm256_load_ps(a[1]), z = _mm256_load_ps(a[2]);
    bumpavx2::Normalise(x, y, z);
    _mm256_store_ps(a[0], x);
    _mm256_store_ps(a[1], y);
    _mm256_store_ps(a[2], z);
    for (int k = 0; k < 8; ++k)
        if (mask & (1 << k))
            v[k] = Vector3(a[0][k], a[1][k], a[2][k]);
}

// std::min and std::max of two, which answer a on ties (and on b not a
// number), and the first least or greatest of four as the list forms do.
inline __m256 Min2(__m256 a, __m256 b) {
    return _mm256_blendv_ps(a, b, _mm256_cmp_ps(b, a, _CMP_LT_OQ));
}
inline __m256 Max2(__m256 a, __m256 b) {
    return _mm256_blendv_ps(a, b, _mm256_cmp_ps(a, b, _CMP_LT_OQ));
}
inline __m256 Min4(__m256 a, __m256 b, __m256 c, __m256 d) {
    return Min2(Min2(Min2(a, b), c), d);
}
inline __m256 Max4(__m256 a, __m256 b, __m256 c, __m256 d) {
    return Max2(Max2(Max2(a, b), c), d);
}

inline __m256 Abs(__m256 v) {
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
}

inline __m256 Fraction(__m256 v) {
    return _mm256_sub_ps(v, _mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// IsEvenTile: the floor's remainder by two is zero (both halvings exact).
inline __m256 EvenTile(__m256 v) {
    const __m256 k = _mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m256 half = _mm256_round_ps(_mm256_mul_ps(k, _mm256_set1_ps(0.5f)),
                                        _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    return _mm256_cmp_ps(_mm256_sub_ps(k, _mm256_mul_ps(half, _mm256_set1_ps(2.0f))),
                         _mm256_setzero_ps(), _CMP_EQ_OQ);
}

// BumpMap::IsSameModule of two coordinates, lane by lane.
inline __m256 SameModule(__m256 a, __m256 b) {
    const __m256 ta = _mm256_round_ps(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256 tb = _mm256_round_ps(b, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256 tiny = _mm256_set1_ps(1e-6f);
    const __m256 opposite = _mm256_cmp_ps(_mm256_mul_ps(a, b), _mm256_setzero_ps(), _CMP_LT_OQ);
    const __m256 same = _mm256_cmp_ps(ta, tb, _CMP_EQ_OQ);
    const __m256 onEdge = _mm256_or_ps(_mm256_cmp_ps(Abs(_mm256_sub_ps(ta, a)), tiny, _CMP_LT_OQ),
                                       _mm256_cmp_ps(Abs(_mm256_sub_ps(tb, b)), tiny, _CMP_LT_OQ));
    const __m256 next = _mm256_cmp_ps(Abs(_mm256_sub_ps(ta, tb)), _mm256_set1_ps(1.0f), _CMP_EQ_OQ);
    return _mm256_andnot_ps(opposite, _mm256_or_ps(same, _mm256_and_ps(onEdge, next)));
}

// The footprints of pixels x .. x + 7 of a row whose corners all lie in one
// tile and whose box needs no wrap, as fGetValue folds and reads them: the
// boxes found eight at a time (the same operations in the same order), each
// box read in turn. Answers the lanes done (bit k for pixel x + k); the
// others are left to the caller, in order.
int FoldedBoxes(const BumpMap& map, const Vector2* prev, const Vector2* cur, SInt32 x,
                float (*box)[8]) {
    alignas(32) float v[8][8];
    for (int k = 0; k < 8; ++k) {
        const Vector2 p[4] = {prev[x + k], prev[x + k + 1], cur[x + k], cur[x + k + 1]};
        for (int q = 0; q < 4; ++q) {
            v[2 * q][k] = p[q].x;
            v[2 * q + 1][k] = p[q].y;
        }
    }
    const auto at = [&](int row) { return _mm256_load_ps(v[row]); };
    const __m256 ax = at(0), ay = at(1), bx = at(2), by = at(3), cx = at(4), cy = at(5), dx = at(6),
                 dy = at(7);
    __m256 ok = _mm256_and_ps(_mm256_and_ps(SameModule(ax, bx), SameModule(ay, by)),
                              _mm256_and_ps(SameModule(ax, cx), SameModule(ay, cy)));
    ok = _mm256_and_ps(ok, _mm256_and_ps(SameModule(ax, dx), SameModule(ay, dy)));
    int done = _mm256_movemask_ps(ok);
    if (done == 0)
        return 0;
    // CorrectCoord: the least corner folded, then the greatest.
    const __m256 minX = Min4(ax, bx, cx, dx), minY = Min4(ay, by, cy, dy);
    const __m256 maxX = Max4(ax, bx, cx, dx), maxY = Max4(ay, by, cy, dy);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps(),
                 halfOf = _mm256_set1_ps(0.5f), tiny = _mm256_set1_ps(1e-6f);
    __m256 fr = Fraction(minY), fc = Fraction(minX);
    const __m256 upperCol = _mm256_cmp_ps(fc, halfOf, _CMP_GT_OQ);
    const __m256 upperRow = _mm256_cmp_ps(fr, halfOf, _CMP_GT_OQ);
    __m256 flipCol = zero, flipRow = zero;
    if (map.fSymmetric) {
        flipCol = EvenTile(minX);
        flipRow = EvenTile(minY);
        fc = _mm256_blendv_ps(fc, _mm256_sub_ps(one, fc), flipCol);
        fr = _mm256_blendv_ps(fr, _mm256_sub_ps(one, fr), flipRow);
    }
    const __m256 rows = _mm256_set1_ps(float(map.Height() - 1));
    const __m256 cols = _mm256_set1_ps(float(map.Width() - 1));
    const __m256 mY = _mm256_mul_ps(rows, fr), mX = _mm256_mul_ps(cols, fc);
    fr = Fraction(maxY);
    fc = Fraction(maxX);
    fc = _mm256_blendv_ps(fc, one,
                          _mm256_and_ps(_mm256_cmp_ps(Abs(fc), tiny, _CMP_LT_OQ), upperCol));
    fr = _mm256_blendv_ps(fr, one,
                          _mm256_and_ps(_mm256_cmp_ps(Abs(fr), tiny, _CMP_LT_OQ), upperRow));
    if (map.fSymmetric) {
        fc = _mm256_blendv_ps(fc, _mm256_sub_ps(one, fc), flipCol);
        fr = _mm256_blendv_ps(fr, _mm256_sub_ps(one, fr), flipRow);
    }
    const __m256 nY = _mm256_mul_ps(rows, fr), nX = _mm256_mul_ps(cols, fc);
    __m256 r0 = Min2(mY, nY), c0 = Min2(mX, nX);
    const __m256 r1 = Max2(mY, nY), c1 = Max2(mX, nX);
    // fGetValue: a box a cell or more across is kept a cell high and wide;
    // a smaller one is the cell ending at its far corner.
    const __m256 shortRows = _mm256_cmp_ps(_mm256_sub_ps(r1, r0), one, _CMP_LT_OQ);
    const __m256 shortCols = _mm256_cmp_ps(_mm256_sub_ps(c1, c0), one, _CMP_LT_OQ);
    const __m256 small =
        _mm256_andnot_ps(_mm256_or_ps(_mm256_cmp_ps(_mm256_sub_ps(r1, r0), one, _CMP_GE_OQ),
                                      _mm256_cmp_ps(_mm256_sub_ps(c1, c0), one, _CMP_GE_OQ)),
                         _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
    const __m256 r1Less = _mm256_sub_ps(r1, one), c1Less = _mm256_sub_ps(c1, one);
    const __m256 wideR0 = _mm256_blendv_ps(
        r0, _mm256_blendv_ps(r1Less, zero, _mm256_cmp_ps(r1, one, _CMP_LT_OQ)), shortRows);
    const __m256 wideC0 =
        _mm256_blendv_ps(c0, _mm256_blendv_ps(c1Less, zero, _mm256_cmp_ps(c1, one, _CMP_LT_OQ)),
                         _mm256_andnot_ps(shortRows, shortCols));
    const __m256 smallR0 = _mm256_blendv_ps(r1Less, zero, _mm256_cmp_ps(r1Less, zero, _CMP_LE_OQ));
    r0 = _mm256_blendv_ps(wideR0, smallR0, small);
    c0 = _mm256_blendv_ps(wideC0, c1Less, small);
    // A small box across the tile's left edge wraps: left to the caller.
    done &= ~_mm256_movemask_ps(_mm256_and_ps(small, _mm256_cmp_ps(c1Less, zero, _CMP_LT_OQ)));
    _mm256_store_ps(box[0], r0);
    _mm256_store_ps(box[1], c0);
    _mm256_store_ps(box[2], r1);
    _mm256_store_ps(box[3], c1);
    return done;
}

// FootprintRow on pixels x .. x + 7.
void FootprintsEight(const BumpMap& map, const Tables& tables, const Vector2* prev,
                     const Vector2* cur, SInt32 x, EnginePixel& colour, BumpMap::CornerMemo* memo,
                     Vector3* normals, EnginePixel* colours) {
    alignas(32) float box[4][8];
    const int done = FoldedBoxes(map, prev, cur, x, box);
    // The folded boxes' sums first, then their averages, each pixel's
    // colour in turn: the quotients of one pixel need not wait for
    // the next one's lookups.
    __m256d n[8], c[8];
    double area[8];
    for (int k = 0; k < 8; ++k)
        if (done & (1 << k)) {
            Vector2 b[4];
            MakeBox(b, box[0][k], box[1][k], box[2][k], box[3][k]);
            CornerSums(tables, b, memo, n[k], c[k]);
            area[k] = BoxArea(b);
        }
    for (int k = 0; k < 8; ++k) {
        normals[x + k] = done & (1 << k) ? Average(n[k], c[k], area[k], tables.colorOn, colour)
                                         : map.Footprint(prev, cur, x + k, colour, memo);
        colours[x + k] = colour;
    }
    if (done != 0)
        NormaliseLanes(normals + x, done);
}

} // namespace avx2
} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

static BoxSums Differences(const BumpMap& map, const Vector2* box,
                           BumpMap::CornerMemo* memo = nullptr) {
#if ZKT_BUMP_AVX2
    if (ProcessorHasAvx2())
        return avx2::Differences(avx2::TablesOf(map), box, memo);
#endif
    double c[4][4] = {};
    NormalSum s[4];
    for (int k = 0; k < 4; ++k) {
        int hit = -1;
        if (memo != nullptr && memo->valid)
            for (int m = 0; m < 2 && hit < 0; ++m)
                if (memo->p[m] == box[k])
                    hit = m;
        if (hit < 0) {
            s[k] = map.fGetInterpolated(box[k], c[k]);
        } else {
            s[k] = memo->s[hit];
            std::copy(memo->c[hit], memo->c[hit] + 4, c[k]);
        }
    }
    if (memo != nullptr) {
        // The far column, (r0, c1) and (r1, c1).
        for (int m = 0; m < 2; ++m) {
            memo->p[m] = box[1 + m];
            memo->s[m] = s[1 + m];
            std::copy(c[1 + m], c[1 + m] + 4, memo->c[m]);
        }
        memo->valid = true;
    }
    BoxSums r;
    r.n[0] = s[2].x - s[3].x - s[1].x + s[0].x;
    r.n[1] = s[2].y - s[3].y - s[1].y + s[0].y;
    r.n[2] = s[2].z - s[3].z - s[1].z + s[0].z;
    for (int k = 0; k < 4; ++k)
        r.c[k] = c[2][k] - c[3][k] - c[1][k] + c[0][k];
    return r;
}

Vector3 BumpMap::Footprint(const Vector2* prev, const Vector2* cur, SInt32 x, EnginePixel& colour,
                           CornerMemo* memo) const {
    const Vector2 p0 = prev[x], p1 = prev[x + 1], p2 = cur[x], p3 = cur[x + 1];
    return IsSameModule(p0, p1, p2, p3) ? fGetValue(p0, p1, p2, p3, colour, memo)
                                        : GetValueAtBoundary(p0, p1, p2, p3, colour);
}

void BumpMap::FootprintRow(const Vector2* prev, const Vector2* cur, SInt32 width,
                           EnginePixel& colour, CornerMemo* memo, Vector3* normals,
                           EnginePixel* colours) const {
    SInt32 x = 0;
#if ZKT_BUMP_AVX2
    if (ProcessorHasAvx2()) {
        const avx2::Tables tables = avx2::TablesOf(*this);
        for (; x + 8 <= width; x += 8) {
            avx2::FootprintsEight(*this, tables, prev, cur, x, colour, memo, normals, colours);
        }
    }
#endif
    for (; x < width; ++x) {
        normals[x] = Footprint(prev, cur, x, colour, memo);
        colours[x] = colour;
    }
}

Vector3 BumpMap::fGet4ConerValue(const Vector2* box, EnginePixel& colour, CornerMemo* memo) const {
#if ZKT_BUMP_AVX2
    if (ProcessorHasAvx2())
        return avx2::BoxAverage(avx2::TablesOf(*this), box, colour, memo);
#endif
    const BoxSums d = Differences(*this, box, memo);
    const double area = double(box[2].y - box[0].y) * double(box[2].x - box[0].x);
    // A box of no area has no average; its sums (zero) stand as they are.
    if (!(area != 0.0))
        return Vector3(float(d.n[0]), float(d.n[1]), float(d.n[2]));
    if (fColorOn) {
        const double c[4] = {d.c[0] / area, d.c[1] / area, d.c[2] / area, d.c[3] / area};
        SetColour(colour, c);
    }
    return Vector3(float(d.n[0] / area), float(d.n[1] / area), float(d.n[2] / area));
}

Vector3 BumpMap::fGet4ConerValue(const Vector2* box, float* colour) const {
    const BoxSums d = Differences(*this, box);
    if (fColorOn && colour != nullptr)
        for (int k = 0; k < 4; ++k)
            colour[k] = float(d.c[k]);
    return Vector3(float(d.n[0]), float(d.n[1]), float(d.n[2]));
}

Vector3 BumpMap::fGetLineValue(Vector2 a, Vector2 b, float length, EnginePixel& colour) const {
    if (length == 0.0f) {
        colour = EnginePixel(kEngineChannelMax, 0, 0, 0);
        return Vector3();
    }
    double ca[4] = {}, cb[4] = {};
    const NormalSum sa = fGetInterpolated(a, ca), sb = fGetInterpolated(b, cb);
    if (fColorOn) {
        double c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = (ca[k] - cb[k]) / length;
        SetColour(colour, c);
    }
    return Vector3(float((sa.x - sb.x) / length), float((sa.y - sb.y) / length),
                   float((sa.z - sb.z) / length));
}

Vector3 BumpMap::fGetLineValue(Vector2 a, Vector2 b, float* colour) const {
    double ca[4] = {}, cb[4] = {};
    const NormalSum sa = fGetInterpolated(a, ca), sb = fGetInterpolated(b, cb);
    if (fColorOn && colour != nullptr)
        for (int k = 0; k < 4; ++k)
            colour[k] = float(ca[k] - cb[k]);
    return Vector3(float(sa.x - sb.x), float(sa.y - sb.y), float(sa.z - sb.z));
}

Vector2 BumpMap::fCorrectCoord(Vector2 p, bool& upperCol, bool& upperRow, bool& flipCol,
                               bool& flipRow) const {
    float fr = Fraction(p.y), fc = Fraction(p.x);
    upperCol = fc > 0.5f;
    upperRow = fr > 0.5f;
    flipCol = flipRow = false;
    if (fSymmetric) {
        flipCol = IsEvenTile(p.x);
        flipRow = IsEvenTile(p.y);
        if (flipCol)
            fc = 1.0f - fc;
        if (flipRow)
            fr = 1.0f - fr;
    }
    return MapPosition(float(fHeight - 1) * fr, float(fWidth - 1) * fc);
}

Vector2 BumpMap::fCorrectCoord2(Vector2 p, bool upperCol, bool upperRow, bool flipCol,
                                bool flipRow) const {
    float fr = Fraction(p.y), fc = Fraction(p.x);
    // A far corner on the next tile's edge is the end of this tile.
    if (std::fabs(fc) < 1e-6f && upperCol)
        fc = 1.0f;
    if (std::fabs(fr) < 1e-6f && upperRow)
        fr = 1.0f;
    if (fSymmetric) {
        if (flipCol)
            fc = 1.0f - fc;
        if (flipRow)
            fr = 1.0f - fr;
    }
    return MapPosition(float(fHeight - 1) * fr, float(fWidth - 1) * fc);
}

Vector2 BumpMap::FoldPlain(Vector2 p, bool zeroRowIsEnd, bool mirrorEven) const {
    float fr = Fraction(p.y), fc = Fraction(p.x);
    float& edge = zeroRowIsEnd ? fr : fc;
    if (edge == 0.0f)
        edge = 1.0f;
    if (fSymmetric) {
        if (IsEvenTile(p.x) == mirrorEven)
            fc = 1.0f - fc;
        if (IsEvenTile(p.y) == mirrorEven)
            fr = 1.0f - fr;
    }
    return MapPosition(float(fHeight - 1) * fr, float(fWidth - 1) * fc);
}

Vector2 BumpMap::fCorrectCoord1(Vector2 p) const {
    return FoldPlain(p, false, true);
}

Vector2 BumpMap::fCorrectCoord3(Vector2 p) const {
    return FoldPlain(p, true, false);
}

void BumpMap::CorrectCoord(Vector2 min, Vector2 max, Vector2* box, bool& flipCol,
                           bool& flipRow) const {
    bool upperCol, upperRow;
    const Vector2 m = fCorrectCoord(min, upperCol, upperRow, flipCol, flipRow);
    const Vector2 n = fCorrectCoord2(max, upperCol, upperRow, flipCol, flipRow);
    // Mirroring swaps the ends; the box keeps its low edges first.
    MakeBox(box, std::min(m.y, n.y), std::min(m.x, n.x), std::max(m.y, n.y), std::max(m.x, n.x));
}

void BumpMap::CorrectCoord(Vector2 a, Vector2 b, Vector2 c, Vector2 d, Vector2* box) const {
    Vector2 min, max;
    GetMinMax(a, b, c, d, min, max);
    bool flipCol, flipRow;
    CorrectCoord(min, max, box, flipCol, flipRow);
}

void BumpMap::GetMinMax(Vector2 a, Vector2 b, Vector2 c, Vector2 d, Vector2& min, Vector2& max) {
    min = MapPosition(std::min({a.y, b.y, c.y, d.y}), std::min({a.x, b.x, c.x, d.x}));
    max = MapPosition(std::max({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}));
}

bool BumpMap::IsSameModule(float a, float b) {
    const float ta = std::trunc(a), tb = std::trunc(b);
    if (a * b < 0.0f)
        return false;
    if (ta == tb)
        return true;
    return (std::fabs(ta - a) < 1e-6f || std::fabs(tb - b) < 1e-6f) && std::fabs(ta - tb) == 1.0f;
}

bool BumpMap::IsSameModule(Vector2 p, Vector2 q) {
    return IsSameModule(p.x, q.x) && IsSameModule(p.y, q.y);
}

bool BumpMap::IsSameModule(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    return IsSameModule(a, b) && IsSameModule(a, c) && IsSameModule(a, d);
}

Vector3 BumpMap::fGetValue(const Vector2* box, EnginePixel& colour, CornerMemo* memo) const {
    float r0 = box[0].y, c0 = box[0].x;
    const float r1 = box[2].y, c1 = box[2].x;
    Vector2 b[4];
    if (r1 - r0 >= 1.0f || c1 - c0 >= 1.0f) {
        // At least one cell in both directions keeps the area from zero.
        if (r1 - r0 < 1.0f)
            r0 = r1 < 1.0f ? 0.0f : r1 - 1.0f;
        else if (c1 - c0 < 1.0f)
            c0 = c1 < 1.0f ? 0.0f : c1 - 1.0f;
        return Normalised(fGet4ConerValue(MakeBox(b, r0, c0, r1, c1), colour, memo));
    }
    const float a = c1 - 1.0f, bRow = r1 - 1.0f;
    if (a < 0.0f && bRow <= 0.0f) {
        double c[4] = {};
        const NormalSum s = fGetInterpolated(MapPosition(r1, c1), c);
        if (fColorOn)
            SetColour(colour, c);
        return Normalised(Vector3(float(s.x), float(s.y), float(s.z)));
    }
    if (a < 0.0f) {
        // The cell wraps across the tile's left edge: its far part is at
        // the end of the rows.
        float ca[4] = {}, cb[4] = {};
        const Vector3 na = fGet4ConerValue(MakeBox(b, bRow, 0.0f, r1, c1), ca);
        const Vector3 nb =
            fGet4ConerValue(MakeBox(b, bRow, float(fWidth - 1) + a, r1, float(fWidth - 1)), cb);
        if (fColorOn) {
            const double c[4] = {double(ca[0]) + cb[0], double(ca[1]) + cb[1],
                                 double(ca[2]) + cb[2], double(ca[3]) + cb[3]};
            SetColour(colour, c);
        }
        return Normalised(Add(na, nb));
    }
    if (bRow <= 0.0f)
        return Normalised(fGet4ConerValue(MakeBox(b, 0.0f, a, r1, c1), colour, memo));
    return Normalised(fGet4ConerValue(MakeBox(b, bRow, a, r1, c1), colour, memo));
}

Vector3 BumpMap::fGetValue(const Vector2* box, float* colour, float& area) const {
    area = (box[2].y - box[0].y) * (box[2].x - box[0].x);
    return fGet4ConerValue(box, colour);
}

Vector3 BumpMap::fGetValue(Vector2 a, Vector2 b, Vector2 c, Vector2 d, EnginePixel& colour,
                           CornerMemo* memo) const {
    Vector2 box[4];
    CorrectCoord(a, b, c, d, box);
    return fGetValue(box, colour, memo);
}

Vector3 BumpMap::fGetValue(Vector2 p, EnginePixel& colour) const {
    bool upperCol, upperRow, flipCol, flipRow;
    const Vector2 m = fCorrectCoord(p, upperCol, upperRow, flipCol, flipRow);
    if (m.y == 0.0f) {
        if (m.x == 0.0f) {
            if (fColorOn) {
                const double c[4] = {double(fRed[0][0]), double(fGreen[0][0]), double(fBlue[0][0]),
                                     double(fAlpha[0][0])};
                SetColour(colour, c);
            }
            const NormalSum& s = fNorm[0][0];
            return Vector3(float(s.x), float(s.y), float(s.z));
        }
        const float c0 = std::max(m.x - 1.0f, 0.0f);
        return Normalised(fGetLineValue(m, MapPosition(0.0f, c0), m.x - c0, colour));
    }
    const float r0 = std::max(m.y - 1.0f, 0.0f);
    if (m.x != 0.0f) {
        Vector2 b[4];
        return Normalised(
            fGet4ConerValue(MakeBox(b, r0, std::max(m.x - 1.0f, 0.0f), m.y, m.x), colour));
    }
    return Normalised(fGetLineValue(m, MapPosition(r0, 0.0f), m.y - r0, colour));
}

Vector3 BumpMap::fGetAveValue(Vector2 a, Vector2 b, Vector2 c, Vector2 d,
                              EnginePixel& colour) const {
    const Vector2 points[4] = {a, b, c, d};
    Vector3 sum;
    double channels[4] = {};
    for (const Vector2& p : points) {
        EnginePixel one(kEngineChannelMax, 0, 0, 0);
        sum = Add(sum, fGetValue(p, one));
        channels[0] += one.red;
        channels[1] += one.green;
        channels[2] += one.blue;
        channels[3] += one.alpha;
    }
    if (fColorOn) {
        for (double& v : channels)
            v *= 0.25;
        SetColour(colour, channels);
    }
    return Normalised(sum);
}

Vector3 BumpMap::PieceSum(Vector2 nearCorner, Vector2 farCorner, float* colour, float& area) const {
    Vector2 box[4];
    bool flipCol, flipRow;
    CorrectCoord(nearCorner, farCorner, box, flipCol, flipRow);
    return fGetValue(box, colour, area);
}

Vector3 BumpMap::GetLowerLeft(Vector2 q, float* colour, float& area) const {
    return PieceSum(q, MapPosition(std::ceil(q.y), std::ceil(q.x)), colour, area);
}

Vector3 BumpMap::GetLowerRight(Vector2 p, Vector2 q, float* colour, float& area) const {
    return PieceSum(MapPosition(q.y, std::floor(p.x)), MapPosition(std::ceil(q.y), p.x), colour,
                    area);
}

Vector3 BumpMap::GetUpperLeft(Vector2 p, Vector2 q, float* colour, float& area) const {
    return PieceSum(MapPosition(std::floor(p.y), q.x), MapPosition(p.y, std::ceil(q.x)), colour,
                    area);
}

Vector3 BumpMap::GetUpperRight(Vector2 p, float* colour, float& area) const {
    return PieceSum(MapPosition(std::floor(p.y), std::floor(p.x)), p, colour, area);
}

Vector3 BumpMap::GetLowerHalf(Vector2 p, Vector2 q, float* colour, float& area) const {
    return PieceSum(q, MapPosition(std::ceil(q.y), p.x), colour, area);
}

Vector3 BumpMap::GetUpperHalf(Vector2 p, Vector2 q, float* colour, float& area) const {
    return PieceSum(MapPosition(std::floor(p.y), q.x), p, colour, area);
}

Vector3 BumpMap::GetLeftHalf(Vector2 p, Vector2 q, float* colour, float& area) const {
    return PieceSum(q, MapPosition(p.y, std::ceil(q.x)), colour, area);
}

Vector3 BumpMap::GetRightHalf(Vector2 p, Vector2 q, float* colour, float& area) const {
    return PieceSum(MapPosition(q.y, std::floor(p.x)), p, colour, area);
}

Vector3 BumpMap::CombinePieces(const Vector3* normals, const float (*colours)[4],
                               const float* areas, int count, bool colorOn, EnginePixel& colour) {
    Vector3 sum;
    double c[4] = {}, area = 0;
    for (int i = 0; i < count; ++i) {
        sum = Add(sum, normals[i]);
        for (int k = 0; k < 4; ++k)
            c[k] += colours[i][k];
        area += areas[i];
    }
    if (colorOn && area > 0.0) {
        for (double& v : c)
            v = v / area + 0.5;
        SetColour(colour, c);
    }
    return Normalised(sum);
}

Vector3 BumpMap::TwoPieces(Half first, Half second, Vector2 p, Vector2 q,
                           EnginePixel& colour) const {
    Vector3 n[2];
    float c[2][4] = {}, a[2] = {};
    n[0] = (this->*first)(p, q, c[0], a[0]);
    n[1] = (this->*second)(p, q, c[1], a[1]);
    return CombinePieces(n, c, a, 2, fColorOn, colour);
}

Vector3 BumpMap::GetHorizCrossed(Vector2 p, Vector2 q, EnginePixel& colour) const {
    return TwoPieces(&BumpMap::GetLowerHalf, &BumpMap::GetUpperHalf, p, q, colour);
}

Vector3 BumpMap::GetVertCrossed(Vector2 p, Vector2 q, EnginePixel& colour) const {
    return TwoPieces(&BumpMap::GetLeftHalf, &BumpMap::GetRightHalf, p, q, colour);
}

Vector3 BumpMap::GetCrossed(Vector2 p, Vector2 q, EnginePixel& colour) const {
    Vector3 n[4];
    float c[4][4] = {}, a[4] = {};
    n[0] = GetLowerLeft(q, c[0], a[0]);
    n[1] = GetLowerRight(p, q, c[1], a[1]);
    n[2] = GetUpperLeft(p, q, c[2], a[2]);
    n[3] = GetUpperRight(p, c[3], a[3]);
    return CombinePieces(n, c, a, 4, fColorOn, colour);
}

Vector3 BumpMap::GetValueAtBoundary(Vector2 a, Vector2 b, Vector2 c, Vector2 d,
                                    EnginePixel& colour) const {
    Vector2 min, max;
    GetMinMax(a, b, c, d, min, max);
    if (IsSameModule(min.x, max.x))
        return GetHorizCrossed(max, min, colour);
    if (IsSameModule(min.y, max.y))
        return GetVertCrossed(max, min, colour);
    return GetCrossed(max, min, colour);
}

float BumpMap::fGetPixelValue(const PixWorld& image, Vector2 a, Vector2 b, Vector2 c, Vector2 d,
                              EnginePixel& colour) {
    const SInt32 width = image.Width(), height = image.Height();
    if (!image.Valid() || width < 1 || height < 1)
        return 0.0f;
    Vector2 min, max;
    GetMinMax(a, b, c, d, min, max);
    if (!(min.x <= 1.0f && min.y <= 1.0f && max.x >= 0.0f && max.y >= 0.0f))
        return 0.0f;
    const float n = std::max(min.x, 0.0f), m = std::max(min.y, 0.0f);
    const float p = std::min(max.x, 1.0f), o = std::min(max.y, 1.0f);
    const float whole = (max.x - min.x) * (max.y - min.y);
    // A footprint of no area inside the image is wholly covered.
    const float coverage = whole > 0.0f ? ((p - n) * (o - m)) / whole : 1.0f;
    const float z = n * float(width - 1), y = p * float(width - 1);
    const float aa = m * float(height - 1), ab = o * float(height - 1);
    if (y - z < 1.0f && ab - aa < 1.0f) {
        const SInt32 ch = SInt32(std::lround(double((z + y) * 0.5f) * 65536.0));
        const SInt32 cv = SInt32(std::lround(double((aa + ab) * 0.5f) * 65536.0));
        const SInt32 h = ch >> 16, v = cv >> 16;
        const SInt64 fx = ch & 0xFFFF, fy = cv & 0xFFFF;
        // Outside the image: the nearest edge pixel, transparent.
        auto at = [&](SInt32 row, SInt32 col) {
            const bool outside = row < 0 || row >= height || col < 0 || col >= width;
            EnginePixel px = image.Pixel(std::min(std::max(row, 0), height - 1),
                                         std::min(std::max(col, 0), width - 1));
            if (outside)
                px.alpha = 0;
            return px;
        };
        const EnginePixel p00 = at(v - 1, h - 1), p01 = at(v - 1, h), p10 = at(v, h - 1),
                          p11 = at(v, h);
        auto mix = [&](SInt64 c00, SInt64 c01, SInt64 c10, SInt64 c11) {
            const SInt64 top = c00 + (((c01 - c00) * fx) >> 16);
            const SInt64 bottom = c10 + (((c11 - c10) * fx) >> 16);
            return EngineChannel(top + (((bottom - top) * fy) >> 16));
        };
        colour.alpha = mix(p00.alpha, p01.alpha, p10.alpha, p11.alpha);
        colour.red = mix(p00.red, p01.red, p10.red, p11.red);
        colour.green = mix(p00.green, p01.green, p10.green, p11.green);
        colour.blue = mix(p00.blue, p01.blue, p10.blue, p11.blue);
    } else {
        colour = PixelArea::GetPixel(image, Vector2(z, aa), Vector2(y, aa), Vector2(y, ab),
                                     Vector2(z, ab));
    }
    return coverage;
}

ZKT_END_NAMESPACE
