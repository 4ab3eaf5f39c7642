// A burst of coloured rays from a centre point, moved by a location layer
// and dimmed or tinted by an obscuration layer, then drawn, blurred and
// combined with the source by the ray renderer.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "RaysParameters.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "render/lightrays/RayCompositing.h"
#include "render/lightrays/RayGeometry.h"
#include "render/rays/RayBurstRenderer.h"
#include "render/rays/RaysParams.h"
#include "shell/RayBurstSupervision.h"
#include "shell/ShellLayer.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace AERayBurstFilterNS {

namespace {

using namespace rays;

constexpr char kName[] = "ZKT Rays";
// Render returns this value when RenderRays reports true, and 0 otherwise.
constexpr SInt32 kUserCancelled = 517;

// The controls whose change reshapes the panel.
constexpr SInt32 kSupervisors[] = {kShapeID,
                                   kGradientTypeID,
                                   kUseRayColorsForGlowID,
                                   kUseRayFocusForGlowID,
                                   kSplitVarianceTypeID,
                                   kUniformAngularFocusID,
                                   kObscurationTypeID,
                                   kLocationTypeID,
                                   kCompositeOrderID,
                                   0x5D0026,
                                   0x5D0022,
                                   0x5D1022,
                                   0x5D2022,
                                   0x5D1026,
                                   0x5D3022,
                                   0x5D4022,
                                   0x5D5022};

// The controls named by "Gradient Type", radial only or contour only.
constexpr SInt32 kRadialOnly[] = {kGradientRadiusScaleID, kSplitsID,        kSplitWidthID,
                                  kSplitSoftnessID,       kSplitGradientID, kScaleToRayLengthID};
// Labels for kRadialOnly by position: entry i here is the label for id i there. The loop in the
// supervision handler takes its bound from kRadialOnly, so a new id needs a name at the same
// position, or the loop would read past the end of this array.
constexpr const char* kRadialNames[] = {"Gradient Radius Scale", "Ray Splits",
                                        "Split Width",           "Split Softness",
                                        "Split Gradient",        "Scale to Ray Length"};

} // namespace

// Ties the control table and the parameter dictionary to the host shell. Construction fills the
// dictionary, InitParamObjects builds the controls, a change to a supervised control refreshes the
// panel, and Render hands the pictures and the key frame to RayBurstRenderer.
class AERayBurstFilter : public effectframe::SuiteEffect<FilterShell>,
                         public ParamDescriptionOwner {
public:
    AERayBurstFilter() : SuiteEffect(kName, nullptr, 0, 0) { InitRaysParameterMap(GetParamInfo()); }
    ~AERayBurstFilter() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Generators"; }
    SInt16 GetNumberOfParams() const override { return SInt16(kRaysParamRowCount); }
    SInt32 GetMyOutFlags() const override { return 2; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    // Valid indices run from 0 to 110; anything outside gives id 0 instead of a read beyond the
    // table. Index 2, for example, gives kRayCenterXID.
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < kRaysParamRowCount ? RaysParamRows()[index].GetParamID() : 0;
    }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5132, 0, 0));
        // The controls of rows 0 and 1 were made by hand above, so the pointer skips two rows, the
        // first index is 2 and 111 - 2 = 109 rows remain. These three numbers must change
        // together. The table is const, so nothing may write through the cast pointer.
        InitParamObjectArray(const_cast<AEParamInfo*>(RaysParamRows()) + 2, 2,
                             GetNumberOfParams() - 2);
        for (SInt32 id : kSupervisors)
            SuperviseParameterControl(id);
    }

    // Works out the panel from the current values without asking which control changed, so the
    // same pass serves each supervised control. Without the suite it returns 0 before touching the
    // panel.
    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        raysupervision::Panel panel(*this, supervision.Copies(), suite);
        auto on = [&panel](SInt32 id, const char* label) { panel.On(id, label); };
        auto off = [&panel](SInt32 id) { panel.Off(id); };

        // Popup values count from 0, so 1 is "Pinched Taper".
        if (GetParameterPopup(kShapeID) == 1)
            on(kPinchRadiusID, "Pinch Distance");
        else
            off(kPinchRadiusID);

        // Value 0 is "Radial", 1 and 2 are "Contour" and "Hollow Contour". The two center
        // gradients, 3 and 4, match neither test and so switch off both the softness control and
        // the radial set.
        const SInt32 gradient = GetParameterPopup(kGradientTypeID);
        if (gradient == 1 || gradient == 2)
            on(kContourSoftnessID, "Contour Softness");
        else
            off(kContourSoftnessID);
        for (size_t i = 0; i < std::size(kRadialOnly); ++i) {
            if (gradient == 0)
                on(kRadialOnly[i], kRadialNames[i]);
            else
                off(kRadialOnly[i]);
        }

        // A glow that borrows the ray focus has no use for a focus of its own, so the box being
        // checked turns the control off. The glow colours below follow the same pattern.
        if (IsParameterChecked(kUseRayFocusForGlowID))
            off(kGlowFocusID);
        else
            on(kGlowFocusID, "Glow Focus");
        if (IsParameterChecked(kUseRayColorsForGlowID)) {
            off(kGlowInsideColorID);
            off(kGlowOutsideColorID);
        } else {
            on(kGlowInsideColorID, "Glow Inside Color");
            on(kGlowOutsideColorID, "Glow Outside Color");
        }
        panel.FocusFalloffs();
        panel.VarianceValues(kSplitVarianceTypeID, kSplitVarianceSeedID, kSplitVarianceStartID);
        panel.VarianceGroups();

        // The menu position is translated to a composite order first, so the comparison is with
        // the enum and not with a position in the menu.
        if (CompositeOrderFromChoice(GetParameterPopup(kCompositeOrderID), true) ==
            eCompositeAfterRender)
            on(kFinalApplyModeID, "Final Apply Mode");
        else
            off(kFinalApplyModeID);
        // Choice 0 is "Off" here and in the location menu below. RenderRays skips both layers on
        // the same zero test, so panel and picture agree.
        if (GetParameterPopup(kObscurationTypeID) != 0) {
            on(kObscurationLayerID, "Obscuration Layer");
            on(kObscurationRadiusID, "Obscuration Radius");
            on(kObscurationAmountID, "Obscuration Amount");
        } else {
            off(kObscurationLayerID);
            off(kObscurationRadiusID);
            off(kObscurationAmountID);
        }
        if (GetParameterPopup(kLocationTypeID) != 0) {
            on(kLocationLayerID, "Location Layer");
            on(kLocationInfluenceID, "Location Influence");
        } else {
            off(kLocationLayerID);
            off(kLocationInfluenceID);
        }
        return supervision.Result();
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        bool cancelled = false;
        // The lambda stores its result in the captured flag, which stays false if RenderRays
        // leaves by an exception.
        effectframe::WithEngineStatus(*this, [&] { cancelled = RenderRays(source, destination); });
        return cancelled ? kUserCancelled : 0;
    }

