// "ZKT Stars": identity, dictionary, controls and render.
#include "StarsFilter.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FixedMath.h"
#include "image/PixMapMix.h"
#include "platform/HostKinds.h"
#include "render/procedural/Stars.h"

#include <cstdio>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace StarsFilterNS {

namespace {

using effectframe::OwnEntry;

constexpr float kPercent = 0.01f;

#if ZKT_BPC == 16
constexpr float kChannelFullScale = 32768.0f;
#else
constexpr float kChannelFullScale = 255.0f;
#endif

// Descriptions by parameter ID. The two scales, 0x440009 and 0x44000A, name each other. Density's
// 1, 200, 1, 100 and 15 appear again in InitParamObjects, whose Density slider is given no ID, so
// a change in one place does not reach the other.
const OwnEntry kDictionary[] = {
    {0x440801, ParamDescriptor(0u)},
    {0x440001, ParamDescriptor(-1.0f, 1.5f, 0.5f, 2, 0)},
    {0x440002, ParamDescriptor(-1.0f, 1.5f, 0.5f, 3, 0)},
    {0x440802, ParamDescriptor(0u)},
    {0x440003, ParamDescriptor(0.0f, 10.0f, 0.0f, 10.0f, 0.5f, 0, 0)},
    {0x440004, ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 0.0f, 1, 0)},
    {0x440005, ParamDescriptor(1.0f, 200.0f, 1.0f, 100.0f, 15.0f, 0, 0)},
    {0x440006, ParamDescriptor(1.0f, 100.0f, 10.0f, 0, 0)},
    {0x440007, ParamDescriptor(1.0f, 100.0f, 5.0f, 0, 0)},
    {0x440008, ParamDescriptor(0.0f, 100.0f, 50.0f, 0, 0)},
    {0x440009, ParamDescriptor(1.0f, 10000.0f, 50.0f, 400.0f, 100.0f, 0, 0x44000Au, 0u, 0)},
    {0x44000A, ParamDescriptor(1.0f, 10000.0f, 50.0f, 400.0f, 100.0f, 0, 0x440009u, 0u, 0)},
    {0x440803, ParamDescriptor(1u)},
    {0x44000B, ParamDescriptor(Pix32(255, 255, 255, 255), 12, 0)},
    {0x44000C, ParamDescriptor(Pix32(255, 0, 0, 0), 12, 0)},
    {0x440804, ParamDescriptor(0u)},
    {0x44000D, ParamDescriptor(1.0f, 100.0f, 50.0f, 0, 0)},
    {0x44000E, ParamDescriptor(1.0f, 100.0f, 50.0f, 0, 0)},
    {0x440805, ParamDescriptor(0u)},
    {0x440806, ParamDescriptor(0u)},
    {0x440807, ParamDescriptor(0u)},
    {0x440809, ParamDescriptor(0u)},
    {0x44000F, ParamDescriptor(1.0f, 100.0f, 50.0f, 0, 0)},
    {0x440010, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
    {0x440011, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
};

// The sliders without a parameter ID write their own key-frame values.
constexpr SInt32 kOwnKeyFrameSliders[] = {kDensity,   kMaximumSize,   kMinimumSize,
                                          kTwinkle,   kGalaxyDensity, kDensityOnMapLayer,
                                          kGalaxySize};

// A missing control reads as unchecked, so callers need no null test.
bool Checked(FilterShell& shell, SInt32 index) {
    const AEControl* control = shell.GetControl(index);
    return control && control->GetBooleanValue();
}

// Turns a percent slider into a fraction: 50 becomes 0.5.
float Percent(FilterShell& shell, SInt32 index) {
    return effectframe::FloatValue(shell, index) * kPercent;
}

// The cast yields null both for a missing control and for one of another type; either way the
// position falls back to 0, 0.
void PatternPosition(FilterShell& shell, float& x, float& y) {
    const auto* point = dynamic_cast<const AEPointControl*>(shell.GetControl(kPattern));
    x = point ? point->GetFloatX() : 0.0f;
    y = point ? point->GetFloatY() : 0.0f;
}

} // namespace

// At 8 bits a choke of 50 gives 127.5, or 8355840 in 16.16. At 16 bits a choke of 100 gives 32768,
// one more than the integer part of a signed 16.16 value can hold, which is where the saturation
// matters.
SInt32 ChokeAmount(float choke, float fullScale) {
    const float amount = choke * kPercent * fullScale;
    return FloatToFixed(amount);
}

// The descriptions go in at construction, so they are in place before InitParamObjects builds
// controls that refer to them by ID.
StarsFilter::StarsFilter() {
    effectframe::DescribeIfAbsent(GetParamInfo(), kDictionary);
}

SInt32 StarsFilter::About(char* text) const {
    std::sprintf(text, "%s",
                 "ZKT Stars3.0\nCopyright VornakFX. All rights reserved.\n"
                 "A star field for the night sky.");
    return 0;
}

// Takes over the control whether or not the shell accepts it. After the call the caller may use
// its own pointer only if GetControl(index) still returns that pointer.
void StarsFilter::Add(SInt32 index, AEControl* control) {
    const SInt32 status = SetControl(index, control);
    // A refused control was not stored and stays the caller's.
    if (GetControl(index) != control)
        delete control;
    // Only the first refusal is recorded; later ones neither replace it nor stop the remaining
    // controls from being added.
    if (status != 0 && fControlStatus == 0) {
        fControlStatus = status;
        SetErrorStatus(SInt16(status));
    }
}

// Builds each control and passes it to Add under its index. Scale Y has to come after the lock and
// Scale X, because its constructor receives both.
void StarsFilter::InitParamObjects() {
    using effectframe::Slider;
    // Cleared first so that ControlStatus reports this run and not an earlier one.
    fControlStatus = 0;
    Add(kStarsInputLayer, new AEInputLayerControl);
    Add(kStarsPresetHeader, new AEPresetHeaderControl(kStarsPresetHeader, kStrStars, 5102, 0, 0));
    Add(kMultipleLayer,
        new AECheckboxControl(kMultipleLayer, 1, "Multiple Layer", "Multiple Layer", 0, 1));
    Add(kPattern,
        new AEPointControl(kPattern, 1, "Pattern", 0x440001, 0x440002, 1, nullptr, nullptr, 0));
    Add(kMoveType,
        new AEPopupControl(kMoveType, 1, "Move Type",
                           "Side|Forward *Multiple Layer only*|Backward *Multiple Layer only*", 3,
                           1, -1));
    Add(kSpeed, new AEFixSliderControl(kSpeed, 1, "Speed", 0x440003, 0, nullptr, nullptr, 0));
    Add(kDirection, new AEReferenceAngleControl(kDirection, 1, "Direction", 0x440004, nullptr));
    Add(kDensity, Slider(kDensity, "Density", 1, 200, 1, 100, 15, 1));
    Add(kMaximumSize, Slider(kMaximumSize, "Maximum Size", 1, 100, 1, 100, 10, 1));
    Add(kMinimumSize, Slider(kMinimumSize, "Minimum Size", 1, 100, 1, 100, 5, 1));
    Add(kTwinkle, Slider(kTwinkle, "Twinkle", 0, 100, 0, 100, 50, 1));
    auto* lock = new AECheckboxControl(kLockToScaleX, 1, "Lock to Scale X",
                                       "Keep Proportional to Scale X", 1, 1);
    Add(kLockToScaleX, lock);
    auto* scaleX = new AEFixSliderControl(kScaleX, "Scale X", 0x440009, 0, nullptr, nullptr, 0);
    Add(kScaleX, scaleX);
    // The lock and the master are linked only when the shell holds them.
    AECheckboxControl* heldLock = GetControl(kLockToScaleX) == lock ? lock : nullptr;
    // If the shell refused one of the two, Add has already deleted it, so the old pointer is only
    // compared, not followed, and Scale Y receives null in its place.
    AEControl* heldScaleX = GetControl(kScaleX) == scaleX ? scaleX : nullptr;
    Add(kScaleY, new AEFixSliderControl(kScaleY, "Scale Y", 0x44000A, 0, heldScaleX, heldLock, 0));
    Add(kSkyType,
        new AEPopupControl(kSkyType, 1, "Sky Type", "Composite On Original|Color|Alpha", 3, 2, -1));
    Add(kStarColor, new AEColorControl(kStarColor, 1, "Star Color", 0x44000B));
    Add(kSkyColor, new AEColorControl(kSkyColor, 1, "Sky Color", 0x44000C));
    Add(kAddGalaxies, new AECheckboxControl(kAddGalaxies, 1, "Add Galaxies", "Add Galaxies", 0, 1));
    Add(kGalaxyDensity, Slider(kGalaxyDensity, "Galaxy Density", 1, 100, 1, 100, 50, 1));
    Add(kGalaxySize, Slider(kGalaxySize, "Galaxy Size", 1, 100, 1, 100, 50, 1));
    Add(kAddShiningStars,
        new AECheckboxControl(kAddShiningStars, 1, "Add Shining Stars", "Add Shining Stars", 0, 1));
    Add(kMapLayer, new AELayerControl(kMapLayer, "Map Layer", 0, false));
    // The label follows the same switch as Render, which copies luma into the map's alpha when
    // xIsRunningAVX is set.
    const char* mapLabel = xIsRunningAVX ? "Use Map Luma" : "Use Map Alpha";
    Add(kUseMapAlpha, new AECheckboxControl(kUseMapAlpha, 1, mapLabel, mapLabel, 0, 1));
    Add(kDensityOnMapLayer,
        Slider(kDensityOnMapLayer, "Density on Map Layer", 1, 100, 1, 100, 50, 1));
    Add(kBlend, new AEFixSliderControl(kBlend, 1, "Blend", 0x440010, 0, nullptr, nullptr, 0));
    Add(kChoke, new AEFixSliderControl(kChoke, 1, "Choke", 0x440011, 0, nullptr, nullptr, 0));
}

// Visits the sliders that InitParamObjects builds through Slider without a parameter ID. A new
// slider of that kind has to be listed in kOwnKeyFrameSliders as well, and an index whose control
// is absent is skipped.
void StarsFilter::InitKeyFrame(KeyFrame* keyFrame) {
    for (const SInt32 index : kOwnKeyFrameSliders)
        if (AEControl* control = GetControl(index))
            control->SetKeyFrameParam(keyFrame);
}

// Prepares the map layer's alpha, copies the control values into a local Stars generator and runs
// it. Returns 0 on success, 512 if checking out the map throws and 517 if the generator reports
// failure.
SInt32 StarsFilter::Render(PixWorld& source, PixWorld& output) {
    using effectframe::Choice;
    using effectframe::Colour8;
    using effectframe::FloatValue;
    Stars stars;
    unsigned char mapFlag = 0;
    const float blend = FloatValue(*this, kBlend);
    const float choke = FloatValue(*this, kChoke);
    Host* host = GetHost();

    // Must live until the return, because map may point at this layer's pixel world while the
    // generator reads it.
    SmartPtr<ShellLayer> mapHolder;
    try {
        // A failed allocation leaves the holder empty, and the render goes on with the source as
        // map and mapFlag 0. An exception from the ShellLayer constructor is not covered by
        // nothrow and ends in the catch below.
        mapHolder.Reset(new (std::nothrow) ShellLayer(this, kMapLayer, SInt16(source.Height()),
                                                      SInt16(source.Width()), -1.0f, true));
    } catch (...) {
        return 512;
    }
    const PixWorld* map = &source;
    // A layer checked out without pixels is no map: the generator could
    // not read it.
    if (mapHolder.Get() && mapHolder->IsCheckedOut() && mapHolder->GetPixWorldParam().Width() > 0 &&
        mapHolder->GetPixWorldParam().Height() > 0) {
        mapFlag = 1;
        const PixWorld& layer = mapHolder->GetPixWorldParam();
        map = &layer;
        // Luma has to reach the alpha channel before the blur and the choke, since both of them
        // work on alpha.
        if (xIsRunningAVX)
            ConvertLumaToAlpha(layer, false, host);
        const ShortRect rect(0, 0, SInt16(layer.Height()), SInt16(layer.Width()));
        // The blur width is 16.16: a blend of 2.5 becomes 163840. A blend of 0 skips the blur.
        const SInt32 blurWidth = FloatToFixed(blend);
        if (blend > 0.0f)
            layer.BlurFixedAlphaRect(host, blurWidth, rect);
        // The choke runs on the already blurred alpha, so swapping the two steps would change the
        // map's edges. The amount is scaled to the channel depth of this build.
        const SInt32 chokeAmount = ChokeAmount(choke, kChannelFullScale);
        if (choke != 0.0f)
            layer.ChokeAlphaRect(host, chokeAmount, rect);
    }

    const float scaleX = FloatValue(*this, kScaleX);
    stars.SetXScale(scaleX * kPercent);
    // While the lock is checked, Scale Y's own value is ignored. With X at 200 and Y at 50 the
    // generator gets 2.0 and 2.0 when locked, 2.0 and 0.5 when not.
    stars.SetYScale((Checked(*this, kLockToScaleX) ? scaleX : FloatValue(*this, kScaleY)) *
                    kPercent);
    stars.SetSkyType(SkyAsType(Choice(*this, kSkyType)));
    stars.SetStarColor(Colour8(*this, kStarColor));
    stars.SetSkyColor(Colour8(*this, kSkyColor));
    // The generator's angle has the opposite sign to the control's: 90 is passed as -90.
    stars.SetDirection(float(FloatValue(*this, kDirection) * -1.0));
    stars.SetSpeed(FloatValue(*this, kSpeed));
    // Density, the two sizes and Twinkle go in as the slider shows them, so 15 stays 15, whereas
    // the map and galaxy values below are passed through Percent and arrive as fractions.
    stars.SetFrequency(FloatValue(*this, kDensity));
    stars.SetMaxSize(FloatValue(*this, kMaximumSize));
    stars.SetMinSize(FloatValue(*this, kMinimumSize));
    stars.SetTwinkle(FloatValue(*this, kTwinkle));
    float x = 0.0f, y = 0.0f;
    PatternPosition(*this, x, y);
    stars.SetXPos(x);
    stars.SetYPos(y);
    // Time and time scale are handed over separately; no division into seconds takes place here.
    stars.SetCurrentTime(float(GetTickCount()));
    stars.SetTimeScale(float(GetTimeScale()));
    // Tells the generator whether map is a real layer. At 0 the map argument is just the source
    // standing in.
    stars.SetLayerBoolean(mapFlag);
    stars.SetUseMapAlphaBoolean(Checked(*this, kUseMapAlpha));
    stars.SetLayerFrequency(Percent(*this, kDensityOnMapLayer));
    stars.SetBlend(blend);
    stars.SetMoveType(StarsMoveType(Choice(*this, kMoveType)));
    stars.SetAddGalaxyBoolean(Checked(*this, kAddGalaxies));
    stars.SetGalaxyDensity(Percent(*this, kGalaxyDensity));
    stars.SetGalaxySize(Percent(*this, kGalaxySize));
    stars.SetMultLayerBoolean(Checked(*this, kMultipleLayer));
    stars.SetAddShiningStarsBoolean(Checked(*this, kAddShiningStars));
    stars.SetPixelAspect(GetPixelAspect());
    AEHost* aeHost = GetHost();
    // Without a host both field settings are false. The second is true only for the video format
    // code 'Fld2'.
    stars.SetFieldRendering(aeHost && aeHost->GetFieldRendering());
    stars.SetFieldRenderingOddity(aeHost && aeHost->GetVideoFormat() ==
                                                SInt32(ZKT_FOURCC('F', 'l', 'd', '2')));

    return stars.Render(source, output, *map, host) ? 517 : 0;
}

} // namespace StarsFilterNS

ZKT_END_NAMESPACE
