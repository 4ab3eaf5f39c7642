// The Sphere's identity, its control IDs and its 98 controls: faces,
// geometry, motion blur, camera and pivot, the ambient light, three lights
// and the drop shadow.
#include "SphereFilter.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"

#include <string>

ZKT_BEGIN_NAMESPACE

namespace SphereFilterNS {

namespace {

// The host compares these values itself to see a change.
constexpr SInt32 kNoChangeCheck = 0x100;
// Point restrictions: held inside the layer, or free.
constexpr PointRestrictionType kInsideLayer = 0, kFree = 1;
// The forms that name a key-frame destination get this one.
constexpr VKFKeyframeDest kDest = 1;

// Bars separate the items, and the item count passed with each list has to match it: five here,
// then three, four, three and two for the lists below.
constexpr char kWrapItems[] = "Around|One Way Repeat|Back & Forth Repeat|Front|Tile";
constexpr char kFacesItems[] = "Front|Back|Both";
constexpr char kMotionBlurItems[] = "Rough|Medium|Smooth|Smoothest";
constexpr char kLightTypeItems[] = "Diffuse|Spotlight|Zorov Evazu";
constexpr char kLightSourceItems[] = "XYZ|Directional";
// The adjacent literals join into one string, so "Scale " and "Screen" make a single item, as do
// "Hard " and "Light". The tabs belong to the item text.
constexpr char kApplyModeItems[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen\t\t|Difference X 2|Difference X 4\t\t|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency";
constexpr SInt16 kApplyModeCount = 22;
// Popup values count from one: Normal is 1, Add 13, Subtract 14 and Overlay 15. An item inserted
// before Overlay would shift this number as well as kApplyModeCount.
constexpr SInt32 kOverlay = 15;

// Light sources and targets just above the layer, spread to the right.
constexpr float kSourceX[kLightCount] = {0.05f, 0.2f, 0.35f};
// Each target lies 0.05 to the right of its source and level with it, since both take kLightY.
constexpr float kTargetX[kLightCount] = {0.1f, 0.25f, 0.4f};
constexpr float kLightY = -0.05f;

// The list ends at -1. It holds the front opacity, the geometry with both crop corners, the pivot
// and the camera, but no light or shadow control. Indexes and host IDs are equal in this effect,
// so the numbers serve as either.
constexpr SInt32 kCheckOutControls[] = {10, 12, 13, 14, 15, 16, 6, 17, 18, 27, 28, 11, 29, 30, -1};

AEFixSliderControl* Slider(SInt32 index, const char* name, SInt32 id) {
    return new AEFixSliderControl(index, name, id, 0, nullptr, nullptr, 0);
}

// Differs from Slider in naming the key-frame destination and in letting the caller pass flags.
AEFixSliderControl* KeyedSlider(SInt32 index, const char* name, SInt32 id, SInt32 flags = 0) {
    return new AEFixSliderControl(index, kDest, name, id, 0, nullptr, nullptr, flags);
}

} // namespace

// The IDs come in several runs with different strides: 14 per light for the main block, 3 for
// elevation, direction and distance, and 1 for the rest. For light 1, step is 14, so sourceX is
// 471, applyMix 470 and width 477, while sweep is 708. The values fill LightParams by position, so
// a field moved in the struct must move here too. The light number is not checked and has to be 0
// to 2.
LightParams LightParamsOf(SInt32 light) {
    const UInt32 n = UInt32(light);
    const UInt32 step = 14 * n;
    const UInt32 polar = 0x07D70000u + 3 * n;
    return LightParams{2091 + n,   2084 + n,   2078 + n,   0x07D70800u + n, 457 + step, 458 + step,
                       459 + step, polar + 3,  polar + 2,  polar + 1,       460 + step, 461 + step,
                       463 + step, 464 + step, 465 + step, 466 + step,      468 + step, 707 + n,
                       456 + step, 710 + n,    547 + n};
}

SInt32 ControlID(SInt16 index) {
    return index >= 0 && index < kControlCount ? SInt32(index) : 0;
}

// Covers a layer still held when the filter goes away. After a finished render the pointer is
// already null, and deleting null does nothing.
SphereFilter::~SphereFilter() {
    ReleaseSourceLayer();
}

SInt32 SphereFilter::About(char* text) const {
    return effectframe::About(text, kStrSphere);
}

UInt32 SphereFilter::GetMyVersion() const {
    return effectframe::kVersion;
}

const SInt32* SphereFilter::GetCheckOutControls() const {
    return kCheckOutControls;
}

// Indexes run without a gap from 0 to 97, and each builder fills its own stretch. Ambient Light
// sits alone at 32, between the camera group that ends at 31 and the first light at 33. Three
// light blocks of 19 then reach 89, and the drop shadow takes 90 to 97. Adding a control means
// moving the enums, kControlCount and the literal group indexes together.
void SphereFilter::InitParamObjects() {
    AEControl::CollapseControls(false);
    // Another effect's builder may have left the engine at two decimals.
    AEControl::SetDefaultPrecision(1);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kStrSphere, kBannerPicture, 0, 0));
    AEControl::CollapseControls(true);
    InitFacesControls();
    InitGeometryControls();
    InitMotionBlurControls();
    InitCameraPivotControls();
    auto* ambient = Slider(kCtlAmbient, "Ambient Light", 53);
    ambient->SetDefault(75.0f);
    SetControl(kCtlAmbient, ambient);
    for (SInt32 light = 0; light < kLightCount; ++light)
        InitLightControls(light);
    InitDropShadowControls();
}

