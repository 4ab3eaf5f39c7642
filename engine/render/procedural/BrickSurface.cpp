/*
 * Generates the brick wall's normal and colour tables. CreateSurf turns percentages from the key
 * frame into fractions, fills in the surface's fields and then runs fGenerateMap, which reads
 * those fields and so must come last. fGenerateMap first asks VaryBrickColor for a 4 by 4 table of
 * brick colours, then hands a height-row callback to GenerateNormalTable. The same callback writes
 * the colours summed along each row, and AccumulateColorRows afterwards adds the rows downwards to
 * finish the summed tables.
 */
#include "BrickSurface.h"

#include "SurfaceSupport.h"
#include "foundation/ChannelMath.h"
#include "foundation/HslMath.h"
#include "params/BaseKeyFrame.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"
#include "render/filters/HSLFilters.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kFull = float(kEngineChannelMax);
// Where a lightness counts as light: half scale, or 16386 in the 16-bit
// build, as the colour filters' HSL model has it.
#if ZKT_IS_16BIT
constexpr float kLightFrom = 16386.0f;
#else
constexpr float kLightFrom = 127.5f;
#endif

// The clamp of the colour variations: the bounds themselves win ties.
float ClampTo(float v, float hi) {
    // Hue is clamped here rather than wrapped, so a variation past 360 stays at 360.
    if (v >= hi)
        return hi;
    if (v <= 0)
        return 0;
    return v;
}

int Mod4(float whole) {
    // The remainder in C++ keeps the sign of the dividend: -1 % 4 is -1, which becomes 3, so the
    // index stays within the colour table's 0..3.
    const int i = TruncToInt(whole) % 4;
    return i < 0 ? i + 4 : i;
}

} // namespace

BrickSurface* BrickSurface::CreateSurf(BaseKeyFrame* keyFrame, Host* host) {
    if (keyFrame == nullptr)
        return nullptr;
    BaseKeyFrame& k = *keyFrame;
    // Floors each value at the minimum InitParameterMap declares for it, which also keeps the
    // divisions below away from zero.
    auto read = [&](uint32_t id, float minimum) {
        return AtLeast(k.GetParamValue(id).GetFloat(), minimum);
    };
    const float m = read(kMortarThickness, 0.1f) * 0.01f;
    const float bw = read(kBrickWidth, 1.0f) * 0.01f;
    const float bh = read(kBrickHeight, 1.0f) * 0.01f;
    const int size = TruncToInt(k.GetParamValue(kResolution).GetFloat());
    // With the defaults, width 50 and mortar 2, tileW is (0.5 + 0.02) / 2 = 0.26, and at Scale X
    // 100 fScaleX becomes 25 / 26, about 0.96.
    const float tileW = (bw + m) / 2, tileH = (bh + m) / 2;
    auto* s = new (std::nothrow) BrickSurface(size, true);
    if (s == nullptr)
        return nullptr;
    s->fType = SurfaceBrick;
    s->fScaleX = 25.0f / (tileW * read(kScaleX, 1.0f));
    s->fScaleY = 25.0f / (tileH * read(kScaleY, 1.0f));
    // The factor tileW cancels the one inside fScaleX, so the stain's scale does not follow the
    // brick size: with both scales at 100 it is 25 / 100 * 2000 / 100 = 5.
    s->fStainScaleX = s->fScaleX * 2000.0f / read(kStainScaleX, 1.0f) * tileW;
    s->fStainScaleY = s->fScaleY * 2000.0f / read(kStainScaleY, 1.0f) * tileH;
    s->fBrickWidth = bw;
    s->fBrickHeight = bh;
    s->fMortarThickness = m;
    // The host is set before ClearTables, which uses its queue to zero the rows in bands.
    s->fHost = host;
    s->fKeyFrame = keyFrame;
    s->fSymmetric = false;
    s->fPeriodY = s->fPeriodX = 4;
    // The tables may still hold a freed table's bytes, so they are zeroed before the surface is
    // generated. The caller owns the returned object.
    s->ClearTables();
    s->fGenerateMap();
    return s;
}

