// Z Space II's identity, control numbers and its 118 controls: the view,
// the container with its motion blur, the scene's shadows, five planes and
// the background.
#include "ZSpaceFilter2.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "shell/ZSpaceRows.h"

#include <algorithm>
#include <array>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter2NS {

namespace {

// The crop corners take the numbers from 126 on, in index order; every
// other control the next number from 0.
constexpr SInt16 kCropControls[12] = {41, 42, 60, 61, 74, 75, 88, 89, 102, 103, 114, 115};

constexpr std::array<SInt16, kControlCount> MakeControlIDs() {
    std::array<SInt16, kControlCount> ids{};
    SInt16 crops = 0;
    for (SInt16 i = 0; i < kControlCount; ++i) {
        if (crops < 12 && kCropControls[crops] == i)
            ids[size_t(i)] = SInt16(126 + crops++);
        else
            ids[size_t(i)] = SInt16(i - crops);
    }
    return ids;
}
constexpr std::array<SInt16, kControlCount> kControlIDs = MakeControlIDs();
static_assert(kControlIDs[41] == 126 && kControlIDs[43] == 41 && kControlIDs[117] == 105 &&
                  kControlIDs[115] == 137,
              "crop corners numbered apart");

constexpr char kViewItems[] = "Effect|Plane 1|Plane 2|Plane 3|Plane 4|Plane 5|Background 1";
constexpr char kMotionBlurItems[] = "Off|Rough|Medium|Smooth|Smoothest";
constexpr char kPlane1LinkItems[] = "Free|In Container";
constexpr char kLinkItems[] = "Free|In Container|In Layer 1";
constexpr char kBackgroundLinkItems[] = "Background|Free|In Container|In Layer 1";
constexpr char kLayerShadowItems[] = "Off|Cast and Receive|Cast Only|Receive Only";
constexpr SInt32 kContainerFlags = 0x100;
// The motion blur's highest level: 16 snapshots.
constexpr SInt32 kSmoothest = 4;

} // namespace

const LayerControls kLayerControls[6] = {
    // In the order of the fields of LayerControls.
    {26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43, 41, 42},
    {45, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 62, 60, 61},
    {64, 66, -1, 67, 67, 68, 69, 70, 71, 72, 73, -1, -1, -1, 76, 74, 75},
    {78, 80, -1, 81, 81, 82, 83, 84, 85, 86, 87, -1, -1, -1, 90, 88, 89},
    {92, 94, -1, 95, 95, 96, 97, 98, 99, 100, 101, -1, -1, -1, 104, 102, 103},
    {106, 108, -1, 109, 109, 110, 111, 112, -1, -1, 113, -1, -1, -1, 116, 114, 115}};

const SInt32 kCheckOutControls[61] = {
    5,  6,  7,  8,  9,  10, 11, 13, 14, 16, 20, 21, 22, 23, 24, 30,  31,  32,  33, 34, 35,
    36, 37, 39, 40, 47, 48, 49, 50, 51, 52, 53, 54, 56, 57, 63, 64,  65,  66,  67, 68, 69,
    75, 76, 77, 78, 79, 80, 81, 87, 88, 89, 90, 91, 92, 93, 99, 100, 101, 102, -1};

SInt32 ControlID(SInt16 index) {
    return index >= 0 && index < kControlCount ? kControlIDs[size_t(index)] : 0;
}

SInt32 ZSpaceFilter2::About(char* text) const {
    return effectframe::About(text, kStrZSpaceII);
}

UInt32 ZSpaceFilter2::GetMyVersion() const {
    return effectframe::kVersion;
}

long ZSpaceFilter2::GetMotionBlurLevel() {
    // A damaged project's popup value must not ask for more than 16
    // snapshots.
    return std::min<long>(GetPopupSelection(kCtlMotionBlur), kSmoothest);
}

float ZSpaceFilter2::GetShutterAngle() {
    AEControl* angle = GetControl(kCtlShutterAngle);
    return angle ? angle->GetFloatValue() : 0.0f;
}

void ZSpaceFilter2::InitParamObjects() {
    AEControl::CollapseControls(false);
    AEControl::SetDefaultPrecision(1);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kStrZSpaceII, kBannerPicture, 0, 0));
    AEControl::CollapseControls(true);
    SetControl(kCtlView, new AEPopupControl(kCtlView, "View", kViewItems, 7, 1, -1, false));
    InitContainerControls();
    InitShadowControls();
    InitPlane1Controls();
    InitPlane2Controls();
    InitPlane3Controls();
    InitPlane4Controls();
    InitPlane5Controls();
    InitBackgroundControls();
}

