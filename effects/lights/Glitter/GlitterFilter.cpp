/*
 * Describes the glitter's parameters and runs its renderer. The row table gives the controls their
 * IDs, names and order, while InitParameterMap stores ranges and defaults under the same IDs.
 * Rendering builds a fresh GlitterRenderer, gives it the current time, and draws from a callback
 * once DrawWithBackgroundMap has settled which background to use.
 */
#include "GlitterFilter.h"

#include "lights/common/OpenGLEffect.h"
#include "foundation/Geometry2D.h"
#include "rs3d/GlitterRenderer.h"

ZKT_BEGIN_NAMESPACE

namespace GlitterFilterNS {

namespace glitter {
using namespace opengllight::star;
// These IDs join the ones from opengllight::star, so both groups must stay distinct within the one
// parameter map.
enum : UInt32 {
    kUnused = 0x730007,
    kOffsetX = 0x73001B,
    kOffsetY = 0x73001C,
    kOffset = 0x73001D,
    kFrequency = 0x73001E,
    kSpeedX = 0x73001F,
    kSpeedY = 0x730020,
    kGlitteringSpeed = 0x730021,
    kPatternSeed = 0x730022
};
} // namespace glitter

namespace {

constexpr SInt16 kHeaderPicture = 6223;
constexpr SInt16 kNameStringID = 154;

// Covers the rows that differ only in ID and name. The ray shape is written out because it also
// carries its popup items.
#define ROW(id, name) AEParamInfo(id, name, 2, "", 0x20)

// The array has a fixed size: a row too many does not compile, so kGlitterParamCount must change
// together with the list.
AEParamInfo sRows[kGlitterParamCount] = {
    ROW(0, ""),
    ROW(1, "Glitter"),
    ROW(glitter::kFrequency, "Glitter Frequency"),
    ROW(glitter::kPatternSeed, "Glitter Pattern Seed"),
    ROW(glitter::kBrightness, "Glitter Brightness"),
    ROW(glitter::kScale, "Glitter Scale"),
    ROW(glitter::kScaleAspect, "Glitter Scale Aspect"),
    ROW(glitter::kAngle, "Glitter Angle"),
    ROW(glitter::kRayColor, "Glitter Ray Color"),
    AEParamInfo(glitter::kRayShape, "Glitter Ray Shape", 2, "Straight|Taper", 0),
    ROW(glitter::kRayWidth, "Glitter Ray Width"),
    ROW(glitter::kRayHeight, "Glitter Ray Height"),
    ROW(glitter::kRayCounts, "Glitter Ray Counts"),
    ROW(glitter::kRayScaleVariance, "Glitter Ray Scale Variance"),
    ROW(glitter::kRayScaleSeed, "Glitter Ray Scale Seed"),
    ROW(glitter::kRayColorVariance, "Glitter Ray Color Variance"),
    ROW(glitter::kRayColorSeed, "Glitter Ray Color Seed"),
    ROW(glitter::kOffset, "Glitter Offset"),
    ROW(glitter::kSpeedX, "Glitter Speed X"),
    ROW(glitter::kSpeedY, "Glitter Speed Y"),
    ROW(glitter::kGlitteringSpeed, "Glittering Speed"),
    ROW(glitter::kBackGroundMapLayer, "Glitter BackGround Map Layer"),
    ROW(glitter::kPreserveAlpha, "Glitter Preserve Alpha"),
    ROW(glitter::kMixWithOriginal, "Mix With Original"),
};

#undef ROW

// One coordinate of a point, held as a fraction from 0 to 1. The type is 2 for x and 3 for y.
ParamDescriptor PointPart(float def, UInt8 type) {
    return ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, def, type, 0, 0, 0);
}

} // namespace

AEParamInfo* sParamArray() {
    return sRows;
}

GlitterFilter::GlitterFilter()
    : OpenGLLightFrame(&FilterShell::kStrGlitter, sParamArray(), kGlitterParamCount, kHeaderPicture,
                       kNameStringID) {
    InitParameterMap();
}

GlitterFilter::~GlitterFilter() = default;

void GlitterFilter::InitParameterMap() {
    using namespace opengllight;
    // Assigned on every construction: an entry already there is replaced.
    ParamDescription& d = GetParamInfo();
    d[glitter::kOffsetX] = PointPart(0.5f, 2);
    d[glitter::kOffsetY] = PointPart(0.5f, 3);
    // The point holds no range of its own but names its two coordinate IDs. Only the point has a
    // row; x and y exist just in the map.
    d[glitter::kOffset] =
        ParamDescriptor(UInt32(glitter::kOffsetX), UInt32(glitter::kOffsetY), Vector2());
    // Runs before the glitter's own entries, so an entry below wins if both describe the same ID.
    DescribeStarEntries(d, 8.0f);
    // Described, but no control reads it.
    d[glitter::kUnused] = Slider(0, 100, 90);
    d[glitter::kFrequency] = Slider(0, 100, 10);
    d[glitter::kSpeedX] = Slider(-100, 100, 1);
    d[glitter::kSpeedY] = Slider(-100, 100, 0);
    d[glitter::kGlitteringSpeed] = Slider(0, 100, 1);
    d[glitter::kPatternSeed] = Slider(0, 2000, 300, 14);
}

SInt32 GlitterFilter::RenderInternal(PixWorld& src, PixWorld& dest) {
    GlitterRenderer theRenderer(GetHost(), GetKeyFrame(), dest);
    // Both values become floats before the division, which keeps the fraction: 45 ticks at a time
    // scale of 30 give 1.5. The time must be set before the callback renders.
    theRenderer.SetCurrentTime(float(GetTickCount()) / float(GetTimeScale()));
    return DrawWithBackgroundMap(*this, src, glitter::kBackGroundMapLayer,
                                 [&](bool useMap, const PixWorld& background) {
                                     theRenderer.SetUseBackGroundMap(useMap);
                                     theRenderer.Render(src, dest, background);
                                 });
}

} // namespace GlitterFilterNS

ZKT_END_NAMESPACE
