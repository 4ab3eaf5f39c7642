/*
 * Holds the building blocks of a flame and smoke render: falloff weights, per-pixel maps, fractal
 * noise, coordinate warping, the colour ramp and the final colour. A point is first moved into the
 * flame's own space, then turned into a flame strength with a ramp colour, and smoke is laid over
 * that colour last, when the alpha is set too. The exponential table, the octave weights, the ramp
 * and, in layer mode, the maps are handed in or read as they stand, so they must be filled before
 * pixels are computed. Layer mode takes its shape from the maps, while the free flame computes it
 * from the distance to its axis, top and base.
 */
#include "Fire.h"

#include "foundation/ChannelMath.h"
#include "render/noise/GradientNoise.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kFull = float(kEngineChannelMax);

EngineChannel LimitChannel(float v) {
    // Written as a negated test so that NaN also gives 0.
    if (!(v > 0.0f))
        return 0;
    return EngineChannel(std::min(v, kFull));
}

EngineChannel FromByte(UInt8 v) {
#if ZKT_IS_16BIT
    return Channel8To16(v);
#else
    return v;
#endif
}

// The built-in ramps in 8-bit units: red, green, blue per entry.
const UInt8 kFireRamp[16][3] = {{0, 0, 0},      {42, 0, 0},      {54, 0, 0},      {81, 0, 0},
                                {109, 0, 0},    {136, 0, 0},     {166, 5, 0},     {189, 30, 0},
                                {211, 60, 0},   {231, 91, 0},    {238, 128, 0},   {244, 162, 12},
                                {248, 187, 58}, {251, 209, 115}, {254, 236, 210}, {255, 241, 230}};
const UInt8 kBlueRamp[16][3] = {{0, 0, 0},      {0, 0, 42},     {0, 0, 54},      {0, 0, 81},
                                {0, 0, 109},    {0, 0, 136},    {5, 5, 166},     {20, 30, 189},
                                {40, 60, 211},  {50, 91, 231},  {60, 128, 238},  {70, 162, 244},
                                {80, 187, 248}, {92, 209, 251}, {100, 236, 254}, {112, 245, 255}};

// For a noise value of -0.3 the three shapes are -0.3, 0.7 for ridged and 0.3 for the rest.
float Shape(float n, FireType type) {
    if (type == kFireTypeNoise)
        return n;
    if (type == kFireTypeRidged)
        return 1.0f - std::fabs(n);
    return std::fabs(n);
}

// Indices 1 to 3 are the ramp colours in slots 0 to 2. Any other index lands in slot 3, which is
// the smoke colour.
int ColorSlot(int index) {
    return index >= 1 && index <= 3 ? index - 1 : 3;
}

} // namespace

Fire::Fire() = default;

Fire::Fire(Host* h) : host(h) {}

Fire::Fire(Stream&) {}

void Fire::SetColor(int index, const Pix32& color) {
    colors[ColorSlot(index)] = EnginePixel(color);
}

// Sets just the three colour channels and leaves the slot's alpha as it was, whereas the Pix32
// form replaces the whole slot.
void Fire::SetColor(int index, const Pix32Base& color) {
    EnginePixel& slot = colors[ColorSlot(index)];
    slot.red = FromByte(color.red);
    slot.green = FromByte(color.green);
    slot.blue = FromByte(color.blue);
}

#if ZKT_IS_16BIT
void Fire::SetColor(int index, const Pix64& color) {
    colors[ColorSlot(index)] = color;
}

void Fire::SetColor(int index, const Pix64Base& color) {
    EnginePixel& slot = colors[ColorSlot(index)];
    slot.red = color.red;
    slot.green = color.green;
    slot.blue = color.blue;
}
#endif

// Rounds halves up for positive values: 2.5 becomes 3. Negative values are merely cut towards
// zero, so -1.7 becomes -1; falling colour ramps get such values.
float Fire::fRound(float x) {
    float whole = std::trunc(x);
    if (x - whole >= 0.5f)
        whole += 1.0f;
    return whole;
}

