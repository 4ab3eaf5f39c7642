// A second layer mixed into the source channel by channel through one of 27
// apply modes, with brightness and contrast per channel, an optional 3D
// placement of the mix layer and a mix back, under the pixel chooser.
#include "EffectFrame.h"
#include "colour/common/MixLayerGeometry.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/RGBMix.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace RGBBlendFilterNS {

namespace {
// Host IDs by control index, not in control order: control 18 has ID 3 and control 27 has ID 9.
// Moving an entry would tie a control to another control's ID.
constexpr SInt32 kOwnIDs[] = {0,  1,  2,  27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                              37, 39, 40, 41, 38, 3,  4,  5,  6,  7,  8,  20, 21,
                              25, 9,  11, 12, 13, 42, 16, 17, 18, 26, 22, 23, 24};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
static_assert(kOwnCount == 39, "39 own controls");

// Indices 3 to 17 and 35 to 38 have no name here; geometry and mix-back controls are reached
// through mixlayer's own constants. Each green and blue index must directly follow its red one,
// because InitLockedSliders computes them as red + 1 and red + 2.
enum Control : SInt32 {
    kCtlMixLayer = 2,
    kCtlOrder = 18,
    kCtlLockMix = 19,
    kCtlRedMix = 20,
    kCtlGreenMix = 21,
    kCtlBlueMix = 22,
    kCtlAlphaMix = 23,
    kCtlApplyMode = 24,
    kCtlApplyMix = 25,
    kCtlMixFrom = 26,
    kCtlLockBrightness = 27,
    kCtlRedBrightness = 28,
    kCtlGreenBrightness = 29,
    kCtlBlueBrightness = 30,
    kCtlLockContrast = 31,
    kCtlRedContrast = 32,
    kCtlGreenContrast = 33,
    kCtlBlueContrast = 34
};

// A percentage as a weight: x 2.56, truncated toward zero.
UInt32 Weight(float percent) {
    const SInt32 w = TruncToSInt32(std::trunc(double(percent) * 2.56));
    return UInt32(w < 0 ? 0 : w);
}

// x 2.56, rounded half away from zero.
SInt32 Rounded256(float percent) {
    const double v = double(percent) * 2.56;
    return TruncToSInt32(v >= 0 ? v + 0.5 : v - 0.5);
}
} // namespace

class RGBBlendFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    RGBBlendFilter() : SuiteEffect(kStrRGBBlend, kOwnIDs, kOwnCount, 57) {}
    ~RGBBlendFilter() override = default;

    UInt32 GetNumberRTLayersinAVX() const override { return 2; }
    bool HasAVXDropShadow() override { return false; }

    // The order matters: a lock checkbox must be stored before the sliders that look it up, and
    // red before the sliders that take it as master.
    void InitParamObjects() override {
        AEControl::CollapseControls(true);
        AEControl::SetDefaultPrecision(1);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrRGBBlend, 5057, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlMixLayer, new AELayerControl(kCtlMixLayer, "Mix Layer", -1, false));
        mixlayer::InitMixLayerGeometricsParamObjects(*this);
        SetControl(kCtlOrder, new AEPopupControl(kCtlOrder, 1, "Order",
                                                 "Mix On Top|Original On Top", 2, 1, -1));
        SetControl(kCtlLockMix,
                   new AECheckboxControl(kCtlLockMix, 0, "Lock Mix", "Lock Colors to Red", 0, -1));
        InitLockedSliders(kCtlLockMix, kCtlRedMix, "Red Mix", "Green Mix", "Blue Mix", 0.0f, 100.0f,
                          50.0f);
        // Both were stored by the calls above and are fetched back so that alpha can be built with
        // the same lock and master as green and blue.
        AECheckboxControl* lock = LockAt(kCtlLockMix);
        AEControl* master = GetControl(kCtlRedMix);
        SetControl(kCtlAlphaMix,
                   new AECustomFixSliderControl(kCtlAlphaMix, "Alpha Mix", 0.0f, 100.0f, 0.0f,
                                                100.0f, 100.0f, 1, master, lock, 0, false));
        AEControl* green = GetControl(kCtlGreenMix);
        AEControl* blue = GetControl(kCtlBlueMix);
        AEControl* alpha = GetControl(kCtlAlphaMix);
        // Green, blue and alpha each name the other two as second and third slave. The pointers
        // are used without a null test, so the three sliders must exist by now.
        green->Set2ndSlaveControl(blue);
        green->Set3rdSlaveControl(alpha);
        blue->Set2ndSlaveControl(green);
        blue->Set3rdSlaveControl(alpha);
        alpha->Set2ndSlaveControl(blue);
        alpha->Set3rdSlaveControl(green);

        SetControl(kCtlApplyMode,
                   new AEPopupControl(kCtlApplyMode, 1, "Apply Mode", mixlayer::kApplyModeItems,
                                      mixlayer::kApplyModeCount, 1, -1));
        SetControl(kCtlApplyMix,
                   new AECustomFixSliderControl(kCtlApplyMix, "Apply Mix", 0.0f, 100.0f, 0.0f,
                                                100.0f, 100.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlMixFrom,
                   new AEPopupControl(kCtlMixFrom, 1, "Mix From", mixlayer::kApplyModeItems,
                                      mixlayer::kApplyModeCount, 1, -1));

        SetControl(
            kCtlLockBrightness,
            new AECheckboxControl(kCtlLockBrightness, 0, "Lock Brightness", "Lock to Red", 0, -1));
        InitLockedSliders(kCtlLockBrightness, kCtlRedBrightness, "Red Brightness",
                          "Green Brightness", "Blue Brightness", -100.0f, 100.0f, 0.0f);
        // Needed after InitLockedSliders, which sets master and lock but does not link green and
        // blue to each other.
        PairSlaves(kCtlGreenBrightness, kCtlBlueBrightness);
        SetControl(kCtlLockContrast, new AECheckboxControl(kCtlLockContrast, 0, "Lock Contrast",
                                                           "Lock to Red", 0, -1));
        InitLockedSliders(kCtlLockContrast, kCtlRedContrast, "Red Contrast", "Green Contrast",
                          "Blue Contrast", -100.0f, 100.0f, 0.0f);
        PairSlaves(kCtlGreenContrast, kCtlBlueContrast);

        mixlayer::InitMixBackParamObjects(*this);
        InitPixelChooserParamObjects(0);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        return mixlayer::SuperviseMixBack(*this);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        CompositeDataBlock data;
        // The four mixes become whole weights out of 256, while brightness and contrast go on as
        // the sliders' own float values.
        data.fRedMix = Weight(Value(kCtlRedMix));
        data.fGreenMix = Weight(Value(kCtlGreenMix));
        data.fBlueMix = Weight(Value(kCtlBlueMix));
        data.fAlphaMix = Weight(Value(kCtlAlphaMix));
        data.fRedBrightness = Value(kCtlRedBrightness);
        data.fGreenBrightness = Value(kCtlGreenBrightness);
        data.fBlueBrightness = Value(kCtlBlueBrightness);
        data.fRedContrast = Value(kCtlRedContrast);
        data.fGreenContrast = Value(kCtlGreenContrast);
        data.fBlueContrast = Value(kCtlBlueContrast);
        // The alpha mix is never locked.
        if (Checked(kCtlLockMix))
            data.fGreenMix = data.fBlueMix = data.fRedMix;
        // The locks work by overwriting what was just read, so they must follow the reads above:
        // red contrast 20 with green -10 becomes 20 for both.
        if (Checked(kCtlLockContrast))
            data.fGreenContrast = data.fBlueContrast = data.fRedContrast;
        if (Checked(kCtlLockBrightness))
            data.fGreenBrightness = data.fBlueBrightness = data.fRedBrightness;

        Host* host = GetHost();
        KeyFrame keyFrame(host);
        // The keyframe must hold the chooser settings before PixelChooserSetup reads it, and the
        // setup must exist before the choosers are built from it.
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;

        // Checked back in by its destructor on every way out, exceptions
        // included.
        const bool geometry = IsChecked(mixlayer::kCtlApplyGeometrics);
        // The layer is asked for at the source's size, unless geometry is on; then both sizes are
        // passed as 0 and PlaceMixLayer does the fitting.
        ShellLayer layer(this, kCtlMixLayer, geometry ? 0 : SInt16(src.Height()),
                         geometry ? 0 : SInt16(src.Width()));
        bool layerUsed = layer.IsCheckedOut();

        data.fMixToApplyMode = mixlayer::ApplyModeOf(*this, kCtlMixFrom);
        data.fMixApplyMode = mixlayer::ApplyModeOf(*this, kCtlApplyMode);
        data.fApplyMix = Weight(Value(kCtlApplyMix));
        // Tested after truncation, so a small setting counts as none: 0.3 percent is 0.768 and
        // becomes 0. The Mix From mode then takes the place of the apply mode.
        if (data.fApplyMix == 0)
            data.fMixApplyMode = data.fMixToApplyMode;
        // Choices count from 0, so 1 is the second item, Original On Top.
        const bool originalOnTop = effectframe::Choice(*this, kCtlOrder) == 1;

        PixWorld mixImage;
        // With no layer and no geometry the source is copied, so the mix runs against the source
        // itself instead of an empty image.
        if (!layerUsed && !geometry) {
            mixlayer::SizeLikeSource(src, mixImage);
            src.CopyTo(mixImage, nullptr);
        }
        if (geometry) {
            mixlayer::PlaceMixLayer(*this, src, layerUsed ? layer.GetPixWorldParam() : src,
                                    mixImage);
            // Cleared so that the line below picks the placed result in mixImage rather than the
            // raw layer.
            layerUsed = false;
        }
        // Only a reference, either into the checked-out layer or to mixImage; both live until
        // Render returns, so the mixer can use it.
        const PixWorld& mix = layerUsed ? layer.GetPixWorldParam() : mixImage;

        const SInt32 mixBack = Rounded256(Value(mixlayer::kCtlMixBack));
        // The mix-back value is stored twice, as a whole number here and as the float lower limit
        // below. Both come from Rounded256, so a negative setting stays negative.
        data.fMixWithOriginal = mixBack;
        data.fMixBackType = mixlayer::MixBackTypeOf(*this);
        data.fMixBackMin = float(mixBack);
        data.fMixBackMax = float(Rounded256(Value(mixlayer::kCtlMixBackMax)));
        if (!IsChecked(mixlayer::kCtlEnableMixBack))
            data.fMixBackMin = data.fMixBackMax = 0.0f;

        // When the choosers themselves are to be viewed, the mask is drawn into dst and the blend
        // is skipped.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        // The order popup only swaps the two roles; src is still passed separately as the first
        // argument, whichever image is on top.
        const PixWorld& background = originalOnTop ? mix : src;
        const PixWorld& foreground = originalOnTop ? src : mix;
        RGBMix mixer(src, background, foreground, dst, data, 2, choosers.GetPixelChooserList());
        mixer.SetHost(host);
        mixer.Render(nullptr);
        return 0;
    }

