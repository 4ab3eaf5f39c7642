/*
 * Draws a moving star field, with optional drifting or flying layers, a galaxy glow and stars
 * placed by a map, over the source, a sky colour or into alpha. Render scales the parameters,
 * works out the motion for the current time and draws chunks of rows in bands. For each pixel,
 * fGetStarAmt gives the star coverage of each field and fAddGalaxy the glow, and fGetPixelValue
 * mixes the result with the sky. Positions are measured in frame heights from the centre, so sizes
 * do not depend on resolution. Bands share the object and the lookup tables but write only to
 * their own memos and rows.
 */
#include "Stars.h"

#include "SmoothStep.h"
#include "TextureRenderer.h"

#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kFull = float(kEngineChannelMax);

// Pixels of an image row, or null past the image (the images are expected
// to match the destination; a smaller one reads as transparent black).
struct Rows {
    const PixWorld& world;
    SInt32 width, height;
    explicit Rows(const PixWorld& w)
        : world(w), width(w.BaseAddress() ? w.Width() : 0),
          height(w.BaseAddress() ? w.Height() : 0) {}
    const EnginePixel* Line(SInt32 row) const {
        return row >= 0 && row < height && width > 0 ? world.LineStart(row) : nullptr;
    }
};

} // namespace

Stars::Stars() = default;

Stars::Stars(Stream&) : Stars() {}

// One turn in 100 steps plus a closing entry, so that interpolation from entry 99 has a right
// neighbour. The step is a hundredth of the 6.283184 that fSin divides by, and the two must stay
// in agreement. call_once makes the first use from several threads build the table once.
const float* Stars::SinTable() {
    static float table[kSinEntries];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 100; ++i)
            table[i] = std::sin(float(i) * 0.06283184f);
        table[100] = 0.0f;
    });
    return table;
}

// Holds exp(-0.1 i), so entry 500 is exp(-50), the floor that fExp returns for anything lower.
const float* Stars::ExpTable() {
    static float table[kExpEntries];
    static std::once_flag once;
    std::call_once(once, [] {
        table[0] = 1.0f;
        for (int i = 1; i < kExpEntries; ++i)
            table[i] = std::exp(-0.1f * float(i));
    });
    return table;
}

// Reduces the angle to a fraction of a turn and interpolates between two table entries. An angle
// of 1.570796 is a quarter turn, so p is 25 and the result is S[25], which is 1. Negative angles
// work too, because floor rounds down.
float Stars::fSin(float angle, const float* S) {
    const float turns = angle / 6.283184f;
    if (!std::isfinite(turns))
        return 0.0f;
    const float f = turns - std::floor(turns);
    float p = f / 0.01f;
    float i = std::floor(p);
    if (i >= 100.0f) { // a turn that rounds up to a whole one
        p -= 100.0f;
        i = 0.0f;
    }
    const int k = int(i);
    return (1.0f - (p - i)) * S[k] + (p - i) * S[k + 1];
}

// Interpolates the table for negative v: -0.25 gives a = 2.5, the mean of E[2] and E[3]. Positive
// values lie outside the table and are computed directly.
float Stars::fExp(float v, const float* E) {
    if (v <= -50.0f)
        return E[500];
    if (v == 0.0f)
        return 1.0f;
    if (v > 0.0f)
        return std::exp(v);
    const float a = -v / 0.1f;
    const int i = int(a);
    // Division can round a value just above -50 up to 500, and the interpolation would then read
    // past the last entry.
    if (i >= 500)
        return E[500];
    const float w = a - float(i);
    return (1.0f - w) * E[i] + w * E[i + 1];
}

