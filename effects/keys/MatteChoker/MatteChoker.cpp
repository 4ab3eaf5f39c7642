// Two chokers, each a blur and a soft threshold of the alpha, repeated by
// the iterations and limited to a region; the colour stays.
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/AlphaProcess.h"

#include <new>

// Tightens or loosens an existing alpha in two choker stages inside a region. The constructor
// registers descriptions for the effect's own sliders, and InitParamObjects then builds sliders
// that refer to them by number. InitKeyFrame puts the blur quality into the key frame, while
// Render turns the region's corners into pixels and hands RenderInRegion a callback. That callback
// runs AlphaProcess on the rectangle it is given, with the key frame as its source of settings.
ZKT_BEGIN_NAMESPACE

namespace AEMatteChokerFilterNS {

namespace {
// Each control's host number is its index + 1; the closing group is 0.
constexpr SInt32 kOwnIDs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
constexpr char kName[] = "ZKT Matte Choker";

// Only the controls that are read or passed on by index outside InitParamObjects have names here.
// The others appear there as plain numbers, so moving a control means changing both places.
enum : SInt32 {
    kBlurQualityControl = 10,
    kViewMatteControl = 12,
    kRegionControl = 14,
    kTopLeftControl = 15,
    kBottomRightControl = 16,
    kBlendControl = 17
};

// The numbers 405 to 411 must match those given to the sliders in InitParamObjects: 405 to 407
// serve the first choker, 408 to 410 the second and 411 the iterations.
const effectframe::OwnEntry kOwnEntries[] = {
    {405, ParamDescriptor(0.0f, 2000.0f, 0.0f, 50.0f, 3.0f, 0, 0, 0, 0)},
    {406, ParamDescriptor(-127.0f, 127.0f, 75.0f, 0, 0)},
    {407, ParamDescriptor(0.0f, 100.0f, 20.0f, 0, 0)},
    {408, ParamDescriptor(0.0f, 2000.0f, 0.0f, 50.0f, 0.0f, 0, 0, 0, 0)},
    {409, ParamDescriptor(-127.0f, 127.0f, 0.0f, 0, 0)},
    {410, ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0)},
    {411, ParamDescriptor(1.0f, 10.0f, 1.0f, 0, 0)},
};

// Points are stored as fractions of the image, so 0.25 on a world 800 pixels wide gives x = 200.
// The cast yields null for a missing control or one of another type, and the result is then a
// default Vector2.
Vector2 Corner(FilterShell& shell, SInt32 index, const PixWorld& world) {
    auto* point = dynamic_cast<AEPointControl*>(shell.GetControl(index));
    if (!point)
        return Vector2();
    return Vector2(point->GetFloatX() * float(world.Width()),
                   point->GetFloatY() * float(world.Height()));
}
} // namespace

class AEMatteChokerFilter : public effectframe::SuiteEffect<FilterShell>,
                            public ParamDescriptionOwner {
public:
    AEMatteChokerFilter() : SuiteEffect(kName, kOwnIDs, kOwnCount, 34) {
        // Both base classes are complete when this body runs, and the descriptions are in place
        // before InitParamObjects can ask for them.
        effectframe::DescribeIfAbsent(GetParamInfo(), kOwnEntries);
    }
    ~AEMatteChokerFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        // The precision is a class-wide default for the controls created after the call, so the
        // order of these lines matters. Blurs get two decimals, chokes and softening one, and the
        // iterations none. Moving a slider past one of these calls changes how it is shown.
        AEControl::SetDefaultPrecision(2);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5082, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(2, new AEFixSliderControl(2, 1, "Blur 1", 405, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
        SetControl(3, new AEFixSliderControl(3, 1, "Choke 1", 406, 0, nullptr, nullptr, 0));
        SetControl(4, new AEFixSliderControl(4, 1, "Gray Soften 1", 407, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(2);
        SetControl(5, new AEGroupStartControl(5, "__ Choker 2 __"));
        SetControl(6, new AEFixSliderControl(6, 1, "Blur 2", 408, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
        SetControl(7, new AEFixSliderControl(7, 1, "Choke 2", 409, 0, nullptr, nullptr, 0));
        SetControl(8, new AEFixSliderControl(8, 1, "Gray Soften 2", 410, 0, nullptr, nullptr, 0));
        // Closes the group opened by control 5. After Effects needs starts and ends in pairs, as
        // with controls 13 and 18 for the region.
        SetControl(9, new AEGroupEndControl(9));
        SetControl(kBlurQualityControl,
                   new AEPopupControl(kBlurQualityControl, 1, "Blur Quality",
                                      "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                      "Higher|Gaussian Highest|Pyramid|Pyramid Smoother",
                                      7, 6, -1));
        AEControl::SetDefaultPrecision(0);
        SetControl(11, new AEFixSliderControl(11, 1, "Iterations", 411, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
        SetControl(kViewMatteControl,
                   new AECheckboxControl(kViewMatteControl, 0, "View Matte", "Matte", 0, -1));
        SetControl(13, new AEGroupStartControl(13, "__ Region __"));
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
        SetControl(18, new AEGroupEndControl(18));
    }

    void InitKeyFrame(KeyFrame* keyFrame) override {
        // Render does not read the Blur Quality popup itself; the choice travels in the key frame
        // under option 2052. The pointer is used without a test, so it must not be null.
        SetKeyFrameOption(*keyFrame, 2052, kBlurQualityControl);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        // The pass holds control indices rather than values, and they are matched by position:
        // region, blend, then view matte.
        const effectframe::RegionPass pass{kRegionControl, kBlendControl, kViewMatteControl, false};
        // The corners are scaled by the size of src. The callback captures src and dst by
        // reference, so it may run only while this Render call is active, and its status goes back
        // to RenderInRegion.
        return effectframe::RenderInRegion(
            *this, src, dst, pass, Corner(*this, kTopLeftControl, src),
            Corner(*this, kBottomRightControl, src), [&](ShortRect& rect) {
                return AlphaProcess(GetHost(), GetKeyFrame(), src, dst, rect,
                                    eAlphaProcessMatteChoke)
                    .Render();
            });
    }
};

} // namespace AEMatteChokerFilterNS

FilterShell* InstantiateFilter() {
    // Returns null when memory runs out; otherwise the caller receives a new effect object.
    return new (std::nothrow) AEMatteChokerFilterNS::AEMatteChokerFilter;
}

// A const at namespace scope is private to its source file unless an earlier declaration makes it
// extern, so such a declaration must stay visible here if other code reads the number.
const SInt32 gPluginFilterID = 55;

ZKT_END_NAMESPACE