void BrickSurface::InitParameterMap(ParamDescription& d, bool limited) {
    // The shared surface parameters go in first; the check after it keeps a second call from
    // replacing the brick entries.
    BumpMap::InitParameterMap(d, limited);
    if (d.exists(int32_t(kBrickColor)))
        return;
    d[int32_t(kBrickColor)] = ParamDescriptor(Pix32(0, 127, 38, 36), 12, 0);
    d[int32_t(kMortarColor)] = ParamDescriptor(Pix32(0, 127, 127, 127), 12, 0);
    d[int32_t(kBrickCoarseness)] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
    d[int32_t(kCoarsenessScale)] = ParamDescriptor(1.0f, 500.0f, 100.0f, 0, 0);
    d[int32_t(kBrickWear)] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
    d[int32_t(kBrickColorPattern)] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
    // Percentages: the defaults 50, 16 and 2 match the header's 0.5, 0.16 and 0.02, and the
    // minimums match the floors in CreateSurf and fGenerateMap. Change them together.
    d[int32_t(kBrickWidth)] = ParamDescriptor(1.0f, 100.0f, 50.0f, 0, 0);
    d[int32_t(kBrickHeight)] = ParamDescriptor(1.0f, 100.0f, 16.0f, 0, 0);
    d[int32_t(kMortarThickness)] = ParamDescriptor(0.1f, 100.0f, 2.0f, 0, 0);
    d[int32_t(kHueVariation)] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
    d[int32_t(kLightnessVariation)] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
    d[int32_t(kSaturationVariation)] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
}

void BrickSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    StreamParams(
        keyFrame, key, instance,
        {kResolution, kBumpHeight, kUseTextureColor, kBrickColor, kBrickCoarseness, kMortarColor});
}

void BrickSurface::VaryBrickColor(ColorTable& red, ColorTable& green, ColorTable& blue) const {
    const EnginePixel base =
        fKeyFrame == nullptr ? EnginePixel() : fKeyFrame->GetParamValue(kBrickColor).GetColor();
    HslValue<float> hsl =
        RgbToHsl<float>(float(base.red), float(base.green), float(base.blue), kFull, kLightFrom);
    // Brings a negative hue onto the 0..360 scale; otherwise the clamp below would flatten it to
    // 0.
    if (hsl.h < 0)
        hsl.h += 360;
    // The pattern value is the third noise coordinate, so changing it reads another slice of the
    // noise and deals the bricks new colours.
    const float z = Param(kBrickColorPattern);
    const float hv = Param(kHueVariation) * 0.01f;
    const float sv = Param(kSaturationVariation) * 0.01f;
    const float lv = Param(kLightnessVariation) * 0.01f;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            HslValue<float> v;
            // Each component samples the noise at its own spacing, so hue, saturation and
            // lightness do not vary in step. Noise of 0.1 at a hue variation of 50 shifts the hue
            // by 0.1 * 360 * 0.5 = 18 degrees; a variation of 0 leaves the base value.
            v.h = ClampTo(Noise3(float(i * 3.3), float(j * 8.75), z) * 360 * hv + hsl.h, 360);
            v.s = ClampTo(Noise3(float(i * 52.437), float(j * 20.45), z) * sv + hsl.s, 1);
            v.l =
                ClampTo(Noise3(float(i * 12.386), float(j * 37.86), z) * kFull * lv + hsl.l, kFull);
            float r, g, b;
            // Without saturation the hue has no effect, and the three channels equal the
            // lightness, which is on the channel scale and not 0..1.
            if (v.s == 0) {
                r = g = b = float(TruncToInt(v.l));
            } else {
                float m1, m2;
                HslBounds(v, kFull, kLightFrom, m1, m2);
                // The offsets can carry the hue from -120 up to 480, so HueToRGBChannel has to
                // accept values outside the circle.
                r = float(HueToRGBChannel(m1, m2, v.h + 120));
                g = float(HueToRGBChannel(m1, m2, v.h));
                b = float(HueToRGBChannel(m1, m2, v.h - 120));
            }
            red[i][j] = r / kFull;
            green[i][j] = g / kFull;
            blue[i][j] = b / kFull;
        }
    }
}

