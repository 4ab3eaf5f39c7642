// The steel plate's height rows, written band by band from the top.
#include "SteelPlateSurface.h"

#include <algorithm>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// a mod b in 0..b - 1 for b > 0.
int PositiveMod(int a, int b) {
    const int r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

// Produces the rows 0..H in order, each exactly once: a band's rows that
// were already produced are skipped, rows that no band reaches are plain
// plate between the bevels, and nothing is written outside a row.
class SteelPlateSurface::Rows {
public:
    explicit Rows(SteelPlateSurface& s)
        : s(s), w(s.fWidth), h(s.fHeight), cur(size_t(w) + 1), prev(size_t(w) + 1),
          p(s.fPlateLevel), slope(s.fSlope), g(s.fPlateGap), r(s.fRivetSize), k(s.fRivetClip) {}

    // Rows from..to - 1 through fill(i).
    template <class Fill> void Band(int from, int to, Fill fill) {
        from = std::max(from, next);
        to = std::min(to, h + 1);
        for (int i = from; i < to; ++i) {
            while (next < i)
                Emit([this](int) { Plain(); });
            Emit(fill);
        }
    }
    void Complete() {
        while (next <= h)
            Emit([this](int) { Plain(); });
    }

    void TopBevel(int i) {
        const float x = float(i) * slope;
        for (int c = 0; c <= w; ++c) {
            if (c < g)
                cur[size_t(c)] = c < i ? float(c) * slope : x;
            else if (c < s.fRightBevelStart)
                cur[size_t(c)] = x;
            else
                cur[size_t(c)] = c < w - i ? x : p - float(c - s.fRightBevelStart + 1) * slope;
        }
    }
    void BottomBevel(int i) {
        const int m = i - (h - g);
        const float x = p - float(m) * slope;
        for (int c = 0; c <= w; ++c) {
            if (c < g) {
                cur[size_t(c)] = c < h - i ? float(c) * slope : x;
            } else if (c < s.fRightBevelStart) {
                cur[size_t(c)] = x;
            } else {
                const int b = c - s.fRightBevelStart + 1;
                cur[size_t(c)] = b > m ? p - float(b) * slope : x;
            }
        }
    }
    // Left bevel, plate, right bevel.
    void Plain() {
        LeftBound();
        RightBound();
    }

    // A row through a rivet row of the frame: the first rivet from tile
    // row outer, the inner ones' slices from middle, the last from outer.
    void DrawNailRow(int outer, int middle) {
        LeftBound();
        int x = s.fRivetStart;
        for (int tc = k; x < s.fFirstRivetEnd && x <= w; ++x, ++tc)
            Set(x, Rivet(outer, tc));
        for (int n = 0; n < s.fRivetCountX - 2 && x <= w; ++n) {
            x += s.fRivetGapX;
            for (int tc = s.fSliceStartX; tc < s.fSliceEndX; ++tc, ++x)
                Set(x, Rivet(middle, tc));
        }
        x += s.fRivetGapX;
        for (int tc = s.fSliceStartX; x < s.fRightBevelStart && tc < r && x <= w; ++x, ++tc)
            Set(x, Rivet(outer, tc));
        RightBound();
    }

    // A row between the top and bottom rivet rows, the k-th of them.
    void Middle(int kRow, bool shapes) {
        int period = s.fRivetGapY >= 1 ? s.fRivetGapY + r : s.fSliceEndY - s.fSliceStartY;
        if (period < 1)
            period = 1;
        const int t = s.fSliceStartY + PositiveMod(s.fSliceStartY + kRow, period);
        const bool rivet = t >= s.fRivetGapY;
        const int tr = t - s.fRivetGapY;
        LeftBound();
        if (rivet)
            for (int tc = k; tc < r; ++tc)
                Set(s.fRivetStart + tc - k, Rivet(tr, tc));
        if (shapes)
            MidPart(kRow);
        if (rivet) {
            const int x0 = s.fMiddleEnd + s.fShapeMarginX;
            for (int tc = 0; tc < r - k; ++tc)
                Set(x0 + tc, Rivet(tr, tc));
        }
        RightBound();
    }

    // The shape area's part of the n-th row of the shape band.
    void MidPart(int n) {
        if (n < s.fShapeMarginY)
            return;
        const int size = s.fShapeSize;
        int m = n - s.fShapeMarginY;
        const int py = size + s.fShapeGapY;
        if (py > 0 && s.fShapeCountY > 1)
            m = PositiveMod(m, py);
        if (m >= size)
            return;
        const int start = s.fRivetStart + r - k + s.fShapeMarginX;
        const int px = size + s.fShapeGapX;
        const int end = std::min(s.fMiddleEnd, w + 1);
        for (int x = std::max(start, 0); x < end; ++x) {
            int q = x - start;
            if (s.fShapeCountX > 1)
                q = PositiveMod(q, px > 0 ? px : 1);
            if (q < size)
                cur[size_t(x)] = Shape(m, q);
        }
    }

    void ShapeOnly1() {
        const int a = s.fShapeSize > 0 ? s.fShapeSize : 1;
        Band(0, h + 1, [&](int i) {
            for (int j = 0; j <= w; ++j)
                cur[size_t(j)] = Shape(i % a, j % a);
        });
    }
    void ShapeOnly2() {
        const int size = s.fShapeSize;
        const int py = size + s.fShapeGapY > 0 ? size + s.fShapeGapY : 1;
        const int px = size + s.fShapeGapX > 0 ? size + s.fShapeGapX : 1;
        Band(0, h + 1, [&](int i) {
            const int ri = i % py;
            if (ri < s.fShapeGapY)
                return;
            for (int j = 0; j <= w; ++j) {
                const int q = j % px;
                if (q >= s.fShapeGapX)
                    cur[size_t(j)] = Shape(ri - s.fShapeGapY, q - s.fShapeGapX);
            }
        });
    }

private:
    // One row: plate everywhere, then what fill draws over it, then its
    // normals against the row before.
    template <class Fill> void Emit(Fill fill) {
        std::fill(cur.begin(), cur.end(), p);
        fill(next);
        if (next >= 1)
            s.fGenerateSummedAreaTable(next, 1.0f, cur.data(), prev.data());
        std::swap(cur, prev);
        ++next;
    }
    void Set(int x, float v) {
        if (x >= 0 && x <= w)
            cur[size_t(x)] = v;
    }
    void LeftBound() {
        for (int x = 0; x < g && x <= w; ++x)
            cur[size_t(x)] = float(x) * slope;
    }
    void RightBound() {
        for (int x = std::max(s.fRightBevelStart, 0); x <= w; ++x)
            cur[size_t(x)] = p - float(x - s.fRightBevelStart + 1) * slope;
    }
    // Tile cells; a cell outside its tile is plate.
    float Rivet(int row, int col) const { return Cell(s.fRivetBuffer, r, row, col); }
    float Shape(int row, int col) const { return Cell(s.fShapeBuffer, s.fShapeSize, row, col); }
    float Cell(float* const* tile, int n, int row, int col) const {
        if (tile == nullptr || row < 0 || col < 0 || row >= n || col >= n)
            return p;
        return tile[row][col];
    }

    SteelPlateSurface& s;
    const int w, h;
    std::vector<float> cur, prev;
    int next = 0;
    const float p, slope;
    const int g, r, k;
};

void SteelPlateSurface::fGenerateMap() {
    if (!fIsSet())
        return;
    fPlateLevel = float(fWidth) * 0.005f;
    fAmplitude = Param(kBumpHeight) / 50.0f;
    if (fPattern == 0 || fPattern == 2) {
        const bool shapes = fPattern == 0;
        GetShapeInfo();
        if (!AlloctRivetBuffer())
            return;
        if (shapes && !AlloctInShapeBuffer()) {
            CleanRivetBuffer();
            return;
        }
        ConstructShape(PatternShape(fRivetShape), fRivetSize, fRivetBuffer);
        if (shapes)
            ConstructShape(PatternShape(fAreaShape), fShapeSize, fShapeBuffer);

        Rows rows(*this);
        const int h = fHeight, g = fPlateGap, r = fRivetSize, k = fRivetClip;
        // The top bevel and the plate above the rivets.
        rows.Band(0, g, [&](int i) { rows.TopBevel(i); });
        if (fRivetMargin > 0)
            rows.Band(g, g + fRivetMargin, [&](int) { rows.Plain(); });
        // The top rivet row.
        rows.Band(fRivetStart, fTopRivetEnd, [&](int i) {
            const int t = k + (i - fRivetStart);
            rows.DrawNailRow(t, t);
        });
        if (fTopRivetEnd <= fRivetStart)
            ++fShapeAreaHeight;
        // Between the rivet rows: the rest of overlapping top rivets, the
        // rivet columns with the shape area, the start of the bottom ones.
        if (fSliceEndY < r) {
            rows.Band(fTopRivetEnd, fTopRivetEnd + r - fSliceEndY, [&](int i) {
                const int n = i - fTopRivetEnd;
                rows.DrawNailRow(k + n, r - fSliceEndY + n);
            });
        }
        if (!shapes)
            fShapeMarginX = fShapeMarginY = 0;
        fMiddleEnd = fWidth + 1 - fRivetStart - (r - k) - fShapeMarginX;
        const int e = fTopRivetEnd + r - fSliceEndY;
        const int shapeRows = fShapeMarginY + fShapeAreaHeight;
        rows.Band(e, fBottomRivetStart, [&](int i) {
            const int n = i - e;
            rows.Middle(n, shapes && n < shapeRows);
        });
        if (fSliceStartY >= 1) {
            const int c0 = r + fTopRivetEnd + fShapeAreaHeight + 2 * fShapeMarginY - fSliceEndY;
            rows.Band(c0, c0 + fSliceStartY, [&](int i) {
                const int n = i - c0;
                rows.DrawNailRow(fSliceEndY - fSliceStartY + n, r - 1 - n);
            });
        }
        // The bottom rivet row, the plate below it and the bottom bevel.
        rows.Band(fBottomRivetStart, fBottomRivetEnd, [&](int i) {
            const int t = fSliceStartY + (i - fBottomRivetStart);
            rows.DrawNailRow(t, t);
        });
        if (fRivetMargin > 0)
            rows.Band(h - g - fRivetMargin, h - g + 1, [&](int) { rows.Plain(); });
        rows.Band(h - g + 1, h + 1, [&](int i) { rows.BottomBevel(i); });
        rows.Complete();
        CleanRivetBuffer();
        CleanInShapeBuffer();
        return;
    }
    GetShapeInfoNoBound();
    if (!AlloctInShapeBuffer())
        return;
    ConstructShape(PatternShape(fAreaShape), fShapeSize, fShapeBuffer);
    Rows rows(*this);
    if (fAreaShape == Diamond || fAreaShape == Crosshatch)
        rows.ShapeOnly1();
    else
        rows.ShapeOnly2();
    rows.Complete();
    CleanInShapeBuffer();
}

ZKT_END_NAMESPACE