private:
    // Render takes a true result as a cancel. The light centre and the obscuration have to reach
    // the renderer before its Render call, which therefore comes last.
    bool RenderRays(const PixWorld& source, const PixWorld& destination) {
        // As a generator the effect is forced to composite choice 0, "Off". This happens before
        // the renderer is built and any parameter is read.
        if (IsGeneratorType())
            SetOption(kCompositeOrderID, 0);
        Host* host = GetHost();
        KeyFrame& keyFrame = GetKeyFrame();
        RayBurstRenderer renderer(host, &keyFrame, source, destination);
        if (IsParameterChecked(kInteractionOnID)) {
            const SInt32 locationType = keyFrame.GetParamValue(kLocationTypeID).GetLong();
            const SInt32 obscurationType = keyFrame.GetParamValue(kObscurationTypeID).GetLong();
            const float influence = keyFrame.GetParamValue(kLocationInfluenceID).GetFloat();
            // An "Off" type or a zero influence avoids the layer checkout. A negative influence is
            // within the slider's range and passes this test.
            if (locationType != 0 && influence != 0) {
                ShellLayer layer(this, GetControlNumber(kLocationLayerID), 0, 0);
                if (layer.IsCheckedOut()) {
                    const PixWorld& picture = layer.GetPixWorldParam();
                    Vector2 centre;
                    ComputeLightCenter(picture, LightCenterType(locationType), centre);
                    // Moves the centre from the layer's pixels to those of the source, with the
                    // two pictures centred on each other. With a layer 200 wide and a source 100
                    // wide the shift is 50, so the layer's middle at 100 lands on the source's
                    // middle at 50.
                    centre.x -= float(picture.Width() - source.Width()) / 2;
                    centre.y -= float(picture.Height() - source.Height()) / 2;
                    renderer.AdjustLightLocation(centre, influence / 100);
                }
            }
            const float amount = keyFrame.GetParamValue(kObscurationAmountID).GetFloat();
            if (obscurationType != 0 && amount != 0) {
                ShellLayer layer(this, GetControlNumber(kObscurationLayerID),
                                 SInt16(source.Height()), SInt16(source.Width()));
                // The radius is a percentage of the destination height: 5 on a height of 480 gives
                // 24.
                const float height = float(destination.Height()) *
                                     keyFrame.GetParamValue(kObscurationRadiusID).GetFloat() / 100;
                // Dividing by the pixel aspect keeps the area round on screen when pixels are not
                // square: a height of 24 at an aspect of 2 gives a width of 12. Without a host the
                // aspect counts as 1.
                const float width = height / (host ? host->GetPixelAspect() : 1.0f);
                if (layer.IsCheckedOut())
                    renderer.ObscureFromLayer(layer.GetPixWorldParam(), width, height);
            }
        }
        return renderer.Render();
    }
};

} // namespace AERayBurstFilterNS

// Gives null when the memory cannot be allocated, so the caller has to test the result; it also
// takes over ownership of the object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) AERayBurstFilterNS::AERayBurstFilter;
}

const SInt32 gPluginFilterID = rays::kRaysFilterID;

ZKT_END_NAMESPACE
