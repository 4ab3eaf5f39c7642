#include "GlintFilter.h"

#include "GlintRenderer.h"
#include "LightRayRows.h"
#include "OpenGLEffect.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

namespace GlintFilterNS {

namespace {

constexpr SInt16 kHeaderPicture = 6222;
constexpr SInt16 kNameStringID = 150;

#define ROW(id, name) AEParamInfo(id, name, 2, "", 0x20)

const AEParamInfo kOwnRows[] = {
    ROW(glint::kThreshhold, "Glint Threshhold"),
    ROW(glint::kBrightness, "Glint Brightness"),
    ROW(glint::kScale, "Glint Scale"),
    ROW(glint::kScaleAspect, "Glint Scale Aspect"),
    ROW(glint::kAngle, "Glint Angle"),
    ROW(glint::kColor, "Glint Color"),
    AEParamInfo(glint::kShape, "Glint Shape", 2, "Straight|Taper", 0),
    ROW(glint::kRayWidth, "Glint Ray Width"),
    ROW(glint::kRayHeight, "Glint Ray Height"),
    ROW(glint::kCounts, "Glint Counts"),
    ROW(glint::kScaleVariance, "Glint Scale Variance"),
    ROW(glint::kScaleSeed, "Glint Scale Seed"),
    ROW(glint::kColorVariance, "Glint Color Variance"),
    ROW(glint::kColorSeed, "Glint Color Seed"),
    ROW(glint::kFrequency, "Glint Frequency"),
    ROW(glint::kBackGroundMapLayer, "Glint BackGround Map Layer"),
    ROW(glint::kPreserveAlpha, "Glint Preserve Alpha"),
    ROW(glint::kMixWithOriginal, "Mix With Original"),
};

#undef ROW

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = lightrayrows::BuildChooserLightTable("Glint", kOwnRows);
    return rows;
}

ParamDescriptor Number(float min, float max, float def) {
    return ParamDescriptor(min, max, min, max, def, 0, 0);
}
ParamDescriptor Count(float min, float max, float def) {
    return ParamDescriptor(min, max, min, max, def, 14, 0);
}

} // namespace

AEParamInfo* sParamArray() {
    return Rows().data();
}

GlintFilter::GlintFilter()
    : OpenGLLightEffect(&FilterShell::kStrGlint, sParamArray(), kGlintParamCount, kHeaderPicture,
                        kNameStringID) {
    InitParameterMap();
}

GlintFilter::~GlintFilter() = default;

void GlintFilter::InitParameterMap() {
    // Assigned on every construction: an entry already there is replaced.
    ParamDescription& d = GetParamInfo();
    d[glint::kBrightness] = Number(0, 300, 100);
    d[glint::kScale] = Number(0, 5, 1);
    d[glint::kScaleAspect] = Number(0, 5, 1);
    d[glint::kAngle] = ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 45.0f, 1, 0, 0, 0);
    d[glint::kColor] = ParamDescriptor(Pix32::White, 12, 0);
    d[glint::kShape] = ParamDescriptor(0u, 18, true);
    d[glint::kThreshhold] = Number(0, 100, 50);
    d[glint::kMixWithOriginal] = Number(0, 100, 0);
    d[glint::kPreserveAlpha] = Number(0, 100, 100);
    d[glint::kBackGroundMapLayer] = ParamDescriptor(0u, 19, true);
    d[glint::kCounts] = Count(0, 100, 4);
    d[glint::kRayWidth] = Number(0, 20, 1);
    d[glint::kRayHeight] = Number(0, 10, 1);
    d[glint::kScaleVariance] = Number(0, 100, 0);
    d[glint::kScaleSeed] = Count(0, 2000, 300);
    d[glint::kColorVariance] = Number(0, 100, 0);
    d[glint::kColorSeed] = Count(0, 2000, 300);
    d[glint::kFrequency] = Number(0, 100, 50);
    AEPixelChooserFilter::InitParameterMap(d, 64);
}

SInt32 GlintFilter::RenderInternal(PixWorld& src, PixWorld& dest) {
    return ChooserOpenGLRender<GlintRenderer>(
        *this, src, dest, glint::kBackGroundMapLayer,
        [&](GlintRenderer& renderer, bool useMap, const PixWorld& background) {
            renderer.SetUseBackGoundMap(useMap);
            renderer.Render(src, dest, background);
        });
}

} // namespace GlintFilterNS

ZKT_END_NAMESPACE
