// The short DVE: one layer scaled, moved, tumbled, spun and rotated in 3D,
// cropped by two corners with one soft edge amount, and motion-blurred from
// snapshots of its own key frames.
#include "distortion/common/DVELayerEffect.h"
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"

#include <array>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace DVEBasicNS {

namespace {

using namespace dvelayer;

constexpr char kName[] = "ZKT DVE Basic";
constexpr SInt32 kControlCount = 23;

// Control index i has host ID i up to 12, i + 1 from 13 on.
constexpr std::array<SInt32, kControlCount> MakeControlIDs() {
    std::array<SInt32, kControlCount> ids{};
    for (SInt32 i = 0; i < kControlCount; ++i)
        ids[size_t(i)] = i <= 12 ? i : i + 1;
    return ids;
}
constexpr std::array<SInt32, kControlCount> kControlIDs = MakeControlIDs();

constexpr SInt32 kCheckOutControls[] = {6, 7, 8, 9, 10, 11, 12, 18, 21, 22, 23, -1};

enum : SInt32 {
    kCtlMotionBlurFirst = 14,
    kCtlCropTopLeft = 20,
    kCtlCropBottomRight = 21,
    kCtlBlend = 22
};

} // namespace

class DVEShortFilter : public DVELayerEffect {
public:
    DVEShortFilter()
        : DVELayerEffect(kName, kControlIDs.data(), kControlCount, 10, kCtlMotionBlurFirst) {}

    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }

    void InitParamObjects() override {
        AEControl::CollapseControls(true);
        AEControl::SetDefaultPrecision(1);
        InitLayerControls(kName, 5161);
        InitGeometryControls(*this);
        InitMotionBlurControls(*this, kCtlMotionBlurFirst);
        SetControl(kCtlCropTopLeft,
                   new AECustomPointControl(kCtlCropTopLeft, "Crop Top-Left", 0.0f, 0.0f, 0, 0));
        SetControl(
            kCtlCropBottomRight,
            new AECustomPointControl(kCtlCropBottomRight, "Crop Bot-Right", 1.0f, 1.0f, 0, 0));
        SetControl(kCtlBlend, new AEFixPercentSliderControl(kCtlBlend, "Blend", kBlendLeftID, 0.0f,
                                                            nullptr, nullptr));
    }

    void SetKeyFrameValues(KeyFrame& k, float t) override {
        WriteCrop(*this, k, kCtlCropTopLeft, kCtlCropBottomRight);
        // One blend amount for all four edges, with square corners.
        const float blend = k.GetParam(kBlendLeftID);
        k.SetParam(kBlendTopID, blend);
        k.SetParam(kBlendBottomID, blend);
        k.SetParam(kBlendRightID, blend);
        k.SetOption(kBlendCornersID, 1);
        WriteScale(*this, k, t);
        WritePosition(*this, k, t);
    }
};

} // namespace DVEBasicNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) DVEBasicNS::DVEShortFilter;
}

const SInt32 gPluginFilterID = 36;

ZKT_END_NAMESPACE