// Gives a star's random value in about 0..1 from noise at its position. Neighbouring pixels mostly
// belong to the same star, so the memo, one entry per column, is tried first: the entry of this
// column from the row before, then its left and right neighbours. Entries are matched by x and y
// alone, so all calls that share a memo must pass the same z.
float Stars::fGetRadius(float x, float y, float z, int i, int j, NOISECACHE* memo) const {
    const auto matches = [&](int k) { return memo[k].x == x && memo[k].y == y; };
    const auto noise = [&] { return (Noise3(x, y, z) + 1.0f) * 0.5f; };
    NOISECACHE& e = memo[j];
    if (i == 0) {
        if (j == 0) {
            e = {x, y, noise()};
        } else {
            const float value = matches(j - 1) ? memo[j - 1].value : noise();
            e = {x, y, value};
        }
        return e.value;
    }
    if (matches(j))
        return e.value;
    float value;
    if (j > 0 && matches(j - 1))
        value = memo[j - 1].value;
    else if (j + 1 < memoWidth && matches(j + 1))
        value = memo[j + 1].value;
    else
        value = noise();
    e = {x, y, value};
    return value;
}

float Stars::fGetStarAmt(float x, float y, float mx, float my, float twinklePhase, float density,
                         float offX, float offY, float depth, int row, int column, NOISECACHE* memo,
                         const float* S, float shinePhase) const {
    // The motion is added in cell units after scaling, so equal shifts move a sparse field further
    // across the frame than a dense one.
    const float qx = x * density / xScale - xPos * 15.0f + offX + mx;
    const float qy = y * density / yScale - yPos * 15.0f + offY - my;
    float wx, wy, sx, sy;
    const float f1 = StarCellNoise(qx, qy, wx, wy, sx, sy);
    // Brings the distance from cell units back to frame heights, the unit of the star sizes.
    const float d = f1 / density;
    const float r = fGetRadius(sx, sy, 3.286f, row, column, memo);
    float size = (maxSize - minSize) * r + minSize;
    // Keeps the radius at four frame lines or more, which also keeps the later division by size
    // away from zero.
    if (size < minStarSize)
        size = minStarSize;
    // An exact comparison works because the base call passes frequency itself.
    const bool baseLayer = density == frequency;
    // The larger half of the base stars get spikes instead of a disc. Their reach varies with
    // position and phase between -0.5 and 1.5 times the size, and a negative reach is held at 0.
    if (addShiningStars && baseLayer && r > 0.5f) {
        float spikeSize =
            (fSin(sy * 5.0f + shinePhase, S) * fSin(sx * 5.0f + shinePhase, S) + 0.5f) * size;
        if (spikeSize < 0.0f)
            spikeSize = 0.0f;
        // The product of the two axis distances is small along both axes through the star, which
        // makes the cross shape: v = 1 gives a spike of about 0.63, and v near 0 gives 1. The cap
        // on w avoids dividing by zero on the axes.
        const float v =
            (std::fabs(sy - wy) * 300.0f / frequency) * (std::fabs(sx - wx) * 300.0f / frequency);
        const float w = v >= 0.0001f ? 1.0f / v : 10000.0f;
        const float spike = 1.0f - std::exp(-w);
        // Outside the spike's reach (or a spike of no size) nothing shows.
        if (!(spikeSize > 0.0f) || d > spikeSize)
            return 0.0f;
        return (1.0f - SmoothUnit(d / spikeSize)) * spike;
    }
    float tw = 1.0f;
    // Only the smaller stars twinkle. The product of sines lies in -1..1, so the factor runs from
    // about 0.13 to 1 and a star never goes out completely.
    if (twinkle != 0.0f && r < 0.3f)
        tw = (fSin(sy * 5.0f + twinklePhase, S) * fSin(sx * 5.0f + twinklePhase, S) + 1.3f) / 2.3f;
    // A layer fades in over depth 0 to 0.5 and out over 0.8 to 1, which hides the jump when its
    // cycle restarts. Depth 0.25 gives half strength, and the fixed 0.5 of sideways motion gives
    // full strength.
    const float L =
        baseLayer ? 1.0f : SmoothUnit(depth / 0.5f) * (1.0f - SmoothUnit((depth - 0.8f) / 0.2f));
    return (1.0f - SmoothUnit(d / size)) * L * tw;
}

