/*
 * Sets up the glint in the same two steps as its constructor shows: the row table goes to the
 * base, then the parameter dictionary is filled. Rendering goes through the shared chooser path,
 * which supplies a GlintRenderer and a background to the callback here.
 */
#include "GlintFilter.h"

#include "GlintRenderer.h"
#include "lights/common/LightRayRows.h"
#include "lights/common/OpenGLEffect.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

namespace GlintFilterNS {

namespace {

constexpr SInt16 kHeaderPicture = 6222;
constexpr SInt16 kNameStringID = 150;

#define ROW(id, name) AEParamInfo(id, name, 2, "", 0x20)

// The table is passed on with kGlintParamCount, so a row added or removed here needs that count
// changed as well.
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
    // Built once and shared by every instance of the filter; the pointer from sParamArray stays
    // valid only while this vector keeps its storage.
    static std::vector<AEParamInfo> rows = lightrayrows::BuildChooserLightTable("Glint", kOwnRows);
    return rows;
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
    using namespace opengllight;
    // Assigned on every construction: an entry already there is replaced.
    ParamDescription& d = GetParamInfo();
    // Only the threshold and the frequency are added to the star entries here; the ranges of the
    // other glint rows come from the shared calls.
    DescribeStarEntries(d, 4.0f);
    d[glint::kThreshhold] = Slider(0, 100, 50);
    d[glint::kFrequency] = Slider(0, 100, 50);
    // The base's overload has to be named in full, since the method without arguments hides it.
    AEPixelChooserFilter::InitParameterMap(d, 64);
}

SInt32 GlintFilter::RenderInternal(PixWorld& src, PixWorld& dest) {
    // src and dest are captured by reference, so the callback must not outlive this call.
    return ChooserOpenGLRender<GlintRenderer>(
        *this, src, dest, glint::kBackGroundMapLayer,
        [&](GlintRenderer& renderer, bool useMap, const PixWorld& background) {
            renderer.SetUseBackGoundMap(useMap);
            renderer.Render(src, dest, background);
        });
}

} // namespace GlintFilterNS

ZKT_END_NAMESPACE
