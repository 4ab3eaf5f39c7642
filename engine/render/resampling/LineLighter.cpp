/*
 * Lights pixels in integer arithmetic: the colour channels are scaled by ambient plus diffuse
 * light, then specular light is added or subtracted. The first constructor picks a formula from
 * the kinds of light present and whether the light is white; LightLine applies it pixel by pixel,
 * while CompositeLightWithPixel runs the general formula whatever the mode. Sums are shifted back
 * and clamped, and alpha is left as it is. The polar map constructors at the end allocate
 * value-initialised arrays.
 */
#include "LineLighter.h"

#include <algorithm>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

// The 16-bit build's levels sit on its own full scale; 64-bit sums keep
// both builds free of overflow.
constexpr std::int64_t kFull = kEngineChannelMax;

inline EngineChannel Clamp(std::int64_t v) {
    return EngineChannel(std::clamp<std::int64_t>(v, 0, kFull));
}

} // namespace

// The ambient level is kept at two scales: as given, to add to a bare diffuse level, and times
// 256, to add to diffuse × colour.
LineLighter::LineLighter(long ambient, long diffuse, long specular, Pix32 lightColour,
                         SpecularApplyMode mode)
    : fSubtractSpecular(mode == 1), fAmbientLevel(SInt32(ambient)),
      fAmbient8(SInt32(ambient * 256)), fHasDiffuse(diffuse > 0), fHasSpecular(specular > 0),
      fLightColour(lightColour) {
    const bool white =
        lightColour.red == 255 && lightColour.green == 255 && lightColour.blue == 255;
    fColoured = (fHasDiffuse || fHasSpecular) && !white;
    // Subtraction goes to the general mode 6 even for white light, because modes 4 and 5 can only
    // add.
    if (!fHasDiffuse && !fHasSpecular)
        fMode = 0;
    else if (!fHasSpecular)
        fMode = !fColoured ? 1 : fAmbientLevel == 0 ? 2 : 3;
    else if (fSubtractSpecular)
        fMode = 6;
    else if (!fColoured)
        fMode = 5;
    else
        fMode = fHasDiffuse ? 6 : 4;
}

// The mode stays 0 with ambient level 0, so LightLine would turn the colour channels to 0.
LineLighter::LineLighter(Pix32 lightColour, PixelApplyMode applyMode)
    : fLightColour(lightColour), fApplyMode(applyMode) {}

// Multiplies before dividing to keep precision: specular 256 and colour 255 give 255 × 65536 in
// the 8-bit build, which is 255 after the shift by 16.
std::int64_t LineLighter::SpecularChannel24(std::int64_t specular, std::int64_t colour) {
    return specular * colour * 256 * kFull / 255;
}

void LineLighter::LightPixel(EnginePixel& p, const PointLightLevels& level) const {
    const std::int64_t colour[3] = {fLightColour.red, fLightColour.green, fLightColour.blue};
    EngineChannel* channel[3] = {&p.red, &p.green, &p.blue};
    const std::int64_t d = level.diffuse, s = level.specular;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t px = *channel[i], c = colour[i];
        std::int64_t v;
        switch (fMode) {
        case 0:
            v = (px * fAmbientLevel) >> 8;
            break;
        // White light skips the colour factor, so full light is exact: pixel 255, ambient 0,
        // diffuse 256 gives 255, where the general formula with colour 255 gives 254.
        case 1:
            v = (px * (fAmbientLevel + d)) >> 8;
            break;
        case 2:
            v = (px * d * c) >> 16;
            break;
        case 3:
            v = (px * (fAmbient8 + d * c)) >> 16;
            break;
        case 4:
            v = (px * fAmbient8 + SpecularChannel24(s, c)) >> 16;
            break;
        case 5:
            v = (px * (fAmbientLevel + d) + s * 256 * kFull / 255) >> 8;
            break;
        default: {
            std::int64_t t = AmbientDiffuseChannel24(px, d, c);
            if (fHasSpecular) {
                const std::int64_t sp = SpecularChannel24(s, c);
                // Specular light stronger than the lit pixel brightens it again instead of
                // stopping at black.
                t = fSubtractSpecular ? std::llabs(t - sp) : t + sp;
            }
            v = t >> 16;
        }
        }
        *channel[i] = Clamp(v);
    }
}

void LineLighter::LightLine(EnginePixel* line, const PointLightLevels* levels, long start,
                            long end) const {
    for (long i = start; i < end; ++i)
        LightPixel(line[i], levels[i]);
}

void LineLighter::CompositeLightWithPixel(EnginePixel* pixel,
                                          const PointLightLevels* levels) const {
    const std::int64_t colour[3] = {fLightColour.red, fLightColour.green, fLightColour.blue};
    EngineChannel* channel[3] = {&pixel->red, &pixel->green, &pixel->blue};
    for (int i = 0; i < 3; ++i) {
        std::int64_t t = AmbientDiffuseChannel24(*channel[i], levels->diffuse, colour[i]);
        if (fHasSpecular) {
            const std::int64_t sp = SpecularChannel24(levels->specular, colour[i]);
            t = fSubtractSpecular ? std::llabs(t - sp) : t + sp;
        }
        *channel[i] = Clamp(t >> 16);
    }
}

// Members are initialised in declaration order, arrays before fLines and fColumns, so each size
// clamps the parameters itself. Negative counts give empty arrays.
PolarSourceMap::PolarSourceMap(long lines, long columns)
    : fLineValues(new SInt32[size_t(std::max(lines, 0L))]()),
      fPoints(new Fixed24PPoint[size_t(std::max(lines, 0L)) * size_t(std::max(columns, 0L))]()),
      fLines(std::max(lines, 0L)), fColumns(std::max(columns, 0L)) {}

FixedPolarDisplacementMap::FixedPolarDisplacementMap(long lines, long columns)
    : fDisplacements(
          new Fixed24PPoint[size_t(std::max(lines, 0L)) * size_t(std::max(columns, 0L))]()),
      fLines(std::max(lines, 0L)), fColumns(std::max(columns, 0L)) {}

// Both arrays share one line × column layout, so the same index names the same point in each.
PolarLightMap::PolarLightMap(long lines, long columns)
    : fFacing(new SInt32[size_t(std::max(lines, 0L)) * size_t(std::max(columns, 0L))]()),
      fOpposite(new SInt32[size_t(std::max(lines, 0L)) * size_t(std::max(columns, 0L))]()),
      fLines(std::max(lines, 0L)), fColumns(std::max(columns, 0L)) {}

ZKT_END_NAMESPACE
