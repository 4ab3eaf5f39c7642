// Pyramid steps, interpolated lookup and derivatives of process maps.
#include "ProcessMap.h"

#include "BilinearFactors.h"
#include "ProcessMapMath.h"
#include "ProcessMapPyramidKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

ZKT_BEGIN_NAMESPACE

using namespace processmap;

namespace {

const SInt32 kW0 = PyramidWeight(0.375);  // centre
const SInt32 kW1 = PyramidWeight(0.25);   // one sample away
const SInt32 kW2 = PyramidWeight(0.0625); // two samples away

// The pyramid kernels for the processor at hand.
struct PyramidKernels {
    void (*reduceRows)(const SInt32*, const SInt32*, const SInt32*, const SInt32*, const SInt32*,
                       SInt32*, SInt32);
    void (*reduceAlong)(const SInt32*, SInt32*, SInt32);
    void (*reduceStep)(const SInt32*, const SInt32*, const SInt32*, const SInt32*, const SInt32*,
                       SInt32*, SInt32*, SInt32*, SInt32);
    void (*expandAlong)(const SInt32*, SInt32*, SInt32, int);
    void (*expandEvenRow)(const SInt32*, const SInt32*, const SInt32*, SInt32*, SInt32, int);
    void (*expandOddRow)(const SInt32*, const SInt32*, SInt32*, SInt32, int);
};

PyramidKernels PickPyramidKernels() {
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return {pyramid::avx512::ReduceRows,    pyramid::avx512::ReduceAlong,
                pyramid::avx512::ReduceStep,    pyramid::avx512::ExpandAlong,
                pyramid::avx512::ExpandEvenRow, pyramid::avx512::ExpandOddRow};
    if (__builtin_cpu_supports("avx2"))
        return {pyramid::avx2::ReduceRows,    pyramid::avx2::ReduceAlong,
                pyramid::avx2::ReduceStep,    pyramid::avx2::ExpandAlong,
                pyramid::avx2::ExpandEvenRow, pyramid::avx2::ExpandOddRow};
#endif
    return {pyramid::ReduceRows,  pyramid::ReduceAlong,   pyramid::ReduceStep,
            pyramid::ExpandAlong, pyramid::ExpandEvenRow, pyramid::ExpandOddRow};
}
// Picked on first use, so that no static initialiser meets them unset.
const PyramidKernels& Pyramid() {
    static const PyramidKernels kernels = PickPyramidKernels();
    return kernels;
}

// FixMul of a sum of two samples, which may not fit 32 bits.
inline SInt32 FixMulSum(int64_t a, SInt32 b) {
    return SInt32(UInt32(uint64_t(a * b + 0x8000) >> 16));
}

inline SInt32 Clamp(SInt32 v, SInt32 lo, SInt32 hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Float to integer as the x86 conversion does it: truncation toward zero,
// and INT32_MIN for anything out of range or NaN.
inline SInt32 TruncToInt(double v) {
    return (v > -2147483649.0 && v < 2147483648.0) ? SInt32(v) : INT32_MIN;
}

// One reduce output: centre c, p1 p2 to its left, q1 q2 to its right.
inline SInt32 Reduce(SInt32 p2, SInt32 p1, SInt32 c, SInt32 q1, SInt32 q2) {
    return SInt32(UInt32(FixMulSum(int64_t(p1) + q1, kW1)) +
                  UInt32(FixMulSum(int64_t(p2) + q2, kW2)) + UInt32(FixMulSum(c, kW0)));
}

// One expand output at x of a line whose samples s(i) the caller supplies.
template <class Sample> inline SInt32 Expand(SInt32 x, Sample s) {
    const SInt32 j = x >> 1;
    if ((x & 1) == 0)
        return SInt32(UInt32(FixMulSum(s(j), kW0)) +
                      UInt32(FixMulSum(int64_t(s(j - 1)) + s(j + 1), kW2)));
    return FixMulSum(int64_t(s(j)) + s(j + 1), kW1);
}

// The vertical expand into every row of dst, from rows of dst's width that
// row(i) supplies; a row at a time, each value as Expand would make it.
template <class RowOf> void ExpandRows(ProcessMap* dst, RowOf row) {
    const SInt32 dH = dst->Height(), dW = dst->Width();
    for (SInt32 y = 0; y < dH; ++y) {
        const SInt32 j = y >> 1;
        SInt32* out = dst->MapLineStart(y);
        const SInt32 *a = row(j), *next = row(j + 1);
        if ((y & 1) == 0)
            Pyramid().expandEvenRow(row(j - 1), a, next, out, dW, 2);
        else
            Pyramid().expandOddRow(a, next, out, dW, 2);
    }
}

// The weighted border value of three samples, heaviest first.
inline SInt32 Border(SInt32 a, SInt32 b, SInt32 c) {
    return SInt32((2 * int64_t(a) + b + c) >> 2);
}

} // namespace

// Reads outside the source or the intermediate rows are clamped to their
// edges, so border 0 repeats the last samples; writes stay inside dst.
void ProcessMap::FilterAndSubsample(ProcessMap* dst, SInt16 mode, SInt32 b) const {
    if (dst == nullptr || dst == this || fHeight <= 0 || fWidth <= 0 || dst->fHeight <= 0 ||
        dst->fWidth <= 0 || b < 0)
        return;
    const SInt32 H = fHeight, W = fWidth, dH = dst->fHeight, dW = dst->fWidth;
    const SInt32 t = mode == 1 ? 0 : b;
    // The horizontal reduce of source row y (clamped), made when a row of it
    // is first asked for and kept in a ring of rows, so that the vertical
    // pass reads it from cache instead of a whole second map.
    constexpr SInt32 kRing = 8;
    std::vector<SInt32> ring(size_t(kRing) * size_t(dW));
    SInt32 held[kRing];
    std::fill(held, held + kRing, -1);
    // The outputs whose taps all lie inside the row, the same span in every
    // row: innerCount outputs from column innerCol, centred on source
    // sample innerSrc and every second one after it.
    const SInt32 innerCol = t + 1, innerSrc = t + 2;
    const SInt32 innerCount =
        t < W - b && innerCol < dW && innerSrc + 2 <= W - 1 && innerSrc < W - b
            ? std::min({(W - 3 - innerSrc) / 2 + 1, (W - b - 1 - innerSrc) / 2 + 1, dW - innerCol})
            : 0;
    // The reduce of source row y into out, but for the inner span when
    // withInner is false (the caller makes that one).
    auto reduceRow = [&](SInt32 y, SInt32* out, bool withInner) {
        const SInt32* row = fRowTable[y];
        auto s = [&](SInt32 i) { return row[Clamp(i, 0, W - 1)]; };
        SInt32 c = s(t), p1 = c, p2 = c;
        SInt32 col = t;
        SInt32 i = t;
        // The first output has the centre for its left neighbours.
        if (i < W - b && col < dW) {
            out[col] = Reduce(p2, p1, c, s(i + 1), s(i + 2));
            i += 2;
            ++col;
            if (innerCount > 0) {
                if (withInner)
                    Pyramid().reduceAlong(row + i, out + col, innerCount);
                i += 2 * innerCount;
                col += innerCount;
            }
            p2 = s(i - 2);
            p1 = s(i - 1);
            c = s(i);
        }
        for (; i < W - b; i += 2, ++col) {
            const SInt32 q1 = s(i + 1), q2 = s(i + 2);
            if (col < dW)
                out[col] = Reduce(p2, p1, c, q1, q2);
            p2 = c;
            p1 = q1;
            c = q2;
        }
        // Past the samples the last centre stands in for every one.
        for (; col < dW; ++col) {
            out[col] = Reduce(p2, p1, c, c, c);
            p2 = c;
            p1 = c;
        }
    };
    // Columns before t are never written: they stay 0, as in a fresh map.
    auto tempRow = [&](SInt32 r) -> const SInt32* {
        r = Clamp(r, 0, H - 1);
        const SInt32 slot = r % kRing;
        SInt32* out = ring.data() + size_t(slot) * size_t(dW);
        if (held[slot] != r) {
            reduceRow(r, out, true);
            held[slot] = r;
        }
        return out;
    };
    auto T = [&](SInt32 r, SInt32 c) { return tempRow(r)[Clamp(c, 0, dW - 1)]; };

    const SInt32 j0 = mode == 1 ? b : b / 2;
    const SInt32 e = dW - b;
    // Border columns of dst row j from intermediate row r.
    auto sides = [&](SInt32 j, SInt32 r) {
        SInt32* out = dst->fRowTable[j];
        const SInt32 left = Border(T(r, t), T(r, t + 1), T(r, t + 2));
        const SInt32 right = Border(T(r, e - 1), T(r, e - 2), T(r, e - 3));
        for (SInt32 c = 0; c < b && c < dW; ++c)
            out[c] = left;
        for (SInt32 c = std::max<SInt32>(e, 0); c < dW; ++c)
            out[c] = right;
    };

    // Vertical reduce of every inner column, a row at a time; border 0 and
    // 1 run to the last row, larger borders stop two rows short of it. Each
    // dst row takes its border columns first, then its inner ones.
    const SInt32 rowLimit = H - std::min<SInt32>(b, 2);
    const SInt32 columnEnd = dW - b;
    const SInt32 shift = mode == 1 ? b : 0;
    // Rows r + 1 and r + 2, both new, reduced along in the same pass as
    // the vertical reduce of dst's columns t .. columnEnd - 1 into out;
    // the columns outside the inner span on their own.
    const SInt32 stepEnd = std::min(columnEnd, innerCol + innerCount);
    auto stepDown = [&](SInt32 r, const SInt32* p2, const SInt32* p1, const SInt32* centre,
                        SInt32* out) {
        SInt32* h[2];
        for (SInt32 k = 0; k < 2; ++k) {
            const SInt32 slot = (r + 1 + k) % kRing;
            h[k] = ring.data() + size_t(slot) * size_t(dW);
            held[slot] = r + 1 + k;
        }
        const SInt32 *a = fRowTable[r + 1] + innerSrc, *a1 = fRowTable[r + 2] + innerSrc;
        SInt32 from = t;
        if (stepEnd > innerCol) {
            Pyramid().reduceStep(a, a1, p2 + innerCol, p1 + innerCol, centre + innerCol,
                                 h[0] + innerCol, h[1] + innerCol, out + innerCol,
                                 stepEnd - innerCol);
            from = stepEnd;
        }
        // The rest of both rows along (their ends after the inner span, now
        // in cache), then the rest of the columns down.
        const SInt32 rest = innerCol + innerCount - std::max(from, innerCol);
        if (rest > 0) {
            const SInt32 skip = innerCount - rest;
            Pyramid().reduceAlong(a + 2 * skip, h[0] + innerCol + skip, rest);
            Pyramid().reduceAlong(a1 + 2 * skip, h[1] + innerCol + skip, rest);
        }
        reduceRow(r + 1, h[0], false);
        reduceRow(r + 2, h[1], false);
        const SInt32 left = std::min(innerCol, columnEnd) - t;
        if (from > t && left > 0)
            Pyramid().reduceRows(p2 + t, p1 + t, centre + t, h[0] + t, h[1] + t, out + t, left);
        if (columnEnd > from)
            Pyramid().reduceRows(p2 + from, p1 + from, centre + from, h[0] + from, h[1] + from,
                                 out + from, columnEnd - from);
    };

    // The top border rows take both sides from their own row.
    for (SInt32 j = 0; j < j0 && j < dH; ++j) {
        if (b > 0)
            sides(j, j);
        if (columnEnd > t) {
            const SInt32 *a = tempRow(t), *a1 = tempRow(t + 1), *a2 = tempRow(t + 2);
            SInt32* out = dst->fRowTable[j] + shift;
            for (SInt32 c = t; c < columnEnd; ++c)
                out[c] = Border(a[c], a1[c], a2[c]);
        }
    }
    SInt32 j = j0, r = 0;
    for (; j < dH && r < H; ++j, r += 2) {
        if (b > 0)
            sides(j, r);
        // The window starts with the first row repeated above it.
        if (columnEnd > t && r < rowLimit) {
            const SInt32 *p2 = tempRow(r - 2), *p1 = tempRow(r - 1), *centre = tempRow(r);
            SInt32* out = dst->fRowTable[j] + shift;
            if (r + 2 < H && held[(r + 1) % kRing] != r + 1 && held[(r + 2) % kRing] != r + 2) {
                stepDown(r, p2, p1, centre, out);
                continue;
            }
            const SInt32 *q1 = tempRow(r + 1), *q2 = tempRow(r + 2);
            Pyramid().reduceRows(p2 + t, p1 + t, centre + t, q1 + t, q2 + t, out + t,
                                 columnEnd - t);
        }
    }

    // The bottom rows repeat the last full one.
    const SInt32 k0 = mode == 1 ? dH - b - 2 : dH - b;
    if (k0 >= 0 && k0 < dH)
        for (SInt32 r = k0 + 1; r < dH; ++r)
            std::memcpy(dst->fRowTable[r], dst->fRowTable[k0], size_t(dW) * sizeof(SInt32));
}

void ProcessMap::UpsampleScaled(ProcessMap* dst) const {
    if (dst == nullptr || dst == this || dst->fMap == nullptr)
        return;
    if (fHeight <= 0 || fWidth <= 0 || dst->fHeight <= 0 || dst->fWidth <= 0) {
        dst->Set(0);
        return;
    }
    // Every row of dst is written whole below, so it is not cleared first.
    const SInt32 H = fHeight, W = fWidth, dW = dst->fWidth;
    // Outputs 2j and 2j + 1 read samples j - 1 .. j + 1: those with all three
    // inside the row go to the kernel, the rest clamp their reads.
    const SInt32 innerEnd = std::min(W - 1, dW / 2);
    auto expandRow = [&](SInt32 y, SInt32* out) {
        const SInt32* row = fRowTable[y];
        auto s = [&](SInt32 i) { return row[Clamp(i, 0, W - 1)]; };
        SInt32 x = 0;
        for (; x < std::min<SInt32>(2, dW); ++x)
            out[x] = processmap::ShiftLeft(Expand(x, s), 1);
        if (innerEnd > 1) {
            Pyramid().expandAlong(row + 1, out + 2, innerEnd - 1, 1);
            x = 2 * innerEnd;
        }
        for (; x < dW; ++x)
            out[x] = processmap::ShiftLeft(Expand(x, s), 1);
    };
    // The rows walk down dst, which reads the horizontal expands of source
    // rows j - 1 .. j + 1 (clamped) for its rows 2j and 2j + 1: four rows
    // of them, each made when first read, stand in for a whole map.
    constexpr SInt32 kSlots = 4;
    std::vector<SInt32> rows(size_t(kSlots) * size_t(dW));
    SInt32 held[kSlots] = {-1, -1, -1, -1};
    ExpandRows(dst, [&](SInt32 i) -> const SInt32* {
        const SInt32 r = Clamp(i, 0, H - 1);
        SInt32* slot = rows.data() + size_t(r % kSlots) * size_t(dW);
        if (held[r % kSlots] != r) {
            expandRow(r, slot);
            held[r % kSlots] = r;
        }
        return slot;
    });
}

// The source starts at row and column pad / 2; before it samples count as 0,
// past its end as the last sample.
void ProcessMap::FilterAndUpSample(ProcessMap* dst) const {
    if (dst == nullptr || dst == this || dst->fMap == nullptr)
        return;
    dst->Set(0);
    const SInt32 offset = std::max<SInt32>(fPad / 2, 0);
    const SInt32 H = fHeight - offset, W = fWidth - offset, dH = dst->fHeight, dW = dst->fWidth;
    if (H <= 0 || W <= 0 || dH <= 0 || dW <= 0)
        return;
    ProcessMap temp(H, dW, fDataType);
    for (SInt32 y = 0; y < H; ++y) {
        const SInt32* row = fRowTable[y + offset] + offset;
        SInt32* out = temp.fRowTable[y];
        auto s = [&](SInt32 i) { return i < 0 ? 0 : row[std::min(i, W - 1)]; };
        for (SInt32 x = 0; x < dW; ++x)
            out[x] = processmap::ShiftLeft(Expand(x, s), 1);
    }
    const std::vector<SInt32> zeros(size_t(dW), 0);
    ExpandRows(dst, [&](SInt32 i) -> const SInt32* {
        return i < 0 ? zeros.data() : temp.fRowTable[std::min(i, H - 1)];
    });
}

// At the last row or column the missing neighbour is the edge sample again.
SInt32 ProcessMap::MapValue(float row, float column) const {
    if (row < 0 || double(row) + 0.004 >= fHeight || column < 0 || double(column) + 0.004 >= fWidth)
        return 0;
    const SInt32 r = SInt32(row), c = SInt32(column);
    const float fr = row - float(r), fc = column - float(c);
    if (fr < 0.005f && fc < 0.005f)
        return fRowTable[r][c];
    const SInt32 r1 = std::min(r + 1, fLastRow), c1 = std::min(c + 1, fLastColumn);
    const double gr = 1.0 - double(fr), gc = 1.0 - double(fc);
    const double v = gr * gc * fRowTable[r][c] + double(fr) * gc * fRowTable[r1][c] +
                     double(fr) * double(fc) * fRowTable[r1][c1] +
                     gr * double(fc) * fRowTable[r][c1];
    return TruncToInt(double(float(v)) + 0.5);
}

namespace {

// The four-sample 16.16 bilinear sum of a cell.
SInt32 FixedCell(SInt32 s00, SInt32 s01, SInt32 s10, SInt32 s11, SInt32 fr, SInt32 fc) {
    const SInt32 w00 = FixMul(0x10000 - fr, 0x10000 - fc);
    const SInt32 w10 = FixMul(fr, 0x10000 - fc);
    const SInt32 w01 = FixMul(fc, 0x10000 - fr);
    const SInt32 w11 = FixMul(fr, fc);
    return SInt32(UInt32(FixMul(w00, s00)) + UInt32(FixMul(w10, s10)) + UInt32(FixMul(w01, s01)) +
                  UInt32(FixMul(w11, s11)));
}

} // namespace

// The cell is kept inside the map so that no read leaves it.
SInt32 ProcessMap::MapValueFixed(float row, float column) const {
    if (fHeight <= 0 || fWidth <= 0)
        return 0;
    const SInt32 r = Clamp(TruncToInt(row), 0, fLastRow);
    const SInt32 c = Clamp(TruncToInt(column), 0, fLastColumn);
    const SInt32 fr = TruncToInt((double(row) - r) * 65536.0 + 0.5);
    const SInt32 fc = TruncToInt((double(column) - c) * 65536.0 + 0.5);
    const SInt32 r1 = std::min(r + 1, fLastRow), c1 = std::min(c + 1, fLastColumn);
    return FixedCell(fRowTable[r][c], fRowTable[r][c1], fRowTable[r1][c], fRowTable[r1][c1], fr,
                     fc);
}

SInt32 ProcessMap::MapValueFixed(FixedPoint p) const {
    if (fHeight <= 0 || fWidth <= 0)
        return 0;
    const SInt32 r = Clamp(p.y >> 16, 0, fLastRow), c = Clamp(p.x >> 16, 0, fLastColumn);
    const SInt32 fr = p.y & 0xFFFF, fc = p.x & 0xFFFF;
    if (fr <= 128 || fc <= 128)
        return fRowTable[r][c];
    const SInt32 r1 = std::min(r + 1, fLastRow), c1 = std::min(c + 1, fLastColumn);
    return FixedCell(fRowTable[r][c], fRowTable[r][c1], fRowTable[r1][c], fRowTable[r1][c1], fr,
                     fc);
}

SInt32 ProcessMap::BiLinearInside(const Fixed24Point* p) const {
    const SInt32 r = p->v >> 8, c = p->h >> 8;
    const SInt32 fr = p->v & 0xFF, fc = p->h & 0xFF;
    const SInt32 k = (fr * fc) >> 8;
    const SInt32* a = fRowTable[r];
    const SInt32* b = fRowTable[r + 1];
    const UInt32 sum = UInt32(256 - fr - fc + k) * UInt32(a[c]) +
                       UInt32(fc - k) * UInt32(a[c + 1]) + UInt32(fr - k) * UInt32(b[c]) +
                       UInt32(k) * UInt32(b[c + 1]);
    return SInt32(sum >> 8);
}

SInt32 ProcessMap::BiLinear(const Fixed24Point* p) const {
    BilinearFactors f;
    f.SetFixed(p->v, p->h);
    if (p->h >= 0 && p->h < fLastColumn24 && p->v >= 0 && p->v < fLastRow24) {
        const SInt32* a = fRowTable[f.first];
        const SInt32* b = fRowTable[f.firstNext];
        const UInt32 sum =
            UInt32(f.w00) * UInt32(a[f.second]) + UInt32(f.w01) * UInt32(a[f.secondNext]) +
            UInt32(f.w10) * UInt32(b[f.second]) + UInt32(f.w11) * UInt32(b[f.secondNext]);
        return SInt32(sum >> 8);
    }
    if (f.secondNext < 0 || f.second >= fWidth || f.firstNext < 0 || f.first >= fHeight)
        return 0;
    // Samples outside the map count as 0.
    auto s = [&](SInt32 r, SInt32 c) {
        return (r < 0 || r >= fHeight || c < 0 || c >= fWidth) ? 0u : UInt32(fRowTable[r][c]);
    };
    const UInt32 sum =
        UInt32(f.w00) * s(f.first, f.second) + UInt32(f.w01) * s(f.first, f.secondNext) +
        UInt32(f.w10) * s(f.firstNext, f.second) + UInt32(f.w11) * s(f.firstNext, f.secondNext);
    return SInt32(sum >> 8);
}

namespace {

// The four cells around p (0 outside the map) and their 8-bit fractions;
// false when p lies more than a cell outside.
template <class T>
bool CellsAround(const ProcessMap& m, const Fixed24Point& p, T cells[4], T& fi, T& fj) {
    const SInt32 i = p.v >> 8, j = p.h >> 8, R = m.Height(), N = m.Width();
    fi = T(p.v & 0xFF);
    fj = T(p.h & 0xFF);
    if (i < -1 || i > R - 1 || j < -1 || j > N - 1)
        return false;
    auto at = [&](SInt32 r, SInt32 c) {
        if (r < 0 || r >= R || c < 0 || c >= N)
            return T(0);
        const SInt32 v = m.MapValue(r, c);
        return std::is_signed<T>::value ? T(v) : T(UInt32(v));
    };
    cells[0] = at(i, j), cells[1] = at(i + 1, j), cells[2] = at(i + 1, j + 1),
    cells[3] = at(i, j + 1);
    return true;
}

} // namespace

UInt32 ProcessMap::MapValue(const Fixed24Point& p) const {
    // 64-bit sums: a full 16-bit channel map holds 0x10000.
    uint64_t c[4], fi, fj;
    if (!CellsAround(*this, p, c, fi, fj))
        return 0;
    return UInt32(((256 - fi) * (256 - fj) * c[0] + fi * (256 - fj) * c[1] + fi * fj * c[2] +
                   fj * (256 - fi) * c[3]) >>
                  16);
}

SInt32 ProcessMap::SignedMapValue(const Fixed24Point& p) const {
    int64_t c[4], fi, fj;
    if (!CellsAround(*this, p, c, fi, fj))
        return 0;
    const int64_t sum = (256 - fi) * (256 - fj) * c[0] + fi * (256 - fj) * c[1] + fi * fj * c[2] +
                        fj * (256 - fi) * c[3];
    return SInt32(sum >> 16);
}

SInt32 ProcessMap::DownsampledMapValue(SInt32 row, SInt32 column) const {
    if (fDownSample == 0) {
        if (row < 0 || row >= fHeight || column < 0 || column >= fWidth)
            return 0;
        return fRowTable[row][column];
    }
    Fixed24Point p;
    if (fFractionShift >= 0) {
        p.v = processmap::ShiftLeft(row, fFractionShift);
        p.h = processmap::ShiftLeft(column, fFractionShift);
    } else {
        p.v = processmap::ShiftRight(row, -fFractionShift);
        p.h = processmap::ShiftRight(column, -fFractionShift);
    }
    return BiLinear(&p);
}

float ProcessMap::MapValueBicubic(float row, float column) const {
    const float fr = std::floor(row), fc = std::floor(column);
    if (!(fr > 1.0f && fr <= float(fHeight - 3) && fc >= 2.0f && fc <= float(fWidth - 3)))
        return 0.0f;
    const SInt32 r = SInt32(fr), c = SInt32(fc);
    auto weights = [](double u, double w[4]) {
        const double u2 = u * u, u3 = u2 * u;
        w[0] = u2 / 2 - u / 3 - u3 / 6;
        w[1] = u3 / 2 + (1 - u / 2 - u2);
        w[2] = u + u2 / 2 - u3 / 2;
        w[3] = u3 / 6 - u / 6;
    };
    double wc[4], wr[4];
    weights(double(column) - c, wc);
    weights(double(row) - r, wr);
    float result = 0.0f;
    for (SInt32 i = 0; i < 4; ++i) {
        const SInt32* line = fRowTable[r - 1 + i] + (c - 1);
        const double across = wc[0] * line[0] + wc[1] * line[1] + wc[2] * line[2] + wc[3] * line[3];
        result = float(double(result) + wr[i] * across);
    }
    return result;
}

void ProcessMap::ComputeSpatialDerivatives(ProcessMap* dx, ProcessMap* dy) const {
    if (dx == nullptr || dy == nullptr)
        return;
    dx->Set(0);
    dy->Set(0);
    const SInt32 H = std::min({fHeight, dx->fHeight, dy->fHeight});
    const SInt32 W = std::min({fWidth, dx->fWidth, dy->fWidth});
    if (H <= 0 || W <= 0)
        return;
    // The outer two columns take the nearest inner value.
    auto spread = [W](SInt32* line) {
        if (W < 3)
            return;
        line[0] = line[1] = line[2];
        line[W - 2] = line[W - 1] = line[W - 3];
    };
    for (SInt32 y = 0; y < H; ++y) {
        const SInt32* v = fRowTable[y];
        SInt32* ox = dx->fRowTable[y];
        for (SInt32 x = 2; x < W - 2; ++x)
            ox[x] =
                SInt32((8 * int64_t(v[x + 1]) + v[x - 2] - 8 * int64_t(v[x - 1]) - v[x + 2]) / 12);
        if (W >= 5)
            spread(ox);

        SInt32* oy = dy->fRowTable[y];
        if (y >= 2 && y <= H - 3) {
            const SInt32 *up2 = fRowTable[y - 2], *up1 = fRowTable[y - 1];
            const SInt32 *down1 = fRowTable[y + 1], *down2 = fRowTable[y + 2];
            for (SInt32 x = 0; x < W; ++x)
                oy[x] = SInt32(
                    (int64_t(up2[x]) + 8 * int64_t(down1[x]) - 8 * int64_t(up1[x]) - down2[x]) /
                    12);
        } else if (y >= 1 && y <= H - 2) {
            const SInt32 *up1 = fRowTable[y - 1], *down1 = fRowTable[y + 1];
            for (SInt32 x = 0; x < W; ++x)
                oy[x] = SInt32((int64_t(down1[x]) - up1[x]) / 2);
        } else {
            continue;
        }
        spread(oy);
    }
}

void ProcessMap::NudgeOneHalfUp() {
    for (SInt32 y = 1; y < fHeight - 1; ++y) {
        SInt32* v = fRowTable[y];
        const SInt32* below = fRowTable[y + 1]; // not yet changed
        for (SInt32 x = 0; x < fWidth; ++x)
            v[x] = SInt32((int64_t(v[x]) + below[x]) >> 1);
    }
}

void ProcessMap::NudgeOneHalfDown() {
    for (SInt32 y = fHeight - 2; y >= 1; --y) {
        SInt32* v = fRowTable[y];
        const SInt32* above = fRowTable[y - 1]; // not yet changed
        for (SInt32 x = 0; x < fWidth; ++x)
            v[x] = SInt32((int64_t(v[x]) + above[x]) >> 1);
    }
}

ZKT_END_NAMESPACE