// Returns the glow's strength and sets its colour. The glow decays with distance from the nearest
// cell point and also with the gap between the two listed distances, so it reaches zero where two
// cells meet and shows no seam. The caller must reset list.last before each call.
float Stars::fAddGalaxy(float x, float y, int column, int row, float mx, float my, int H,
                        EnginePixel& colour, const float* E, NOISECACHE* memo,
                        NEIGHBORARRAY& list) const {
    const float g = galaxyDensity * 5.0f;
    const float gx = x * g + mx - xPos;
    const float gy = y * g + my - yPos;
    // k is 1.2 frame lines in cell units; galaxies no larger than five times that are left out.
    const float k = 1.2f / float(H) * g;
    const float f1 = StarCellNoise(gx, gy, list);
    const float r = fGetRadius(list.point[0].x, list.point[0].y, 3.286f, row, column, memo);
    const float sz = SmoothUnit((galaxySize * 2.0f + r) / 2.0f);
    float a = 0.0f;
    if (sz > 5.0f * k) {
        const float n1 = StarSqrt(list.point[0].distSqr);
        // With a single listed point the gap is 0, so the glow is 0 as well.
        const float n2 = list.last >= 1 ? StarSqrt(list.point[1].distSqr) : n1;
        a = (1.0f - fExp(-(n2 - n1) * 5.0f * sz, E)) * fExp(-2.0f * f1 / sz, E);
    }
    const float t = SmoothUnit(Noise3(gx * 5.0f, gy * 5.0f, 3.286f));
    const float v = SmoothUnit((t + 1.0f) * a);
    const auto channel = [](float c) {
        const float scaled = c * kFull;
        return EngineChannel(scaled >= kFull ? kFull : float(int32_t(scaled)));
    };
    colour.red = channel(v + 0.4f);
    colour.green = channel(v + 0.2f);
    colour.blue = channel(v + 0.6f);
    return v;
}

// Mixes star, galaxy and sky for one pixel. Where there is a glow, the star amount first blends
// the star colour with the galaxy colour, and the two strengths then add up to the coverage: an
// amount of 0.5 and a glow of 0.3 give an even colour mix that covers 0.8 of the sky.
void Stars::fGetPixelValue(const EnginePixel* src, float amount, float galaxy,
                           const EnginePixel& galaxyColour, EnginePixel* dst) const {
    const EnginePixel star(starColor);
    float r = star.red, g = star.green, b = star.blue;
    if (galaxy > 0.0f) {
        r = float(int32_t(r * amount + float(galaxyColour.red) * (1.0f - amount)));
        g = float(int32_t(g * amount + float(galaxyColour.green) * (1.0f - amount)));
        b = float(int32_t(b * amount + float(galaxyColour.blue) * (1.0f - amount)));
        amount = std::min(1.0f, amount + galaxy);
    }
    const auto mix = [amount](float c, float under) {
        return EngineChannel(c * amount + under * (1.0f - amount));
    };
    switch (skyType) {
    case kSkyOverSource: {
        const EnginePixel s = src ? *src : EnginePixel(0, 0, 0, 0);
        *dst = EnginePixel(s.alpha, mix(r, s.red), mix(g, s.green), mix(b, s.blue));
        break;
    }
    case kSkyColor: {
        const EnginePixel sky(skyColor);
        *dst = EnginePixel(EngineChannel(kEngineChannelMax), mix(r, sky.red), mix(g, sky.green),
                           mix(b, sky.blue));
        break;
    }
    // The colour is written unmixed here and the coverage goes into alpha, so that the result can
    // be composited later.
    case kSkyAlpha:
        *dst = EnginePixel(EngineChannel(amount * kFull), EngineChannel(r), EngineChannel(g),
                           EngineChannel(b));
        break;
    default:
        break;
    }
}

