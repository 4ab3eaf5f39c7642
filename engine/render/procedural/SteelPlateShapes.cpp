// The steel plate's rivet and shape tiles.
#include "SteelPlateSurface.h"

#include "SurfaceSupport.h"
#include "jobs/Host.h"

#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDiagonal = 0.7071068f;

// smoothstep(0, w, x).
float Smooth(float w, float x) {
    return BumpMap::smoothstep(0, w, x);
}

// Tile cell (i, j) with offsets from the centre.
struct Cell {
    float dx, dy, d;
};

// Fills the tile row by row from height(cell, c), i giving dy and j giving dx. The centre c is n /
// 2, not (n - 1) / 2, so for n = 8 the offsets run from -4 to 3: cell (4, 4) is the exact centre,
// and row 0 and column 0 have no mirror on the far side.
template <class Height> void EachCell(int n, float** tile, Height height) {
    const float c = float(n) * 0.5f;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float dy = float(i) - c, dx = float(j) - c;
            tile[i][j] = height(Cell{dx, dy, std::sqrt(dx * dx + dy * dy)}, c);
        }
    }
}

// The angle of a cell measured into its sector, as a fraction 0..1.
float SectorFraction(const Cell& cell, float sector) {
    // Adding kPi moves atan2's range to 0..2 pi, so the remainder below counts up from the start
    // of a sector. With dx = 1, dy = 0 and six sectors, phi is 3 pi / 2, or 4.5 sectors, and the
    // result is 0.5.
    const float phi = std::atan2(cell.dx, cell.dy) + kPi;
    float r = std::fmod(phi, sector);
    if (r < 0)
        r += sector;
    return r / sector;
}

void Normalise(float& x, float& y) {
    const float len = std::sqrt(x * x + y * y);
    // A zero vector stays as it is instead of being divided by zero.
    if (len > 0) {
        x /= len;
        y /= len;
    }
}

// A tile of n row pointers and n rows; false, with nothing left, when
// the memory cannot be had.
bool AllocTile(float**& tile, int n) {
    // At least one pointer is allocated, so a size below 1 still gives a non-null tile, with no
    // rows. The old value of tile is overwritten, so a tile already held must be freed first.
    tile = new (std::nothrow) float*[size_t(n < 1 ? 1 : n)]();
    if (tile == nullptr)
        return false;
    for (int i = 0; i < n; ++i) {
        tile[i] = new (std::nothrow) float[size_t(n)]();
        if (tile[i] == nullptr) {
            // Only rows 0 .. i - 1 exist at this point; they go before the pointer array that
            // leads to them.
            for (int k = 0; k < i; ++k)
                delete[] tile[k];
            delete[] tile;
            tile = nullptr;
            return false;
        }
    }
    return true;
}

// Here n must be the size the tile was allocated with, so fRivetSize and fShapeSize may not change
// while their tiles are held. The pointer is reset to null, which makes a second call do nothing.
void FreeTile(float**& tile, int n) {
    if (tile == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        delete[] tile[i];
    delete[] tile;
    tile = nullptr;
}

} // namespace

SteelPlateSurface::~SteelPlateSurface() {
    CleanRivetBuffer();
    CleanInShapeBuffer();
}

bool SteelPlateSurface::AlloctRivetBuffer() {
    if (AllocTile(fRivetBuffer, fRivetSize))
        return true;
    if (fHost != nullptr)
        fHost->PostMemoryAlert();
    return false;
}

bool SteelPlateSurface::AlloctInShapeBuffer() {
    if (AllocTile(fShapeBuffer, fShapeSize))
        return true;
    if (fHost != nullptr)
        fHost->PostMemoryAlert();
    return false;
}

void SteelPlateSurface::CleanRivetBuffer() {
    FreeTile(fRivetBuffer, fRivetSize);
}

void SteelPlateSurface::CleanInShapeBuffer() {
    FreeTile(fShapeBuffer, fShapeSize);
}

void SteelPlateSurface::ConstructShape(PatternShape shape, int n, float** tile) {
    // There is no default case: a value outside the enum leaves the tile's heights as they were.
    switch (shape) {
    case RoundBolt:
        return ConstructCircle(n, tile);
    case Hexnut:
        return ConstructCircleWithCross(n, tile);
    case Lugnut:
        return ConstructHexagon(n, tile);
    case CappedLugnut:
        return ConstructHexagonWithBolt(n, tile);
    case Star:
        return ConstructStar(n, tile);
    case Diamond:
        return ConstructDiamond(n, tile);
    case Crosshatch:
        return ConstructDiLines(n, tile);
    }
}