// Entry i holds e to the power of -i / 10. fExp reads as far as entry 100, so the table needs at
// least 101 entries.
void Fire::fMakeExp(float* table) {
    table[0] = 1.0f;
    for (int i = 1; i < kExpTableSize; ++i)
        table[i] = float(std::exp(-0.1 * i));
}

// A quick exponential for negative arguments, interpolated between table entries. For -0.25, k is
// 2.5 and the result lies midway between 0.819 and 0.741, at 0.780. From -10 down it stays at
// entry 100; positive arguments go to std::exp.
float Fire::fExp(float v, const float* table) {
    if (v <= -10.0f)
        return table[100];
    if (v == 0.0f)
        return 1.0f;
    if (v < 0.0f) {
        const float k = float(std::fabs(v) / 0.1);
        const int i = int(k);
        // For v just above -10 the division can round up to 100, and entry 101 would then be read
        // below.
        if (i >= 100)
            return table[100];
        const float f = k - float(i);
        return (1.0f - f) * table[i] + f * table[i + 1];
    }
    return std::exp(v);
}

// Bends t by a power: b = 0.5 gives an exponent of 1 and changes nothing, a larger b lifts the
// middle and a smaller one lowers it. The 0.98 and 0.01 keep the logarithm finite for b from 0 to
// 1.
float Fire::fBias(float b, float t) {
    return float(std::pow(double(t), std::log(double(b) * 0.98 + 0.01) / std::log(0.5)));
}

// Two mirrored power curves that meet at t = 0.5 with the value 0.5. g = 0.5 changes nothing, and
// a larger g steepens the middle, pushing values towards 0 and 1.
float Fire::fGain(float g, float t) {
    const double k = std::log((1.0 - double(g)) * 0.98 + 0.01) / std::log(0.5);
    if (t < 0.5f)
        return float(std::pow(2.0 * t, k) / 2.0);
    return float(1.0 - std::pow(2.0 - 2.0 * t, k) / 2.0);
}

float Fire::fGetDist(int x1, int y1, int x2, int y2) {
    const float dx = float(x2) - float(x1), dy = float(y2) - float(y1);
    return std::sqrt(dx * dx + dy * dy);
}

float Fire::fHeightWeight(int a, int b, float k) {
    const float d = float(b) - float(a);
    return -k * d * d;
}

float Fire::fSideWeight(int a, int b) const {
    const float d = float(b) - float(a);
    return -sideFalloff * d * d;
}

// A penalty for pixels outside the layer's rectangle; inside, borders included, it is 0. It grows
// with the squared distance: 3 rows above the top with a falloff of 0.1 give -0.9. At a corner the
// row and column penalties add up.
float Fire::fAdjustWeight(int row, int col) const {
    float w = 0.0f;
    if (row < layerTop)
        w += fHeightWeight(layerTop, row, topFalloff);
    else if (row > layerBottom)
        w += fHeightWeight(layerBottom, row, bottomFalloff);
    if (col < layerLeft)
        w += fSideWeight(layerLeft, col);
    else if (col > layerRight)
        w += fSideWeight(layerRight, col);
    return w;
}

// The shape of the free flame. The vertical term is 0 between height and bottom and quadratic
// beyond them. Note the order of the arguments, y before x.
float Fire::fWeight(float y, float x) const {
    float v = 0.0f;
    if (y <= height)
        v = heightFalloff * (height - y) * (height - y);
    else if (y >= bottom)
        v = bottomFalloffFree * (bottom - y) * (bottom - y);
    if (halfWidth == 0.0f)
        return -10.0f;
    return widthFalloff * x * x + 1.0f + v;
}

// Reports a change between zero and nonzero alpha from a to b: 1 when it drops to zero, 2 when it
// rises from zero, 0 when neither happens.
short Fire::fIsEdge(EngineChannel a, EngineChannel b) {
    if (a != 0 && b == 0)
        return 1;
    if (a == 0 && b != 0)
        return 2;
    return 0;
}

