// "ZKT Dust and Scratches": replaces specks and thin scratches, pixels whose
// luma stands out from the median of their neighbourhood, and mixes the
// result with the source, on the standalone shell; the pixel pass is
// DustNScratchesCore's.
#include "DustNScratchesCore.h"
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneRows.h"
#include "controls/AEParamInfo.h"
#include "image/BlendFrames.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/AEHost.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Dust and Scratches", 0, 5251};

namespace DustNScratchesNS {

namespace {

enum : SInt32 { kRadiusID = 801, kThresholdID = 802, kMixID = 520 };
// Mix is a fraction here. Above 0.9995 the blend would differ from the source by less than one
// level of 255, so the pixel pass is skipped.
constexpr float kCopyThrough = 0.9995f;

AEParamInfo gRows[] = {
    ZKT_SROW(0, "Source Layer", 2, 0x20),           ZKT_SROW(1, "Dust and Scratches", 2, 0x20),
    ZKT_SROW(kRadiusID, "Radius", 2, 0x20),         ZKT_SROW(kThresholdID, "Threshold", 2, 0x20),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20), ZKT_PIXEL_CHOOSER_ROWS,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
// Five rows are written out above and ZKT_PIXEL_CHOOSER_ROWS supplies the other 29, so a change to
// that shared macro stops the build here.
static_assert(kRowCount == 34, "the Dust and Scratches table has 34 rows");

class DustNScratches : public SFilterShell {
public:
    DustNScratches() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    virtual SInt32 GetEffectNumber() const { return 118; }

private:
    void InitParameterMap(ParamDescription& d) {
        // An entry the map already holds is kept. Radius accepts 1..100, shows a slider of 1..10
        // and starts at 2.
        if (!d.exists(kRadiusID))
            d[kRadiusID] = ParamDescriptor(1.0f, 100.0f, 1.0f, 10.0f, 2.0f, 0, 0);
        if (!d.exists(kThresholdID))
            d[kThresholdID] = ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 10.0f, 0, 0);
        if (!d.exists(kMixID))
            d[kMixID] = ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0, 0);
        InitShellParameters(d);
        AEPixelChooserFilter::InitParameterMap(d, 0x40);
    }
};

void DustNScratches::RenderCore(const PixWorld& src, PixWorld& dst) {
    const float radius = GetFloatParam(kRadiusID);
    const float threshold = GetFloatParam(kThresholdID);
    const float mix = GetPercentParam(kMixID);
    const WindowRadii radii = RadiiFor(radius, mDownsampleX, mDownsampleY, mHeightScale);
    // Threshold runs to 100, but there are 33 luma classes: 33 and above become 33 bins, which no
    // class distance (at most 32) can reach, so nothing is replaced.
    const SInt32 bins = ThresholdBins(threshold);
    // The copy has to come first: RemoveDust writes replaced pixels alone, and the early return
    // below leaves this copy as the result.
    dst.Duplicate(src);
    if (mix > kCopyThrough)
        return;
    // Only the pixels inside both images take part.
    const SInt32 width = std::min({mDestWidth, dst.Width(), src.Width()});
    const SInt32 height = std::min({mDestHeight, dst.Height(), src.Height()});
    RemoveDust(src, dst, width, height, radii, bins, &mProgress, GetHost());
    // A mix of 0.25 gives the filtered image a weight of 0.75.
    BlendFrames(dst, src, 1.0f - mix, GetHost());
}

} // namespace

} // namespace DustNScratchesNS

FilterShell* InstantiateFilter() {
    return new DustNScratchesNS::DustNScratches;
}

ZKT_END_NAMESPACE
