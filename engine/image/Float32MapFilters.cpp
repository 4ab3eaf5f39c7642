// Pyramid steps (reduce and expand with the 5-tap binomial kernel), the
// 3-tap and 5-tap filters and the spatial derivatives of Float32Map. Most
// passes go through a zero-filled temporary map; sums are formed in
// extended precision and stored in single precision.
#include "Float32Map.h"

#include <algorithm>
#include <cstring>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

using Real = long double;

constexpr Real kCentre = 0.375L;
constexpr Real kNear = 0.25L;
constexpr Real kFar = 0.0625L;
constexpr float kK5[5] = {0.0625f, 0.25f, 0.375f, 0.25f, 0.0625f};
constexpr float kTwelfth = 0.0833333283662796f; // 1/12 in single precision

inline float K5(Real centre, Real nearSum, Real farSum) {
    return float(kCentre * centre + kNear * nearSum + kFar * farSum);
}

// (2 a + b + c) / 4: the border value from the first three samples.
inline float Border(Real a, Real b, Real c) {
    return float((2 * a + b + c) * 0.25L);
}

inline SInt32 ClampIndex(SInt32 i, SInt32 count) {
    return std::clamp<SInt32>(i, 0, count - 1);
}

} // namespace

void Float32Map::FilterAndSubsample(Float32Map* dst, SInt16 level, SInt32) {
    if (dst == nullptr || dst == this || !fValid || !dst->fValid)
        return;
    const SInt32 R = fRows, N = fCols, P = std::max<SInt32>(fPad, 0), h = P / 2;
    const SInt32 Rd = dst->fRows, Cd = dst->fCols;
    if (R <= 0 || N <= 0 || Rd <= 0 || Cd <= 0)
        return;
    const bool base = level == 1;
    const SInt32 first = base ? 0 : P;
    // Step 1 writes every value of every row (zeros before `first`): no
    // zeros first.
    Float32Map temp(fContext, R, Cd, ToOverwrite());
    if (!temp.fValid)
        return;

    // 1. Rows: K5 at every second sample from `first`, then the tail.
    Bands(0, R, [&](SInt32 firstRow, SInt32 lastRow) {
        for (SInt32 r = firstRow; r <= lastRow; ++r) {
            const float* s = fRowTable[r];
            float* t = temp.fRowTable[r];
            std::fill(t, t + std::min(first, Cd), 0.0f);
            const float x0 = s[std::min(first, N - 1)];
            // Before `first` the first sample repeats, beyond the row the last.
            auto at = [&](SInt32 i) { return i < first ? x0 : s[std::min(i, N - 1)]; };
            SInt32 i = first;
            for (; i < N - P; i += 2) {
                const SInt32 out = first + (i - first) / 2;
                if (out >= Cd)
                    continue; // not kept
                if (i >= first + 2 && i + 2 < N)
                    t[out] = K5(s[i], Real(s[i - 1]) + s[i + 1], Real(s[i - 2]) + s[i + 2]);
                else
                    t[out] = K5(at(i), Real(at(i - 1)) + at(i + 1), Real(at(i - 2)) + at(i + 2));
            }
            const float e = at(i), a = at(i - 1), b = at(i - 2);
            SInt32 out = first + (i - first) / 2;
            if (out < Cd)
                t[out] = K5(e, Real(a) + e, Real(b) + e);
            for (++out; out < Cd; ++out)
                t[out] = e;
        }
    });

    auto tAt = [&](SInt32 r, SInt32 c) {
        return temp.fRowTable[ClampIndex(r, R)][ClampIndex(c, Cd)];
    };
    auto put = [&](SInt32 r, SInt32 c, float v) {
        if (r >= 0 && r < Rd && c >= 0 && c < Cd)
            dst->fRowTable[r][c] = v;
    };

    // 2. Corner, from the first three filtered samples of the row.
    for (SInt32 r = 0; r < h && r < R; ++r)
        for (SInt32 c = 0; c < P; ++c)
            put(r, c, Border(tAt(r, first), tAt(r, first + 1), tAt(r, first + 2)));

    // 3. Side borders, one destination row per source row pair.
    const SInt32 W = Cd - P;
    for (SInt32 j = 0, row = base ? P : h; j < R && row < Rd; j += 2, ++row) {
        const float left = Border(tAt(j, first), tAt(j, first + 1), tAt(j, first + 2));
        const float right = Border(tAt(j, W - 1), tAt(j, W - 2), tAt(j, W - 3));
        for (SInt32 c = 0; c < P; ++c) {
            put(row, c, left);
            put(row, Cd - P + c, right);
        }
    }

    // 4. Columns: the top border, then K5 down every second row.
    const SInt32 top = base ? P : h;
    const SInt32 offset = base ? P : 0;
    const SInt32 rs = first;
    for (SInt32 c = first; c < Cd - P; ++c) {
        const float v = Border(tAt(rs, c), tAt(rs + 1, c), tAt(rs + 2, c));
        for (SInt32 r = 0; r < top; ++r)
            put(r, c + offset, v);
    }
    // Destination column c + offset stays inside the row.
    const SInt32 lastColumn = std::min(Cd - P, Cd - offset);
    // Row pair n (source rows 2n - 2 .. 2n + 2) makes destination row top + n.
    const SInt32 pairs = std::max<SInt32>(std::min((R - 1) / 2, Rd - top), 0);
    Bands(0, pairs, [&](SInt32 firstPair, SInt32 lastPair) {
        for (SInt32 n = firstPair; n <= lastPair; ++n) {
            const SInt32 k = 2 * n, row = top + n;
            const float* t0 = temp.fRowTable[k];
            const float* up1 = temp.fRowTable[std::max(k - 1, 0)];
            const float* up2 = temp.fRowTable[std::max(k - 2, 0)];
            const float* down1 = temp.fRowTable[k + 1];
            const float* down2 = temp.fRowTable[k + 2];
            float* d = dst->fRowTable[row] + offset;
            for (SInt32 c = first; c < lastColumn; ++c)
                d[c] = K5(t0[c], Real(up1[c]) + down1[c], Real(up2[c]) + down2[c]);
        }
    });

    // 5. The rows below `last` repeat it.
    const SInt32 last = base ? Rd - P - 2 : Rd - P;
    if (last >= 0 && last < Rd)
        for (SInt32 r = last + 1; r < Rd; ++r)
            std::memcpy(dst->fRowTable[r], dst->fRowTable[last], size_t(Cd) * sizeof(float));
}

