// "ZKT Wire Remover": covers, masks or clones away a wire between two end
// points (each drivable by one of two motion trackers) on the standalone
// shell; the pixel work is WireRemoverCore's.
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneRows.h"
#include "WireRemoverCore.h"
#include "controls/AEControl.h"
#include "controls/AEParamInfo.h"
#include "controls/AEStandardControls.h"
#include "image/BlendFrames.h"
#include "params/ParamDescriptionOwner.h"
#include "render/procedural/ArbRectangle.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <new>
#include <string>

// Prepares one wire removal and leaves the scan itself to ScanWire. RenderCore copies the source
// into dst, fills a WireScan from the controls, fetches another frame for the clone method, runs
// the scan and blends the source back in. Trackers connect through GetMTApplyParam, which turns a
// tracker's popup choice into the ID of the point it drives. That mapping depends on the item
// order in BuildDynamicPopupString.
ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Wire Remover", 2, 5253};

namespace WireRemoverNS {

namespace {

enum : SInt32 {
    kMethodID = 851,
    kViewID = 852,
    // A point takes two consecutive IDs, and only the first is named here. 802, 804 and 807 are
    // therefore in use as well, as the second halves of the end points and the clone centre.
    kEndPoint1ID = 801,
    kEndPoint2ID = 803,
    kWidthID = 805,
    kCloneCenterID = 806,
    kTimeOffsetID = 808,
    kFeatheringID = 809,
    kCenterRelativeID = 810,
    kNoiseID = 189,
    kMixID = 520,
};
// The choice goes into WireScan's method unconverted, so the item order has to agree with
// kMethodCover, kMethodMask and kMethodClone.
constexpr char kMethodItems[] = "Cover|Mask|Clone";
constexpr char kViewItems[] = "Render|Preview Area";
#if ZKT_IS_16BIT
// 24576 is three quarters of 32768 and 191.25 three quarters of 255, so a noise percentage has the
// same relative strength at either depth.
constexpr float kNoiseScale = 24576.0f;
#else
constexpr float kNoiseScale = 191.25f;
#endif

AEParamInfo gRows[] = {
    ZKT_SROW(0, "", 2, 0x20),
    ZKT_SROW(1, "WireRemover", 2, 0x20),
    ZKT_SPOPUP(kMethodID, "Method", kMethodItems, 0x40),
    ZKT_SPOPUP(kViewID, "View", kViewItems, 0),
    ZKT_SROW(kEndPoint1ID, "End Point 1", 2, 0x20),
    ZKT_SROW(kEndPoint2ID, "End Point 2", 2, 0x20),
    ZKT_SROW(kWidthID, "Width", 2, 0x20),
    ZKT_SROW(kFeatheringID, "Feathering", 2, 0x20),
    ZKT_SROW(kNoiseID, "Noise", 2, 0x20),
    ZKT_SROW(kCloneCenterID, "Clone Center", 2, 0x20),
    ZKT_SROW(kCenterRelativeID, "Center Relative", 2, 0x20),
    ZKT_SROW(kTimeOffsetID, "Clone Time Offset", 0, 0x20),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20),
    ZKT_PIXEL_CHOOSER_ROWS,
    ZKT_MOTION_TRACKER_ROWS,
    ZKT_SROW(0x40082D, "__Motion Tracker 2__", 2, 0x20),
    ZKT_SROW(0x400004, "Tracker Center KF", 0, 0x04),
    ZKT_SROW(0x40000B, "Target Width", 0, 0x04),
    ZKT_SROW(0x400830, "Apply", 2, 0x20),
    ZKT_SROW(0x400008, "Offset X", 0, 0x20),
    ZKT_SROW(0x400009, "Offset Y", 0, 0x20),
    ZKT_SROW(0x40082E, "", 2, 0x20),
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
// The shared macros contribute many of these rows, so a change in one of them is caught here at
// build time.
static_assert(kRowCount == 59, "the Wire Remover table has 59 rows");

// The first tracker centre's two IDs; -1 ends the list.
const SInt32 kCheckOutControls[] = {0x400002, 0x400003, -1};

class WireRemover : public SFilterShell {
public:
    WireRemover() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    bool HasMotionTracker() const override { return true; }
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }
    UInt32 GetNumberRTLayersinAVX() const override { return 1; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override {
        geometrics = false;
        other = false;
    }
    bool HasAVXDropShadow() override { return false; }
    bool CanHaveTitleMatteControls() const override { return false; }
    // Returns the number of items in the string. Their order fixes the choices GetMTApplyParam
    // switches on: None is 0 and EndPoint 2 is 3, so an added item needs a new count and a new
    // case.
    SInt32 BuildDynamicPopupString(std::string& items) override {
        items = "None";
        items += "|";
        items += "Pixel Chooser";
        items += "|";
        items += "EndPoint 1";
        items += "|";
        items += "EndPoint 2";
        items += "";
        return 4;
    }
    SInt16 GetNumMotionTrackers() override { return 2; }
    // tracker counts from 0, and a number beyond the last tracker gives 0, the same answer as the
    // choice None.
    UInt32 GetMTApplyParam(UInt32 tracker) override {
        if (tracker >= UInt32(GetNumMotionTrackers()))
            return 0;
        // Tracker 0 reads popup 0x40082F and tracker 1 reads 0x400830, the Apply row of the second
        // tracker in gRows. The two IDs must stay adjacent for this sum to work.
        switch (GetParameterPopup(SInt32(0x40082F + tracker))) {
        case 1:
            return 0x610005;
        case 2:
            return kEndPoint1ID;
        case 3:
            return kEndPoint2ID;
        default:
            return 0;
        }
    }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) override;
    virtual SInt32 GetEffectNumber() const { return 119; }

private:
    void InitParameterMap(ParamDescription& d);
};

void WireRemover::InitParameterMap(ParamDescription& d) {
    // Fills in an ID only when the map lacks it, so an existing descriptor is not replaced.
    auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(id))
            d[id] = descriptor;
    };
    add(kMethodID, ParamDescriptor(0u, 18, false));
    add(kViewID, ParamDescriptor(0u, 18, false));
    // Points are stored as fractions of 0 to 1 in pairs of descriptors, with type 2 for the first
    // ID and 3 for the second.
    add(801, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.25f, 2, 0, 0, 0));
    add(802, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.25f, 3, 0, 0, 0));
    add(803, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.75f, 2, 0, 0, 0));
    add(804, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.75f, 3, 0, 0, 0));
    add(kWidthID, ParamDescriptor(0.0f, 1000.0f, 0.0f, 50.0f, 10.0f, 0, 0));
    add(kFeatheringID, ParamDescriptor(0.0f, 1000.0f, 0.0f, 10.0f, 4.0f, 0, 0));
    add(kNoiseID, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0));
    add(806, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0, 0, 0));
    add(807, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0, 0, 0));
    add(kCenterRelativeID, ParamDescriptor(1u, 17, true));
    add(kTimeOffsetID, ParamDescriptor(-1000.0f, 1000.0f, -10.0f, 10.0f, 0.0f, 0, 0));
    add(kMixID, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0));
    InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 0x40);
}

