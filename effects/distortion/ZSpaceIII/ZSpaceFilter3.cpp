// Z Space III's identity, control IDs and its 127 controls: the view, the
// container, the scene's shadows, two planes, two spheres and the light.
#include "ZSpaceFilter3.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"

#include <array>

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter3NS {

namespace {

// The control IDs as runs of control indices: first and last index, and
// the ID of the first; within a run the ID rises with the index.
struct IDRun {
    SInt16 first, last, id;
};
constexpr IDRun kIDRuns[] = {
    {0, 11, 0},      {12, 21, 14},    {22, 35, 25},    {36, 37, 136},   {38, 38, 39},
    {39, 39, 125},   {40, 40, 41},    {41, 42, 147},   {43, 44, 42},    {45, 53, 45},
    {54, 55, 138},   {56, 56, 54},    {57, 57, 126},   {58, 58, 56},    {59, 60, 149},
    {61, 62, 57},    {63, 71, 60},    {72, 73, 140},   {74, 79, 71},    {80, 80, 130},
    {81, 81, 127},   {82, 82, 79},    {83, 84, 151},   {85, 86, 80},    {87, 95, 83},
    {96, 97, 142},   {98, 100, 92},   {101, 101, 131}, {102, 102, 128}, {103, 103, 97},
    {104, 105, 153}, {106, 106, 98},  {107, 107, 107}, {108, 109, 111}, {110, 110, 132},
    {111, 111, 113}, {112, 112, 135}, {113, 114, 133}, {115, 116, 115}, {117, 117, 121},
    {118, 121, 117}, {122, 123, 122}, {124, 124, 108}, {125, 125, 110}, {126, 126, 124}};

constexpr std::array<SInt16, kControlCount> MakeControlIDs() {
    std::array<SInt16, kControlCount> ids{};
    for (const IDRun& run : kIDRuns)
        for (SInt16 i = run.first; i <= run.last; ++i)
            ids[size_t(i)] = SInt16(run.id + (i - run.first));
    return ids;
}
constexpr std::array<SInt16, kControlCount> kControlIDs = MakeControlIDs();

constexpr bool RunsCoverEveryIndexOnce() {
    SInt16 next = 0;
    for (const IDRun& run : kIDRuns) {
        if (run.first != next || run.last < run.first)
            return false;
        next = SInt16(run.last + 1);
    }
    return next == kControlCount;
}
static_assert(RunsCoverEveryIndexOnce(), "one ID for every control");

constexpr SInt32 kContainerFlags = 0x100;

constexpr char kViewItems[] = "Effect|Plane 1|Plane 2|Sphere 1|Sphere 2";
constexpr char kShadowsItems[] = "Off|Faster # 1|Faster # 2|Better";
constexpr char kPlane1LinkItems[] = "Free|In Container";
constexpr char kLinkItems[] = "Free|In Container|In Layer 1";
constexpr char kLayerShadowItems[] = "Off|Cast and Receive|Cast Only|Receive Only";
constexpr char kLayerApplyModes[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";
constexpr char kWrappingItems[] = "Around|One Way Repeat|Back & Forth Repeat|Front|Tile";
constexpr char kFacesItems[] = "Front|Back|Front and Back";
constexpr char kLightTypeItems[] = "Diffuse-Specular|Spotlight|Zorov Evazu";
constexpr char kSourceItems[] = "XYZ|Directional";
constexpr char kLightApplyModes[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency";

// Position Z and pivot Z sliders show two decimals, the other sliders one.
AEFixSliderControl* DepthSlider(SInt32 index, const char* name, SInt32 id, SInt32 flags = 0) {
    AEControl::SetDefaultPrecision(2);
    auto* slider = new AEFixSliderControl(index, name, id, 0, nullptr, nullptr, flags);
    AEControl::SetDefaultPrecision(1);
    return slider;
}

AEFixSliderControl* Slider(SInt32 index, const char* name, SInt32 id) {
    return new AEFixSliderControl(index, name, id, 0, nullptr, nullptr, 0);
}

AECustomFixSliderControl* MixSlider(SInt32 index, const char* name) {
    return new AECustomFixSliderControl(index, name, 0, 100, 0, 100, 100, 1, nullptr, nullptr, 0,
                                        false);
}

AECheckboxControl* LockCheckbox(SInt32 index, const char* name) {
    return new AECheckboxControl(index, name, "Lock", 1, -1, 1, 0);
}

AEPopupControl* ApplyModePopup(SInt32 index) {
    return new AEPopupControl(index, 1, "Apply Mode", kLayerApplyModes, 27, 1, -1);
}

} // namespace

const LayerControls kLayerControls[4] = {
    // In the order of the fields of LayerControls.
    {21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42},
    {44, 46, -1, 47, -1, 48, 49, 50, 51, 52, 53, -1, -1, -1, 54, 55, 56, 57, 58, 59, 60},
    {62, 64, -1, 65, -1, 66, 67, 68, 69, 70, 71, 74, 75, 76, 72, 73, 80, 81, 82, 83, 84},
    {86, 88, -1, 89, -1, 90, 91, 92, 93, 94, 95, -1, -1, -1, 96, 97, 101, 102, 103, 104, 105}};

const SphereControls kSphereControls[2] = {{77, 78, 79}, {98, 99, 100}};

SInt32 ControlID(SInt16 index) {
    return index >= 0 && index < kControlCount ? kControlIDs[size_t(index)] : 0;
}

SInt32 ZSpaceFilter3::About(char* text) const {
    return effectframe::About(text, kStrZSpaceIII);
}

UInt32 ZSpaceFilter3::GetMyVersion() const {
    return effectframe::kVersion;
}

void ZSpaceFilter3::InitParamObjects() {
    AEControl::CollapseControls(false);
    AEControl::SetDefaultPrecision(1);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kStrZSpaceIII, kBannerPicture, 0, 0));
    AEControl::CollapseControls(true);
    SetControl(kCtlView, new AEPopupControl(kCtlView, "View", kViewItems, 5, 1, -1, false));
    InitContainerParamObjects();
    InitShadowParamObjects();
    InitPlane1ParamObjects();
    InitPlane2ParamObjects();
    InitSphere1ParamObjects();
    InitSphere2ParamObjects();
    InitLightParamObjects();
}

void ZSpaceFilter3::InitContainerParamObjects() {
    SetControl(3, new AEGroupStartControl(3, "__ Container __"));
    SetControl(kCtlContainerLockScale, LockCheckbox(kCtlContainerLockScale, "Lock Scale"));
    SetControl(kCtlContainerScaleX,
               new AEFixSliderControl(kCtlContainerScaleX, "Scale X Container", 1, 0, nullptr,
                                      nullptr, kContainerFlags));
    SetControl(kCtlContainerScaleY,
               new AEFixSliderControl(
                   kCtlContainerScaleY, "Scale Y Container", 2, 0, GetControl(kCtlContainerScaleX),
                   dynamic_cast<AECheckboxControl*>(GetControl(kCtlContainerLockScale)),
                   kContainerFlags));
    SetControl(kCtlContainerPosition,
               new AEPointControl(kCtlContainerPosition, "Position XY Container", 4, 5, 1, nullptr,
                                  nullptr, kContainerFlags));
    SetControl(kCtlContainerPositionZ,
               DepthSlider(kCtlContainerPositionZ, "Position Z Container", 20, kContainerFlags));
    SetControl(kCtlContainerTumble, new AEAngleControl(kCtlContainerTumble, "Tumble Container", 7,
                                                       nullptr, kContainerFlags));
    SetControl(kCtlContainerSpin, new AEAngleControl(kCtlContainerSpin, "Spin Container", 8,
                                                     nullptr, kContainerFlags));
    SetControl(kCtlContainerRotate, new AEAngleControl(kCtlContainerRotate, "Rotate Container", 6,
                                                       nullptr, kContainerFlags));
    SetControl(12, new AEGroupEndControl(12));
}

void ZSpaceFilter3::InitShadowParamObjects() {
    SetControl(13, new AEGroupStartControl(13, "__ Shadows __"));
    SetControl(kCtlShadows,
               new AEPopupControl(kCtlShadows, "Shadows", kShadowsItems, 4, 1, -1, true));
    SetControl(kCtlShadowIntensity, Slider(kCtlShadowIntensity, "Shadow Intensity", 14));
    SetControl(kCtlShadowColor, new AEColorControl(kCtlShadowColor, "Shadow Color", 17));
    SetControl(kCtlShadowElevation, Slider(kCtlShadowElevation, "Shadow Elevation", 562));
    SetControl(kCtlShadowDirection,
               new AEReferenceAngleControl(kCtlShadowDirection, "Shadow Direction", 561, nullptr));
    SetControl(kCtlShadowSoftness, Slider(kCtlShadowSoftness, "Shadow Softness", 567));
    SetControl(20, new AEGroupEndControl(20));
}

void ZSpaceFilter3::InitPlane1ParamObjects() {
    SetControl(21, new AELayerControl(21, "Plane 1", -1, true));
    SetControl(22, new AEGroupStartControl(22, "__ Plane 1 __"));
    SetControl(23, new AEPopupControl(23, "Link", kPlane1LinkItems, 2, 2, -1, false));
    SetControl(24, LockCheckbox(24, "Lock Scale"));
    SetControl(25, Slider(25, "X Scale Plane 1", 1));
    SetControl(26, new AEFixSliderControl(26, "Y Scale Plane 1", 2, 0, GetControl(25),
                                          dynamic_cast<AECheckboxControl*>(GetControl(24)), 0));
    SetControl(27, Slider(27, "Opacity Plane 1", 3));
    SetControl(28, new AEPointControl(28, "Position XY Plane 1", 4, 5, 1, nullptr, nullptr, 0));
    SetControl(29, DepthSlider(29, "Position Z Plane 1", 20));
    SetControl(30, new AEAngleControl(30, "Tumble Plane 1", 7, nullptr, 0));
    SetControl(31, new AEAngleControl(31, "Spin Plane 1", 8, nullptr, 0));
    SetControl(32, new AEAngleControl(32, "Rotate Plane 1", 6, nullptr, 0));
    SetControl(33, LockCheckbox(33, "Lock Pivot to Position"));
    SetControl(34, new AEPointControl(34, "Pivot XY Plane 1", 9, 10, 1, nullptr, nullptr, 0));
    SetControl(35, DepthSlider(35, "Pivot Z Plane 1", 18));
    SetControl(36, new AECustomPointControl(36, "Crop Top-Left Plane 1", 0.0f, 0.0f, 0, 0));
    SetControl(37, new AECustomPointControl(37, "Crop Bot-Right Plane 1", 1.0f, 1.0f, 0, 0));
    SetControl(38, new AEPopupControl(38, "Shadows", kLayerShadowItems, 4, 2, -1, false));
    SetControl(39, new AECheckboxControl(39, 0, "Light On", "On", 1, -1));
    SetControl(40, Slider(40, "Ambient Light Plane 1", 306));
    SetControl(41, ApplyModePopup(41));
    SetControl(42, MixSlider(42, "Apply Mix Plane 1"));
    SetControl(43, new AEGroupEndControl(43));
}

void ZSpaceFilter3::InitPlane2ParamObjects() {
    SetControl(44, new AELayerControl(44, "Plane 2", 0, true));
    SetControl(45, new AEGroupStartControl(45, "__ Plane 2 __"));
    SetControl(46, new AEPopupControl(46, "Link", kLinkItems, 3, 2, -1, false));
    SetControl(47, Slider(47, "Scale Plane 2", 1));
    SetControl(48, Slider(48, "Opacity Plane 2", 3));
    SetControl(49, new AEPointControl(49, "Position XY Plane 2", 4, 5, 1, nullptr, nullptr, 0));
    SetControl(50, DepthSlider(50, "Position Z Plane 2", 20));
    SetControl(51, new AEAngleControl(51, "Tumble Plane 2", 7, nullptr, 0));
    SetControl(52, new AEAngleControl(52, "Spin Plane 2", 8, nullptr, 0));
    SetControl(53, new AEAngleControl(53, "Rotate Plane 2", 6, nullptr, 0));
    SetControl(54, new AECustomPointControl(54, "Crop Top-Left Plane 2", 0.0f, 0.0f, 0, 0));
    SetControl(55, new AECustomPointControl(55, "Crop Bot-Right Plane 2", 1.0f, 1.0f, 0, 0));
    SetControl(56, new AEPopupControl(56, "Shadows", kLayerShadowItems, 4, 2, -1, false));
    SetControl(57, new AECheckboxControl(57, 0, "Light On", "On", 1, -1));
    SetControl(58, Slider(58, "Ambient Light Plane 2", 306));
    SetControl(59, ApplyModePopup(59));
    SetControl(60, MixSlider(60, "Apply Mix Plane 2"));
    SetControl(61, new AEGroupEndControl(61));
}

void ZSpaceFilter3::InitSphere1ParamObjects() {
    SetControl(62, new AELayerControl(62, "Sphere 1", 0, true));
    SetControl(63, new AEGroupStartControl(63, "__ Sphere 1 __"));
    SetControl(64, new AEPopupControl(64, "Link", kLinkItems, 3, 2, -1, false));
    SetControl(65, Slider(65, "Scale Sphere 1", 1));
    SetControl(66, Slider(66, "Opacity Sphere 1", 3));
    SetControl(67, new AEPointControl(67, "Position XY Sphere 1", 4, 5, 1, nullptr, nullptr, 0));
    SetControl(68, DepthSlider(68, "Position Z Sphere 1", 20));
    SetControl(69, new AEAngleControl(69, "Tumble Sphere 1", 7, nullptr, 0));
    SetControl(70, new AEAngleControl(70, "Spin Sphere 1", 8, nullptr, 0));
    SetControl(71, new AEAngleControl(71, "Rotate Sphere 1", 6, nullptr, 0));
    SetControl(72, new AECustomPointControl(72, "Crop Top-Left Sphere 1", 0.0f, 0.0f, 0, 0));
    SetControl(73, new AECustomPointControl(73, "Crop Bot-Right Sphere 1", 1.0f, 1.0f, 0, 0));
    SetControl(74, LockCheckbox(74, "Lock Pivot to Position"));
    SetControl(75, new AEPointControl(75, "Pivot XY Sphere 1", 9, 10, 1, nullptr, nullptr, 0));
    SetControl(76, DepthSlider(76, "Pivot Z Sphere 1", 18));
    SetControl(77, Slider(77, "Wrap Percentage Sphere 1", 103));
    SetControl(78, new AEPopupControl(78, "Wrapping", kWrappingItems, 5, 1, -1, false));
    SetControl(79, new AEPopupControl(79, "Faces", kFacesItems, 3, 3, -1, false));
    SetControl(80, new AECheckboxControl(80, 0, "Casts Shadows", "Casts", 1, -1));
    SetControl(81, new AECheckboxControl(81, 0, "Light On", "On", 1, -1));
    SetControl(82, Slider(82, "Ambient Light Sphere 1", 306));
    SetControl(83, ApplyModePopup(83));
    SetControl(84, MixSlider(84, "Apply Mix Sphere 1"));
    SetControl(85, new AEGroupEndControl(85));
}

void ZSpaceFilter3::InitSphere2ParamObjects() {
    SetControl(86, new AELayerControl(86, "Sphere 2", 0, true));
    SetControl(87, new AEGroupStartControl(87, "__ Sphere 2 __"));
    SetControl(88, new AEPopupControl(88, "Link", kLinkItems, 3, 2, -1, false));
    SetControl(89, Slider(89, "Scale Sphere 2", 1));
    SetControl(90, Slider(90, "Opacity Sphere 2", 3));
    SetControl(91, new AEPointControl(91, "Position XY Sphere 2", 4, 5, 1, nullptr, nullptr, 0));
    SetControl(92, DepthSlider(92, "Position Z Sphere 2", 20));
    SetControl(93, new AEAngleControl(93, "Tumble Sphere 2", 7, nullptr, 0));
    SetControl(94, new AEAngleControl(94, "Spin Sphere 2", 8, nullptr, 0));
    SetControl(95, new AEAngleControl(95, "Rotate Sphere 2", 6, nullptr, 0));
    SetControl(96, new AECustomPointControl(96, "Crop Top-Left Sphere 2", 0.0f, 0.0f, 0, 0));
    SetControl(97, new AECustomPointControl(97, "Crop Bot-Right Sphere 2", 1.0f, 1.0f, 0, 0));
    SetControl(98, Slider(98, "Wrap Percentage Sphere 2", 103));
    SetControl(99, new AEPopupControl(99, "Wrapping", kWrappingItems, 5, 1, -1, false));
    SetControl(100, new AEPopupControl(100, "Faces", kFacesItems, 3, 3, -1, false));
    SetControl(101, new AECheckboxControl(101, 0, "Casts Shadows", "Casts", 1, -1));
    SetControl(102, new AECheckboxControl(102, 0, "Light On", "On", 1, -1));
    SetControl(103, Slider(103, "Ambient Light Sphere 2", 306));
    SetControl(104, ApplyModePopup(104));
    SetControl(105, MixSlider(105, "Apply Mix Sphere 2"));
    SetControl(106, new AEGroupEndControl(106));
}

void ZSpaceFilter3::InitLightParamObjects() {
    SetControl(kCtlLightOn, new AECheckboxControl(kCtlLightOn, "Light On", "On", 0, -1, 1, 0));
    SetControl(108, new AEGroupStartControl(108, "__ Light __"));
    SetControl(kCtlLightType,
               new AEPopupControl(kCtlLightType, "Light Type", kLightTypeItems, 3, 1, -1, false));
    SetControl(kCtlLightSource,
               new AEPopupControl(kCtlLightSource, "Source", kSourceItems, 2, 1, -1, false));
    SetControl(kCtlSourceXY, new AECustomPointControl(kCtlSourceXY, "Source XY Spotlight 1", 0.05f,
                                                      -0.05f, 1, 0));
    SetControl(kCtlLightDistance,
               new AECustomFixSliderControl(kCtlLightDistance, "Light Distance", 0, 10000, 0, 5,
                                            0.5f, 2, nullptr, nullptr, 0, false));
    SetControl(kCtlLightElevation, Slider(kCtlLightElevation, "Light Elevation", 562));
    SetControl(kCtlLightDirection,
               new AEReferenceAngleControl(kCtlLightDirection, "Light Direction", 561, nullptr));
    SetControl(kCtlTargetXY,
               new AECustomPointControl(kCtlTargetXY, "Target XY Spotlight 1", 0.1f, -0.05f, 1, 0));
    SetControl(kCtlConeWidth, Slider(kCtlConeWidth, "Cone Width", 463));
    SetControl(kCtlSweepAngle,
               new AEReferenceAngleControl(kCtlSweepAngle, "Sweep Angle", 707, nullptr));
    SetControl(kCtlIntensity, Slider(kCtlIntensity, "Intensity", 464));
    SetControl(kCtlSpecularIntensity, Slider(kCtlSpecularIntensity, "Specular Intensity", 465));
    SetControl(kCtlLightColor, new AEColorControl(kCtlLightColor, "Light Color", 466));
    SetControl(kCtlFalloff, Slider(kCtlFalloff, "Edge/Specular Falloff", 468));
    SetControl(kCtlLightApplyMode, new AEPopupControl(kCtlLightApplyMode, "Apply Mode",
                                                      kLightApplyModes, 22, 1, -1, false));
    SetControl(kCtlLightApplyMix, Slider(kCtlLightApplyMix, "Apply Mix", 456));
    SetControl(
        kCtlLightCastsShadows,
        new AECheckboxControl(kCtlLightCastsShadows, "Light Casts Shadows", "Casts", 0, -1, 0, 0));
    SetControl(kCtlLightShadowSoftness, Slider(kCtlLightShadowSoftness, "Shadow Softess", 723));
    SetControl(126, new AEGroupEndControl(126));
}

} // namespace ZSpaceFilter3NS

ZKT_END_NAMESPACE
