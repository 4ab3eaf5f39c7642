/*
 * Turns a layer's alpha into the weight maps that place flames and smoke. fCopyAlpha has to run
 * first, because fMakeFireMap reads alphaMap at the corners of a coarse grid; the fire map, and
 * the smoke map when smokiness is not 0, must already have their rows. A grid cell on an alpha
 * edge, or wholly inside the layer if that is allowed, yields one anchor point. Around it
 * fPutFireWeightMap stamps a flame and fPutSmokeWeight a chain of growing ellipses. Overlapping
 * stamps combine through Merge, which caps an entry at 1.
 */
#include "Fire.h"

#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

int RoundToInt(float v) {
    return int(Fire::fRound(v));
}

// Merges a stamp value into a map entry: unplaced entries take it, negative
// ones take the larger, positive ones add non-negative stamps; at most 1.
void Merge(float& m, float w) {
    // Apart from rounding, the order of stamps does not matter: non-negative stamps add up, and
    // negative ones count only while nothing better has arrived. So 0.3 and 0.2 give 0.5, -0.4 and
    // 0.2 give 0.2, and 0.9 and 0.3 are capped at 1.
    if (m == Fire::kUnplaced)
        m = w;
    else if (m < 0.0f)
        m = std::max(m, w);
    else if (w >= 0.0f)
        m = m + w;
    m = std::min(m, 1.0f);
}

} // namespace

void Fire::fCopyAlpha(const PixWorld& layer, int rows, int cols, int& firstRow, float& meanAlpha) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    // The row pointers start as null, so if a later row allocation throws, rows not yet reached
    // can be told from allocated ones.
    alphaMap = new EngineChannel*[size_t(rows)]();
    for (int r = 0; r < rows; ++r) {
        alphaMap[r] = new EngineChannel[size_t(cols)];
        std::fill(alphaMap[r], alphaMap[r] + cols, EngineChannel(0));
    }
    firstRow = -1;
    const bool hasImage = layer.BaseAddress() != nullptr;
    const int layerRows = hasImage ? int(layer.Height()) : 0;
    const int readCols = hasImage ? std::min(int(layer.Width()), cols) : 0;
    const int step = std::max(int(lineStep), 1);
    double sum = 0.0;
    long count = 0;
    for (int lr = 0, k = 0; lr < layerRows && k < rows; ++lr, k += step) {
        const EnginePixel* in = layer.LineStart(lr);
        for (int copy = 0; copy < step && k + copy < rows; ++copy) {
            EngineChannel* out = alphaMap[k + copy];
            for (int j = 0; j < readCols; ++j) {
                const EngineChannel a = in[j].alpha;
                out[j] = a;
                if (a != 0) {
                    if (firstRow < 0)
                        firstRow = k + copy;
                    // Only non-zero pixels enter the mean, so it tells how opaque the covered part
                    // is, not how much of the map is covered: alphas of zero, half and full give
                    // about 0.75.
                    sum += a;
                    ++count;
                }
            }
        }
    }
    // A layer without an opaque pixel has no mean alpha to burn with.
    meanAlpha = count != 0 ? float(sum / (double(count) * kEngineChannelMax)) : 0.0f;
}

void Fire::fGetMapLayerBorders(int H, int W, int& top, int& bottomRow, int& left,
                               int& right) const {
    // The setters store height as 0.5 - v and bottom as v + 0.5, so the halves cancel here. With H
    // 400, positionY 0.5 and SetHeight(0.25), top is 400 * (0.5 + 0.25 - 0.5) = 100. The results
    // are not clamped and may lie outside the map.
    top = RoundToInt(float(H) * (positionY + height - 0.5f));
    bottomRow = RoundToInt(float(H) * (positionY + bottom - 0.5f));
    left = RoundToInt(float(W) * (positionX - width * 0.5f));
    right = RoundToInt(float(W) * (positionX + width * 0.5f));
}