void SteelPlateSurface::ConstructCircle(int n, float** tile) {
    const float p = fPlateLevel, a = fAmplitude;
    EachCell(n, tile, [&](const Cell& cell, float c) {
        // The squared height of a hemisphere of radius c over this cell. For n = 8 the centre has
        // e = 16 and height 4 * a + p; at dx = -4, dy = 0 e is 0 and the cell stays at plate
        // level, so sqrt never sees a negative.
        const float e = c * c - cell.dx * cell.dx - cell.dy * cell.dy;
        return e > 0 ? a * std::sqrt(e) + p : p;
    });
}

void SteelPlateSurface::ConstructCircleWithCross(int n, float** tile) {
    const float p = fPlateLevel, amp = fAmplitude;
    const float w1 = 0.1f * float(n), w2 = 0.4f * float(n);
    EachCell(n, tile, [&](const Cell& cell, float c) {
        const float e = c * c - cell.dx * cell.dx - cell.dy * cell.dy;
        if (!(e > 0))
            return p;
        // Distances from the two diagonals, left unscaled, so they are sqrt(2) times the true
        // ones. The limits apply to these values: for n = 20, w1 is 2 and w2 is 8.
        const float a = std::fabs(cell.dx + cell.dy), b = std::fabs(cell.dy - cell.dx);
        float groove = 1;
        if (b <= w2 && a <= w1)
            groove = 1 - Smooth(w2, b) * Smooth(w1, a);
        else if (b <= w1 && a <= w2)
            groove = 1 - Smooth(w2, a) * Smooth(w1, b);
        // The groove factor scales the dome alone, so the height never falls below the plate level
        // for a positive amplitude, and a factor of 1 gives the same height as ConstructCircle.
        return amp * (std::sqrt(e) * groove) + p;
    });
}

void SteelPlateSurface::ConstructHexagon(int n, float** tile) {
    const float p = fPlateLevel, fn = float(n);
    const float r = fn * 0.5f, s = 2 * kPi / 6;
    // The unit direction of one hexagon edge, from the corner at (r, 0) to the next one 60 degrees
    // on: (-0.5, 0.866). One edge serves all six sectors, because SectorFraction folds every cell
    // into the same sector.
    float ex = r * std::cos(s) - r, ey = r * std::sin(s);
    Normalise(ex, ey);
    EachCell(n, tile, [&](const Cell& cell, float) {
        const float f = SectorFraction(cell, s);
        // A cross product with the unit edge gives the signed distance from the edge, positive
        // towards the centre; at d = 0 it is r * ey.
        const float e = cell.d * std::sin(f) * ex - (cell.d * std::cos(f) - r) * ey;
        // The height climbs over a bevel 0.2 * r wide and is flat beyond it. For n = 20, r is 10,
        // the bevel is 2 and the flat top is 5 * 2 = 10 above the plate level; fAmplitude does not
        // enter.
        return (0.25f * fn) * (0.2f * r) * Smooth(0.2f * r, e) + p;
    });
}

void SteelPlateSurface::ConstructHexagonWithBolt(int n, float** tile) {
    // The hexagon must come first: the loop below replaces its heights near the centre and keeps
    // the rest.
    ConstructHexagon(n, tile);
    // The central bolt: a cone scaled by the amplitude.
    const float p = fPlateLevel, fn = float(n), r = fn * 0.5f;
    const float c = fn * 0.5f;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float dy = float(i) - c, dx = float(j) - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The cone is cut off at 0.4 * r, where it ends in a step. For n = 20 it covers d < 4
            // and falls from 50 * fAmplitude at the centre to about 30 * fAmplitude at its rim,
            // above the plate level.
            if (d < 0.4f * r)
                tile[i][j] = (r - d) * (0.25f * fn) * fAmplitude + p;
        }
    }
}

void SteelPlateSurface::ConstructStar(int n, float** tile) {
    const float p = fPlateLevel, fn = float(n), a = fAmplitude;
    const float r = fn * 0.5f, q = 0.175f * fn, s = 2 * kPi / 5;
    // The edge from a star point at radius r to the notch at radius q, half a sector on. For n =
    // 20, r is 10 and q is 3.5.
    float ex = q * std::cos(s * 0.5f) - r, ey = q * std::sin(s * 0.5f);
    Normalise(ex, ey);
    EachCell(n, tile, [&](const Cell& cell, float) {
        float f = SectorFraction(cell, s);
        // The second half of a sector mirrors the first, so the single edge above shapes both
        // sides of a point.
        if (f >= 0.5f)
            f = 1 - f;
        const float e = (cell.d * std::sin(f)) * ex - (cell.d * std::cos(f) - r) * ey;
        return e > 0 ? e * a + p : p;
    });
}