// Enables just the controls the chosen method has a use for: noise for Cover, time offset and
// clone centre for Clone, none of these for Mask. Each case sets all four, because the previous
// method may have left any of them in the other state.
void WireRemover::SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) {
    auto* method = dynamic_cast<AEPopupControl*>(GetControl(GetControlNumber(kMethodID)));
    if (!method)
        return;
    auto on = [&](SInt32 id) { EnableControl(GetControlNumber(id), params, suite, nullptr); };
    auto off = [&](SInt32 id) { DisableControl(GetControlNumber(id), params, suite, false); };
    switch (method->GetChoice()) {
    case kMethodCover:
        on(kNoiseID);
        off(kTimeOffsetID);
        off(kCloneCenterID);
        off(kCenterRelativeID);
        break;
    case kMethodMask:
        off(kTimeOffsetID);
        off(kNoiseID);
        off(kCloneCenterID);
        off(kCenterRelativeID);
        break;
    case kMethodClone:
        on(kTimeOffsetID);
        on(kCloneCenterID);
        on(kCenterRelativeID);
        off(kNoiseID);
        break;
    default:
        break;
    }
}

void WireRemover::RenderCore(const PixWorld& src, PixWorld& dst) {
    WireScan s;
    s.method = GetIntParam(kMethodID);
    s.preview = GetIntParam(kViewID) == 1;
    s.end1 = GetDPointParam(kEndPoint1ID);
    s.end2 = GetDPointParam(kEndPoint2ID);
    const ShortPoint cloneCenter = GetPointParam(kCloneCenterID);
    const bool relative = GetBoolParam(kCenterRelativeID);
    // Width and feathering shrink with the preview: at a factor of 0.5 a width of 10 becomes 5.
    // Both use the horizontal factor.
    s.width = GetFloatParam(kWidthID) * mDownsampleX;
    s.feathering = GetFloatParam(kFeatheringID) * mDownsampleX;
    s.noise = GetPercentParam(kNoiseID) * kNoiseScale;
    const float offset = GetFloatParam(kTimeOffsetID);
    // Rounds to the nearest whole frame, halves away from zero: 2.5 gives 3 and -2.5 gives -3. The
    // cast cuts toward zero, so adding 0.5 to a negative offset would turn -2.5 into -2.
    const SInt32 frameOffset = SInt32(offset >= 0.0f ? offset + 0.5f : offset - 0.5f);
    const float mix = GetPercentParam(kMixID);
    s.highQuality = !IsDraftMode();

    // Copied before the test below, so the early return still leaves a complete frame. The width
    // tested there is the downsampled one.
    dst.Duplicate(src);
    if (mix > 0.9995f || s.width < 0.05f)
        return;
    const ShortRect box = ArbRectangle(s.end1, s.end2, s.width).boundingBox();
    CloneOffset(box, cloneCenter, relative, mDestWidth, mDestHeight, s.dv, s.dh);
    // Declared outside the if because clone points into this layer's pixels; the layer has to live
    // until ScanWire has finished.
    std::unique_ptr<ShellLayer> cloneFrame;
    const PixWorld* clone = nullptr;
    if (s.method == kMethodClone) {
        // The current frame number plus the rounded offset: tick 3000 with a step of 100 is frame
        // 30, and an offset of -2 asks for frame 28.
        const SInt32 frame = GetTickCount() / GetTimeStep() + frameOffset;
        cloneFrame.reset(new ShellLayer(this, 0, SInt16(src.Height()), SInt16(src.Width()),
                                        float(frame), false));
        // An error status left after the checkout ends the render as an exception, and cloneFrame
        // releases the layer on the way out.
        if (const SInt16 status = GetErrorStatus())
            throw long(status);
        // A frame the host has no pixels for leaves the scanned pixels.
        if (cloneFrame->IsCheckedOut())
            clone = &cloneFrame->GetPixWorldParam();
    }
    // clone stays null for Cover and Mask, and for Clone when no frame was checked out.
    ScanWire(s, src, clone, dst, &mProgress);
    // The source is mixed in last, over the finished scan. A mix of 0 passes 1, which keeps the
    // full effect.
    BlendFrames(dst, src, 1.0f - mix);
}

} // namespace

} // namespace WireRemoverNS

// A failed allocation is reported as a null pointer instead of an exception.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) WireRemoverNS::WireRemover;
}

ZKT_END_NAMESPACE