namespace {

// Allocates one array per row and fills it. Negative sizes count as 0. The caller owns the result
// and must release it through FreeRows with the same number of rows.
template <class T> T** AllocateRows(int rows, int cols, T fill) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    // The empty parentheses set the row pointers to null. If a later row fails to allocate, the
    // handler can then delete the whole list, including rows not yet reached.
    T** map = new T*[size_t(rows)]();
    try {
        for (int r = 0; r < rows; ++r) {
            map[r] = new T[size_t(cols)];
            std::fill(map[r], map[r] + cols, fill);
        }
    } catch (...) {
        for (int r = 0; r < rows; ++r)
            delete[] map[r];
        delete[] map;
        throw;
    }
    return map;
}

// Takes the pointer by reference and nulls it, so freeing the same map twice does no harm.
template <class T> void FreeRows(T**& map, int rows) {
    if (!map)
        return;
    for (int r = 0; r < rows; ++r)
        delete[] map[r];
    delete[] map;
    map = nullptr;
}

} // namespace

// Cells begin as kUnplaced, which fIsOnMap reads as not being part of the flame. The old pointer
// is overwritten, so an earlier map must be freed first.
void Fire::fInitializeMap(int rows, int cols, int, const PixWorld&) {
    fireWeightMap = AllocateRows<float>(rows, cols, kUnplaced);
}

void Fire::fInitializeSmokeMap(int rows, int cols) {
    smokeMap = AllocateRows<float>(rows, cols, kUnplaced);
}

void Fire::fInitializeFireAlphaMap(int rows, int cols) {
    fireAlphaMap = AllocateRows<UInt8>(rows, cols, 0);
}

void Fire::fClearMap(int rows, int) {
    if (appearanceType != kSmokeOnly)
        FreeRows(fireWeightMap, rows);
    FreeRows(alphaMap, rows);
}

void Fire::fClearSmokeMap(int rows, int) {
    FreeRows(smokeMap, rows);
}

void Fire::fClearFireAlphaMap(int rows, int) {
    FreeRows(fireAlphaMap, rows);
}

void Fire::fFreeMaps(int rows) {
    // Whatever was allocated goes, whichever settings changed meanwhile.
    FreeRows(fireWeightMap, rows);
    FreeRows(alphaMap, rows);
    FreeRows(smokeMap, rows);
}

bool Fire::fIsOnMap(int row, int col, int rows, int cols) const {
    // The bounds are tested before the cell is read, and a map that was not allocated counts as
    // empty.
    return row >= 0 && row < rows && col >= 0 && col < cols && fireWeightMap &&
           fireWeightMap[row][col] != kUnplaced;
}

bool Fire::fIsOnSmokeMap(int row, int col, int rows, int cols) const {
    return row >= 0 && row < rows && col >= 0 && col < cols && smokeMap &&
           smokeMap[row][col] != kUnplaced;
}

// Noise and motion.

int Fire::fOctaveTableSize(float octaves) {
    // Room for every octave the sum reads, the partial one included.
    return octaves > 0.0f ? int(octaves) + 2 : 2;
}

// The weight of octave i is the lacunarity to the power of -i * H: with 2 and 1 they are 1, 0.5,
// 0.25. For 2.5 octaves it writes 4 entries, which is just what fOctaveTableSize allows, so the
// table must be sized with that function.
void Fire::fGetfBmScaleFactor(float H, float lacunarity, float octaves, float* table) {
    for (int i = 0; float(i) < octaves + 1.0f; ++i)
        table[i] = float(std::pow(double(lacunarity), -double(i) * double(H)));
}

