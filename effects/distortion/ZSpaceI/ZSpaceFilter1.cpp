// Z Space I's identity, control IDs and its 127 controls: the view, the
// container with the motion blur, the scene's shadows, three planes, the
// background and two spotlights.
#include "ZSpaceFilter1.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "shell/ZSpaceControlIDs.h"
#include "shell/ZSpaceRows.h"

#include <array>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter1NS {

namespace {

using zspacerows::DepthSlider;
using zspacerows::Slider;

using zspaceids::IDRun;

constexpr IDRun kIDRuns[] = {{0, 20, 0},    {21, 21, 156}, {22, 42, 21}, {43, 44, 122},
                             {45, 63, 42},  {64, 65, 124}, {66, 84, 61}, {85, 86, 126},
                             {87, 93, 80},  {94, 94, 88},  {95, 97, 90}, {98, 99, 128},
                             {100, 126, 94}};

constexpr std::array<SInt16, kControlCount> kControlIDs =
    zspaceids::ControlIDsFromRuns<kControlCount>(kIDRuns);
static_assert(zspaceids::RunsCoverEveryIndexOnce<kControlCount>(kIDRuns),
              "one ID for every control");

// The list of controls checked out for a render, ended by -1.
constexpr SInt32 kCheckOutControls[] = {
    5,   6,   7,   8,   9,   10,  11,  13,  14,  16,  20,  21,  22,  23,  24,  31, 32, 33,
    34,  35,  36,  37,  38,  40,  41,  44,  50,  51,  52,  53,  54,  55,  56,  57, 59, 60,
    63,  69,  70,  71,  72,  73,  74,  75,  76,  78,  79,  82,  88,  90,  91,  92, 96, 100,
    101, 102, 103, 104, 105, 106, 108, 112, 113, 114, 115, 116, 117, 118, 120, -1};
static_assert(sizeof kCheckOutControls / sizeof kCheckOutControls[0] == 70, "69 and the end");

constexpr char kViewItems[] = "Effect|Plane 1|Plane 2|Plane 3|Background";
constexpr char kMotionBlurItems[] = "Off|Rough|Medium|Smooth|Smoothest";
constexpr char kPlane1LinkItems[] = "Free|In Container";
constexpr char kPlaneLinkItems[] = "Free|In Container|In Layer 1";
constexpr char kBackgroundLinkItems[] = "Background|Free|In Container|In Layer 1";
constexpr char kLightsItems[] = "Off|Light 1 Only|Light 2 Only|Lights 1 and 2";
constexpr char kSceneShadowItems[] = "Off|Faster # 1|Faster # 2|Better";
constexpr char kLayerShadowItems[] = "Off|Cast and Receive|Cast Only|Receive Only";
constexpr char kLightApplyModes[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency";
// The container's transform rows carry this parameter flag.
constexpr SInt32 kContainerFlags = 0x100;
// The preset header's title, the plug-in's own.
constexpr char kHeaderTitle[] = "ZKT Z Space I";

AECheckboxControl* OnOffCheckbox(SInt32 index, const char* name, const char* text, UInt8 on) {
    return new AECheckboxControl(index, name, text, on, -1, 0, 0);
}

AECheckboxControl* LockPivotCheckbox(SInt32 index) {
    return new AECheckboxControl(index, 0, "Lock Pivot to Position", "Lock", 1, -1);
}

// A layer's picker, before its group, the group start and its "Link" popup.
void AddLayerHead(FilterShell& shell, SInt32 layer, const std::string& name, SInt32 defaultLayer,
                  const char* linkItems, SInt16 linkCount, SInt32 defaultLink) {
    shell.SetControl(layer, new AELayerControl(layer, name.c_str(), defaultLayer, false));
    shell.SetControl(layer + 1, new AEGroupStartControl(layer + 1, ("__ " + name + " __").c_str()));
    shell.SetControl(layer + 2, new AEPopupControl(layer + 2, "Link", linkItems, linkCount,
                                                   defaultLink, -1, false));
}

} // namespace

const LayerControls kLayerControls[4] = {
    // In the order of the fields of LayerControls.
    {27, 30, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 45, 46, 42, 43},
    {48, 51, 50, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 65, 66, 67, 63, 64},
    {69, 72, 71, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 86, 87, 88, 84, 85},
    {90, -1, 92, 93, -1, 94, 95, 96, -1, -1, -1, -1, -1, -1, 99, 100, 101, 97, 98}};

const SpotlightControls kSpotlights[2] = {{103, 105, 106, 107, 108, 109, 110, 111, 112, 113},
                                          {115, 117, 118, 119, 120, 121, 122, 123, 124, 125}};

SInt32 ControlID(SInt16 index) {
    return index >= 0 && index < kControlCount ? kControlIDs[size_t(index)] : 0;
}

SInt32 ZSpaceFilter1::About(char* text) const {
    return effectframe::About(text, kStrZSpaceI);
}

UInt32 ZSpaceFilter1::GetMyVersion() const {
    return effectframe::kVersion;
}

const SInt32* ZSpaceFilter1::GetCheckOutControls() const {
    return kCheckOutControls;
}

float ZSpaceFilter1::GetShutterAngle() {
    return effectframe::FloatValue(*this, kCtlShutterAngle);
}

void ZSpaceFilter1::InitParamObjects() {
    AEControl::CollapseControls(false);
    AEControl::SetDefaultPrecision(1);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kHeaderTitle, kBannerPicture, 0, 0));
    AEControl::CollapseControls(true);
    SetControl(kCtlView, new AEPopupControl(kCtlView, "View", kViewItems, 5, 1, -1, false));
    InitContainerParamObjects();
    InitShadowParamObjects();
    InitPlane1ParamObjects();
    InitPlane2Controls();
    InitPlane3Controls();
    InitBackgroundControls();
    InitSpotlight1ParamObjects();
    InitSpotlight2ParamObjects();
}

