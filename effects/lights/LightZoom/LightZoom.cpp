// Light zooming outward from a light point: a channel of the layer, chosen
// pixels or its edges become light that falls off with the distance, is
// coloured by the gradient or the image and laid over the layer. The output
// frame may grow so that the light spills beyond the layer.
#include "LightZoom.h"

#include "EffectFrame.h"
#include "lights/common/LightRayRows.h"
#include "lights/common/LightRayWork.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/ChannelProcessMap.h"
#include "params/FilterTestParams.h"
#include "params/KeyFrame.h"
#include "render/chooser/PixelChooser.h"
#include "render/lighting/LightZoomRenderer.h"
#include "render/lightrays/ParametricGradient.h"
#include "shell/AEHost.h"
#include "shell/BaseLightRaysFilter.h"
#include "shell/LightRayEntries.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace LightZoomFilterNS {

namespace {

using namespace lightmaps;
using namespace lightrayentries;

// Returned by RenderLight when the host's progress call asks for a stop.
constexpr SInt32 kUserAbort = 517;
constexpr UInt32 kChooserSwitch = 0x610021;
// Option values used in RenderLight: the first is compared with kLightFrom, the other two with or
// into kPixelChooserTarget.
constexpr UInt32 kLightFromChooser = 11, kTargetMix = 1, kTargetOff = 5;
// The gradient's colour count and id spacing. Declaring, previewing and creating the gradient all
// use this pair, so the three agree on which parameters belong to it.
constexpr int kColours = 6, kStride = 8;

#define ROW(id, name, count) AEParamInfo(id, name, count, "", 0x20)
#define FLAGGED(id, name, count, flags) AEParamInfo(id, name, count, "", flags)
// The item count is taken from the text, so an item added to a list needs no second change.
#define POPUP(id, name, text) AEParamInfo(id, name, NumMenuItems(text), text, 0)

// Rows from index 2 on, in display order. A group opens with a named row and closes with an
// unnamed one, as 0x5E0015 and 0x5E0016 do around the advanced controls, and both have to stay in
// place around their members. The gradient block's ids, those starting with 0x63, aren't in
// kOwnEntries; InitParameterMap leaves them to InitGradientParams.
const AEParamInfo kOwnRows[] = {
    FLAGGED(kLightSourceX, "Light Source", 2, 0x100),
    ROW(kIntensity, "Intensity", 1),
    POPUP(kAttenuation, "Attenuation",
          "Exp Dist SQ|Exp Distance|Expon Dist Sqrt|Dist SQ|Distance|Dist Sqrt"),
    ROW(kRayLength, "Ray Length", 1),
    ROW(kMinimumInfluence, "Minimum Influence", 2),
    ROW(kAspect, "Aspect", 1),
    ROW(0x5E0015, "Advanced", 2),
    POPUP(kAttenuationBias, "Atten. Bias", "Off|One Way|Two Way|Contrast"),
    ROW(kExtendRays, "Bias Amount", 1),
    ROW(kHVBias, "HV Bias", 1),
    ROW(kHoldoutRadius, "Ray Holdout Radius", 2),
    ROW(kDirectionalTuning, "Directional Tuning", 1),
    ROW(0x5E0016, "", 2),
    POPUP(kColor, "Color", lightrayrows::kColorItems),
    ROW(kColorSourceLayer, "Color Source Layer", 2),
    ROW(kExpandSource, "Expand Source %", 1),
    ROW(kSourceThreshold, "Source Threshold", 1),
    ROW(kLightThreshold, "Light Threshold", 1),
    POPUP(kLightFrom, "Light From", lightrayrows::kLightFromItems),
    ROW(0x5E0031, "Edges", 2),
    ROW(kThicknessIntensity, "Thickness/Intensity", 1),
    ROW(kSmoothDetails, "Smooth Details", 2),
    ROW(kEdgeBloom, "Edge Bloom", 2),
    ROW(kCartoonThreshold, "Cartoon Threshold", 1),
    ROW(0x5E0032, "", 2),
    // The gradient block.
    FLAGGED(0x6303E8, "Color Preset", 0, 5171),
    FLAGGED(0x630001, "Gradient", 0, 5135),
    ROW(0x5E001D, "Colorize", 2),
    POPUP(0x630002, "Color Space", "RGB|HSL|HSV"),
    ROW(0x630003, "Color 1", 2),
    FLAGGED(0x631004, "Color 2 On", 2, 0),
    ROW(0x631003, "Color 2", 2),
    FLAGGED(0x632004, "Color 3 On", 2, 0),
    ROW(0x632003, "Color 3", 2),
    FLAGGED(0x633004, "Color 4 On", 2, 0),
    ROW(0x633003, "Color 4", 2),
    FLAGGED(0x634004, "Color 5 On", 2, 0),
    ROW(0x634003, "Color 5", 2),
    ROW(0x635003, "Color 6", 2),
    ROW(0x630005, "Black Point", 1),
    ROW(0x630006, "White Point", 1),
    ROW(0x630007, "Squeeze", 1),
    ROW(0x630011, "Advanced Gradient Controls", 2),
    POPUP(0x630016, "Loop", "Off|Forward Loop|Back & Forth Loop"),
    ROW(0x63000F, "Loop Count", 2),
    ROW(0x630010, "Gradient Offset", 1),
    ROW(0x630009, "Color Ease", 1),
    ROW(0x630012, "", 2),
    ROW(0x63000A, "Gradient HSL", 2),
    ROW(0x63000B, "Hue", 1),
    ROW(0x63000C, "Saturation", 1),
    ROW(0x63000D, "Lightness", 1),
    ROW(0x63000E, "", 2),
    ROW(0x5E001E, "", 2),
    POPUP(kApplyMode, "Apply Mode", lightrayrows::kApplyModeItems),
    ROW(0x5E0022, "Composite", 2),
    FLAGGED(kOpaqueLight, "Opaque Light", 2, 0),
    ROW(kLightOpacity, "Light Opacity", 1),
    ROW(kApplyMix, "Apply Mix", 1),
    POPUP(kReduceFlicker, "Reduce Flicker", lightrayrows::kReduceFlickerItems),
    ROW(0x5E0023, "", 2),
    POPUP(kNoiseTarget, "Noise", "Off|Source Light|Attenuation|Light|View Noise"),
    ROW(0x5E0025, "Noise", 2),
    ROW(kNoiseContraction, "Noise Density", 1),
    ROW(kNoiseStrength, "Noise Intensity", 1),
    ROW(kNoiseSize, "Noise Blur", 2),
    POPUP(kNoiseKind, "Blur Quality",
          "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian Higher|Gaussian Highest|"
          "Pyramid|Pyramid Smoother"),
    FLAGGED(kSignedNoise, "Bidirectional Noise", 2, 0),
    ROW(kNoisePhase, "Seed", 0),
    FLAGGED(kHiddenSwitch, "Auto Animate", 2, 0),
    ROW(kNoiseVariation, "Perturbation", 1),
    ROW(kNoiseVariationSeed, "Perturbation Seed", 0),
    ROW(0x5E0026, "", 2),
    FLAGGED(kRadialMatteOn, "Radial Matte On", 2, 0),
    ROW(0x5E0017, "Radial Matte", 2),
    ROW(kInsideRadius, "Inside Radius", 1),
    ROW(kInsideBlend, "Inside Blend", 1),
    ROW(kOutsideRadius, "Outside Radius", 1),
    ROW(kOutsideBlend, "Outside Blend", 1),
    ROW(0x5E0018, "", 2),
};

#undef ROW
#undef FLAGGED
#undef POPUP

// Puts the whole control list together: the two head rows, this effect's own, then the shared
// tracker and chooser rows. An index is a place in this list, so a row added to kOwnRows moves all
// the tracker and chooser controls up by one.
std::vector<AEParamInfo> Table() {
    std::vector<AEParamInfo> rows;
    // Places for the input layer and the header; InitParamObjects sets those two controls itself
    // and starts on the rows at index 2.
    rows.emplace_back(0, "", 2, "", 0x20);
    rows.emplace_back(1, kLightZoomName, 2, "", 0x20);
    rows.insert(rows.end(), std::begin(kOwnRows), std::end(kOwnRows));
    // The shared rows come as a bare pointer, so their length has to be taken from the constant
    // that goes with it.
    const AEParamInfo* tracker = lightrayrows::TrackerRows();
    rows.insert(rows.end(), tracker, tracker + lightrayrows::kTrackerRowCount);
    const AEParamInfo* chooser = lightrayrows::ChooserRows();
    rows.insert(rows.end(), chooser, chooser + lightrayrows::kChooserRowCount);
    return rows;
}

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = Table();
    return rows;
}