// Sets up two layers that zoom through repeated cycles, half a period apart, so that one is in
// mid-cycle when the other restarts. At speed 5 the period is 5.25; at t = 10.5 layer 0 has phase
// 2.0 and layer 1 phase 1.5.
void Stars::SetFlight(bool backward, float* depth, float* offset, float* density, float* multiplier,
                      int& front, float& vx, float& vy, float t) const {
    for (int k = 0; k < 2; ++k) {
        if (speed <= 0.0f) {
            // Without speed the depth stays 0, where fGetStarAmt gives a layer no weight.
            offset[k] = float(k + 1) * 10.0f;
            depth[k] = 0.0f;
            density[k] = frequency * 0.5f;
        } else {
            const float p = speed * -0.95f + 10.0f;
            // A period of 0 would cycle infinitely fast: held at phase 0.
            const float q = p != 0.0f ? (t - p * 0.5f * float(k)) / p : 0.0f;
            const float n = std::floor(q);
            // Forward the depth climbs from 0 to 1, backward it falls.
            depth[k] = backward ? 1.0f - (q - n) : q - n;
            // Each new cycle moves the layer ten cells on, so it returns with different stars.
            offset[k] = (n + float(k) + 2.0f) * 10.0f;
            // The 1.05 cancels out, leaving frequency * 0.5 / 2^depth: the density halves over the
            // depth, from 0.5 to 0.25 of frequency, and the stars spread apart.
            density[k] =
                frequency * 0.5f / std::pow(1.05f, depth[k] * std::log(2.0f) / std::log(1.05f));
        }
        multiplier[k] = 0.0f;
    }
    // The sparser layer is the one further into its zoom, so it is composited in front.
    front = density[0] > density[1] ? 1 : 0;
    vx = vy = 0.0f;
}

void Stars::fSetForward(float* depth, float* offset, float* density, float* multiplier, int& front,
                        float& vx, float& vy, float t) const {
    SetFlight(false, depth, offset, density, multiplier, front, vx, vy, t);
}

void Stars::fSetBackward(float* depth, float* offset, float* density, float* multiplier, int& front,
                         float& vx, float& vy, float t) const {
    SetFlight(true, depth, offset, density, multiplier, front, vx, vy, t);
}