void ZSpaceFilter1::InitContainerParamObjects() {
    SetControl(3, new AEGroupStartControl(3, "__ Container __"));
    zspacerows::AddScaleRows(*this,
                             {kCtlContainerLockScale, kCtlContainerScaleX, kCtlContainerScaleY},
                             "Scale X Container", "Scale Y Container", false, kContainerFlags);
    zspacerows::AddContainerPlacementRows(*this, kCtlContainerPosition, kContainerFlags);
    SetControl(kCtlContainerLockPivot, LockPivotCheckbox(kCtlContainerLockPivot));
    zspacerows::AddPivotRows(*this, kCtlContainerPivot, kCtlContainerPivotZ, "Container");
    InitMotionBlurParamObjects();
    SetControl(17, new AEGroupEndControl(17));
}

void ZSpaceFilter1::InitMotionBlurParamObjects() {
    SetControl(kCtlMotionBlur, new AEPopupControl(kCtlMotionBlur, "Motion Blur", kMotionBlurItems,
                                                  5, 1, -1, false));
    SetControl(kCtlShutterAngle, Slider(kCtlShutterAngle, "Shutter Angle", 283));
}

void ZSpaceFilter1::InitShadowParamObjects() {
    SetControl(18, new AEGroupStartControl(18, "__ Shadows __"));
    SetControl(kCtlShadows,
               new AEPopupControl(kCtlShadows, "Shadows", kSceneShadowItems, 4, 1, -1, false));
    SetControl(kCtlShadowIntensity, Slider(kCtlShadowIntensity, "Shadow Intensity", 14));
    SetControl(kCtlShadowColor, new AEColorControl(kCtlShadowColor, "Shadow Color", 17));
    SetControl(kCtlShadowElevation, Slider(kCtlShadowElevation, "Shadow Elevation", 562));
    SetControl(kCtlShadowDirection,
               new AEReferenceAngleControl(kCtlShadowDirection, "Shadow Direction", 561, nullptr));
    SetControl(kCtlShadowSoftness, Slider(kCtlShadowSoftness, "Shadow Softness", 567));
    SetControl(kCtlLightsCastShadows,
               OnOffCheckbox(kCtlLightsCastShadows, "Lights Cast Shadows", "Casts", 1));
    SetControl(26, new AEGroupEndControl(26));
}

// The three planes' groups differ only in their numbers and names; the
// first plane shows the effect's own layer and cannot follow itself.
void ZSpaceFilter1::InitPlaneControls(long plane) {
    const LayerControls& c = kLayerControls[plane];
    const std::string name = "Plane " + std::to_string(plane + 1);
    if (plane == 0)
        AddLayerHead(*this, c.layer, name, -1, kPlane1LinkItems, 2, 2);
    else
        AddLayerHead(*this, c.layer, name, 0, kPlaneLinkItems, 3, 2);
    zspacerows::AddScaleRows(*this, {c.lockScale, c.scaleX, c.scaleY}, "Scale X " + name,
                             "Scale Y " + name, false, 0);
    zspacerows::AddPlacementRows(
        *this, {c.opacity, c.position, c.positionZ, c.tumble, c.spin, c.rotate}, name);
    SetControl(c.lockPivot, LockPivotCheckbox(c.lockPivot));
    zspacerows::AddPivotRows(*this, c.pivot, c.pivotZ, name);
    zspacerows::AddCropRows(*this, c.cropTopLeft, c.cropBottomRight, name);
    SetControl(c.shadows,
               new AEPopupControl(c.shadows, "Shadows", kLayerShadowItems, 4, 2, -1, false));
    SetControl(c.lights, new AEPopupControl(c.lights, "Lights", kLightsItems, 4, 4, -1, false));
    SetControl(c.ambient, Slider(c.ambient, ("Ambient Light " + name).c_str(), 306));
    SetControl(c.ambient + 1, new AEGroupEndControl(c.ambient + 1));
}

