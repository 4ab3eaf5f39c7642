// One layer placed in 3D: scaled, moved, tumbled, spun and rotated about a
// pivot and seen through a camera, cropped with soft edges, bordered and
// shadowed, lit by up to three lights and motion-blurred from snapshots of
// its own key frames.
#include "distortion/common/DVELayerEffect.h"
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"

#include <array>
#include <string>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace DVEFilterNS {

namespace {

using namespace dvelayer;

// Indices 0 to 50 belong to the layer as a whole, and three light groups of 16 follow: 51 + 3 * 16
// = 99.
constexpr SInt32 kControlCount = 99;

// The host parameter IDs by control index.
constexpr std::array<SInt32, kControlCount> MakeControlIDs() {
    // The table is worked out at compile time. The tests run in order, so a branch such as i <= 36
    // only sees indices that the ones above let through, here 27 to 36.
    std::array<SInt32, kControlCount> ids{};
    for (SInt32 i = 0; i < kControlCount; ++i) {
        // Host IDs follow the index up to 26, except that 21 and 22 change places. Then 27 to 36
        // become 80 to 89, 37 becomes 102, 38 to 49 become 90 to 101, and 50 to 98 become 27 to
        // 75. No ID comes up twice, and a new control must keep it so.
        if (i <= 20 || (i >= 23 && i <= 26))
            ids[size_t(i)] = i;
        else if (i == 21)
            ids[size_t(i)] = 22;
        else if (i == 22)
            ids[size_t(i)] = 21;
        else if (i <= 36)
            ids[size_t(i)] = i + 53;
        else if (i == 37)
            ids[size_t(i)] = 102;
        else if (i <= 49)
            ids[size_t(i)] = i + 52;
        else
            ids[size_t(i)] = i - 23;
    }
    return ids;
}
constexpr std::array<SInt32, kControlCount> kControlIDs = MakeControlIDs();

// The host IDs of the value controls, for hosts that check parameters out
// by list.
constexpr SInt32 kCheckOutControls[] = {6,  7,  8,  9,  10, 11, 12, 16, 17, 18, 19, 24,  81, 82, 85,
                                        86, 87, 88, 92, 93, 94, 95, 96, 97, 98, 99, 100, 27, 31, 32,
                                        33, 34, 35, 36, 37, 38, 39, 42, 47, 48, 49, 50,  51, 52, 53,
                                        54, 55, 58, 63, 64, 65, 66, 67, 68, 69, 70, 71,  74, -1};

// Control indices, not host IDs: the crop's top-left point is index 28 but host ID 81. The last
// entry is no index but the distance from one light's controls to the next.
enum : SInt32 {
    kCtlLockPivot = 15,
    kCtlPivot = 16,
    kCtlPivotZ = 17,
    kCtlMotionBlurFirst = 21,
    kCtlCropTopLeft = 28,
    kCtlCropBottomRight = 29,
    kCtlBlendCorners = 30,
    kCtlLockBlend = 31,
    kCtlBlendLeft = 32,
    kCtlDropShadowOn = 37,
    kCtlBorderCorners = 39,
    kCtlAmbient = 50,
    kCtlLightFirst = 51,
    kLightControls = 16
};

// A light group's controls from its first.
enum LightOffset : SInt32 {
    // Offsets are added to 51 + 16 * n, with n counted from 0, so the second light's intensity is
    // control 51 + 16 + 7 = 74. Offsets 1 and 15 are the start and end of the group and are
    // written as numbers in InitLightControls.
    kLightOn = 0,
    kLightType = 2,
    kLightSource = 3,
    kLightSourceZ = 4,
    kLightTarget = 5,
    kLightWidth = 6,
    kLightIntensity = 7,
    kLightSpecular = 8,
    kLightColour = 9,
    kLightFalloff = 10,
    kLightSweep = 11,
    kLightPointAtSource = 12,
    kLightApplyMode = 13,
    kLightApplyMix = 14
};

// The dictionary IDs of one light and where its points start.
struct LightIDs {
    // Most of these IDs rise by 14 from light to light, but the sweep IDs rise by 1, so they are
    // listed instead of computed.
    SInt32 sourceZ, width, intensity, specular, colour, falloff, sweep, mix;
    // Horizontal starts only. InitLightControls gives the points a shared height of -0.05, and the
    // six different x values keep them apart.
    float sourceX, targetX;
};
// The values are matched to the fields of LightIDs by order alone, so moving a field means moving
// a column here.
constexpr LightIDs kLights[3] = {{459, 463, 464, 465, 466, 468, 707, 456, 0.05f, 0.1f},
                                 {473, 477, 478, 479, 480, 482, 708, 470, 0.2f, 0.25f},
                                 {487, 491, 492, 493, 494, 496, 709, 484, 0.35f, 0.4f}};

constexpr UInt32 kPivotXID = 9, kPivotYID = 10, kPivotZID = 18;

// Holds 22 entries, the count given to the popup in InitLightControls. The string pieces are
// joined as they stand, so the space at the end of a piece is part of a name such as Hard Light.
const char* const kApplyModes =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency";

} // namespace