bool Float32Map::FilterAndUpSample(Float32Map* dst, ProcessMap* fixed, bool keepFloat) {
    if (dst == nullptr || dst == this || !fValid || !dst->fValid)
        return false;
    if (fixed != nullptr && !fixed->IsValid())
        fixed = nullptr;
    const bool keep = keepFloat || fixed == nullptr;
    const SInt32 R = fRows, N = fCols, P = std::max<SInt32>(fPad, 0), h = P / 2;
    const SInt32 Rd = dst->fRows, Cd = dst->fCols;
    if (R <= 0 || N <= 0 || Rd <= 0 || Cd <= 0)
        return false;
    const SInt32 fixedRows = fixed != nullptr ? fixed->Height() : 0;
    const SInt32 fixedCols = fixed != nullptr ? std::min(Cd, fixed->Width()) : 0;

    // Horizontal: row h + t with zeros between its samples through K5,
    // times 2, from column h on; the last h rows are zeros.
    const std::vector<float> zeros(size_t(Cd), 0.0f);
    auto horizontal = [&](SInt32 t, float* out) {
        const float* s = fRowTable[t + h];
        auto at = [&](SInt32 i) { return s[std::min(i, N - 1)]; };
        float w1 = 0.0f, w2 = 0.0f, w3 = at(0), w4 = 0.0f, w5 = at(1);
        for (SInt32 c = 0; c < Cd; ++c) {
            const SInt32 k = h + c;
            w1 = w2;
            w2 = w3;
            w3 = w4;
            w4 = w5;
            if ((k & 1) == 0) {
                w5 = at(k / 2 + 1);
                out[c] = float(2 * (kCentre * w3 + kFar * (Real(w1) + w5)));
            } else {
                w5 = 0.0f;
                out[c] = float(2 * (kNear * (Real(w2) + w4)));
            }
        }
    };

    // Vertical, the same down the columns from column h on, times 4. Row j
    // reads the window of rows entered at rows j - 4 .. j: an even row
    // enters a horizontal row, an odd one zeros, and before row 0 the window
    // starts as zeros, row h, zeros, row h + 1. Each band filters the
    // horizontal rows it reads into a few rows of its own, so no whole
    // intermediate map is written and read back; the last h columns of
    // every row are zeros.
    dst->Bands(0, Rd, [&](SInt32 firstRow, SInt32 lastRow) {
        // Least recently used goes first: a row's three reads are the
        // newest, so none is replaced while the row is formed.
        constexpr SInt32 kSlots = 6;
        std::vector<float> slots(size_t(kSlots) * size_t(Cd));
        SInt32 tag[kSlots], used[kSlots];
        for (SInt32 i = 0; i < kSlots; ++i)
            tag[i] = -1, used[i] = -1;
        SInt32 clock = 0;
        auto tRow = [&](SInt32 r) -> const float* {
            const SInt32 t = ClampIndex(r, R);
            if (t + h >= R)
                return zeros.data();
            SInt32 pick = 0;
            for (SInt32 i = 0; i < kSlots; ++i) {
                if (tag[i] == t) {
                    used[i] = ++clock;
                    return slots.data() + size_t(i) * size_t(Cd);
                }
                if (used[i] < used[pick])
                    pick = i;
            }
            float* row = slots.data() + size_t(pick) * size_t(Cd);
            horizontal(t, row);
            tag[pick] = t;
            used[pick] = ++clock;
            return row;
        };
        auto entered = [&](SInt32 i) -> const float* {
            if (i < 0)
                return i == -1 ? tRow(h + 1) : i == -3 ? tRow(h) : zeros.data();
            if ((i & 1) != 0)
                return zeros.data();
            return i < Rd - P ? tRow(i / 2 + 1) : tRow(R - 1);
        };
        const SInt32 tail = std::max<SInt32>(Cd - h, 0);
        // A row that only goes to the fixed map is formed here.
        std::vector<float> own(keep ? 0 : size_t(Cd));
        for (SInt32 j = firstRow; j <= lastRow; ++j) {
            float* d = keep ? dst->fRowTable[j] : own.data();
            if ((j & 1) == 0) {
                const float *w0 = entered(j - 4), *w2 = entered(j - 2), *w4 = entered(j);
                for (SInt32 c = h; c < Cd; ++c)
                    d[c - h] = float(4 * (kCentre * w2[c] + kFar * (Real(w0[c]) + w4[c])));
            } else {
                const float *w1 = entered(j - 3), *w3 = entered(j - 1);
                for (SInt32 c = h; c < Cd; ++c)
                    d[c - h] = float(4 * (kNear * (Real(w1[c]) + w3[c])));
            }
            std::memset(d + tail, 0, size_t(Cd - tail) * sizeof(float));
            if (fixed != nullptr && j < fixedRows)
                ToFixedRow(d, fixed->MapLineStart(j), fixedCols);
        }
    });
    return fixed != nullptr;
}