void BrickSurface::fGenerateMap() {
    if (!fIsSet())
        return;
    const int w = fWidth, h = fHeight;
    // The map spans four cells each way, so u and v run from 0 to 4. At a width of 256 one sample
    // is 0.015625 of a brick.
    const float px = float(4.0 / w), py = float(4.0 / h);
    // The generic factory leaves the brick fields as they were; hold them
    // at the dictionary's minimums as well.
    const float bw = AtLeast(fBrickWidth, 0.01f), bh = AtLeast(fBrickHeight, 0.01f);
    const float mortar = AtLeast(fMortarThickness, 0.001f);
    // Half the joint as a fraction of a brick, but at least one sample wide so that the edge ramp
    // is not lost between samples. The default gives 0.01 / 0.5 = 0.02, which holds at width 256;
    // at width 128 the sample step 0.03125 wins.
    const float mx = std::max((mortar * 0.5f) / bw, px);
    const float my = std::max((mortar * 0.5f) / bh, py);
    ColorTable tr, tg, tb;
    // This has to stay ahead of GenerateNormalTable, whose callbacks may run on several threads
    // and rely on the noise tables already being built.
    VaryBrickColor(tr, tg, tb);
    const EnginePixel mortarColour =
        fKeyFrame == nullptr ? EnginePixel() : fKeyFrame->GetParamValue(kMortarColor).GetColor();
    const float aspect = bw / bh;
    const float xStep = NoiseStep(50.0f, w, fPeriodX);
    const float yStep = NoiseStep(20.0f, h, fPeriodY) / aspect;
    const float a = Param(kBumpHeight) / 50.0f;
    const float coarse = Param(kBrickCoarseness) / 25.0f;
    const float cscale = 100.0f / AtLeast(Param(kCoarsenessScale), 1.0f);
    const float wear = Param(kBrickWear) / 10.0f;
    // Rises from 0 to 1 over the first edge of a cell, stays at 1, and falls back to 0 over the
    // last edge. A brick's height is the product of one profile across and one down.
    auto profile = [](float edge, float f) {
        return smoothstep(0, edge, f) - smoothstep(1 - edge, 1, f);
    };
    // The coarse noise's row position adds up the steps row by row.
    std::vector<float> yAccs(size_t(h) + 1);
    // Precomputed so that a row gets the same position whichever band makes it. There are h + 1
    // entries because h rows of normals need h + 1 rows of heights, and entry 0 already holds one
    // step.
    float yAcc = 0;
    for (int r = 0; r <= h; ++r)
        yAccs[size_t(r)] = yAcc += yStep;
    const bool colours = fIsColorOn();
    // Height row r into cur; with own, the colours of table row r summed
    // along the row (the rows above are added after). The noise tables
    // are built: VaryBrickColor asked for noise on this thread.
    const auto heights = [&](int r, float* cur, bool own) {
        const float yRow = yAccs[size_t(r)];
        const float v = float(r) * py;
        const float half = v / 2;
        // True inside courses 1 and 3: v = 1.5 gives half = 0.75 and shifts, v = 2.5 gives 1.25
        // with fraction 0.25 and does not.
        const bool shifted = half - std::floor(half) > 0.5f;
        const float vi = std::floor(v), vf = v - vi;
        const int course = Mod4(vi);
        float rowProfile = wear == 0 ? profile(my, vf) : 0.0f;
        const float yCoarse = yRow * cscale * aspect + vi;
        // Bands share their boundary height row, so only the call that owns it writes colours.
        // Height row h has no table row and writes none.
        const bool colourRow = colours && own && r < h;
        ColorSum* out[3] = {};
        if (colourRow)
            for (int k = 0; k < 3; ++k)
                out[k] = FillColorRow(k, r);
        float xAcc = 0;
        ColorSum rs = 0, gs = 0, bs = 0;
        for (int c = 0; c <= w; ++c) {
            float u = float(c) * px;
            float mxw = mx;
            if (wear != 0) {
                // The factor nRow * wear + 1 is at least 1, so wear only widens a joint. It is
                // taken anew at each column, which makes the horizontal joint wander along the
                // row.
                const float nRow = std::fabs(Noise2(xAcc, v * 10, 256, 256));
                rowProfile = profile((nRow * wear + 1) * my, vf);
                const float nCol = std::fabs(Noise2(u * aspect * 10, yRow, 256, 256) * 0.5f);
                mxw = (nCol * wear + 1) * mx;
            }
            if (shifted)
                u += 0.5f;
            // A shifted course begins half a brick in: c = 0 gives u = 0.5 in column 0, and near
            // the right edge u passes 4 and Mod4 returns to column 0. The brick cut by the map's
            // edge therefore has one colour on both sides.
            const float ui = std::floor(u), uf = u - ui;
            xAcc += xStep;
            const int column = Mod4(ui);
            const float p = profile(mxw, uf) * rowProfile;
            if (colourRow && c < w) {
                // Only the flat top of a brick takes its colour; the whole sloping edge is painted
                // as mortar.
                if (p < 1) {
                    rs += mortarColour.red;
                    gs += mortarColour.green;
                    bs += mortarColour.blue;
                } else {
                    rs += TruncToInt(tr[column][course] * kFull);
                    gs += TruncToInt(tg[column][course] * kFull);
                    bs += TruncToInt(tb[column][course] * kFull);
                }
                // Running sums along the row. The heights have w + 1 samples but the tables w
                // columns, hence the c < w test above.
                out[0][c] = rs;
                out[1][c] = gs;
                out[2][c] = bs;
            }
            // Adding the whole cell numbers ui and vi gives neighbouring bricks different parts of
            // the noise, so the roughness does not run on across a joint.
            const float n =
                coarse == 0 ? 0.0f : Noise2(xAcc * cscale + ui, yCoarse, 256, 256) * coarse;
            cur[size_t(c)] = (p + n) * a;
        }
    };
    // The callback's third argument picks the overload that tells it which rows it owns.
    GenerateNormalTable(1.0f, heights);
    // The sums are whole numbers: the rows above add in any order.
    if (colours)
        AccumulateColorRows();
}

ZKT_END_NAMESPACE