// Supplies the controls and the key frame values of a layer placed in 3D; the drawing is left to
// the base class. InitParamObjects builds 99 controls in index order, partly through helpers
// shared by the layer effects. SetKeyFrameValues then copies control values into a key frame for a
// given time. Both reach a light's controls by the same base index and offsets, so a change to the
// layout of a light group has to suit both.
class DVEFilter : public DVELayerEffect {
public:
    DVEFilter() : DVELayerEffect(kStrDVE, kControlIDs.data(), kControlCount, 3, 21) {}

    // No length goes with the list, so the -1 at its end is what marks where it stops. The entries
    // are host IDs, not control indices.
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }
    bool HasAVXDropShadow() override { return false; }

    void InitParamObjects() override {
        // Both are static settings of AEControl and are made first so that the controls built
        // below pick them up.
        AEControl::CollapseControls(true);
        AEControl::SetDefaultPrecision(1);
        InitLayerControls(kStrDVE, 5021);
        InitGeometryControls(*this);
        InitCameraPivotControls();
        InitMotionBlurControls(*this, kCtlMotionBlurFirst);
        InitCropBorderControls();
        // There is one ambient slider for the whole effect. It takes index 50, just ahead of the
        // first light group.
        SetControl(kCtlAmbient, new AEFixSliderControl(kCtlAmbient, "Ambient Light", 53, 0, nullptr,
                                                       nullptr, 0, nullptr, false));
        for (SInt32 n = 0; n < 3; ++n)
            InitLightControls(n);
    }

    void SetKeyFrameValues(KeyFrame& k, float t) override {
        // Options and checkboxes are written without a time. The points, sliders and colours
        // further down are written for time t.
        SetKeyFrameOption(k, 2048, kCtlBorderCorners);
        SetKeyFrameOption(k, kBlendCornersID, kCtlBlendCorners);
        SetKeyFrameCheckbox(k, 2096, kCtlDropShadowOn);
        WriteCrop(*this, k, kCtlCropTopLeft, kCtlCropBottomRight);
        for (SInt32 n = 0; n < 3; ++n) {
            const SInt32 b = kCtlLightFirst + kLightControls * n;
            // These switches and options have IDs that run on by one from light to light: the
            // third light's on switch is 2093, read from control 83.
            SetKeyFrameCheckbox(k, UInt32(2091 + n), b + kLightOn);
            SetKeyFrameOption(k, UInt32(2084 + n), b + kLightType);
            SetKeyFrameCheckbox(k, UInt32(2087 + n), b + kLightPointAtSource);
            SetKeyFrameOption(k, UInt32(2078 + n), b + kLightApplyMode);
        }
        WriteScale(*this, k, t);
        WritePosition(*this, k, t);
        const bool lockPivot = IsChecked(kCtlLockPivot);
        // The pivot's own controls are written first in either case, and the lock below decides
        // whether they stand.
        SetKeyFramePointValue(k, kPivotXID, kPivotYID, kCtlPivot, t);
        SetKeyFrameValue(k, kPivotZID, kCtlPivotZ, 1.0f, t);
        // A locked pivot follows the layer: the position's x, y and z replace the pivot values
        // written just above, so the layer turns about its own position.
        if (lockPivot) {
            k.FlipParamLock(kPivotXID, 1);
            SetKeyFramePointValue(k, kPivotXID, kPivotYID, kCtlPosition, t);
            SetKeyFrameValue(k, kPivotZID, kCtlPositionZ, 1.0f, t);
        } else {
            // Unlocked, the lock is cleared on all three parameters before the pivot's own values
            // go in.
            for (UInt32 id : {kPivotXID, kPivotYID, kPivotZID})
                k.FlipParamLock(id, 0);
            SetKeyFramePointValue(k, kPivotXID, kPivotYID, kCtlPivot, t);
            SetKeyFrameValue(k, kPivotZID, kCtlPivotZ, 1.0f, t);
        }
        // Puts the position in again once the pivot values and locks are settled, so its last
        // write comes after them.
        WritePosition(*this, k, t);
        for (SInt32 n = 0; n < 3; ++n)
            SetKeyFrameColor(k, UInt32(kLights[n].colour),
                             kCtlLightFirst + kLightControls * n + kLightColour, t);
        // Derives a second value from the light's width: 50 gives 1. The width is read back from
        // the key frame, not from the control, so it must already be there when this loop runs.
        for (SInt32 n = 0; n < 3; ++n)
            k.SetParam(UInt32(710 + n), k.GetParam(UInt32(kLights[n].width)) * 0.02f);
        for (SInt32 n = 0; n < 3; ++n) {
            const SInt32 b = kCtlLightFirst + kLightControls * n;
            // Each light has a block of IDs 14 apart, with the source at first and first + 1 and
            // the target at first + 3 and first + 4. For the second light that is 471, 472, 474
            // and 475; the 473 between them is its source Z in kLights.
            const UInt32 first = UInt32(457 + 14 * n);
            SetKeyFramePointValue(k, first, first + 1, b + kLightSource, t);
            SetKeyFramePointValue(k, first + 3, first + 4, b + kLightTarget, t);
        }
        // Like the width, the falloff is read back from the key frame and must be there first.
        // Half of it goes under an ID of its own, so 10 is stored as 5 and the first value stays
        // unchanged.
        for (SInt32 n = 0; n < 3; ++n)
            k.SetParam(UInt32(547 + n), k.GetParam(UInt32(kLights[n].falloff)) * 0.5f);
    }