void Fire::fMakeFireMap(int W, int H, int topRow, int bottomRow, int leftCol, int rightCol,
                        int& lastRow, float s, float c, float reach, bool flag) {
    const float aw = std::fabs(wind);
    const int colShift = RoundToInt(float(xFlameSize) * 0.5f * aw * s);
    const int rowShift = RoundToInt(float(yFlameSize) * 0.5f * aw * c);
    // Turns a rectangle around the anchor by the angle whose sine and cosine are s and c, giving
    // row and column offsets of its corners. It is computed once here because the offsets are the
    // same for every anchor.
    auto quad = [&](float up, int* rowsOut, int* colsOut) {
        const float u[4] = {-float(xFlameSize), float(xFlameSize), float(xFlameSize),
                            -float(xFlameSize)};
        const float down = float(int(float(yFlameSize) * 1.5f));
        const float v[4] = {up, up, down, down};
        for (int k = 0; k < 4; ++k) {
            rowsOut[k] = int(-u[k] * s + v[k] * c);
            colsOut[k] = int(u[k] * c + v[k] * s);
        }
    };
    int stdRows[4], stdCols[4], extRows[4], extCols[4];
    quad(float(int(float(yFlameSize) * -2.5f)), stdRows, stdCols);
    std::vector<UInt8> used;
    if (reach > 0.0f) {
        quad(float(int(float(yFlameSize) * -(reach * 100.0f + 2.5f))), extRows, extCols);
        // One flag per grid column, rounded up to match the column loop: W 100 and cellStep 8 give
        // 13 cells, starting at 0 to 96.
        used.assign(size_t((W + cellStep - 1) / cellStep), 0);
    }
    const float sinSmoke = float(std::sin(double(smokeAngle) * 0.017453292519943295));
    // The falloffs are one over a squared distance. With cutOffSize 20 and heightCutOff 0.45 the
    // distance is 20 * 1.0, so topFalloff is 0.0025. The added 0.1 keeps the divisor above zero
    // when the cut-off setting is 0, provided cutOffSize is not 0.
    topFalloff = 1.0f / ((float(cutOffSize) * (heightCutOff * 2.0f + 0.1f)) *
                         (float(cutOffSize) * (heightCutOff * 2.0f + 0.1f)));
    bottomFalloff = 1.0f / ((float(cutOffSize) * (bottomCutOff * 2.0f + 0.1f)) *
                            (float(cutOffSize) * (bottomCutOff * 2.0f + 0.1f)));
    sideFalloff = 1.0f / (float(cutOffSize) * float(cutOffSize));

    auto stamp = [&](int row, int col, short kind, bool extended) {
        if (appearanceType != kSmokeOnly) {
            if (extended)
                fPutFireWeightMap(row, col, topRow, bottomRow, leftCol, rightCol, W, H, s, c, kind,
                                  extRows, extCols, colShift, rowShift, reach, flag, 0);
            else
                fPutFireWeightMap(row, col, topRow, bottomRow, leftCol, rightCol, W, H, s, c, kind,
                                  stdRows, stdCols, colShift, rowShift, 0.0f, flag, 0);
        }
    };

    // cellStep must be at least 1, or the grid would never advance. H and W must not exceed the
    // size of alphaMap.
    for (int r = 0; r < H; r += cellStep) {
        if (host && host->ProgressReport(0, 0)) {
            // Stamps already placed stay in the maps; aborted is what tells a finished map from a
            // partial one.
            aborted = true;
            return;
        }
        if (r > bottomRow + cutOffSize)
            break;
        int r2 = r + cellStep;
        if (r2 < topRow - cutOffSize)
            continue;
        // Clamped only after the skip test, so that the last, possibly narrower, cell still reads
        // its far corners inside alphaMap.
        r2 = std::min(r2, H - 1);
        int cell = 0;
        for (int c0 = 0; c0 < W; c0 += cellStep, ++cell) {
            if (c0 > rightCol + cutOffSize)
                break;
            int c2 = c0 + cellStep;
            if (c2 < leftCol - cutOffSize)
                continue;
            c2 = std::min(c2, W - 1);
            const EngineChannel a00 = alphaMap[r][c0], a11 = alphaMap[r2][c2];
            const EngineChannel a01 = alphaMap[r][c2], a10 = alphaMap[r2][c0];
            int row = 0, col = 0;
            bool edge = false, interior = false;
            // Both diagonals are tested, the second only if the first finds no edge. A result of 1
            // anchors the flame at the first corner passed, 2 at the second.
            const short e1 = fIsEdge(a00, a11);
            if (e1 == 1) {
                edge = true, row = r, col = c0;
            } else if (e1 == 2) {
                edge = true, row = r2, col = c2;
            } else {
                const short e2 = fIsEdge(a01, a10);
                if (e2 == 1) {
                    edge = true, row = r, col = c2;
                } else if (e2 == 2) {
                    edge = true, row = r2, col = c0;
                } else if (!fireOnEdge && a00 != 0 && a11 != 0 && a01 != 0 && a10 != 0) {
                    // For zkt_rand values from 0 to 32767 the factors run from 0.6 to 1.4, which
                    // breaks up the grid pattern. With r 100, cellStep 8, flameSize 20 and a
                    // factor of 1, the row is 100 - 4 - 10 = 86. An anchor may fall outside the
                    // map, since the stamps clip themselves.
                    const float j1 = (2.0f * float(zkt_rand()) / 32767.0f - 1.0f) * 0.4f + 1.0f;
                    const float j2 = (2.0f * float(zkt_rand()) / 32767.0f - 1.0f) * 0.4f + 1.0f;
                    row = int(float(r) - float(cellStep / 2) * j1 - float(flameSize / 2));
                    col = int(float(c0) + float(cellStep / 2) * j2 - float(flameSize / 2) * s);
                    interior = true;
                }
            }
            if (!edge && !interior)
                continue;
            if (edge) {
                bool extended = false;
                // Rows are scanned downwards, so only the topmost edge cell found in each grid
                // column gets the tall stamp; later ones in that column get the standard one.
                if (reach > 0.0f && !used[size_t(cell)]) {
                    used[size_t(cell)] = 1;
                    extended = true;
                }
                stamp(row, col, 1, extended);
            } else {
                stamp(row, col, 2, false);
            }
            if (smokiness != 0.0f) {
                fPutSmokeWeight(row, col, W, H, sinSmoke, s, c, flag, 0);
                // Records the grid row, not the shifted anchor row, and only ever raises the
                // value, so the caller must give lastRow a starting value.
                lastRow = std::max(lastRow, r);
            }
        }
    }
}