// A group's start and end markers are controls with indexes of their own, here 2 and 8. They must
// enclose the members in index order.
void SphereFilter::InitFacesControls() {
    SetControl(2, new AEGroupStartControl(2, "Faces"));
    SetControl(kCtlSource, new AELayerControl(kCtlSource, "Source", -1, false));
    SetControl(kCtlWrap, new AEPopupControl(kCtlWrap, kDest, "Wrap", kWrapItems, 5, 1, -1));
    // The default is the third item, Both. The render subtracts one from the popup value before
    // handing it to the renderer.
    SetControl(kCtlFaces, new AEPopupControl(kCtlFaces, kDest, "Faces", kFacesItems, 3, 3, -1));
    SetControl(kCtlFrontOpacity, KeyedSlider(kCtlFrontOpacity, "Front Opacity", 45));
    SetControl(kCtlAlternateBack,
               new AELayerControl(kCtlAlternateBack, "Alternate Back", 0, false));
    SetControl(8, new AEGroupEndControl(8));
}

void SphereFilter::InitGeometryControls() {
    SetControl(9, new AEGroupStartControl(9, "Geometry"));
    AEControl::CollapseControls(true);
    SetControl(kCtlPosition, new AEPointControl(kCtlPosition, kDest, "Position ", 4, 5, kFree,
                                                nullptr, nullptr, kNoChangeCheck));
    // The precision is a shared default picked up by controls made after the call, so it is raised
    // just for Position Z and put back at once. The pivot, camera and light builders do the same
    // around their depth and distance sliders.
    AEControl::SetDefaultPrecision(2);
    SetControl(kCtlPositionZ, Slider(kCtlPositionZ, "Position Z", 20));
    AEControl::SetDefaultPrecision(1);
    SetControl(kCtlWrapPercentage, KeyedSlider(kCtlWrapPercentage, "Wrap Percentage", 103));
    SetControl(kCtlScale, KeyedSlider(kCtlScale, "Scale", 1, kNoChangeCheck));
    SetControl(kCtlTumble,
               new AEAngleControl(kCtlTumble, kDest, "Tumble", 7, nullptr, kNoChangeCheck));
    SetControl(kCtlSpin, new AEAngleControl(kCtlSpin, kDest, "Spin", 8, nullptr, kNoChangeCheck));
    SetControl(kCtlRotate,
               new AEAngleControl(kCtlRotate, kDest, "Rotate", 6, nullptr, kNoChangeCheck));
    // The default corners, (0, 0) and (1, 1), enclose the whole layer, which gives four crop
    // insets of zero in the key frame.
    SetControl(kCtlCropTopLeft,
               new AECustomPointControl(kCtlCropTopLeft, "Crop Top-Left", 0, 0, kInsideLayer, 0));
    SetControl(kCtlCropBottomRight, new AECustomPointControl(kCtlCropBottomRight, "Crop Bot-Right",
                                                             1, 1, kInsideLayer, 0));
    SetControl(19, new AEGroupEndControl(19));
}