private:
    void InitCameraPivotControls() {
        SetControl(14, new AEGroupStartControl(14, "Camera/Pivot"));
        SetControl(kCtlLockPivot,
                   new AECheckboxControl(kCtlLockPivot, 0, "Lock Pivot", "Lock to Center", 1, -1));
        SetControl(kCtlPivot, new AEPointControl(kCtlPivot, "Pivot XY", kPivotXID, kPivotYID, 1,
                                                 nullptr, nullptr, 0));
        // Depth sliders show two decimals. Each change is undone right after the control is built,
        // because the setting would carry over to those that follow.
        AEControl::SetDefaultPrecision(2);
        SetControl(kCtlPivotZ, new AEFixSliderControl(kCtlPivotZ, "Pivot Z", kPivotZID, 0, nullptr,
                                                      nullptr, 0));
        AEControl::SetDefaultPrecision(1);
        SetControl(18, new AEPointControl(18, "Camera XY", 40, 41, 1, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(2);
        SetControl(19, new AEFixSliderControl(19, "Camera Z", 42, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
        SetControl(20, new AEGroupEndControl(20));
    }

    void Slider(SInt32 index, const char* name, SInt32 id) {
        SetControl(index, new AEFixSliderControl(index, 1, name, id, 0, nullptr, nullptr, 0));
    }

    void InitCropBorderControls() {
        SetControl(27, new AEGroupStartControl(27, "Crop & Blend"));
        // Starting at 0, 0 and 1, 1 leaves the layer uncropped. The points are built without
        // parameter IDs, and SetKeyFrameValues passes both to WriteCrop.
        SetControl(kCtlCropTopLeft,
                   new AECustomPointControl(kCtlCropTopLeft, "Crop Top-Left", 0.0f, 0.0f, 0, 0));
        SetControl(
            kCtlCropBottomRight,
            new AECustomPointControl(kCtlCropBottomRight, "Crop Bot-Right", 1.0f, 1.0f, 0, 0));
        SetControl(kCtlBlendCorners, new AEPopupControl(kCtlBlendCorners, 1, "Blend Corner Shape",
                                                        "Round|Square", 2, 1, -1));
        // The lock and the left slider must be registered before the loop below, which fetches
        // both by index to tie the other edges to them.
        auto* lock = new AECheckboxControl(kCtlLockBlend, 1, "Lock Blend", "Blend All", 0, -1);
        SetControl(kCtlLockBlend, lock);
        auto* left = new AEFixPercentSliderControl(kCtlBlendLeft, "Blend Left", kBlendLeftID, 0.0f,
                                                   nullptr, nullptr);
        SetControl(kCtlBlendLeft, left);
        static const char* const kEdges[3] = {"Blend Top", "Blend Right", "Blend Bottom"};
        // Top, right and bottom take indices 33 to 35 and the IDs from kBlendTopID on. The names
        // in kEdges must therefore stay in the order of those IDs.
        for (SInt32 i = 0; i < 3; ++i) {
            auto* lockControl = dynamic_cast<AECheckboxControl*>(GetControl(kCtlLockBlend));
            SetControl(kCtlBlendLeft + 1 + i,
                       new AEFixPercentSliderControl(kCtlBlendLeft + 1 + i, kEdges[i],
                                                     SInt32(kBlendTopID) + i, 0.0f,
                                                     GetControl(kCtlBlendLeft), lockControl));
        }
        SetControl(36, new AEGroupEndControl(36));
        // The switch stands ahead of its group, and its host ID, 102, is out of line with its
        // neighbours, which is why MakeControlIDs has a branch for index 37.
        SetControl(kCtlDropShadowOn,
                   new AECheckboxControl(kCtlDropShadowOn, 1, "Drop Shadow On", "", 0, -1));
        SetControl(38, new AEGroupStartControl(38, "Border & Shadow"));
        SetControl(kCtlBorderCorners, new AEPopupControl(kCtlBorderCorners, 1, "Border Corners",
                                                         "Round|Square", 2, 1, -1));
        Slider(40, "Border Width", 11);
        Slider(41, "Border Opacity", 12);
        Slider(42, "Border Softness", 22);
        SetControl(43, new AEColorControl(43, 1, "Border Color", 13));
        // The shadow's parameter IDs, 14 to 17 and 23, are the same ones the cylinder effect uses,
        // and they do not follow the order of the controls.
        Slider(44, "Shadow Distance", 15);
        Slider(45, "Shadow Intensity", 14);
        Slider(46, "Shadow Softness", 23);
        SetControl(47, new AEReferenceAngleControl(47, 1, "Shadow Angle", 16, nullptr));
        SetControl(48, new AEColorControl(48, 1, "Shadow Color", 17));
        SetControl(49, new AEGroupEndControl(49));
    }

    // Takes n from 0 to 2, the rows of kLights, while the names shown count from 1. The 16
    // controls go in at b to b + 15.
    void InitLightControls(SInt32 n) {
        const LightIDs& ids = kLights[n];
        const SInt32 b = kCtlLightFirst + kLightControls * n;
        const std::string light = std::to_string(n + 1);
        // Sets the precision for one slider and puts it back to 1, so a call cannot affect the
        // controls after it. The joined name lives only until the calling statement ends, so a
        // control has to take its own copy while it is built.
        auto slider = [&](SInt32 offset, const std::string& text, SInt32 id, UInt16 precision) {
            AEControl::SetDefaultPrecision(precision);
            SetControl(b + offset, new AEFixSliderControl(b + offset, text.c_str(), id, 0, nullptr,
                                                          nullptr, 0));
            AEControl::SetDefaultPrecision(1);
        };
        SetControl(b + kLightOn,
                   new AECheckboxControl(b + kLightOn, ("Light " + light + " On").c_str(), "On", 0,
                                         -1, 0, 0));
        SetControl(b + 1, new AEGroupStartControl(b + 1, ("Light " + light).c_str()));
        SetControl(b + kLightType,
                   new AEPopupControl(b + kLightType, ("Light Type " + light).c_str(),
                                      "Diffuse-Specular|Spotlight|Zorov Evazu", 3, 1, -1, false));
        // This point has a start position but no parameter ID. SetKeyFrameValues ties it to its
        // pair of IDs, as it does the target.
        SetControl(b + kLightSource, new AECustomPointControl(
                                         b + kLightSource, ("Source XY Spotlight " + light).c_str(),
                                         ids.sourceX, -0.05f, 1, 0));
        slider(kLightSourceZ, "Source Z Light " + light, ids.sourceZ, 2);
        SetControl(b + kLightTarget, new AECustomPointControl(
                                         b + kLightTarget, ("Target XY Spotlight " + light).c_str(),
                                         ids.targetX, -0.05f, 1, 0));
        slider(kLightWidth, "Width Light " + light, ids.width, 2);
        slider(kLightIntensity, "Intensity Light " + light, ids.intensity, 1);
        slider(kLightSpecular, "Specular Light " + light, ids.specular, 1);
        SetControl(
            b + kLightColour,
            new AEColorControl(b + kLightColour, ("Color Light " + light).c_str(), ids.colour));
        slider(kLightFalloff, "Falloff Light " + light, ids.falloff, 1);
        SetControl(b + kLightSweep,
                   new AEAngleControl(b + kLightSweep, ("Sweep Angle Light " + light).c_str(),
                                      ids.sweep, nullptr, 0));
        SetControl(b + kLightPointAtSource,
                   new AECheckboxControl(b + kLightPointAtSource,
                                         ("Point at Source Light " + light).c_str(), "On", 0, -1, 0,
                                         0));
        // The 22 has to match the number of entries in kApplyModes.
        SetControl(b + kLightApplyMode,
                   new AEPopupControl(b + kLightApplyMode, ("Apply Mode Light " + light).c_str(),
                                      kApplyModes, 22, 1, -1, false));
        slider(kLightApplyMix, "Apply Mix Light " + light, ids.mix, 1);
        // Closes the group opened at b + 1. For the third light this is 83 + 15 = 98, the last
        // index there is.
        SetControl(b + 15, new AEGroupEndControl(b + 15));
    }
};

} // namespace DVEFilterNS

// The nothrow form gives null when there is no memory for the effect, which the caller must be
// ready for.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) DVEFilterNS::DVEFilter;
}

const SInt32 gPluginFilterID = 35;

ZKT_END_NAMESPACE