// Dictionary entries, tied to the rows by id and not by place. An id may have an entry without a
// row: kLightSourceY has one because the point's single row carries the X id.
const Entry kOwnEntries[] = {
    {kLightSourceX, kPointX, 0.5f, 0, 1, 0, 1, 0, true},
    {kLightSourceY, kPointY, 0.5f, 0, 1, 0, 1, 0, true},
    {kIntensity, kSlider, 100, 0, 3000, 0, 500, 1000, true},
    {kAttenuation, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kRayLength, kSlider, 40, 0, 1000, 0, 200, 500, true},
    {kMinimumInfluence, kSlider, 2, 0, 1000, 0, 20, 0, true},
    {kAspect, kSlider, 0, -30000, 30000, -200, 200, 0, true},
    {0x5E0015, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {kAttenuationBias, kPopup, 1, 0, 0, 0, 0, 0, true},
    {kExtendRays, kSlider, 100, -2000, 2000, -100, 100, 0, true},
    {kHVBias, kSlider, 0, -2000, 2000, -200, 200, 0, true},
    {kHoldoutRadius, kSlider, 1, -10000, 1000, -20, 20, 100, true},
    {kDirectionalTuning, kSliderSame, 50, 0, 100, 0, 100, 0, true},
    {0x5E0016, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    {kColor, kPopup, 1, 0, 0, 0, 0, 0, true},
    {kColorSourceLayer, kLayer, -1, 0, 0, 0, 0, 0, false},
    {kExpandSource, kExpandSlider, 0, 0, 1000, 0, 300, 0, true},
    {kSourceThreshold, kSliderSame, 0, 0, 255, 0, 255, 0, true},
    {kLightThreshold, kSlider, 0, 0, 2000, 0, 400, 0, true},
    {kLightFrom, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E0031, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {kThicknessIntensity, kSlider, 40, 0, 10000, 0, 200, 500, true},
    {kSmoothDetails, kSlider, 1.5f, 0, 1000, 0, 10, 0, true},
    {kEdgeBloom, kSlider, 1.5f, 0, 1000, 0, 10, 0, true},
    {kCartoonThreshold, kSliderSame, 127, 0, 255, 0, 255, 0, true},
    {0x5E0032, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    {0x5E001D, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {0x5E001E, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    {kApplyMode, kPopup, 3, 0, 0, 0, 0, 0, true},
    {0x5E0022, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {kOpaqueLight, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {kLightOpacity, kSlider, 100, 0, 10000, 0, 200, 500, true},
    {kApplyMix, kSliderSame, 100, 0, 100, 0, 100, 0, true},
    {kReduceFlicker, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E0023, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    {kNoiseTarget, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E0025, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {kNoiseContraction, kSliderSame, 40, 0, 100, 0, 100, 0, true},
    {kNoiseStrength, kSliderWide, 60, -30000, 30000, -200, 200, 1000, true},
    {kNoiseSize, kSlider, 3, 0, 1000, 0, 10, 0, true},
    {kNoiseKind, kPopup, 5, 0, 0, 0, 0, 0, true},
    {kSignedNoise, kCheckbox, 1, 0, 0, 0, 0, 0, false},
    {kNoisePhase, kSlider, 0, 0, 30000, 0, 100, 0, true},
    {kHiddenSwitch, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {kNoiseVariation, kSlider, 0, 0, 500, 0, 100, 500, true},
    {kNoiseVariationSeed, kSlider, 100, 0, 30000, 100, 200, 0, true},
    {0x5E0026, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    {kRadialMatteOn, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x5E0017, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {kInsideRadius, kSlider, 0, 0, 1000, 0, 200, 0, true},
    {kInsideBlend, kSlider, 20, 0, 1000, 0, 200, 0, true},
    {kOutsideRadius, kSlider, 50, -1000, 1000, 0, 200, 0, true},
    {kOutsideBlend, kSlider, 20, 0, 1000, 0, 200, 0, true},
    {0x5E0018, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    // Read by the renderer and its maps; no control shows them.
    {kDeclaredOnly04, kSlider, 100, 0, 1000, 0, 200, 0, true},
    {kRayMapValue05, kSlider, 100, 0, 1000, 0, 200, 0, true},
    {kDeclaredOnly07, kSlider, 2, 0, 100, 0, 10, 0, true},
    {kReduceGrit, kSliderSame, 15, 0, 100, 0, 100, 0, true},
    {kAngularVarianceSwitch, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x5E003F, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {0x5E0040, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    {kVarianceKind, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kVarianceSeed, kSlider, 50, 0, 10000, 0, 100, 0, true},
    {kVariancePhase, kSlider, 60, -10000, 10000, 0, 100, 0, true},
    {kVarianceAmount, kSlider, 10, 0, 1000, 1, 100, 0, true},
    {kVarianceDetail, kSlider, 10, 0, 1000, 1, 100, 0, true},
    {kVarianceStartAngle, kAngle, 90, -35999, 35999, -360, 360, 0, true},
    {kViewVariance, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {kVarianceInteger, kSlider, 0, 0, 10000, 0, 100, 0, true},
    {0x5E00B1, kGroupStart, 0, 0, 0, 0, 0, 0, false},
    {0x5E00B2, kGroupEnd, 0, 0, 0, 0, 0, 0, false},
    // The engine's test settings.
    {0x4F0075, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0076, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0077, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F007E, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x4F0078, kPointX, 0.5f, 0, 1, 0, 1, 0, true},
    {0x4F0079, kPointY, 0.5f, 0, 1, 0, 1, 0, true},
    {0x4F0082, kSlider, 0, -2000, 2000, -100, 100, 0, true},
    {0x4F0083, kSlider, 0, -2000, 2000, -500, 500, 0, true},
    {0x4F0094, kSlider, 0, -2000, 2000, -500, 500, 0, true},
    {0x4F0095, kSlider, 0, -2000, 2000, -500, 500, 0, true},
};
// Kept apart from the table above because InitParameterMap declares it after the chooser's own
// entries.
const Entry kAfterChooser[] = {
    {kEdgeStrokeLevel, kSlider, 50, 0, 1000, 0, 200, 0, true},
};

// One default for each of the kColours gradient colours.
const Pix32 kDefaultGradient[kColours] = {Pix32(255, 16, 16, 16),   Pix32(255, 16, 100, 100),
                                          Pix32(255, 38, 100, 100), Pix32(255, 16, 235, 16),
                                          Pix32(255, 16, 16, 235),  Pix32(255, 235, 235, 235)};
// Switches for Color 2 to Color 5; the first and last colours have no "On" row. By default 2 and 3
// are on, so the gradient starts out with colours 1, 2, 3 and 6.
const bool kDefaultGradientOn[4] = {true, true, false, false};

} // namespace

LightZoomFilter::LightZoomFilter() : ParametricGradientFilter(this) {
    // Called from the body, when all the base classes are built, because it declares the
    // gradient's and the chooser's parameters as well.
    InitParameterMap(GetParamInfo());
}

LightZoomFilter::~LightZoomFilter() = default;

// Fills the dictionary in four steps: this effect's entries, the gradient's, the pixel chooser's,
// and last the one entry that has to follow the chooser's.
void LightZoomFilter::InitParameterMap(ParamDescription& d) {
    AEControl::CollapseControls(true);
    DeclareAbsent(d, kOwnEntries);
    InitGradientParams(d, 0, kColours, kStride, kDefaultGradient, kDefaultGradientOn);
    AEPixelChooserFilter::InitParameterMap(d, 0x3C0);
    DeclareAbsent(d, kAfterChooser);
}

SInt16 LightZoomFilter::GetNumberOfParams() const {
    // Counted from the rows, so a row added to a table needs no constant changed. InitParamObjects
    // and MapControlID go by the same list.
    return SInt16(Rows().size());
}

SInt32 LightZoomFilter::About(char* text) const {
    return effectframe::About(text, kLightZoomName);
}

UInt32 LightZoomFilter::GetMyVersion() const {
    return effectframe::kVersion;
}

SInt32 LightZoomFilter::MapControlID(SInt16 index) {
    // An index that is negative or past the end gives 0. The sign is tested before the cast to an
    // unsigned type. Index 2 gives kLightSourceX, the first of the effect's own rows.
    return index >= 0 && size_t(index) < Rows().size() ? Rows()[size_t(index)].GetParamID() : 0;
}

// The first two controls are made by hand, and the others come from the rows, starting at index 2
// and two fewer than the total. The chooser's supervisor setup comes last, when its controls have
// been made.
void LightZoomFilter::InitParamObjects() {
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kLightZoomName, 5139, 0, 0));
    InitParamObjectArray(Rows().data() + 2, 2, GetNumberOfParams() - 2);
    AEPixelChooserFilter::SetSupervisorParameters();
}

bool LightZoomFilter::CustomControlEventFilter(PF_EventExtra& event, UInt16 command,
                                               bool* changed) {
    // With a motion tracker the event goes to the tracker's base class, which has controls of its
    // own to serve; otherwise straight to the shell. One of the two gets it, never both.
    if (HasMotionTracker())
        return AEMotionTrackerFilter::CustomControlEventFilter(event, command, changed);
    return FilterShell::CustomControlEventFilter(event, command, changed);
}

// Appends to the text it is given and returns the number of items added, so the 3 has to change
// with the list.
SInt32 LightZoomFilter::BuildDynamicPopupString(std::string& items) {
    items += "None|Pixel Chooser|Light Source";
    return 3;
}

void LightZoomFilter::RenderControlPixMap(const PixWorld& world) {
    RenderGradientPreview(world, 0, kColours, kStride);
}

// The light source is the one point passed on for tracking.
UInt32 LightZoomFilter::GetMTApplyParam(UInt32 tracker) {
    return TrackedPoint(tracker, kLightSourceX, 0);
}

SInt32 LightZoomFilter::GetPCSpecialControlNumber() {
    // Looked up by id, since the control's number depends on its place in the list.
    return GetControlNumber(SInt32(kLightSourceX));
}

// The frame is enlarged only if the host can do it and Expand Source isn't 0. At 0 the extra setup
// call is saved.
bool LightZoomFilter::HasFrameSetup() {
    return HostSupportsExpandSource() && GetParamFloat(SInt32(kExpandSource)) != 0.0f;
}

SInt32 LightZoomFilter::FrameSetup(FrameSetupData& data) {
    return ExpandSourceFrameSetup(*this, data);
}

namespace {

// The seed rounded half away from zero plus the frame number, wrapped to 32
// bits, so that a negative seed wraps defined.
UInt32 AutoAnimatedSeed(float seed, SInt32 time, SInt32 timeStep) {
    // A step of 0 is taken as 1, so the division is always defined. Time 3003 with step 1001 is
    // frame 3.
    const SInt64 frame = SInt64(time) / SInt64(timeStep != 0 ? timeStep : 1);
    // The sum is made in 64 bits and cut to 32 afterwards. A seed of 2.5 rounds to 3 and gives 6
    // at frame 3; a seed of -1 at frame 0 gives 4294967295.
    const SInt64 rounded = SInt64(std::round(double(seed)));
    return UInt32(UInt64(rounded + frame) & 0xFFFFFFFFu);
}

} // namespace

// Runs RenderLight inside the engine's status wrapper. The lambda takes no return path of its own,
// so the result comes back through the captured variable, which starts at 0.
SInt32 LightZoomFilter::Render(PixWorld& source, PixWorld& destination) {
    SInt32 result = 0;
    effectframe::WithEngineStatus(*this, [&] { result = RenderLight(source, destination); });
    return result;
}

// Prepares the working image, the pixel chooser and the colour layer, then either shows the
// chooser's mask or draws the light and, if asked, mixes it through the chooser's map. The order
// matters: options and parameters changed on the way are read by the steps after them.
SInt32 LightZoomFilter::RenderLight(const PixWorld& source, const PixWorld& destination) {
    AEHost* host = GetHost();
    KeyFrame& keyFrame = GetKeyFrame();
    InitializeFilterTestParams(keyFrame, destination.Height(), destination.Width());
    // Null when the source needs no growing, and then the source itself is used. The pointer has
    // to live until the end of the function, because working refers to the grown image.
    const std::unique_ptr<PixWorld> grown = lightraywork::GrownSource(*this, source, destination);
    const PixWorld& working = grown ? *grown : source;

    // The chooser is switched on for this render only when it lights.
    KeyFrame chooserFrame(host);
    StuffPixelChooserParmsInKeyframe(chooserFrame);
    const bool lightFromChooser = GetOption(kLightFrom) == kLightFromChooser;
    // Changed only when it is 0, so a setting the user has already made is kept.
    if (lightFromChooser && chooserFrame.GetOption(kChooserSwitch) == 0)
        chooserFrame.SetOption(kChooserSwitch, 1);
    // Built after the switch is settled, since it is made from chooserFrame. The choosers below
    // are made from this setup in turn.
    PixelChooserSetup setup(host, chooserFrame, destination, GetMaskPaths());
    FilterPixelChoosers choosers(host, GetPixelChooserWorld(working), setup);
    const bool fields = host && host->GetFieldRendering();
    // An error raised while the chooser was being set up ends the render here, before the colour
    // layer is asked for and before anything is drawn.
    if (const SInt32 status = GetErrorStatus())
        return status;

    // Asked for at the working image's size, not the source's, so that it matches a grown frame.
    ShellLayer colourLayer(this, GetControlNumber(SInt32(kColorSourceLayer)),
                           SInt16(working.Height()), SInt16(working.Width()));
    const bool colourAttached = colourLayer.IsCheckedOut();

    // With Auto Animate on, the noise seed moves by one each frame: 10 becomes 15 at frame 5. This
    // has to come before the renderer is made, as it takes its values from the key frame.
    if (GetOption(kHiddenSwitch) != 0)
        SetParam(kNoisePhase, float(AutoAnimatedSeed(keyFrame.GetParam(kNoisePhase), GetTickCount(),
                                                     GetTimeStep())));

    // When the user is viewing the chooser, its mask fills the output and no light is drawn.
    if (setup.GetViewPixelChoosers()) {
        choosers.MaskPixelChooser(destination);
    } else {
        // If the chooser supplies the light, its target is switched off. Otherwise the same
        // selection could also drive the mix at the end, since that compares this option with
        // kTargetMix.
        if (lightFromChooser)
            SetOption(kPixelChooserTarget, kTargetOff);
        SInt32 limiting = 0;
        // May be null, when there is nothing to limit; the renderer is given the null as it is,
        // and the mix below tests for it.
        const std::unique_ptr<ChannelProcessMap> map =
            CombinedChooserMap(choosers, lightFromChooser, destination, fields, limiting);
        // Asks the host before the costly part. On a stop the drawing is skipped and control falls
        // through to the final check.
        if (!host->ProgressReport(0, 0)) {
            // Pixels come from the working image, but the box is the original source's, which
            // together with the offset tells the renderer where the layer lies in a grown frame.
            // Without a colour layer the working image takes its place.
            LightZoomRenderer renderer(host, &keyFrame, working, destination, map.get(),
                                       colourAttached ? &colourLayer.GetPixWorldParam() : &working,
                                       source.Box(), ExtentOriginOffset());
            // Owned here and lent to the renderer as a bare pointer, so it has to be set before
            // Render. Being declared after the renderer, it is destroyed first, and the renderer's
            // destructor must not use it.
            const std::unique_ptr<ParametricGradient> gradient(
                CreateParametricGradient(0, kColours, kStride));
            renderer.SetGradient(gradient.get());
            renderer.Render();
            // Runs after the light is drawn, because it blends the working image with the finished
            // destination through the map.
            if (map && GetOption(kPixelChooserTarget) == kTargetMix)
                map->MixPixMaps(working, destination, 0);
        }
    }
    // Asked once more, so a stop during the drawing is reported as well as one before it.
    return host->ProgressReport(0, 0) ? kUserAbort : 0;
}

} // namespace LightZoomFilterNS

FilterShell* InstantiateFilter() {
    // With nothrow, a failed allocation of the filter object gives a null pointer instead of an
    // exception, so the caller has to test for it.
    return new (std::nothrow) LightZoomFilterNS::LightZoomFilter;
}

const SInt32 gPluginFilterID = 75;

ZKT_END_NAMESPACE
