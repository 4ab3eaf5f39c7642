/*
 * Answers nearest-point queries on a wrapped lattice of unit cells whose points come from
 * precomputed tables. A query is first located as a cell plus a local position; the permutation
 * and the cell then select a random row, which gives the point count and the points. The search
 * starts in the query's own cell and visits a neighbour only if its border is near enough to
 * matter. KList with KNearest keeps a sorted list by squared distance, while Nearest tracks a
 * single point by plain distance. The tables do not change once built, so queries share them.
 */
#include "CellNoise.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

ZKT_BEGIN_NAMESPACE

float InvSqrt(double s) {
    uint64_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    const uint32_t high = uint32_t(bits >> 32);
    // Subtracting the high word and halving negates and halves the exponent, which gives a first
    // guess at 1 / sqrt(s) for positive s. For s = 1 the guess is about 0.957, and the first
    // Newton step below brings it to about 0.997. The low word is left as it was, being finer than
    // the guess itself.
    const uint32_t estimate = (0xBFCD4600u - high) >> 1;
    bits = (uint64_t(estimate) << 32) | (bits & 0xFFFFFFFFull);
    double first;
    std::memcpy(&first, &bits, sizeof first);
    long double y = first;
    const long double ls = s;
    for (int i = 0; i < 4; ++i)
        y = y * (1.5L - 0.5L * ls * y * y);
    return float(y);
}

float StarSqrt(float s) {
    // A query on a feature point: the estimate overflows a float there.
    return s > 0.0f ? s * InvSqrt(s) : 0.0f;
}

namespace {

// The tables' generator: 32-bit LCG, 15-bit output.
struct Lcg {
    uint32_t state;
    int Next() {
        state = state * 1103515245u + 12345u;
        // Bits 16 to 30 of the state give 0..32767; seed 1 yields 16838 first.
        return int((state >> 16) & 0x7FFF);
    }
};

void BuildPoisson(CellTables& t) {
    const float mean = 4.0f;
    t.T[0] = std::exp(-mean);
    float fact = 1.0f;
    for (int k = 1; k <= 7; ++k) {
        fact *= float(k);
        // T[k] is the cumulative probability of at most k points: about 0.018, 0.092, 0.238,
        // 0.433, 0.629, 0.785, 0.889 and 0.949 for k = 0 to 7.
        t.T[k] = t.T[k - 1] + std::pow(mean, float(k)) * std::exp(-mean) / fact;
    }
    t.T[8] = 1.0f;

    Lcg g{1};
    for (int i = 0; i < 258; ++i)
        t.P[i] = i;
    for (int i = 257; i >= 1; i -= 2) {
        const int j = g.Next() & 255;
        const int tmp = t.P[i];
        t.P[i] = t.P[j];
        t.P[j] = tmp;
    }
    for (int i = 0; i < 258; ++i)
        t.P[256 + i] = t.P[i];
    for (int h = 0; h < 514; ++h) {
        // Each row restarts the generator from its permutation value, so rows 256 apart hold the
        // same points and the pattern wraps without a seam.
        g.state = uint32_t(t.P[h]);
        for (int k = 0; k < 20; ++k)
            t.R[h][k] = float(g.Next()) * 3.0518509e-5f;
    }
}

float StarPoisson(float mean, int k) {
    int32_t fact = 1;
    for (int i = 2; i <= k; ++i)
        fact *= i;
    // The 32-bit factorial holds up to k = 12; the tables ask for 8 at most.
    return 1.0f / (float(fact) * std::pow(mean, -float(k)) * std::exp(mean));
}

void BuildStars(CellTables& t) {
    t.T[0] = StarPoisson(4.0f, 0);
    for (int k = 1; k <= 8; ++k)
        t.T[k] = StarPoisson(4.0f, k) + t.T[k - 1];

    Lcg g{1};
    for (int i = 0; i < 256; ++i)
        t.P[i] = i;
    for (int i = 255; i >= 1; i -= 2) {
        // The remainder by 255 and the 256-entry shuffle differ from BuildPoisson. Making the two
        // alike would move the points of one of the fields.
        const int j = g.Next() % 255;
        const int tmp = t.P[i];
        t.P[i] = t.P[j];
        t.P[j] = tmp;
    }
    for (int i = 0; i < 256; ++i)
        t.P[256 + i] = t.P[i];
    t.P[512] = t.P[0];
    t.P[513] = t.P[1];
    for (int h = 0; h < 512; ++h) {
        g.state = uint32_t(t.P[h]);
        for (int k = 0; k < 20; ++k)
            t.R[h][k] = float(double(g.Next()) / 32767.0);
    }
    // Rows past 511 are never hashed; kept defined.
    for (int h = 512; h < 514; ++h)
        for (int k = 0; k < 20; ++k)
            t.R[h][k] = t.R[h - 512][k];
}

// The cell grid of one query.
struct CellQuery {
    int cx, cy;   // wrapped cell
    float fx, fy; // local position
};

CellQuery Locate(float x, float y, bool starFloor) {
    // Held inside the int range (a NaN goes to the low end): the lattice
    // repeats anyway.
    x = std::fmin(std::fmax(x, -1e9f), 1e9f) + 1000.0f;
    y = std::fmin(std::fmax(y, -1e9f), 1e9f) + 1000.0f;
    int ix, iy;
    if (starFloor) {
        // Subtracting 1 before truncation rounds negative values down: -3.25 becomes cell -4 with
        // local position 0.75. The mask below then wraps -4 to 252.
        ix = x < 0.0f ? int(x - 1.0f) : int(x);
        iy = y < 0.0f ? int(y - 1.0f) : int(y);
    } else {
        ix = int(x);
        iy = int(y);
    }
    return {ix & 255, iy & 255, x - float(ix), y - float(iy)};
}

// A k-nearest list over any storage.
struct KList {
    NEIGHBOR* e;
    int& last;
    int maxLast;