void SphereFilter::InitMotionBlurControls() {
    // The switch has index 20, before the group start at 21, so it stays outside the group and can
    // be reached while that is closed. The light and drop shadow switches are placed the same way.
    SetControl(kCtlMotionBlurOn,
               new AECheckboxControl(kCtlMotionBlurOn, "Motion Blur On", "On", 0, -1, 0, 0));
    SetControl(21, new AEGroupStartControl(21, "Motion Blur"));
    SetControl(kCtlMotionBlur, new AEPopupControl(kCtlMotionBlur, "Motion Blur", kMotionBlurItems,
                                                  4, 1, -1, false));
    SetControl(kCtlShutterAngle, Slider(kCtlShutterAngle, "Shutter Angle", 283));
    SetControl(24, new AEGroupEndControl(24));
}

void SphereFilter::InitCameraPivotControls() {
    SetControl(25, new AEGroupStartControl(25, "Camera/Pivot"));
    SetControl(kCtlLockPivot,
               new AECheckboxControl(kCtlLockPivot, 0, "Lock Pivot", "Lock to Center", 1, -1));
    SetControl(kCtlPivot,
               new AEPointControl(kCtlPivot, "Pivot XY", 9, 10, kFree, nullptr, nullptr, 0));
    AEControl::SetDefaultPrecision(2);
    SetControl(kCtlPivotZ, Slider(kCtlPivotZ, "Pivot Z", 18));
    AEControl::SetDefaultPrecision(1);
    SetControl(kCtlCamera,
               new AEPointControl(kCtlCamera, "Camera XY", 40, 41, kFree, nullptr, nullptr, 0));
    AEControl::SetDefaultPrecision(2);
    SetControl(kCtlCameraZ, Slider(kCtlCameraZ, "Camera Z", 42));
    AEControl::SetDefaultPrecision(1);
    SetControl(31, new AEGroupEndControl(31));
}

