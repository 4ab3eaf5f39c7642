// Z Space III's identity, control IDs and its 127 controls: the view, the
// container, the scene's shadows, two planes, two spheres and the light.
#include "ZSpaceFilter3.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "shell/ZSpaceControlIDs.h"
#include "shell/ZSpaceRows.h"

#include <array>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter3NS {

namespace {

using zspaceids::IDRun;
// Each run holds a first index, a last index and the ID of the first; the IDs then count up with
// the index. {12, 21, 14} gives index 12 the ID 14 and index 21 the ID 23, while {36, 37, 136}
// gives 136 and 137. Index and ID are thus separate: when a control moves, its run has to change
// so that it keeps its persistent ID.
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

constexpr std::array<SInt16, kControlCount> kControlIDs =
    zspaceids::ControlIDsFromRuns<kControlCount>(kIDRuns);
// A gap or overlap in the runs stops the build here. A new control needs a higher kControlCount
// and a run that covers its index.
static_assert(zspaceids::RunsCoverEveryIndexOnce<kControlCount>(kIDRuns),
              "one ID for every control");

constexpr SInt32 kContainerFlags = 0x100;

constexpr char kViewItems[] = "Effect|Plane 1|Plane 2|Sphere 1|Sphere 2";
// Plane 1 is itself layer 1, the parent that "In Layer 1" refers to, so its list ends one item
// earlier than the list of the other layers.
constexpr char kPlane1LinkItems[] = "Free|In Container";
constexpr char kLinkItems[] = "Free|In Container|In Layer 1";
// SetupLayerKeyFrame reads the selection as a number counted from 0, so the order matters: "Cast
// Only" is 2 and sets just the casting option, "Receive Only" is 3 and sets just the receiving
// one.
constexpr char kLayerShadowItems[] = "Off|Cast and Receive|Cast Only|Receive Only";
// InitLayerTail passes the number of names, 27, separately; a name added or removed here needs
// that count changed too.
constexpr char kLayerApplyModes[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";
constexpr char kWrappingItems[] = "Around|One Way Repeat|Back & Forth Repeat|Front|Tile";
constexpr char kFacesItems[] = "Front|Back|Front and Back";
// The supervision uses the selection, counted from 0, as the row of its kByLightType table, so a
// new order here needs the same order there.
constexpr char kLightTypeItems[] = "Diffuse-Specular|Spotlight|Zorov Evazu";
// This order is also the row order of kBySource in the supervision: 0 is XYZ, 1 is Directional.
constexpr char kSourceItems[] = "XYZ|Directional";
// The first 21 names match the layers' list in the same order, but the 22nd is "Transparency" here
// and "Boost Expo 1" there, so the two lists can't be exchanged.
constexpr char kLightApplyModes[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency";

using zspacerows::Slider;

AECheckboxControl* LockCheckbox(SInt32 index, const char* name) {
    return zspacerows::LockCheckbox(index, name, true);
}

} // namespace

// Rows are layers and values are control indices. Only Plane 1 has a scale lock and a separate Y
// scale; elsewhere scaleX is the one scale for both axes. Plane 2 and Sphere 2 have no pivot. Two
// indices per layer are implied and not stored: the group start at layer + 1 and the group end at
// applyMix + 1, which for Plane 1 are 22 and 43.
const LayerControls kLayerControls[4] = {
    // In the order of the fields of LayerControls.
    {21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42},
    {44, 46, -1, 47, -1, 48, 49, 50, 51, 52, 53, -1, -1, -1, 54, 55, 56, 57, 58, 59, 60},
    {62, 64, -1, 65, -1, 66, 67, 68, 69, 70, 71, 74, 75, 76, 72, 73, 80, 81, 82, 83, 84},
    {86, 88, -1, 89, -1, 90, 91, 92, 93, 94, 95, -1, -1, -1, 96, 97, 101, 102, 103, 104, 105}};

// The row is the sphere's number, not its layer: row 0 belongs to Sphere 1, which is row 2 of
// kLayerControls. Its indices 77 to 79 fill the gap there between pivotZ, 76, and shadows, 80.
const SphereControls kSphereControls[2] = {{77, 78, 79}, {98, 99, 100}};

// Index 0 has the ID 0 as well, so a result of 0 alone doesn't tell an index outside the range
// from the first control.
SInt32 ControlID(SInt16 index) {
    return index >= 0 && index < kControlCount ? kControlIDs[size_t(index)] : 0;
}

SInt32 ZSpaceFilter3::About(char* text) const {
    return effectframe::About(text, kStrZSpaceIII);
}

UInt32 ZSpaceFilter3::GetMyVersion() const {
    return effectframe::kVersion;
}

// Each control goes into the slot of its own index, and its constructor gets the same index again;
// the two must agree. The two collapse settings belong to the AEControl class and not to one
// control, so their place in the sequence counts: false comes before the banner, true before the
// view and the groups.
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
    zspacerows::AddScaleRows(*this,
                             {kCtlContainerLockScale, kCtlContainerScaleX, kCtlContainerScaleY},
                             "Scale X Container", "Scale Y Container", true, kContainerFlags);
    // Only the first index is passed and the helper numbers the rows that follow, so the group end
    // at 12 has to stay behind the last of them.
    zspacerows::AddContainerPlacementRows(*this, kCtlContainerPosition, kContainerFlags);
    SetControl(12, new AEGroupEndControl(12));
}

void ZSpaceFilter3::InitShadowParamObjects() {
    // The helper gets just the group's first index. Its rows have to fit below 21, where Plane 1
    // starts, and match the kCtlShadow indices 14 to 19.
    zspacerows::AddShadowGroup(*this, 13, true);
}

// The group start takes the index right after the layer control, so layer + 1 must stay free in
// kLayerControls. linkCount has to equal the number of names in linkItems.
void ZSpaceFilter3::InitLayerHead(const LayerControls& c, const std::string& name,
                                  SInt32 defaultLayer, const char* linkItems, SInt16 linkCount) {
    SetControl(c.layer, new AELayerControl(c.layer, name.c_str(), defaultLayer, true));
    SetControl(c.layer + 1, new AEGroupStartControl(c.layer + 1, ("__ " + name + " __").c_str()));
    SetControl(c.link, new AEPopupControl(c.link, "Link", linkItems, linkCount, 2, -1, false));
}

void ZSpaceFilter3::InitLayerPlacement(const LayerControls& c, const std::string& name) {
    zspacerows::AddPlacementRows(
        *this, {c.opacity, c.position, c.positionZ, c.tumble, c.spin, c.rotate}, name);
}

// Call this just for layers whose pivot fields are set; for Plane 2 and Sphere 2 all three are -1,
// which is no slot.
void ZSpaceFilter3::InitLayerPivot(const LayerControls& c, const std::string& name) {
    SetControl(c.lockPivot, LockCheckbox(c.lockPivot, "Lock Pivot to Position"));
    zspacerows::AddPivotRows(*this, c.pivot, c.pivotZ, name);
}

void ZSpaceFilter3::InitLayerCrop(const LayerControls& c, const std::string& name) {
    zspacerows::AddCropRows(*this, c.cropTopLeft, c.cropBottomRight, name);
}

// A sphere gets a checkbox where a plane gets a four-way popup, both at c.shadows.
// SetupLayerKeyFrame makes the same distinction when it reads the control, so the two have to
// change together.
void ZSpaceFilter3::InitLayerTail(const LayerControls& c, const std::string& name, bool sphere) {
    if (sphere)
        SetControl(c.shadows, new AECheckboxControl(c.shadows, 0, "Casts Shadows", "Casts", 1, -1));
    else
        SetControl(c.shadows,
                   new AEPopupControl(c.shadows, "Shadows", kLayerShadowItems, 4, 2, -1, false));
    SetControl(c.lightOn, new AECheckboxControl(c.lightOn, 0, "Light On", "On", 1, -1));
    SetControl(c.ambient, Slider(c.ambient, ("Ambient Light " + name).c_str(), 306));
    SetControl(c.applyMode,
               new AEPopupControl(c.applyMode, 1, "Apply Mode", kLayerApplyModes, 27, 1, -1));
    SetControl(c.applyMix,
               new AECustomFixSliderControl(c.applyMix, ("Apply Mix " + name).c_str(), 0, 100, 0,
                                            100, 100, 1, nullptr, nullptr, 0, false));
    // The group closes one index past the mix, so that index must stay free: 61 for Plane 2, where
    // applyMix is 60.
    SetControl(c.applyMix + 1, new AEGroupEndControl(c.applyMix + 1));
}

void ZSpaceFilter3::InitPlane1ParamObjects() {
    const LayerControls& c = kLayerControls[0];
    InitLayerHead(c, "Plane 1", -1, kPlane1LinkItems, 2);
    zspacerows::AddScaleRows(*this, {c.lockScale, c.scaleX, c.scaleY}, "X Scale Plane 1",
                             "Y Scale Plane 1", true, 0);
    InitLayerPlacement(c, "Plane 1");
    InitLayerPivot(c, "Plane 1");
    InitLayerCrop(c, "Plane 1");
    InitLayerTail(c, "Plane 1", false);
}

// There is one scale row and no pivot rows, in line with the -1 entries of this layer's row;
// SetupLayerKeyFrame writes the one scale to both axes.
void ZSpaceFilter3::InitPlane2ParamObjects() {
    const LayerControls& c = kLayerControls[1];
    InitLayerHead(c, "Plane 2", 0, kLinkItems, 3);
    SetControl(c.scaleX, Slider(c.scaleX, "Scale Plane 2", 1));
    InitLayerPlacement(c, "Plane 2");
    InitLayerCrop(c, "Plane 2");
    InitLayerTail(c, "Plane 2", false);
}

// Takes the sphere's number, from 0, and derives the layer and the shown name from it: sphere 1
// becomes "Sphere 2" and uses the second row of kSphereControls.
void ZSpaceFilter3::InitSphereParamObjects(long sphere) {
    const long layer = mFirstSphere + sphere;
    const LayerControls& c = kLayerControls[layer];
    const SphereControls& s = kSphereControls[sphere];
    const std::string name = "Sphere " + std::to_string(sphere + 1);
    InitLayerHead(c, name, 0, kLinkItems, 3);
    SetControl(c.scaleX, Slider(c.scaleX, ("Scale " + name).c_str(), 1));
    InitLayerPlacement(c, name);
    InitLayerCrop(c, name);
    // Sphere 1 has pivot controls and Sphere 2 has none. They come after the crop because their
    // indices do: 72 and 73 for the crop, then 74 to 76.
    if (HasFullGeometryControls(layer))
        InitLayerPivot(c, name);
    SetControl(s.wrapPercentage,
               Slider(s.wrapPercentage, ("Wrap Percentage " + name).c_str(), 103));
    SetControl(s.wrapping,
               new AEPopupControl(s.wrapping, "Wrapping", kWrappingItems, 5, 1, -1, false));
    SetControl(s.faces, new AEPopupControl(s.faces, "Faces", kFacesItems, 3, 3, -1, false));
    InitLayerTail(c, name, true);
}

void ZSpaceFilter3::InitSphere1ParamObjects() {
    InitSphereParamObjects(0);
}

void ZSpaceFilter3::InitSphere2ParamObjects() {
    InitSphereParamObjects(1);
}

void ZSpaceFilter3::InitLightParamObjects() {
    // The switch has index 107, ahead of the group start at 108, so it stays outside the group it
    // governs.
    SetControl(kCtlLightOn, new AECheckboxControl(kCtlLightOn, "Light On", "On", 0, -1, 1, 0));
    SetControl(108, new AEGroupStartControl(108, "__ Light __"));
    // The type and the source decide which of the rows below are enabled and how they are named;
    // HandleUserChangedSupervisorParameter does this. The names given here are those the controls
    // are created with: "Edge/Specular Falloff", for one, later reads "Specular Falloff" or
    // "Falloff".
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
    // This is the last slot, kControlCount - 1.
    SetControl(126, new AEGroupEndControl(126));
}

} // namespace ZSpaceFilter3NS

ZKT_END_NAMESPACE