void Float32Map::FilterMap(Float32Map* dst, float* hKernel, float* vKernel) {
    if (dst == nullptr || hKernel == nullptr || vKernel == nullptr || !fValid || !dst->fValid)
        return;
    const SInt32 R = fRows, N = fCols;
    Float32Map temp(R, N, 0, 0, false, false);
    if (!temp.fValid || R <= 0 || N <= 0)
        return;
    for (SInt32 r = 0; r < R; ++r) {
        const float* s = fRowTable[r];
        float* t = temp.fRowTable[r];
        for (SInt32 c = 0; c < N; ++c) {
            Real sum = 0;
            for (SInt32 j = 0; j < 3; ++j) {
                const SInt32 i = c + j - 1;
                if (i >= 0 && i < N)
                    sum += Real(hKernel[j]) * s[i];
            }
            t[c] = float(sum);
        }
    }
    const SInt32 rows = std::min(R, dst->fRows);
    const SInt32 cols = std::min(N, dst->fCols);
    for (SInt32 r = 0; r < rows; ++r) {
        float* d = dst->fRowTable[r];
        for (SInt32 c = 0; c < cols; ++c) {
            Real sum = 0;
            for (SInt32 j = 0; j < 3; ++j) {
                const SInt32 i = r + j - 1;
                if (i >= 0 && i < R)
                    sum += Real(vKernel[j]) * temp.fRowTable[i][c];
            }
            d[c] = float(d[c] + sum);
        }
    }
}

