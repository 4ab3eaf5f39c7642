#include "GlitterFilter.h"

#include "OpenGLEffect.h"
#include "foundation/Geometry2D.h"
#include "rs3d/GlitterRenderer.h"

ZKT_BEGIN_NAMESPACE

namespace GlitterFilterNS {

namespace glitter {
enum : UInt32 {
    kBrightness = 0x730001,
    kRayColor = 0x730002,
    kScale = 0x730003,
    kAngle = 0x730004,
    kRayShape = 0x730005,
    kScaleAspect = 0x730006,
    kUnused = 0x730007,
    kPreserveAlpha = 0x730009,
    kMixWithOriginal = 0x73000A,
    kRayWidth = 0x73000B,
    kRayHeight = 0x73000C,
    kRayCounts = 0x73000D,
    kRayScaleVariance = 0x73000E,
    kRayScaleSeed = 0x73000F,
    kRayColorVariance = 0x730010,
    kRayColorSeed = 0x730011,
    kBackGroundMapLayer = 0x730013,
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

#define ROW(id, name) AEParamInfo(id, name, 2, "", 0x20)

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
    d[glitter::kOffset] =
        ParamDescriptor(UInt32(glitter::kOffsetX), UInt32(glitter::kOffsetY), Vector2());
    d[glitter::kBrightness] = Slider(0, 300, 100);
    d[glitter::kScale] = Slider(0, 5, 1);
    d[glitter::kScaleAspect] = Slider(0, 5, 1);
    d[glitter::kAngle] = AngleEntry(45.0f);
    d[glitter::kRayColor] = ParamDescriptor(Pix32::White, 12, 0);
    d[glitter::kRayShape] = ParamDescriptor(0u, 18, true);
    // Described, but no control reads it.
    d[glitter::kUnused] = Slider(0, 100, 90);
    d[glitter::kMixWithOriginal] = Slider(0, 100, 0);
    d[glitter::kPreserveAlpha] = Slider(0, 100, 100);
    d[glitter::kBackGroundMapLayer] = ParamDescriptor(0u, 19, true);
    d[glitter::kRayCounts] = Slider(0, 100, 8, 14);
    d[glitter::kRayWidth] = Slider(0, 20, 1);
    d[glitter::kRayHeight] = Slider(0, 10, 1);
    d[glitter::kRayScaleVariance] = Slider(0, 100, 0);
    d[glitter::kRayScaleSeed] = Slider(0, 2000, 300, 14);
    d[glitter::kRayColorVariance] = Slider(0, 100, 0);
    d[glitter::kRayColorSeed] = Slider(0, 2000, 300, 14);
    d[glitter::kFrequency] = Slider(0, 100, 10);
    d[glitter::kSpeedX] = Slider(-100, 100, 1);
    d[glitter::kSpeedY] = Slider(-100, 100, 0);
    d[glitter::kGlitteringSpeed] = Slider(0, 100, 1);
    d[glitter::kPatternSeed] = Slider(0, 2000, 300, 14);
}

SInt32 GlitterFilter::RenderInternal(PixWorld& src, PixWorld& dest) {
    GlitterRenderer theRenderer(GetHost(), GetKeyFrame(), dest);
    theRenderer.SetCurrentTime(float(GetTickCount()) / float(GetTimeScale()));
    return DrawWithBackgroundMap(*this, src, glitter::kBackGroundMapLayer,
                                 [&](bool useMap, const PixWorld& background) {
                                     theRenderer.SetUseBackGroundMap(useMap);
                                     theRenderer.Render(src, dest, background);
                                 });
}

} // namespace GlitterFilterNS

ZKT_END_NAMESPACE