void Fire::fPutFireWeightMap(int pr, int pc, int, int, int, int, int W, int H, float s, float c,
                             short kind, const int* rowOffsets, const int* colOffsets, int colShift,
                             int rowShift, float reach, bool, unsigned char) {
    // The upright shape's box.
    const int uTop = int(float(pr) - (reach * 100.0f + 2.5f) * float(yFlameSize));
    const int uBottom = int(float(pr) + float(yFlameSize) * 1.5f);
    const int uLeft = int(float(pc) - float(xFlameSize) * 1.5f);
    const int uRight = int(float(pc) + float(xFlameSize) * 1.5f);
    int top, bot, left, right;
    if (direction == 0.0f && wind == 0.0f) {
        top = uTop, bot = uBottom, left = uLeft, right = uRight;
    } else {
        top = bot = pr + rowOffsets[0] - rowShift;
        left = right = pc + colOffsets[0] + colShift;
        for (int k = 1; k < 4; ++k) {
            // The upright box that encloses the turned corners; it also covers pixels outside the
            // flame, which the loop below rejects one by one.
            top = std::min(top, pr + rowOffsets[k] - rowShift);
            bot = std::max(bot, pr + rowOffsets[k] - rowShift);
            left = std::min(left, pc + colOffsets[k] + colShift);
            right = std::max(right, pc + colOffsets[k] + colShift);
        }
    }
    top = std::max(top, 0);
    if (top >= H || bot < 0)
        return;
    bot = std::min(bot, H - 1);
    left = std::max(left, 0);
    if (left >= W || right < 0)
        return;
    right = std::min(right, W - 1);

    const float half = float(flameSize) / 2.0f;
    const float rx = 0.5f * half * xScale;
    // Reach stretches only the part above the anchor, and wind shortens that stretch. With half 20
    // and yScale 1, a reach of 0.1 gives 50 in still air and 30 at wind 1, against 10 below the
    // anchor.
    const float ryUp = (reach * 20.0f * (1.0f - 0.5f * std::fabs(wind)) + 0.5f) * half * yScale;
    const float ryDown = 0.5f * half * yScale;
    const float base = kind == 1 ? 0.2f : 0.0f;
    for (int i = top; i <= bot; ++i) {
        float* mapRow = fireWeightMap[i];
        const int S = i - pr - rowShift;
        for (int j = left; j <= right; ++j) {
            const int R = j - pc + colShift;
            // Turns the map pixel back into the upright flame's frame, where the box and ellipse
            // tests are simple. Without wind both shifts are 0 and this undoes the corner
            // rotation, up to rounding.
            const int row = pr + rowShift + RoundToInt(float(S) * c + float(R) * s);
            const int col = pc - colShift + RoundToInt(float(R) * c - float(S) * s);
            if (row < uTop || row > uBottom || col < uLeft || col > uRight)
                continue;
            const float d = float(pr - row);
            const float ry = d > 0.0f ? ryUp : ryDown;
            const float dc = float(pc - col);
            // Edge flames start from 0.2 and interior ones from 0. With rx and ry both 10, an edge
            // flame scores 0.2 at the anchor, 0.1 ten pixels above it and 0 if also ten pixels
            // aside, before fAdjustWeight is added.
            const float w =
                base - 0.1f * (d * d / (ry * ry) + dc * dc / (rx * rx)) + fAdjustWeight(row, col);
            Merge(mapRow[j], w);
        }
    }
}

