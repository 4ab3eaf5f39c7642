/*
 * Declares the glare's rows and their value ranges, and passes rendering to GlareRenderer through
 * the shared OpenGL chooser path. The constructor first gives the base the row table, then fills
 * the parameter dictionary under the same ids. At render time a callback sets the background map
 * switch and draws from src into dest.
 */
#include "GlareFilter.h"

#include "lights/common/LightRayRows.h"
#include "lights/common/OpenGLEffect.h"
#include "rs3d/GlareRenderer.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

namespace GlareFilterNS {

// The chooser base has members of some of these names: always qualified.
namespace glare {
using namespace opengllight::star;
// These ids join the shared star ids in one namespace. Each one names a row below and keys its
// entry in InitParameterMap, so the two places must use the same id.
enum : UInt32 {
    kThreshhold = 0x730007,
    kRingOn = 0x730014,
    kRingSaturation = 0x730015,
    kRingRed = 0x730016,
    kRingGreen = 0x730017,
    kRingBlue = 0x730018,
    kRingIntensity = 0x730019,
    kRingScale = 0x73001A
};
} // namespace glare

namespace {

constexpr SInt16 kHeaderPicture = 6221;
constexpr SInt16 kNameStringID = 153;

// Covers the rows that share the same settings. Ray Shape is written out because it needs an item
// list and a different last value.
#define ROW(id, name) AEParamInfo(id, name, 2, "", 0x20)

// These 24 rows are part of the 65 in kGlareParamCount, so adding or removing one means changing
// that count too.
const AEParamInfo kOwnRows[] = {
    ROW(glare::kThreshhold, "Glare Threshhold"),
    ROW(glare::kBrightness, "Glare Brightness"),
    ROW(glare::kScale, "Glare Scale"),
    ROW(glare::kScaleAspect, "Glare Scale Aspect"),
    ROW(glare::kAngle, "Glare Angle"),
    ROW(glare::kRayColor, "Glare Ray Color"),
    AEParamInfo(glare::kRayShape, "Glare Ray Shape", 2, "Straight|Taper", 0),
    ROW(glare::kRayWidth, "Glare Ray Width"),
    ROW(glare::kRayHeight, "Glare Ray Height"),
    ROW(glare::kRayCounts, "Glare Ray Counts"),
    ROW(glare::kRayScaleVariance, "Glare Ray Scale Variance"),
    ROW(glare::kRayScaleSeed, "Glare Ray Scale Seed"),
    ROW(glare::kRayColorVariance, "Glare Ray Color Variance"),
    ROW(glare::kRayColorSeed, "Glare Ray Color Seed"),
    ROW(glare::kRingOn, "Glare Ring On"),
    ROW(glare::kRingScale, "Glare Ring Scale"),
    ROW(glare::kRingSaturation, "Glare Ring Saturation"),
    ROW(glare::kRingRed, "Glare Ring Red Amount"),
    ROW(glare::kRingGreen, "Glare Ring Green Amount"),
    ROW(glare::kRingBlue, "Glare Ring Blue Amount"),
    ROW(glare::kRingIntensity, "Glare Ring Intensity"),
    ROW(glare::kBackGroundMapLayer, "Glare BackGround Map Layer"),
    ROW(glare::kPreserveAlpha, "Glare Preserve Alpha"),
    ROW(glare::kMixWithOriginal, "Mix With Original"),
};

#undef ROW

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = lightrayrows::BuildChooserLightTable("Glare", kOwnRows);
    return rows;
}

} // namespace

// Points into the static vector's own storage, so the vector must not be resized once a filter
// holds the pointer.
AEParamInfo* sParamArray() {
    return Rows().data();
}

GlareFilter::GlareFilter()
    : OpenGLLightEffect(&FilterShell::kStrGlare, sParamArray(), kGlareParamCount, kHeaderPicture,
                        kNameStringID) {
    InitParameterMap();
}

GlareFilter::~GlareFilter() = default;

void GlareFilter::InitParameterMap() {
    using namespace opengllight;
    // Assigned on every construction: an entry already there is replaced.
    ParamDescription& d = GetParamInfo();
    // The shared star entries go in first, so an assignment below would win if it used one of
    // their ids.
    DescribeStarEntries(d, 12.0f);
    d[glare::kThreshhold] = Slider(0, 100, 50);
    d[glare::kRingOn] = ParamDescriptor(1u, 17, true);
    // The arguments are lowest, highest and default: saturation runs from -200 to 200 and starts
    // at 100.
    d[glare::kRingSaturation] = Slider(-200, 200, 100);
    d[glare::kRingRed] = Slider(0, 100, 100);
    d[glare::kRingGreen] = Slider(0, 100, 100);
    d[glare::kRingBlue] = Slider(0, 100, 100);
    d[glare::kRingIntensity] = Slider(0, 100, 40);
    d[glare::kRingScale] = Slider(0, 5, 1);
    // Qualified because this class's own InitParameterMap hides the base's overload.
    AEPixelChooserFilter::InitParameterMap(d, 64);
}

SInt32 GlareFilter::RenderInternal(PixWorld& src, PixWorld& dest) {
    // The callback holds src and dest by reference, so it must finish before this method returns,
    // even when it runs on another thread.
    return ChooserOpenGLRender<GlareRenderer>(
        *this, src, dest, glare::kBackGroundMapLayer,
        [&](GlareRenderer& renderer, bool useMap, const PixWorld& background) {
            // Set before Render, so that the draw already knows whether to use the background it
            // is given.
            renderer.SetUseBackGroundMap(useMap);
            renderer.Render(src, dest, background);
        });
}

} // namespace GlareFilterNS

ZKT_END_NAMESPACE