void ZSpaceFilter1::InitPlane1ParamObjects() {
    InitPlaneControls(0);
}

void ZSpaceFilter1::InitPlane2Controls() {
    InitPlaneControls(1);
}

void ZSpaceFilter1::InitPlane3Controls() {
    InitPlaneControls(2);
}

// The background: one scale, no turns and no pivot of its own.
void ZSpaceFilter1::InitBackgroundControls() {
    const LayerControls& c = kLayerControls[3];
    AddLayerHead(*this, c.layer, "Background", 0, kBackgroundLinkItems, 4, 1);
    SetControl(c.scaleX, Slider(c.scaleX, "Scale Background", 1));
    SetControl(c.opacity, Slider(c.opacity, "Opacity Background", 3));
    SetControl(c.position, new AEPointControl(c.position, "Position XY Background", 4, 5, 1,
                                              nullptr, nullptr, 0));
    SetControl(c.positionZ, DepthSlider(c.positionZ, "Position Z Background", 20));
    zspacerows::AddCropRows(*this, c.cropTopLeft, c.cropBottomRight, "Background");
    SetControl(c.shadows,
               new AEPopupControl(c.shadows, "Shadows", kLayerShadowItems, 4, 2, -1, false));
    SetControl(c.lights, new AEPopupControl(c.lights, "Lights", kLightsItems, 4, 4, -1, false));
    SetControl(c.ambient, Slider(c.ambient, "Ambient Light Background", 306));
    SetControl(c.ambient + 1, new AEGroupEndControl(c.ambient + 1));
}

// Spotlight 2 is Spotlight 1 twelve controls on, its parameter IDs 14 on
// and its source and target further along.
void ZSpaceFilter1::InitSpotlightControls(long light) {
    const SpotlightControls& c = kSpotlights[light];
    const SInt32 ids = SInt32(14 * light);
    const float sourceX = light == 0 ? 0.05f : 0.2f, targetX = light == 0 ? 0.1f : 0.25f;
    const std::string name = "Spotlight " + std::to_string(light + 1);
    SetControl(c.on, OnOffCheckbox(c.on, (name + " On").c_str(), "On", 0));
    SetControl(c.on + 1, new AEGroupStartControl(c.on + 1, ("__ " + name + " __").c_str()));
    SetControl(c.sourceXY, new AECustomPointControl(c.sourceXY, ("Source XY " + name).c_str(),
                                                    sourceX, -0.05f, 1, 0));
    SetControl(c.sourceZ, DepthSlider(c.sourceZ, ("Source Z " + name).c_str(), 459 + ids));
    SetControl(c.targetXY, new AECustomPointControl(c.targetXY, ("Target XY " + name).c_str(),
                                                    targetX, -0.05f, 1, 0));
    SetControl(c.width, Slider(c.width, ("Width " + name).c_str(), 463 + ids));
    SetControl(c.intensity, Slider(c.intensity, ("Intensity " + name).c_str(), 464 + ids));
    SetControl(c.colour, new AEColorControl(c.colour, ("Color " + name).c_str(), 466 + ids));
    SetControl(c.falloff, Slider(c.falloff, ("Falloff " + name).c_str(), 468 + ids));
    SetControl(c.applyMode,
               new AEPopupControl(c.applyMode, "Apply Mode", kLightApplyModes, 22, 1, -1, false));
    SetControl(c.applyMix, Slider(c.applyMix, ("Apply Mix " + name).c_str(), 456 + ids));
    SetControl(c.applyMix + 1, new AEGroupEndControl(c.applyMix + 1));
}

void ZSpaceFilter1::InitSpotlight1ParamObjects() {
    InitSpotlightControls(0);
}

void ZSpaceFilter1::InitSpotlight2ParamObjects() {
    InitSpotlightControls(1);
}

} // namespace ZSpaceFilter1NS

ZKT_END_NAMESPACE