// Sums shaped noise over the octaves, with the table as weights. x and y are scaled by 100 first,
// z is not. For 2.5 octaves the loop adds octaves 0, 1 and 2, and the remainder adds half of
// octave 3.
float Fire::fBm(float x, float y, float z, const float* table, float lacunarity,
                float octaves) const {
    x *= 100.0f;
    y *= 100.0f;
    float value = 0.0f, ridge = 0.0f;
    int i = 0;
    if (octaves > 0.0f) {
        do {
            const float n = Shape(Noise3(x, y, z), fireType);
            // Ridged noise is mostly positive, so an offset is collected from the second octave on
            // and subtracted at the end together with 0.5.
            if (fireType == kFireTypeRidged && i > 0)
                ridge += 0.8f * table[i];
            value += n * table[i];
            x *= lacunarity;
            y *= lacunarity;
            z *= lacunarity;
            ++i;
        } while (float(i) < octaves);
        const float r = octaves - std::trunc(octaves);
        if (r != 0.0f) {
            const float n = Shape(Noise3(x, y, z), fireType);
            if (fireType == kFireTypeRidged)
                ridge += 0.8f * table[i];
            value += r * n * table[i];
        }
    }
    if (fireType == kFireTypeNoise)
        return value + 0.3f;
    if (fireType == kFireTypeRidged)
        return value - (ridge + 0.5f);
    return value;
}

