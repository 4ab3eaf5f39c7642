/*
 * Builds and reads the controls that blend effects share for placing a mix layer in 3D and for
 * mixing back. An effect creates the control groups while it sets up its parameters, and at render
 * time asks for the mix layer to be drawn into an image the size of the source. That drawing is
 * steered through the shell's key frame, which receives the crop and edge values before the DVE is
 * built from it. Popup choices pass through range-checked conversions, so an odd choice falls back
 * to a plain mode.
 */
#include "MixLayerGeometry.h"

#include "distortion/common/DVELayerEffect.h"
#include "EffectFrame.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "params/KeyFrame.h"
#include "platform/Handles.h"
#include "render/layers3d/DVE.h"

ZKT_BEGIN_NAMESPACE

namespace mixlayer {

namespace {
// The DVE's key frame IDs: the crop fractions, the edge blends (left, top,
// right, bottom) and the blend corner shape (1: square).
constexpr uint32_t kCropLeft = 24, kCropTop = 25, kCropRight = 26, kCropBottom = 27;
// The Blend slider is created with parameter 28, the same as kBlendLeft, which is why
// PlaceMixLayer can read the blend back from the left edge.
constexpr uint32_t kBlendLeft = 28, kBlendTop = 29, kBlendRight = 30, kBlendBottom = 31;
constexpr uint32_t kBlendCorners = 0x801;

const AEPointControl* Point(FilterShell& shell, SInt32 index) {
    // A control that is absent or of another type gives null, and the caller then substitutes a
    // default corner.
    return dynamic_cast<const AEPointControl*>(shell.GetControl(index));
}
} // namespace

// The position of an item is its CompositeApplyMode value, counted from 0, so Multiply is 3.
// Items, that enum and kApplyModeCount have to change together.
const char* const kApplyModeItems =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";

PixelApplyMode ApplyModeOf(FilterShell& shell, SInt32 index) {
    const SInt32 choice = effectframe::Choice(shell, index);
    // The check comes before the cast so that ConvertCompositeApplyMode sees only 0 to 26; -1 or
    // 27 ends as Normal.
    if (choice < 0 || choice >= kApplyModeCount)
        return ePixelApplyNormal;
    return ConvertCompositeApplyMode(CompositeApplyMode(choice));
}

MixBackType MixBackTypeOf(FilterShell& shell) {
    const SInt32 choice = effectframe::Choice(shell, kCtlMixBackMode);
    return choice == kMixBackChooser ? eMixBackFromPixelChooser
           : choice == kMixBackAlpha ? eMixBackFromAlpha
                                     : eMixBackConstant;
}

SInt32 InitMixLayerGeometricsParamObjects(FilterShell& shell) {
    shell.SetControl(kCtlApplyGeometrics,
                     new AECheckboxControl(kCtlApplyGeometrics, "Apply Geometrics to Mix Layer", "",
                                           0, -1, 0, 0, false));
    shell.SetControl(kCtlGroupStart,
                     new AEGroupStartControl(kCtlGroupStart, "Mix Layer Geometrics"));
    shell.SetControl(kCtlSourceOpaque, new AECheckboxControl(kCtlSourceOpaque, "Source Opaque",
                                                             "Opaque", 0, -1, 0, 0, false));
    shell.SetControl(kCtlLockScale, new AECheckboxControl(kCtlLockScale, "Lock to Scale X", "Lock",
                                                          1, -1, 0, 0, false));
    shell.SetControl(kCtlScaleX, new AEFixSliderControl(kCtlScaleX, "Scale X", 1, 0, nullptr,
                                                        nullptr, 0, nullptr, false));
    // Scale Y is linked to Scale X and to the lock, both fetched back from the shell, so those two
    // have to be set before it.
    auto* lock = dynamic_cast<AECheckboxControl*>(shell.GetControl(kCtlLockScale));
    shell.SetControl(kCtlScaleY,
                     new AEFixSliderControl(kCtlScaleY, "Scale Y", 2, 0,
                                            shell.GetControl(kCtlScaleX), lock, 0, nullptr, false));
    shell.SetControl(kCtlPosition,
                     new AEPointControl(kCtlPosition, "Position XY", 4, 5, 1, nullptr, nullptr, 0));
    // The default precision is shared by controls made later, so it is raised to 2 for Position Z
    // alone and put back to 1 right after.
    AEControl::SetDefaultPrecision(2);
    shell.SetControl(kCtlPositionZ, new AEFixSliderControl(kCtlPositionZ, "Position Z", 20, 0,
                                                           nullptr, nullptr, 0, nullptr, false));
    AEControl::SetDefaultPrecision(1);
    shell.SetControl(kCtlTumble, new AEAngleControl(kCtlTumble, "Tumble", 7, nullptr, 0));
    shell.SetControl(kCtlSpin, new AEAngleControl(kCtlSpin, "Spin", 8, nullptr, 0));
    shell.SetControl(kCtlRotate, new AEAngleControl(kCtlRotate, "Rotate", 6, nullptr, 0));
    // The corners start at (0, 0) and (1, 1), which amounts to no crop.
    shell.SetControl(kCtlCropTopLeft,
                     new AECustomPointControl(kCtlCropTopLeft, "Crop Top-Left", 0.0f, 0.0f, 0, 0));
    shell.SetControl(
        kCtlCropBottomRight,
        new AECustomPointControl(kCtlCropBottomRight, "Crop Bot-Right", 1.0f, 1.0f, 0, 0));
    shell.SetControl(kCtlBlend,
                     new AEFixPercentSliderControl(kCtlBlend, "Blend", 28, 0.0f, nullptr, nullptr));
    return shell.SetControl(kCtlGroupEnd, new AEGroupEndControl(kCtlGroupEnd));
}

void InitMixBackParamObjects(FilterShell& shell) {
    constexpr SInt32 kSupervise = 0x40;
    shell.SetControl(kCtlEnableMixBack, new AECheckboxControl(kCtlEnableMixBack, "Enable Mix Back",
                                                              "", 1, -1, 0, 0, false));
    auto* mode = new AEPopupControl(kCtlMixBackMode, 1, "Mix Back",
                                    "Slider|PixelChooser|Original Alpha", 3, 1, -1);
    // The flag is added to those the popup already has, so none of them is lost.
    mode->SetParamFlags(mode->GetParamFlags() | kSupervise);
    shell.SetControl(kCtlMixBackMode, mode);
    // Both sliders run from -100 to 100 and start at 0. The double name of the first is
    // provisional: SuperviseMixBack renames it to suit the popup's choice.
    for (SInt32 index : {SInt32(kCtlMixBack), SInt32(kCtlMixBackMax)})
        shell.SetControl(
            index, new AECustomFixSliderControl(
                       index, index == kCtlMixBack ? "Mix Back/Mix Back Min" : "Mix Back Max",
                       -100.0f, 100.0f, -100.0f, 100.0f, 0.0f, 1, nullptr, nullptr, 0, false));
}

void SizeLikeSource(const PixWorld& src, PixWorld& image) {
    image.Size(src.Box());
    if (!image.Valid()) {
        // MemError may report 0 although no pixels were obtained, so the fallback keeps the
        // exception from carrying a success code.
        const SInt32 code = MemError();
        throw LException(code != 0 ? code : -108);
    }
}

void PlaceMixLayer(FilterShell& shell, const PixWorld& src, const PixWorld& mixSource,
                   PixWorld& mixImage) {
    SizeLikeSource(src, mixImage);
    // The layer need not cover the whole image, so whatever it leaves open has to be transparent
    // beforehand.
    mixImage.Fill(EnginePixel(EnginePixel::Transparent), shell.GetHost());

    KeyFrame& key = shell.GetKeyFrame();
    const AEPointControl* topLeft = Point(shell, kCtlCropTopLeft);
    const AEPointControl* bottomRight = Point(shell, kCtlCropBottomRight);
    key.SetParam(kCropLeft, topLeft ? topLeft->GetFloatX() : 0.0f);
    key.SetParam(kCropTop, topLeft ? topLeft->GetFloatY() : 0.0f);
    // The corner is a position, but the crop is measured inwards from the right and bottom edges.
    // A corner at (0.75, 0.9) crops 0.25 on the right and 0.1 at the bottom, and a missing control
    // crops nothing.
    key.SetParam(kCropRight, 1.0f - (bottomRight ? bottomRight->GetFloatX() : 1.0f));
    key.SetParam(kCropBottom, 1.0f - (bottomRight ? bottomRight->GetFloatY() : 1.0f));
    // All four edges blend alike.
    const float blend = key.GetParam(kBlendLeft);
    key.SetParam(kBlendTop, blend);
    key.SetParam(kBlendBottom, blend);
    key.SetParam(kBlendRight, blend);
    ParameterValue square;
    square.SetLong(1);
    key.SetParamValue(kBlendCorners, square);

    // The crop, blend and corner parameters must be set by now, as the DVE is built from this key
    // frame.
    DVE dve(shell.GetHost(), key, shell.GetMatrix(false), mixImage, false);
    dvelayer::DrawLayer(dve, mixSource, shell.IsChecked(kCtlSourceOpaque));
}

SInt32 SuperviseMixBack(AEPixelChooserFilter& shell) {
    // The qualified call bypasses virtual dispatch. An effect whose own override calls
    // SuperviseMixBack would otherwise be entered again without end.
    shell.AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
    effectframe::Supervision supervision(shell);
    const PF_ParamUtilsSuite1* suite = supervision.Suite();
    if (!suite)
        return 0;
    // A constant mix back needs one value, so the maximum is greyed and the first slider is
    // plainly named. The other two sources use a range, so both sliders are live and named as its
    // ends.
    if (MixBackTypeOf(shell) == eMixBackConstant) {
        shell.EnableControl(kCtlMixBack, supervision.Copies(), suite, "Mix Back");
        shell.DisableControl(kCtlMixBackMax, supervision.Copies(), suite, true);
    } else {
        shell.EnableControl(kCtlMixBack, supervision.Copies(), suite, "Mix Back Min");
        shell.EnableControl(kCtlMixBackMax, supervision.Copies(), suite, "Mix Back Max");
    }
    return supervision.Result();
}

} // namespace mixlayer

ZKT_END_NAMESPACE