void Fire::fPutSmokeWeight(int pr, int pc, int W, int H, float sinSmoke, float s, float c, bool,
                           unsigned char) {
    const float L = float(flameSize) * 2.0f;
    // The first ellipse is centred two scaled flame sizes from the anchor, straight up when s is 0
    // and c is 1.
    const float dr = L * yScale * c, dc = L * xScale * s;
    int r0 = RoundToInt(float(pr) - dr);
    int c0 = RoundToInt(float(pc) - dc);
    // Wind thins the plume: flameSize 20, smokeWidth 0.5 and wind 1 give 0.5 * 20 * 1.5 = 15.
    const float g = (1.0f / (std::fabs(wind) + 1.0f)) * float(flameSize) * (smokeWidth + 1.0f);
    float growV = std::sqrt(dr * dr + dc * dc) * sinSmoke;
    float growH = growV;
    // Each link moves the chain; one that stands still would never leave
    // the map, and no plume needs more links than the map has pixels across.
    const long maxLinks = 4L * (long(W) + long(H)) + 16;
    for (long link = 0; link < maxLinks; ++link) {
        const float a = g * yScale + growV;
        const float b = g * xScale + growH;
        int top = int(float(r0) - a), bot = int(float(r0) + a);
        int left = int(float(c0) - b), right = int(float(c0) + b);
        // The chain ends at the first link whose box misses the map entirely.
        if (top >= H || bot < 0 || left >= W || right < 0)
            return;
        top = std::max(top, 0), bot = std::min(bot, H - 1);
        left = std::max(left, 0), right = std::min(right, W - 1);
        // The ellipse's half-axes are half the box's reach: before tp is added, the weight is 1 at
        // the centre, 0 at a / 2 and -3 at a.
        const float a4 = a * a / 4.0f, b4 = b * b / 4.0f;
        for (int i = top; i <= bot; ++i) {
            float* mapRow = smokeMap[i];
            for (int j = left; j <= right; ++j) {
                const float t = float(pc - j) * s + float(i - pr) * c;
                const float tp = t > float(pr) ? float(pr) - t : 0.0f;
                const float di = float(r0 - i), dj = float(c0 - j);
                const float w = 1.0f - (di * di / a4 + dj * dj / b4) + tp;
                Merge(mapRow[j], w);
            }
        }
        const int lastR = r0, lastC = c0;
        // The step equals the vertical reach of the link just drawn, so larger links are spaced
        // further apart.
        r0 = int(float(r0) - a * c);
        c0 = int(float(c0) - b * s);
        const int dist = RoundToInt(fGetDist(pc, pr, c0, r0));
        if (wind != 0.0f) {
            // From row or column 0 the relative drift is taken as whole.
            float rel = 1.0f;
            if (pr != 0 && pc != 0) {
                // A negative anchor coordinate is harmless as a divisor, because both ratios are
                // squared. With pr 200, r0 150 and no column change, rel is 0.25, so a quarter of
                // the wind is applied to this link.
                const float fr = std::fabs(float(pr - r0)) / float(pr);
                const float fc = std::fabs(float(pc - c0)) / float(pc);
                rel = std::min(1.0f, std::sqrt(fr * fr + fc * fc));
            }
            const float q = rel * wind;
            c0 = c0 - RoundToInt(c * q);
            r0 = r0 - RoundToInt(s * q);
        }
        // Growth follows the distance from the anchor, measured before the wind drift, so the
        // plume widens like a cone.
        growH = xScale * float(dist) * sinSmoke;
        growV = yScale * float(dist) * sinSmoke;
        if (r0 == lastR && c0 == lastC)
            return;
    }
}

void Fire::fRotateFireMap(int* cols, int* rows, float p, float q, float reach) const {
    // Gives the same rectangle as the corner helper in fMakeFireMap when p is the cosine and q the
    // sine, but lists the corners mirrored and takes the column array first. With p 1, q 0,
    // xFlameSize 10, yFlameSize 20 and reach 0, the rows are -50, -50, 30, 30 and the columns 10,
    // -10, -10, 10.
    const float up = float(int(-(reach * 100.0f + 2.5f) * float(yFlameSize)));
    const float down = float(int(1.5f * float(yFlameSize)));
    const float x = float(xFlameSize);
    rows[0] = int(p * up - q * x);
    rows[1] = int(p * up + q * x);
    rows[2] = int(q * x + p * down);
    rows[3] = int(-q * x + p * down);
    cols[0] = int(q * up + p * x);
    cols[1] = int(q * up - p * x);
    cols[2] = int(-p * x + q * down);
    cols[3] = int(p * x + q * down);
}

ZKT_END_NAMESPACE