private:
    float Value(SInt32 index) { return effectframe::FloatValue(*this, index); }
    // Gives false when the control does not exist, so a missing lock leaves the channels separate.
    bool Checked(SInt32 index) {
        const AEControl* control = GetControl(index);
        return control && control->GetBooleanValue();
    }
    // Null if the index is empty or holds something other than a checkbox.
    AECheckboxControl* LockAt(SInt32 index) {
        return dynamic_cast<AECheckboxControl*>(GetControl(index));
    }

    // The red slider, then green and blue with red as master under the lock.
    void InitLockedSliders(SInt32 lockIndex, SInt32 red, const char* redName, const char* greenName,
                           const char* blueName, float lo, float hi, float def) {
        SetControl(red, new AECustomFixSliderControl(red, redName, lo, hi, lo, hi, def, 1, nullptr,
                                                     nullptr, 0, false));
        const char* names[2] = {greenName, blueName};
        for (SInt32 k = 0; k < 2; ++k) {
            // The lock is looked up by index, so the checkbox must be stored before this call;
            // otherwise green and blue are built with a null lock.
            AECheckboxControl* lock = LockAt(lockIndex);
            AEControl* master = GetControl(red);
            SetControl(red + 1 + k,
                       new AECustomFixSliderControl(red + 1 + k, names[k], lo, hi, lo, hi, def, 1,
                                                    master, lock, 0, false));
        }
    }
    // Links both ways, and both controls must exist, as neither pointer is tested.
    void PairSlaves(SInt32 a, SInt32 b) {
        GetControl(a)->Set2ndSlaveControl(GetControl(b));
        GetControl(b)->Set2ndSlaveControl(GetControl(a));
    }
};

} // namespace RGBBlendFilterNS

// Returns null when the allocation fails instead of throwing.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) RGBBlendFilterNS::RGBBlendFilter;
}

const SInt32 gPluginFilterID = 21;

ZKT_END_NAMESPACE