    // Inserts a cell's points into the list, which stays sorted by ascending squared distance. lx
    // and ly are the query relative to this cell's corner, so callers add or subtract 1 for
    // neighbours. Stored positions use the wrapped cell number; across the seam they lie on the
    // far side of the lattice, so distSqr cannot be worked out again from them.
    void Merge(const CellTables& t, int ccx, int ccy, float lx, float ly) {
        const float* row = t.R[ccy + t.P[ccx]];
        const int n = CellPointCount(t, 4.0f, row[0]);
        for (int i = 0; i < n; ++i) {
            const float px = row[1 + 2 * i], py = row[2 + 2 * i];
            const float dx = lx - px, dy = ly - py;
            const float d = dx * dx + dy * dy;
            const NEIGHBOR entry{float(ccx) + px, float(ccy) + py, d};
            if (last < 0) {
                e[0] = entry;
                last = 0;
                continue;
            }
            int j = 0;
            // A point at an equal distance goes after those already kept.
            while (j <= last && !(e[j].distSqr > d))
                ++j;
            if (j <= last) {
                // A full list does not grow, so the shift below overwrites its farthest entry.
                if (last < maxLast)
                    ++last;
                for (int m = last; m > j; --m)
                    e[m] = e[m - 1];
                e[j] = entry;
            } else if (last < maxLast) {
                e[++last] = entry;
            }
        }
    }
    // Both tests compare a border's squared distance with the farthest entry kept. They read
    // e[last], so a cell must have been merged before.
    bool Wants(float distSqr) const { return last < maxLast || distSqr < e[last].distSqr; }
    bool Closer(float distSqr) const { return distSqr < e[last].distSqr; }
};

// The own cell goes first: it holds at least one point, which gives the later tests a distance to
// compare. With fx = 0.1 and a full list whose farthest squared distance is 0.04, the left cell is
// searched (0.01) and the right one is not (0.81). A corner is tried only if its side cell was,
// since it lies at least as far away.
void KNearest(const CellTables& t, const CellQuery& q, KList& list) {
    const int l = (q.cx - 1) & 255, r = (q.cx + 1) & 255;
    const int b = (q.cy - 1) & 255, a = (q.cy + 1) & 255;
    const float fx = q.fx, fy = q.fy, gx = 1.0f - fx, gy = 1.0f - fy;
    list.Merge(t, q.cx, q.cy, fx, fy);
    bool left = false, right = false;
    if (list.Wants(fx * fx)) {
        list.Merge(t, l, q.cy, fx + 1.0f, fy);
        left = true;
    }
    if (list.Wants(gx * gx)) {
        list.Merge(t, r, q.cy, fx - 1.0f, fy);
        right = true;
    }
    if (list.Wants(fy * fy)) {
        list.Merge(t, q.cx, b, fx, fy + 1.0f);
        if (left && list.Closer(fx * fx + fy * fy))
            list.Merge(t, l, b, fx + 1.0f, fy + 1.0f);
        if (right && list.Closer(gx * gx + fy * fy))
            list.Merge(t, r, b, fx - 1.0f, fy + 1.0f);
    }
    if (list.Wants(gy * gy)) {
        list.Merge(t, q.cx, a, fx, fy - 1.0f);
        if (left && list.Closer(fx * fx + gy * gy))
            list.Merge(t, l, a, fx + 1.0f, fy - 1.0f);
        if (right && list.Closer(gx * gx + gy * gy))
            list.Merge(t, r, a, fx - 1.0f, fy - 1.0f);
    }
}

} // namespace

const CellTables& PoissonCellTables() {
    static CellTables tables;
    static std::once_flag once;
    std::call_once(once, [] { BuildPoisson(tables); });
    return tables;
}

const CellTables& StarCellTables() {
    static CellTables tables;
    static std::once_flag once;
    std::call_once(once, [] { BuildStars(tables); });
    return tables;
}