// Returns true when the host asks to stop, with the rows before that point drawn, and false
// otherwise, also for an empty destination.
bool Stars::Render(const PixWorld& source, const PixWorld& destination, const PixWorld& map,
                   Host* host) {
    const bool hasImage = destination.BaseAddress() != nullptr;
    const SInt32 W = hasImage ? destination.Width() : 0;
    const SInt32 rows = hasImage ? destination.Height() : 0;
    SInt32 H = rows;

    const bool asFrames = host && host->GetRenderFieldsAsFrames();
    int lineStep = 1, firstLine = 0;
    float timeFactor = asFrames ? 0.5f : 1.0f;
    if (fieldRendering && !asFrames) {
        H *= 2;
        lineStep = 2;
        firstLine = fieldRenderingOddity ? 1 : 0;
        timeFactor = 0.5f;
    }

    // Each band keeps memos of its own (a memo only spares noise lookups:
    // it gives the value a fresh lookup would); every memo is had before
    // anything is drawn.
    const NOISECACHE empty{-10000000.0f, 10000000.0f, 0.0f};
    const size_t memoSize = size_t(std::max<SInt32>(W, 0));
    struct Memos {
        std::vector<NOISECACHE> base, layer[2], galaxy, map;
    };
    SInt32 drawnRows = 0;
    for (SInt32 y = firstLine; y < H && drawnRows < rows; y += lineStep)
        ++drawnRows;
    // The frame is drawn in chunks of rows (below): the full chunks and the
    // last, shorter one may be cut into different numbers of bands.
    constexpr SInt32 kChunkRows = 280;
    // For example, 1000 rows make three chunks of 280 and a last one of 160. There must be enough
    // memos for whichever needs more bands.
    const SInt32 lastChunk = drawnRows % kChunkRows;
    const SInt32 bandCount =
        std::max(TextureRowBands(host, std::min(drawnRows, kChunkRows)).Bands(),
                 lastChunk > 0 ? TextureRowBands(host, lastChunk).Bands() : 1);
    std::vector<Memos> memos(static_cast<size_t>(bandCount));
    for (Memos& m : memos) {
        m.base.assign(memoSize, empty);
        if (multLayer) {
            m.layer[0].assign(memoSize, empty);
            m.layer[1].assign(memoSize, empty);
        }
        if (addGalaxy)
            m.galaxy.assign(memoSize, empty);
        if (useMapLayer)
            m.map.assign(memoSize, empty);
    }
    const float* E = addGalaxy ? ExpTable() : nullptr;
    // fGetRadius uses this as the limit for its right neighbour, so it must equal the memo length.
    memoWidth = W;

    float t = currentTime / timeScale * timeFactor;
    if (!std::isfinite(t)) // a time scale of 0 holds the field at time 0
        t = 0.0f;
    // These scale the members in place, so the parameters must be set afresh before Render is
    // called again on the same object.
    frequency *= 0.1f;
    maxSize *= 0.001f;
    twinkle *= 0.01f;
    minSize *= 0.001f;
    minStarSize = 4.0f / float(H);

    const float* S = SinTable();
    // The noise tables are built on this thread, not in a band.
    InitNoiseTables();
    const float twinklePhase = twinkle == 0.0f ? 0.0f : fSin(t * twinkle * 20.0f, S);
    const float shinePhase = twinkle == 0.0f ? 0.0f : fSin(t * twinkle * 4.0f, S);

    float depth[2] = {0, 0}, offset[2] = {0, 0}, density[2] = {0, 0}, multiplier[2] = {0, 0};
    int front = 0;
    float vx = 0.0f, vy = 0.0f;
    switch (moveType) {
    case kMoveSide:
        if (multLayer) {
            density[0] = frequency * 0.25f;
            density[1] = frequency * 0.5f;
            depth[0] = depth[1] = 0.5f;
            offset[0] = 10.0f;
            offset[1] = 20.0f;
            // The sparser front layer moves at twice the base speed and the other at one and a
            // half times, which gives parallax.
            multiplier[0] = 2.0f;
            multiplier[1] = 1.5f;
            front = 0;
        }
        // 0.0174 approximates the radians in a degree. At speed 20 and direction 0 the field
        // shifts by one cell per unit of time.
        vx = -std::cos(direction * 0.0174f) * speed / 20.0f * t;
        vy = -std::sin(direction * 0.0174f) * speed / 20.0f * t;
        break;
    case kMoveForward:
        if (multLayer)
            fSetForward(depth, offset, density, multiplier, front, vx, vy, t);
        break;
    case kMoveBackward:
        if (multLayer)
            fSetBackward(depth, offset, density, multiplier, front, vx, vy, t);
        break;
    default:
        break;
    }
    // Flight needs its layers; an unknown motion has none.
    const bool layers = multLayer && moveType <= kMoveBackward;

    xScale *= 0.3f;
    yScale *= 0.3f;
    // Blend thins the map's stars: with a layer frequency of 1, a blend of 0 gives 3 * 5 = 15 and
    // a blend of 100 gives 3 * 0.1 = 0.3.
    const float mapDensity =
        useMapLayer ? (layerFrequency * 2.0f + 1.0f) * (blend * -0.049f + 5.0f) : 0.0f;
    // Otherwise a larger random value would give a smaller star.
    if (maxSize < minSize)
        maxSize = minSize;
    if (W <= 0 || H <= 0)
        return false;

    const float xStep = pixelAspect / float(H);
    const float yStep = 1.0f / float(H);
    const float half = float(W) * 0.5f;
    const Rows src(source), mapRows(map);
    const auto drawRows = [&](SInt32 band, SInt32 first, SInt32 last) {
        Memos& memo = memos[size_t(band)];
        NEIGHBORARRAY list;
        list.maxLast = 2;
        for (SInt32 row = first; row <= last; ++row) {
            const SInt32 y = firstLine + row * lineStep;
            const float py = float(y) * yStep - 0.5f;
            const EnginePixel* srcLine = src.Line(row);
            const EnginePixel* mapLine = useMapLayer ? mapRows.Line(row) : nullptr;
            EnginePixel* out = destination.LineStart(row);
            for (SInt32 c = 0; c < W; ++c) {
                const float px = (float(c) - half) * xStep;
                EnginePixel galaxyColour(EngineChannel(kEngineChannelMax), 0, 0, 0);
                float galaxy = 0.0f;
                if (addGalaxy) {
                    // Empties the neighbour list left over from the previous pixel before it is
                    // filled again.
                    list.last = -1;
                    galaxy = fAddGalaxy(px, py, c, y, vx * 0.1f, vy * 0.1f, H, galaxyColour, E,
                                        memo.galaxy.data(), list);
                }
                const float base = fGetStarAmt(px, py, vx, vy, twinklePhase, frequency, 0.0f, 0.0f,
                                               0.5f, y, c, memo.base.data(), S, shinePhase);
                float total = 0.0f;
                if (layers) {
                    float A[2];
                    for (int k = 0; k < 2; ++k)
                        A[k] = fGetStarAmt(px, py, vx * multiplier[k], vy * multiplier[k],
                                           twinklePhase, density[k], offset[k], offset[k], depth[k],
                                           y, c, memo.layer[k].data(), S, shinePhase);
                    // Covers the back layer with the front one without passing 1: two amounts of
                    // 0.5 give 0.75. The map and base stars join the total in the same way.
                    total = (1.0f - A[front]) * A[1 - front] + A[front];
                }
                if (useMapLayer) {
                    const bool inMap = mapLine && c < mapRows.width;
                    // Pixels beyond the map count as alpha 0 and get no map stars. The lookup is
                    // then skipped, which is harmless because memo entries are matched by
                    // position.
                    const float m = inMap ? float(mapLine[c].alpha) / kFull : 0.0f;
                    float M = m > 0.0f
                                  ? fGetStarAmt(px, py, 0.0f, 0.0f, twinklePhase, mapDensity, 7.0f,
                                                7.0f, 0.5f, y, c, memo.map.data(), S, shinePhase)
                                  : 0.0f;
                    if (useMapAlpha)
                        M *= m;
                    total = (1.0f - total) * M + total;
                }
                total = (1.0f - total) * base + total;
                const EnginePixel* s = srcLine && c < src.width ? srcLine + c : nullptr;
                fGetPixelValue(s, total, galaxy, galaxyColour, out + c);
            }
        }
    };
    // The abort test is asked on this thread where the serial walk asks it
    // (every ten frame lines), a chunk of rows ahead, and the chunk's rows
    // before the line that answers yes are drawn in bands.
    for (SInt32 start = 0; start < drawnRows; start += kChunkRows) {
        const SInt32 stop = std::min(drawnRows, start + kChunkRows);
        SInt32 end = stop;
        for (SInt32 row = start; row < stop && end == stop; ++row) {
            const SInt32 y = firstLine + row * lineStep;
            // In a field the lines go up in twos, so the host is asked at every fifth row,
            // starting with the first.
            if (host && y % 10 == firstLine && host->ProgressReport(0, 0))
                end = row;
        }
        // When RunInBands reports false, the same rows are drawn on this thread with the memos of
        // band 0.
        if (end > start && !TextureRowBands(host, end - start)
                                .RunInBands([&](SInt32 band, SInt32 first, SInt32 last) {
                                    drawRows(band, start + first, start + last);
                                }))
            drawRows(0, start, end - 1);
        if (end < stop)
            return true;
    }
    return false;
}

ZKT_END_NAMESPACE