// Turns (x, y) by 45 degrees, so the fAxisA2 axis lies along x = y, and tests it against the
// ellipse. The output is written either way: the dome's height inside, the plate level on the rim
// or outside. ConstructDiamond must have set the squared axes and fReliefScale.
bool SteelPlateSurface::ClockEclip(float x, float y, float& out) const {
    const float u = (x + y) * kDiagonal, v = (y - x) * kDiagonal;
    const float e = 1 - u * u / fAxisA2 - v * v / fAxisB2;
    if (!(e > 0)) {
        out = fPlateLevel;
        return false;
    }
    out = fAmplitude * std::sqrt(e * fReliefScale) + fPlateLevel;
    return true;
}

// The same ellipse with its axes exchanged, so the fAxisA2 axis lies across x = y.
bool SteelPlateSurface::CClockEclip(float x, float y, float& out) const {
    const float u = (y - x) * kDiagonal, v = (x + y) * kDiagonal;
    const float e = 1 - u * u / fAxisA2 - v * v / fAxisB2;
    if (!(e > 0)) {
        out = fPlateLevel;
        return false;
    }
    out = fAmplitude * std::sqrt(e * fReliefScale) + fPlateLevel;
    return true;
}

void SteelPlateSurface::ConstructDiamond(int n, float** tile) {
    const float a = float(fShapeSize) * 0.25f * 1.732f, b = a * 0.25f;
    fAxisA2 = a * a;
    fAxisB2 = b * b;
    // With the scale equal to b * b, the dome's centre stands b * fAmplitude above the plate
    // level.
    fReliefScale = b * b;
    // Besides filling the tile, this sets layout fields: no gaps, and the counts read straight
    // from the parameters. Each corner holds only a quarter of an ellipse, and tiles must touch
    // for the quarters to join.
    fShapeGapX = fShapeGapY = 0;
    fShapeCountX = TruncToInt(Param(kShapeCountX));
    fShapeCountY = TruncToInt(Param(kShapeCountY));
    const float c = float(n) * 0.5f, fn = float(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float x = float(i), y = float(j);
            float h = fPlateLevel;
            // The centre ellipse is tried first, then the one at each corner; the first hit ends
            // the chain. The last result can be ignored, because a miss has already written the
            // plate level to h.
            if (!ClockEclip(x - c, y - c, h) && !CClockEclip(x, y, h) &&
                !CClockEclip(x, y - fn, h) && !CClockEclip(x - fn, y, h))
                CClockEclip(x - fn, y - fn, h);
            tile[i][j] = h;
        }
    }
}

void SteelPlateSurface::ConstructDiLines(int n, float** tile) {
    // Here fAxisA2 holds a plain half-width, about 0.354, not a squared axis. It makes the centre
    // diamond's corners touch the midpoints of the tile's sides.
    fAxisA2 = std::sqrt(2.0f) * 0.25f;
    fShapeGapX = fShapeGapY = 0;
    fReliefScale = float(n) * 0.2f;
    fShapeCountX = TruncToInt(Param(kShapeCountX));
    fShapeCountY = TruncToInt(Param(kShapeCountY));
    const float k = kDiagonal, step = 1.0f / float(n), half = fAxisA2;
    float v = 0;
    for (int i = 0; i < n; ++i, v += step) {
        float u = 0;
        for (int j = 0; j < n; ++j, u += step) {
            // The centre diamond, then the four corner diamonds: (p, q),
            // q running along the ridges.
            const float regions[5][2] = {{(u + v - 1) * k, (v - u) * k},
                                         {(v - u) * k, (u + v) * k},
                                         {(v - 1 - u) * k, (u + v - 1) * k},
                                         {(v - u + 1) * k, (u + v - 1) * k},
                                         {(v - u) * k, (u + v - 2) * k}};
            float h = fPlateLevel;
            for (const auto& pq : regions) {
                if (std::fabs(pq[0]) < half && std::fabs(pq[1]) < half) {
                    // The height varies with q alone, with crests pi / 20, about 0.157 of a tile,
                    // apart. In the corner diamonds q follows u + v instead of v - u, so their
                    // ridges cross those of the centre one.
                    h = fReliefScale * std::fabs(std::cos(20 * pq[1])) * fAmplitude + fPlateLevel;
                    break;
                }
            }
            tile[i][j] = h;
        }
    }
}

ZKT_END_NAMESPACE