int CellPointCount(const CellTables& tables, float mean, float u) {
    const float* T = tables.T;
    // A bisection over T that ends on one of two neighbouring counts, whichever cumulative value
    // is closer to u. For u = 0.3 it goes from 4 to 2, then weighs 0.062 to T[2] against 0.133 to
    // T[3] and answers 2.
    int idx = int(mean), lo = 0, hi = 8, result;
    for (;;) {
        if (u < T[idx]) {
            const int mid = (idx + lo) / 2;
            if (idx - mid <= 1) {
                result = T[idx] - u <= u - T[mid] ? idx : mid;
                break;
            }
            hi = idx;
            idx = mid;
        } else if (u > T[idx]) {
            const int mid = (idx + hi) / 2;
            if (mid - idx <= 1) {
                result = u - T[idx] <= T[mid] - u ? idx : mid;
                break;
            }
            lo = idx;
            idx = mid;
        } else {
            result = idx;
            break;
        }
    }
    // No cell may be empty, because the searches rely on the own cell to provide a first point.
    return result == 0 ? 1 : result;
}

PoissonCellNoise::PoissonCellNoise(int neighbourCount) : mean(4.0f) {
    (void)PoissonCellTables();
    // Without a list, maxLast stays -1, which sends CellNoise down its single-point path.
    if (neighbourCount < 1)
        return;
    neighbours = new NEIGHBOR[size_t(neighbourCount)];
    maxLast = neighbourCount - 1;
}

PoissonCellNoise::~PoissonCellNoise() {
    delete[] neighbours;
}

float PoissonCellNoise::CellNoise(float x, float y) {
    const CellQuery q = Locate(x, y, false);
    // Restarts the list; otherwise points of the previous query would compete with the new ones.
    // As the list and last are members, one object cannot serve two threads at once.
    last = -1;
    if (maxLast < 0) {
        // No list to keep: the nearest point alone.
        NEIGHBOR nearest;
        int n = -1;
        KList list{&nearest, n, 0};
        KNearest(PoissonCellTables(), q, list);
        return std::sqrt(nearest.distSqr);
    }
    KList list{neighbours, last, maxLast};
    KNearest(PoissonCellTables(), q, list);
    return std::sqrt(neighbours[0].distSqr);
}

float StarCellNoise(float x, float y, NEIGHBORARRAY& list) {
    const CellQuery q = Locate(x, y, true);
    // KList refers to list.last, so the count goes back to the caller. It is not reset here.
    KList k{list.point, list.last, list.maxLast};
    KNearest(StarCellTables(), q, k);
    return StarSqrt(list.point[0].distSqr);
}

namespace {

struct Nearest {
    const CellTables& t;
    // Any point in the own cell is closer than this, so ox and oy are set by the first search.
    float best = 1000.0f;
    float ox = 0.0f, oy = 0.0f;
    void Search(int ccx, int ccy, float lx, float ly) {
        const float* row = t.R[ccy + t.P[ccx]];
        const int n = CellPointCount(t, 4.0f, row[0]);
        for (int i = 0; i < n; ++i) {
            const float px = row[1 + 2 * i], py = row[2 + 2 * i];
            const float dx = lx - px, dy = ly - py;
            const float d = StarSqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                ox = float(ccx) + px;
                oy = float(ccy) + py;
            }
        }
    }
};

} // namespace

float StarCellNoise(float x, float y, float& wx, float& wy, float& ox, float& oy) {
    const CellQuery q = Locate(x, y, true);
    const float fx = q.fx, fy = q.fy, gx = 1.0f - fx, gy = 1.0f - fy;
    wx = float(q.cx) + fx;
    wy = float(q.cy) + fy;
    const int l = (q.cx - 1) & 255, r = (q.cx + 1) & 255;
    const int b = (q.cy - 1) & 255, a = (q.cy + 1) & 255;
    Nearest s{StarCellTables()};
    s.Search(q.cx, q.cy, fx, fy);
    bool left = false, right = false;
    // best is a plain distance, so it is compared with fx itself and not with its square as in
    // KNearest.
    if (s.best > fx) {
        s.Search(l, q.cy, fx + 1.0f, fy);
        left = true;
    }
    if (s.best > gx) {
        s.Search(r, q.cy, fx - 1.0f, fy);
        right = true;
    }
    if (s.best > fy) {
        s.Search(q.cx, b, fx, fy + 1.0f);
        if (left && StarSqrt(fx * fx + fy * fy) < s.best)
            s.Search(l, b, fx + 1.0f, fy + 1.0f);
        if (right && StarSqrt(gx * gx + fy * fy) < s.best)
            s.Search(r, b, fx - 1.0f, fy + 1.0f);
    }
    if (s.best > gy) {
        s.Search(q.cx, a, fx, fy - 1.0f);
        if (left && StarSqrt(fx * fx + gy * gy) < s.best)
            s.Search(l, a, fx + 1.0f, fy - 1.0f);
        if (right && StarSqrt(gx * gx + gy * gy) < s.best)
            s.Search(r, a, fx - 1.0f, fy - 1.0f);
    }
    // Across the seam the nearest point is on the other side of the lattice: for wx = 0.1 it may
    // have ox near 255.8. Use the returned distance, not the difference of the two.
    ox = s.ox;
    oy = s.oy;
    return s.best;
}

ZKT_END_NAMESPACE
