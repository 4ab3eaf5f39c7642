// The alpha rebuilt from two chokes of the matte, combined by the Output
// menu inside a region; the colour stays.
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/AlphaProcess.h"

#include <new>

// Chokes the matte twice by separate amounts and joins the two results inside a region set by two
// corner points. InitKeyFrame carries the choke amounts and both menu choices to the engine.
// Render turns the corners into pixel positions and hands RenderInRegion a callback, which runs
// CompositeChoker on the rectangle it is given. The blend and the matte view are not done in
// Render itself; it only names their controls in the region pass.
ZKT_BEGIN_NAMESPACE

namespace CompositeChokerFilterNS {

namespace {
// Each control's host number is its index.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Must stay equal to the number of controls set in InitParamObjects, 0 to 13.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
constexpr char kName[] = "ZKT Composite Choker";

// Because index and host number are the same here, moving a control to another index also changes
// its host number.
enum : SInt32 {
    kChoke1Control = 2,
    kOutputControl = 3,
    kChoke2Control = 4,
    kBlurQualityControl = 6,
    kViewMatteControl = 7,
    kRegionControl = 9,
    kTopLeftControl = 10,
    kBottomRightControl = 11,
    kBlendControl = 12
};

// Only Post Blur needs an entry of its own here; the choke sliders carry their ranges in their
// constructors.
const effectframe::OwnEntry kOwnEntries[] = {
    {404, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
};

// Gives null both for a missing control and for one that isn't a point, so callers have to test
// the result.
AEPointControl* Point(FilterShell& shell, SInt32 index) {
    return dynamic_cast<AEPointControl*>(shell.GetControl(index));
}
} // namespace

class CompositeChokerFilter : public effectframe::SuiteEffect<FilterShell>,
                              public ParamDescriptionOwner {
public:
    CompositeChokerFilter() : SuiteEffect(kName, kOwnIDs, kOwnCount, 31) {
        effectframe::DescribeIfAbsent(GetParamInfo(), kOwnEntries);
    }
    ~CompositeChokerFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(1);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5084, 0, 0));
        AEControl::CollapseControls(true);
        // The chokes accept -2000 to 2000, but the slider normally covers only -50 to 50. Where
        // the host limits values to the slider, it is widened to -100 to 100 so that stronger
        // chokes stay within reach.
        const float sliderLimit = ValuesLimitedToSliderRange() ? 100.0f : 50.0f;
        SetControl(kChoke1Control, new AECustomFixSliderControl(
                                       kChoke1Control, "Choke 1", -2000.0f, 2000.0f, -sliderLimit,
                                       sliderLimit, 0.0f, 1, nullptr, nullptr, 0, false));
        // The item count, 5, has to match the names in the string, and the default counts from
        // one, so 1 is "Choke 1".
        SetControl(kOutputControl,
                   new AEPopupControl(kOutputControl, 1, "Output",
                                      "Choke 1|Mix|Difference|Subtract Difference|Choke 2", 5, 1,
                                      -1));
        SetControl(kChoke2Control, new AECustomFixSliderControl(
                                       kChoke2Control, "Choke 2", -2000.0f, 2000.0f, -sliderLimit,
                                       sliderLimit, 0.0f, 1, nullptr, nullptr, 0, false));
        SetControl(
            5, new AEFixSliderControl(5, "Post Blur", 404, 0, nullptr, nullptr, 0, nullptr, false));
        SetControl(kBlurQualityControl,
                   new AEPopupControl(kBlurQualityControl, 1, "Blur Quality",
                                      "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                      "Higher|Gaussian Highest|Pyramid|Pyramid Smoother",
                                      7, 6, -1));
        // Render never reads this box directly; its index goes into the region pass.
        SetControl(kViewMatteControl,
                   new AECheckboxControl(kViewMatteControl, 0, "View Matte", "Matte", 0, -1));
        SetControl(8, new AEGroupStartControl(8, "__ Region __"));
        SetControl(kRegionControl, new AEPopupControl(kRegionControl, 1, "Region of Interest",
                                                      "Inside Rectangle|Outside Rectangle|Inside "
                                                      "Oval|Outside Oval|All",
                                                      5, 1, -1));
        SetControl(kTopLeftControl, new AEPointControl(kTopLeftControl, 1, "Region Top-Left", 694,
                                                       695, 1, nullptr, nullptr, 0));
        SetControl(kBottomRightControl,
                   new AEPointControl(kBottomRightControl, 1, "Region Bot-Right", 696, 697, 1,
                                      nullptr, nullptr, 0));
        SetControl(kBlendControl, new AEFixSliderControl(kBlendControl, 1, "Region Blend", 698, 0,
                                                         nullptr, nullptr, 0));
        // Ends the group opened at 8, so the region menu, both corners and the blend must be set
        // between the two.
        SetControl(13, new AEGroupEndControl(13));
    }

    // Writes the values of controls built without a parameter ID: the choke sliders as 402 and
    // 403, the menus as options 2052 and 2051. The pointer is used unchecked, so it must not be
    // null.
    void InitKeyFrame(KeyFrame* keyFrame) override {
        keyFrame->SetAssistParam(402, effectframe::FloatValue(*this, kChoke1Control));
        keyFrame->SetAssistParam(403, effectframe::FloatValue(*this, kChoke2Control));
        SetKeyFrameOption(*keyFrame, 2052, kBlurQualityControl);
        SetKeyFrameOption(*keyFrame, 2051, kOutputControl);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        // The point controls answer fractions of the layer, unclamped.
        Vector2 corners[2];
        const SInt32 indices[2] = {kTopLeftControl, kBottomRightControl};
        // Scales each fraction by the layer's size: with a width of 1920 and a height of 1080, a
        // point at 0.25, -0.1 becomes 480, -108, so a corner may lie outside the layer. A missing
        // point control leaves its corner as constructed.
        for (int i = 0; i < 2; ++i)
            if (AEPointControl* point = Point(*this, indices[i]))
                corners[i] = Vector2(float(PixelWidth()) * point->GetFloatX(),
                                     float(src.Height()) * point->GetFloatY());
        // The region's mix runs after a stop too.
        const effectframe::RegionPass pass{kRegionControl, kBlendControl, kViewMatteControl, true};
        // The callback captures the worlds by reference and builds a fresh CompositeChoker for
        // each call, limited to the rectangle passed in. The choker's own result goes back to
        // RenderInRegion, whose answer becomes the render's status.
        return effectframe::RenderInRegion(
            *this, src, dst, pass, corners[0], corners[1], [&](ShortRect& rect) {
                return CompositeChoker(GetHost(), GetKeyFrame(), src, dst, rect).Render();
            });
    }
};

} // namespace CompositeChokerFilterNS

// Null means the allocation failed; nothrow covers only that, not an exception thrown by a
// constructor.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) CompositeChokerFilterNS::CompositeChokerFilter;
}

const SInt32 gPluginFilterID = 47;

ZKT_END_NAMESPACE