void Float32Map::BlurFloatMap(Float32Map* dst) {
    if (dst == nullptr || !fValid || !dst->fValid)
        return;
    const SInt32 R = fRows, N = fCols;
    Float32Map temp(R, N, 0, 0, false, false);
    if (!temp.fValid)
        return;
    // Taps in order from offset -2, the ones beyond the map left out.
    auto taps = [](const float* const* v, bool inside[5]) {
        Real sum = 0;
        for (SInt32 j = 0; j < 5; ++j)
            if (inside[j])
                sum += Real(kK5[j]) * *v[j];
        return float(sum);
    };
    auto all = [](Real a, Real b, Real c, Real d, Real e) {
        Real sum = 0;
        sum += Real(kK5[0]) * a;
        sum += Real(kK5[1]) * b;
        sum += Real(kK5[2]) * c;
        sum += Real(kK5[3]) * d;
        sum += Real(kK5[4]) * e;
        return float(sum);
    };
    for (SInt32 r = 0; r < R; ++r) {
        const float* s = fRowTable[r];
        float* t = temp.fRowTable[r];
        for (SInt32 c = 0; c < N; ++c) {
            if (c >= 2 && c + 2 < N) {
                t[c] = all(s[c - 2], s[c - 1], s[c], s[c + 1], s[c + 2]);
                continue;
            }
            const float* v[5];
            bool inside[5];
            for (SInt32 j = 0; j < 5; ++j) {
                const SInt32 i = c + j - 2;
                inside[j] = i >= 0 && i < N;
                v[j] = s + ClampIndex(i, N);
            }
            t[c] = taps(v, inside);
        }
    }
    dst->Set(0.0f);
    const SInt32 rows = std::min(R, dst->fRows);
    const SInt32 cols = std::min(N, dst->fCols);
    for (SInt32 r = 0; r < rows; ++r) {
        float* d = dst->fRowTable[r];
        const float* line[5];
        bool inside[5];
        for (SInt32 j = 0; j < 5; ++j) {
            const SInt32 i = r + j - 2;
            inside[j] = i >= 0 && i < R;
            line[j] = temp.fRowTable[ClampIndex(i, R)];
        }
        if (r >= 2 && r + 2 < R) {
            for (SInt32 c = 0; c < cols; ++c)
                d[c] = all(line[0][c], line[1][c], line[2][c], line[3][c], line[4][c]);
            continue;
        }
        for (SInt32 c = 0; c < cols; ++c) {
            const float* v[5] = {line[0] + c, line[1] + c, line[2] + c, line[3] + c, line[4] + c};
            d[c] = taps(v, inside);
        }
    }
}

void Float32Map::ComputeSpatialDerivatives(Float32Map* dx, Float32Map* dy) {
    if (dx == nullptr || dy == nullptr || !fValid || !dx->fValid || !dy->fValid)
        return;
    const SInt32 R = fRows, N = fCols;
    // The derivative maps hold at least this map's elements.
    if (dx->fRows < R || dx->fCols < N || dy->fRows < R || dy->fCols < N)
        return;
    auto difference = [](Real a, Real b, Real c, Real d) {
        return float(float(a - 8 * b + 8 * c - d) * kTwelfth);
    };
    // Columns 0..2 take column 2, the last three the third from the end.
    auto spreadEnds = [N](float* row) {
        if (N > 2)
            row[0] = row[1] = row[2];
        if (N > 3)
            row[N - 1] = row[N - 2] = row[N - 3];
    };
    Bands(0, R, [&](SInt32 firstRow, SInt32 lastRow) {
        for (SInt32 i = firstRow; i <= lastRow; ++i) {
            const float* s = fRowTable[i];
            float* x = dx->fRowTable[i];
            for (SInt32 j = 2; j < N - 2; ++j)
                x[j] = difference(s[j - 2], s[j - 1], s[j + 1], s[j + 2]);
            spreadEnds(x);

            float* y = dy->fRowTable[i];
            if (i >= 2 && i < R - 2) {
                const float *a = fRowTable[i - 2], *b = fRowTable[i - 1];
                const float *c = fRowTable[i + 1], *d = fRowTable[i + 2];
                for (SInt32 j = 0; j < N; ++j)
                    y[j] = difference(a[j], b[j], c[j], d[j]);
            } else if ((i == 1 || i == R - 2) && i >= 1 && i + 1 < R) {
                const float *b = fRowTable[i - 1], *c = fRowTable[i + 1];
                for (SInt32 j = 0; j < N; ++j)
                    y[j] = 0.5f * (c[j] - b[j]);
            }
            spreadEnds(y);
        }
    });
}

void Float32Map::ComputeSpatialDerivatives(ProcessMap* dx, ProcessMap* dy) {
    if (dx == nullptr || dy == nullptr || !dx->IsValid() || !dy->IsValid())
        return;
    if (dx->Height() != fRows || dx->Width() != fCols || dy->Height() != fRows ||
        dy->Width() != fCols)
        return;
    Float32Map fx(dx->Height(), dx->Width(), 0, 0, false, false);
    Float32Map fy(dy->Height(), dy->Width(), 0, 0, false, false);
    if (!fx.fValid || !fy.fValid)
        return;
    ComputeSpatialDerivatives(&fx, &fy);
    fx.ConvertToProcessMap(*dx);
    fy.ConvertToProcessMap(*dy);
}

ZKT_END_NAMESPACE