// Signed noise whose weights fall by a fixed factor: 1, 0.55, 0.30. Unlike fBm it has no partial
// octave, so 2.5 octaves count as 3 full ones.
float Fire::fWind_gust(float x, float y, float z, float lacunarity, float octaves) {
    if (!(octaves > 0.0f))
        return 0.0f;
    x *= 100.0f;
    y *= 100.0f;
    float sum = 0.0f;
    for (int i = 0; float(i) < octaves; ++i) {
        sum += float(std::exp(-0.6 * i)) * Noise3(x, y, z);
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    return sum;
}

// Moves a point into the flame's space: relative to the centre, rotated, scaled, then bent by wind
// and wiggle. The bending works in the rotated frame, so it follows the flame's direction. xScale
// and yScale must not be 0.
void Fire::fTransForm(float x, float y, float px, float py, float& ox, float& oy, float, float,
                      float sinDir, float cosDir, float phase, float gust,
                      const float* expTable) const {
    const float dx = x - px * aspect;
    const float dy = y - py;
    ox = dx * cosDir - dy * sinDir;
    oy = dx * sinDir + dy * cosDir;
    ox /= xScale;
    oy /= yScale;
    if (wind != 0.0f || wiggle != 0.0f) {
        if (wind != 0.0f) {
            if (layerBoolean) {
                const float s = oy < 0.0f ? 1.0f : -1.0f;
                const float g = oy + 0.5f;
                const float k =
                    g > height ? 1.0f : fExp((g - height) * 10.0f, expTable) * 1.5f + 0.5f;
                // 0 on the line oy = 0 and close to 1 away from it, 0.63 at a distance of 0.1.
                // Gusts therefore leave the centre line in place.
                const float m = 1.0f - fExp(-std::fabs(oy * 10.0f), expTable);
                const float n = Noise3(ox * 3.0f, oy * 6.0f, phase * k);
                ox = ox + (wind * oy + s * n * gust * m * 0.4f);
            } else {
                // The signed height above the flame's base, negative upwards and held at 0 below
                // it, so the foot of the flame doesn't move.
                const float f = std::min(oy + 0.5f - (bottom + bottomCutOff), 0.0f);
                // Near the base the flame bends gently, further up by a square root. The pieces
                // join: at f = -0.25 both shift by 0.125 * wind, and the gust weight w starts from
                // 0 there.
                if (f > -0.25f) {
                    ox = ox - 2.0f * f * f * wind;
                } else {
                    const float q = f + 0.25f;
                    // The gust weight rises to 0.6 at q = -0.5 and fades from 0.6 above that, so
                    // it has no jump.
                    const float w = q <= -0.5f
                                        ? fExp(-0.5f * (q + 0.5f) * (q + 0.5f), expTable) * 0.6f
                                        : -2.4f * q * (q + 1.0f);
                    const float n = Noise3(ox, oy * 3.0f, phase);
                    ox = ox -
                         ((std::sqrt(std::fabs(f)) - 0.375f) * wind + n * windVariance * gust * w);
                }
            }
        }
        if (wiggle != 0.0f)
            ox = ox + wiggle * Noise3(ox * wiggleFreq, oy * wiggleFreq, phase * wiggleFreq * 0.5f);
    }
    // The free flame measures y from 0, as height and bottom do. The wind code runs before this
    // shift and therefore adds the 0.5 itself.
    if (!layerBoolean)
        oy += 0.5f;
}

// Maps a point to noise coordinates; a texture scale of 50 leaves the size as it is, and 0 is not
// allowed. Wind in either direction compresses the pattern vertically, by 1.5 at strength 1. The
// smoke version has no such factor.
void Fire::fTextureTransForm(float x, float y, float sx, float sy, float& u, float& v) const {
    u = (x / (xTextureScale * 0.02f) - texturePositionX) * sx;
    v = (1.0f + 0.5f * std::fabs(wind)) * sy * (y / (yTextureScale * 0.02f) - texturePositionY);
}

void Fire::fSmokeTextureTransForm(float x, float y, float sx, float sy, float& u, float& v) const {
    u = (x / (xSmokeTextureScale * 0.02f) - texturePositionX) * sx;
    v = (y / (ySmokeTextureScale * 0.02f) - texturePositionY) * sy;
}

// Colour ramp, flame value and smoke.

void Fire::fSetUpColorMap(EnginePixel* ramp) const {
    if (fireColorType == kFireColorFire || fireColorType == kFireColorBlue) {
        const UInt8(*table)[3] = fireColorType == kFireColorFire ? kFireRamp : kBlueRamp;
        for (int i = 0; i < kRampSize; ++i) {
            ramp[i].red = FromByte(table[i][0]);
            ramp[i].green = FromByte(table[i][1]);
            ramp[i].blue = FromByte(table[i][2]);
        }
        return;
    }
    if (fireColorType != kFireColorCustom)
        return;
    // Colour 2 sits inside the ramp, so no entry past 15 is written.
    const float mc = middleColor > 0.0f ? std::min(middleColor, 1.0f) : 0.0f;
    const float m = mc * 15.0f;
    // With middleColor 0.5, m is 7.5 and n is 8: entries 0 to 8 run from colour 1, entries 9 to 15
    // come from colour 3. Entry 8 goes slightly past colour 2, since the span is 7.5, and
    // LimitChannel keeps that in range.
    const int n = int(fRound(m));
    const EnginePixel& c1 = colors[0];
    const EnginePixel& c2 = colors[1];
    const EnginePixel& c3 = colors[2];
    auto lineFrom = [](float from, float to, int i, float span) {
        return from + fRound(float(i) * (to - from) / span);
    };
    if (n != 0) {
        for (int i = 0; i <= n; ++i) {
            ramp[i].red = LimitChannel(std::trunc(lineFrom(c1.red, c2.red, i, m)));
            ramp[i].green = LimitChannel(std::trunc(lineFrom(c1.green, c2.green, i, m)));
            ramp[i].blue = LimitChannel(std::trunc(lineFrom(c1.blue, c2.blue, i, m)));
        }
    }
    // Works backwards from colour 3 at entry 15. If n is 15 the loop doesn't run, so the span 15 -
    // m is not 0 when it divides.
    for (int j = 0; 15 - j > n; ++j) {
        EnginePixel& e = ramp[15 - j];
        e.red = LimitChannel(
            std::trunc(float(c3.red) - fRound(float(j) * (float(c3.red) - c2.red) / (15.0f - m))));
        e.green = LimitChannel(std::trunc(
            float(c3.green) - fRound(float(j) * (float(c3.green) - c2.green) / (15.0f - m))));
        e.blue = LimitChannel(std::trunc(
            float(c3.blue) - fRound(float(j) * (float(c3.blue) - c2.blue) / (15.0f - m))));
    }
}

// Computes the flame at one point: shape weight plus noise, eased into 0 to 1, then looked up in
// the ramp. value leaves as a density for fGetSmokeColor, not as the position in the ramp. Except
// in smoke-only mode the alpha of out isn't set here.
void Fire::fGetFireValueAndColor(float ox, float oy, float sx, float sy, float speedPhase,
                                 float flickerPhase, float strengthScale, float octaves,
                                 const float* octaveTable, int row, int col,
                                 const EnginePixel* ramp, const float* expTable, float& value,
                                 EnginePixel* out) const {
    if (appearanceType == kSmokeOnly) {
        value = 0.0f;
        out->alpha = out->red = out->green = out->blue = 0;
        return;
    }
    const float b = layerBoolean ? fireWeightMap[row][col] * 0.6f + 0.1f : fWeight(oy, ox);
    // This far outside the shape the noise is skipped, and -5 is cut to 0 below.
    if (b <= -2.5f) {
        value = -5.0f;
    } else {
        float u, v;
        fTextureTransForm(ox, oy, sx, sy, u, v);
        const float n = fBm(u, v + speedPhase, flickerPhase, octaveTable, 2.3f, octaves);
        value = (n + fireStrength) * strengthScale + b;
        if (!layerBoolean)
            value *= 0.7f;
    }
    if (value < 0.0f) {
        value = 0.0f;
    } else if (value > 1.8f) {
        value = 1.0f;
    } else {
        // A smooth step over 0 to 1.8: a value of 0.9 gives t = 0.5 and comes out as 0.5.
        const float t = value / 1.8f;
        value = (3.0f - 2.0f * t) * t * t;
    }
    // 0.5 is neutral for both curves, so the costly powers are skipped.
    if (bias != 0.5f)
        value = fBias(bias, value);
    if (gain != 0.5f)
        value = fGain(gain, value);
    if (value >= 1.0f) {
        out->red = ramp[15].red, out->green = ramp[15].green, out->blue = ramp[15].blue;
    } else if (!(value > 0.0f)) {
        out->red = ramp[0].red, out->green = ramp[0].green, out->blue = ramp[0].blue;
    } else {
        // The factor 14 keeps i + 1 inside the ramp. A value of 0.5 picks entry 7, and entry 15 is
        // reached just through the branch for 1 and above.
        const float k = 14.0f * value;
        const int i = int(k);
        const float f = k - float(i);
        out->red = EngineChannel(float(ramp[i].red) * (1.0f - f) + float(ramp[i + 1].red) * f);
        out->green =
            EngineChannel(float(ramp[i].green) * (1.0f - f) + float(ramp[i + 1].green) * f);
        out->blue = EngineChannel(float(ramp[i].blue) * (1.0f - f) + float(ramp[i + 1].blue) * f);
    }
    // The colour is already chosen, so this affects the density alone. Strengths up to 0.2 become
    // fully transparent; 0.7 with edgeSoft 0.7 gives 1 - exp(-2.5) = 0.92.
    value = std::max(0.0f, value - 0.2f);
    value = 1.0f - fExp(-value * (edgeSoft + 0.3f) * 5.0f, expTable);
}

// The smoke strength at one point, where -3 stands for no smoke. col comes before row here, the
// reverse of fGetFireValueAndColor.
float Fire::fGetSmokeValue(float ox, float oy, int col, int row, float speedPhase,
                           float flickerPhase, float tanSmokeAngle, float w, float sx, float sy,
                           const float* octaveTable, float octaves, float) const {
    float u, v;
    if (layerBoolean) {
        const float m = smokeMap[row][col];
        if (m <= -3.0f)
            return -3.0f;
        fSmokeTextureTransForm(ox, oy, sx, sy, u, v);
        return m * 0.3f + fBm(u, v + speedPhase, flickerPhase, octaveTable, 2.3f, octaves);
    }
    const float dy = oy - bottom;
    if (dy > 0.0f)
        return -3.0f;
    // The half width of the plume, which widens with height. It comes out negative, but just its
    // square is used. With dy = -0.5, a tangent of 0.5 and smokeWidth * w = 0.2 it is -0.35, and s
    // falls from 1 on the axis to 0 at 0.35 to either side.
    const float a = dy * tanSmokeAngle - smokeWidth * w * 0.5f;
    if (a == 0.0f)
        return -3.0f;
    float s = 1.0f - ox * ox / (a * a);
    const float h = (bottom - height) * 0.5f + heightCutOff;
    // Fades the smoke in above the base: it subtracts 2 at the base and nothing at height h. As dy
    // is at most 0 here, the branch needs a positive h, so the division is sound.
    if (dy > -h)
        s -= 2.0f * (h + dy) * (h + dy) / (h * h);
    if (s < -1.5f)
        return -3.0f;
    fSmokeTextureTransForm(ox, oy, sx, sy, u, v);
    return fBm(u, v + speedPhase, flickerPhase, octaveTable, 2.3f, octaves) * 0.8f + s - 0.5f;
}

// Lays smoke over the flame colour and sets the alpha. out must already hold the colour from
// fGetFireValueAndColor, and value the density it returned.
void Fire::fGetSmokeColor(float value, float smoke, const float* expTable, EnginePixel* out) const {
    const float k = opacity;
    // Dense flame holds the smoke back a little.
    const float q = smoke + smokiness - 0.5f - value * 0.1f * k;
    if (q < 0.0f) {
        // Without smoke the colour stays and the alpha follows the flame's density: 1 at opacity 1
        // gives 63 percent.
        out->alpha = value <= 0.0f ? 0 : EngineChannel(kFull * (1.0f - fExp(-value * k, expTable)));
        return;
    }
    float sigma = 1.0f;
    if (q <= 1.4f) {
        const float t = q / 1.4f;
        sigma = (3.0f - 2.0f * t) * t * t;
    }
    // The share of the flame that shows through the smoke. With sigma 0.5, smokeOpacity 2 and
    // opacity 1 it is exp(-1), so the pixel is 37 percent flame and 63 percent smoke colour.
    const float e1 = fExp(-sigma * smokeOpacity * k, expTable);
    const EnginePixel& smokeColor = colors[3];
    out->red = LimitChannel(std::trunc(float(out->red) * e1 + float(smokeColor.red) * (1.0f - e1)));
    out->green =
        LimitChannel(std::trunc(float(out->green) * e1 + float(smokeColor.green) * (1.0f - e1)));
    out->blue =
        LimitChannel(std::trunc(float(out->blue) * e1 + float(smokeColor.blue) * (1.0f - e1)));
    // Adding the densities in the exponent multiplies what the smoke and the flame let through, so
    // two layers of 63 percent give 86 percent.
    const float e2 = fExp(-(sigma * smokeOpacity * k + value * k), expTable);
    out->alpha = LimitChannel(kFull * (1.0f - e2));
}

// Varies each colour channel by its own random factor, which hides banding. With v = 50 and
// opacity 1, s is 0.02, so a channel moves by up to 2 percent. Black stays black because the noise
// multiplies, and alpha isn't changed.
void Fire::fDither(EnginePixel* pixel, float v) const {
    const float s = (v * 0.1f / 100.0f + 0.05f) * opacity / 5.0f;
    EngineChannel* channels[3] = {&pixel->red, &pixel->green, &pixel->blue};
    for (EngineChannel* ch : channels) {
        const float r = float(zkt_rand());
        float x = (float(*ch) / kFull) * ((2.0f * r / 32767.0f - 1.0f) * s + 1.0f);
        x = std::clamp(x, 0.0f, 1.0f);
        *ch = EngineChannel(x * kFull);
    }
}

ZKT_END_NAMESPACE