// Builds one block of 19 controls for light 0, 1 or 2. The second light starts at 33 + 19 = 52 and
// closes its group at offset 18, index 70, so the third starts at 71. The render finds the
// controls by the same offsets, so the order here and the enum must agree.
void SphereFilter::InitLightControls(SInt32 light) {
    const SInt32 first = kCtlFirstLight + kLightBlock * light;
    const LightParams p = LightParamsOf(light);
    // Labels count lights from one, while indexes and parameter IDs count from zero.
    const std::string number = std::to_string(light + 1);
    const std::string suffix = " Light " + number;
    // The returned string lives until the end of the statement that calls this, so the pointer
    // from c_str() must not be used after it.
    auto named = [&](const char* name) { return std::string(name) + suffix; };
    auto at = [first](SInt32 offset) { return first + offset; };

    SetControl(at(kLightOn),
               new AECheckboxControl(at(kLightOn), ("Light " + number + " On").c_str(), "On",
                                     light == 0 ? 1 : 0, -1, 0, 0));
    SetControl(at(1), new AEGroupStartControl(at(1), ("Light " + number).c_str()));
    SetControl(at(kLightType), new AEPopupControl(at(kLightType), light == 2 ? "Light" : "Type",
                                                  kLightTypeItems, 3, 1, -1, false));
    SetControl(at(kLightSource),
               new AEPopupControl(at(kLightSource), "Source", kLightSourceItems, 2, 2, -1, false));
    SetControl(at(kLightSourceXY),
               new AECustomPointControl(at(kLightSourceXY), named("Source XY").c_str(),
                                        kSourceX[light], kLightY, kFree, 0));
    AEControl::SetDefaultPrecision(2);
    SetControl(at(kLightSourceZ),
               Slider(at(kLightSourceZ), named("Source Z").c_str(), SInt32(p.sourceZ)));
    AEControl::SetDefaultPrecision(1);
    SetControl(at(kLightElevation),
               Slider(at(kLightElevation), named("Elevation").c_str(), SInt32(p.elevation)));
    auto* direction = new AEReferenceAngleControl(at(kLightDirection), named("Direction").c_str(),
                                                  SInt32(p.direction), nullptr);
    // The first light alone gets this angle; the other two keep the control's own default.
    if (light == 0)
        direction->SetDefault(-90.0f);
    SetControl(at(kLightDirection), direction);
    AEControl::SetDefaultPrecision(2);
    SetControl(at(kLightDistance),
               Slider(at(kLightDistance), named("Distance").c_str(), SInt32(p.distance)));
    AEControl::SetDefaultPrecision(1);
    SetControl(at(kLightTargetXY),
               new AECustomPointControl(at(kLightTargetXY), named("Target XY").c_str(),
                                        kTargetX[light], kLightY, kFree, 0));
    SetControl(at(kLightWidth), Slider(at(kLightWidth), named("Width").c_str(), SInt32(p.width)));
    SetControl(at(kLightIntensity),
               Slider(at(kLightIntensity), named("Intensity").c_str(), SInt32(p.intensity)));
    SetControl(at(kLightSpecular),
               Slider(at(kLightSpecular), named("Specular").c_str(), SInt32(p.specular)));
    SetControl(at(kLightColor),
               new AEColorControl(at(kLightColor), named("Color").c_str(), SInt32(p.colour)));
    SetControl(at(kLightFalloff),
               Slider(at(kLightFalloff), named("Falloff").c_str(), SInt32(p.falloff)));
    SetControl(at(kLightSweep),
               new AEReferenceAngleControl(at(kLightSweep), named("Sweep Angle").c_str(),
                                           SInt32(p.sweep), nullptr));
    // The first light starts as Overlay and the others as item 1, Normal. Only the first is
    // switched on by default.
    SetControl(at(kLightApplyMode),
               new AEPopupControl(at(kLightApplyMode), "Apply Mode", kApplyModeItems,
                                  kApplyModeCount, light == 0 ? kOverlay : 1, -1, false));
    SetControl(at(kLightApplyMix),
               Slider(at(kLightApplyMix), named("Apply Mix").c_str(), SInt32(p.applyMix)));
    SetControl(at(18), new AEGroupEndControl(at(18)));
}

void SphereFilter::InitDropShadowControls() {
    SetControl(kCtlDropShadowOn,
               new AECheckboxControl(kCtlDropShadowOn, kDest, "Drop Shadow On", "", 1, -1));
    SetControl(91, new AEGroupStartControl(91, "Drop Shadow"));
    // The default is set before the control is handed to SetControl, as with the ambient slider
    // and the first light's direction.
    auto* distance = KeyedSlider(kCtlShadowDistance, "Shadow Distance", 15);
    distance->SetDefault(60.0f);
    SetControl(kCtlShadowDistance, distance);
    SetControl(kCtlShadowIntensity, KeyedSlider(kCtlShadowIntensity, "Shadow Intensity", 14));
    SetControl(kCtlShadowSoftness, KeyedSlider(kCtlShadowSoftness, "Shadow Softness", 23));
    SetControl(kCtlShadowAngle,
               new AEReferenceAngleControl(kCtlShadowAngle, kDest, "Shadow Angle", 16, nullptr));
    SetControl(kCtlShadowColor, new AEColorControl(kCtlShadowColor, kDest, "Shadow Color", 17));
    SetControl(97, new AEGroupEndControl(97));
}

} // namespace SphereFilterNS

ZKT_END_NAMESPACE