void ZSpaceFilter2::InitContainerControls() {
    SetControl(3, new AEGroupStartControl(3, "__ Container __"));
    zspacerows::AddScaleRows(*this,
                             {kCtlContainerLockScale, kCtlContainerScaleX, kCtlContainerScaleY},
                             "Scale X Container", "Scale Y Container", false, kContainerFlags);
    zspacerows::AddContainerPlacementRows(*this, kCtlContainerPosition, kContainerFlags);
    SetControl(
        kCtlContainerLockPivot,
        new AECheckboxControl(kCtlContainerLockPivot, 0, "Lock Pivot to Position", "Lock", 1, -1));
    zspacerows::AddPivotRows(*this, kCtlContainerPivot, kCtlContainerPivotZ, "Container");
    InitMotionBlurControls();
    SetControl(17, new AEGroupEndControl(17));
}

void ZSpaceFilter2::InitMotionBlurControls() {
    SetControl(kCtlMotionBlur, new AEPopupControl(kCtlMotionBlur, "Motion Blur", kMotionBlurItems,
                                                  5, 1, -1, false));
    SetControl(kCtlShutterAngle, zspacerows::Slider(kCtlShutterAngle, "Shutter Angle", 283));
}

void ZSpaceFilter2::InitShadowControls() {
    zspacerows::AddShadowGroup(*this, 18, false);
}

void ZSpaceFilter2::InitLayerGroup(long layer, const std::string& name, SInt32 defaultLayer,
                                   const char* linkName, const char* linkItems, SInt16 linkCount,
                                   SInt32 linkDefault) {
    const LayerControls& c = kLayerControls[layer];
    SetControl(c.layer, new AELayerControl(c.layer, name.c_str(), defaultLayer, false));
    SetControl(c.layer + 1, new AEGroupStartControl(c.layer + 1, ("__ " + name + " __").c_str()));
    SetControl(c.link,
               new AEPopupControl(c.link, linkName, linkItems, linkCount, linkDefault, -1, false));
    if (c.lockScale >= 0)
        zspacerows::AddScaleRows(*this, {c.lockScale, c.scaleX, c.scaleY}, "Scale X " + name,
                                 "Scale Y " + name, false, 0);
    else
        SetControl(c.scaleX, zspacerows::Slider(c.scaleX, ("Scale " + name).c_str(), 1));
    zspacerows::AddPlacementRows(
        *this, {c.opacity, c.position, c.positionZ, c.tumble, c.spin, c.rotate}, name);
    if (c.lockPivot >= 0) {
        SetControl(c.lockPivot,
                   new AECheckboxControl(c.lockPivot, 0, "Lock Pivot to Position", "Lock", 1, -1));
        zspacerows::AddPivotRows(*this, c.pivot, c.pivotZ, name);
    }
    zspacerows::AddCropRows(*this, c.cropTopLeft, c.cropBottomRight, name);
    SetControl(c.shadows,
               new AEPopupControl(c.shadows, "Shadows", kLayerShadowItems, 4, 2, -1, false));
    SetControl(c.shadows + 1, new AEGroupEndControl(c.shadows + 1));
}

void ZSpaceFilter2::InitPlane1Controls() {
    InitLayerGroup(0, "Plane 1", -1, "Link", kPlane1LinkItems, 2, 2);
}

void ZSpaceFilter2::InitPlane2Controls() {
    InitLayerGroup(1, "Plane 2", 0, "Link", kLinkItems, 3, 2);
}

void ZSpaceFilter2::InitPlane3Controls() {
    InitLayerGroup(2, "Plane 3", 0, "Link", kLinkItems, 3, 2);
}

void ZSpaceFilter2::InitPlane4Controls() {
    InitLayerGroup(3, "Plane 4", 0, "Link4", kLinkItems, 3, 2);
}

void ZSpaceFilter2::InitPlane5Controls() {
    InitLayerGroup(4, "Plane 5", 0, "Link", kLinkItems, 3, 2);
}

void ZSpaceFilter2::InitBackgroundControls() {
    InitLayerGroup(5, "Background", 0, "Link", kBackgroundLinkItems, 4, 1);
}

} // namespace ZSpaceFilter2NS

ZKT_END_NAMESPACE
