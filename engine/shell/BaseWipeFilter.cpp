/*
 * Prepares and runs one frame of a wipe: it turns the user's controls into the values a wipe
 * renderer reads, collects the images involved and starts the renderer. RenderWipe drives the
 * work, and the other methods are its steps. Most steps communicate through the key frame, reading
 * a control and storing the derived value, often under the same id, so their order and their
 * single run per frame matter. The images and the noise map stay in members because the renderer
 * receives only pointers to them. Errors travel either as exceptions, which RenderWipe turns into
 * a status, or as the shell's error status, which it checks between steps.
 */
#include "BaseWipeFilter.h"

#include "AEHost.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixelApplyMode.h"
#include "params/FilterTestParams.h"
#include "params/KeyFrame.h"
#include "platform/Handles.h"
#include "platform/XIImage.h"
#include "render/noise/ProcNoiseRenderer.h"
#include "render/resampling/ResizePixMap.h"
#include "render/wipes/WipeRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

using namespace wipebase;

namespace {

constexpr SInt32 kMemFull = -108;

// Prefers the memory manager's own error and falls back to kMemFull when that is 0, so the
// exception never carries a code that reads as success.
[[noreturn]] void ThrowMemory() {
    const SInt32 error = MemError();
    throw LException(error != 0 ? error : kMemFull);
}

// Whole cells of the map over a side, at least one.
SInt32 Cells(SInt32 side, SInt32 cell) {
    // Rounds up so that a partly covered cell at the edge still counts: a side of 1081 with cells
    // of 8 gives 1088 / 8 = 136. A side of 0 would give 0 cells and is raised to 1.
    return std::max<SInt32>(1, (side + cell - 1) / cell);
}

} // namespace

BaseWipeFilter::BaseWipeFilter() = default;

// The shell layers were built with a pointer to this filter, so they are released here, while the
// filter is still whole.
BaseWipeFilter::~BaseWipeFilter() {
    fForegroundWorld = PixWorld();
    for (auto& layer : fBorderLayers)
        layer.Reset();
    fBackgroundLayer.Reset();
    fTextureMap.Reset();
    fInfluenceLayer.Reset();
}

UInt32 BaseWipeFilter::BorderSlots() {
    // The cap keeps the border loops within kMaxBorders even if the option holds a larger count.
    // The option must be set before any border step runs; RenderWipe sets it to 3.
    return std::min<UInt32>(GetOption(kBorderCount), kMaxBorders);
}

// Stores the share still to go, not the share done. With animation choice 1 it comes from the
// clock: tick 30 of 120 gives 100 - 25 = 75, held within 0 to 100. Otherwise the user's percentage
// is inverted, so 30 becomes 70. The result replaces the input under the same id, so this belongs
// in a render once.
void BaseWipeFilter::SetPercentDoneKeyFrame() {
    float v;
    if (GetOption(kAnimation) == 1) {
        // A total time of 0 is raised to 1 to avoid dividing by zero.
        const float T = float(std::max<SInt32>(GetTotalTime(), 1));
        const float t = float(GetTickCount());
        v = 100.0f - (t * 100.0f) / T;
        v = std::min(v, 100.0f);
        v = std::max(0.0f, v);
    } else {
        v = 100.0f - KeyValue(kPercentDone);
    }
    SetParam(kPercentDone, v);
}

void BaseWipeFilter::SetNoiseParams() {
    SetParam(kNoiseSize, KeyValue(kNoiseSoftness) * 0.1f);
    // The morph rate is integrated over time instead of multiplied by the current time, so an
    // animated rate changes the speed without making the phase jump. A steady rate of 2 for 4
    // seconds adds 8 * 0.25 = 2 to the seed.
    SetParam(kNoisePhase, GetKeyFrame().GetParam(kNoiseSeed) +
                              ParameterIntegralToCurrentTimeInSeconds(kNoiseMorphRate) * 0.25f);
    SetParam(kNoiseAmount, KeyValue(kNoiseIntensity) * 2.0f);
}

void BaseWipeFilter::InitPatterns(UInt32 count) {
    SetOption(kPatternCount, count);
    // Start angle and accumulated rotation are added and then negated: 30 degrees plus 15 turned
    // so far is stored as -45. Input and output share the id, so a preset that sets the angle has
    // to come after this step, as it does in RenderWipe.
    SetParam(kPatternAngle, -(KeyValue(kPatternAngle) +
                              ParameterIntegralToCurrentTimeInSeconds(kPatternAngleRate)));
    SetParam(kPatternPhase, ParameterIntegralToCurrentTimeInSeconds(kPatternMotion));
    for (UInt32 k = 0; k < count; ++k)
        SetParam(kBlockPhase + k * kStride,
                 ParameterIntegralToCurrentTimeInSeconds(SInt32(kBlockRate + k * kStride)));
}

// Returns true for failure, not for a finished map. Textures other than 1 and 3 need no noise map
// and return false at once.
bool BaseWipeFilter::MakeTextureMap(const PixWorld& world) {
    const UInt32 downsample = GetOption(kDownsample);
    const UInt32 type = GetOption(kFractalType);
    const UInt32 texture = GetOption(kTexture);
    if (texture != 1 && texture != 3)
        return false;
    ProcNoiseDataBlock block;
    const Vector2 flow = XYIntegralToCurrentTimeInSeconds(kFractalFlowRate, kFractalFlowDirection);
    block.verticalOffset = flow.y / 20.0f;
    block.horizontalOffset = flow.x / 20.0f;
    block.depth = KeyValue(kFractalMorphStart) +
                  ParameterIntegralToCurrentTimeInSeconds(kFractalMorphRate) / 20.0f;
    block.horizontalScale = block.verticalScale = KeyValue(kFractalScale);
    block.octaves = 1;
    block.mode = UInt8(type);
    // "Off" and "2" are the menu's; a key frame's larger value keeps a
    // shift the map's cells can take.
    const UInt32 shift = std::min<UInt32>(downsample, 8);
    // The shift sets the cell size as a power of two: 3 gives cells of 8 pixels, so a 1920 by 1080
    // frame needs 240 columns and 135 rows. The cap of 8 limits cells to 256 pixels.
    const SInt32 cell = SInt32(1) << shift;
    const SInt32 columns = Cells(world.Width(), cell), rows = Cells(world.Height(), cell);
    fTextureMap.Reset(new ChannelProcessMap(rows, columns, false, true));
    // A map that does not have the requested size is treated as a failed allocation.
    if (fTextureMap->Height() != rows || fTextureMap->Width() != columns)
        ThrowMemory();
    fTextureMap->SetDownSample(shift);
    ProcNoiseRenderer renderer(GetHost(), &GetKeyFrame(), block);
    renderer.RenderToProcessMap(fTextureMap.Get());
    return GetErrorStatus() != 0;
}

void BaseWipeFilter::InitCompositeData(const PixWorld& world) {
    SetOption(kTransition, IsAVXTransition() ? 1 : 0);
    // A control number of -1 means the effect has no background control, and the layer is left
    // out.
    const SInt32 control = GetControlNumber(kBackground);
    if (control != -1) {
        fBackgroundLayer.Reset(
            new ShellLayer(this, control, SInt16(world.Height()), SInt16(world.Width())));
        if (fBackgroundLayer->IsCheckedOut())
            fBackgroundPresent = true;
    }
    CompositeDataBlock& c = fCompositeData;
    c.fMixApplyMode = ConvertCompositeApplyMode(CompositeApplyMode(GetOption(kBlend) & 0xFF));
    c.fRedBrightness = KeyValue(kBlendBrightness);
    c.fGreenBrightness = KeyValue(kBlendBrightness);
    c.fBlueBrightness = KeyValue(kBlendBrightness);
    c.fRedContrast = KeyValue(kBlendContrast);
    c.fGreenContrast = KeyValue(kBlendContrast);
    c.fBlueContrast = KeyValue(kBlendContrast);
    c.fIsVKFComposite = true;
    c.fMixBackType = eMixBackFromTrueAlpha;
    c.fMixBackMin = -256.0f;
    c.fMixBackMax = 256.0f;
    // Compositing can be skipped when brightness and contrast are 0 and the mode is the plain
    // 50/50 mix. Testing red alone is enough because the three channels were just given the same
    // values.
    fCompositeNeeded =
        !(c.fRedBrightness == 0 && c.fRedContrast == 0 && c.fMixApplyMode == ePixelApply5050Mix);
}

// Applies the master controls to each border: the offset is added, thickness and opacity are
// scaled as percentages. A thickness of 40 under a master of 50 becomes 20. With the master switch
// off each border is turned off; with it on, the borders keep their own switches.
void BaseWipeFilter::ApplyBorderMasterControls() {
    const bool on = GetOption(kBordersOn) != 0;
    const float M = KeyValue(kMasterOffset);
    const float H = KeyValue(kMasterThickness) / 100.0f;
    const float Q = KeyValue(kMasterOpacity) / 100.0f;
    const UInt32 n = BorderSlots();
    for (UInt32 i = 0; i < n; ++i) {
        const UInt32 o = i * kStride;
        if (!on)
            SetOption(kBorderOn + o, 0);
        SetParam(kBorderOffset + o, KeyValue(kBorderOffset + o) + M);
        SetParam(kBorderThickness + o, KeyValue(kBorderThickness + o) * H);
        SetParam(kBorderOpacity + o, KeyValue(kBorderOpacity + o) * Q);
    }
}

void BaseWipeFilter::SetBorderWorlds(WipeRenderer& renderer, const PixWorld& world) {
    const UInt32 n = BorderSlots();
    for (UInt32 i = 0; i < n; ++i) {
        const SInt32 control = GetControlNumber(SInt32(kBorderLayer + i * kStride));
        if (control == -1)
            continue;
        fBorderLayers[i].Reset(
            new ShellLayer(this, control, SInt16(world.Height()), SInt16(world.Width())));
        // The renderer gets the address of a world inside the layer, so fBorderLayers must keep
        // the layer until Render has finished.
        if (fBorderLayers[i]->IsCheckedOut())
            renderer.SetBorderWorld(i, &fBorderLayers[i]->GetPixWorld());
    }
}

const PixWorld& BaseWipeFilter::GetForegroundLayer(const PixWorld& world) {
    if (!IsAVXTransition())
        return world;
    const AVXGetLayerFunction get = GetGetLayerFunction();
    const XIImage* image =
        get != nullptr ? static_cast<const XIImage*>(get(1, -1, GetAVXInstance())) : nullptr;
    // Without the host's image the source stands in, as outside a transition.
    if (image == nullptr)
        return world;
    // An image of the right size is used directly through the member world; only a different size
    // needs the resized version below.
    if (image->GetWidth() == world.Width() && image->GetHeight() == world.Height()) {
        fForegroundWorld.SetImage(image);
        return fForegroundWorld;
    }
    PixWorld temporary(image);
    fForegroundWorld.Size(world.Box());
    if (!fForegroundWorld.Valid())
        ThrowMemory();
    ResizePixMap(GetHost(), temporary, fForegroundWorld, true, true);
    return fForegroundWorld;
}

// In a transition the incoming source plays the background, while GetForegroundLayer fetches the
// other image from the host. Outside one, null means no background. InitCompositeData must run
// first, since it checks the layer out and sets fBackgroundPresent.
const PixWorld* BaseWipeFilter::GetBackgroundLayer(const PixWorld& world) const {
    if (IsAVXTransition())
        return &world;
    return fBackgroundPresent ? &fBackgroundLayer->GetPixWorldParam() : nullptr;
}

void BaseWipeFilter::ScaleRadiusParameters(UInt32 count) {
    const float f = KeyValue(kMasterWidth) * 0.01f;
    for (UInt32 k = 0; k < count; ++k)
        SetParam(kWipeAmount + k * kStride, KeyValue(kWipeAmount + k * kStride) * f);
}

void BaseWipeFilter::ScaleSeparationParameters(UInt32 count) {
    const float f = KeyValue(kMasterSeparation) * 0.01f;
    for (UInt32 k = 0; k < count; ++k)
        SetParam(kSeparation + k * kStride, KeyValue(kSeparation + k * kStride) * f);
}

// Falls back to the source both when the effect has no influence control and when its layer is not
// checked out, so callers always have an image.
const PixWorld& BaseWipeFilter::MakeInfluenceLayer(const PixWorld& source, const PixWorld& frame) {
    const SInt32 control = GetControlNumber(kInfluenceLayer);
    if (control == -1)
        return source;
    // At the frame's size, like the other layers, so its map matches the
    // destination.
    fInfluenceLayer.Reset(
        new ShellLayer(this, control, SInt16(frame.Height()), SInt16(frame.Width())));
    return fInfluenceLayer->IsCheckedOut() ? fInfluenceLayer->GetPixWorldParam() : source;
}

// Runs the steps in dependency order and returns the shell's error status, 0 on success. The steps
// argument switches on the pattern presets and the stripe scaling for effects that use them.
SInt32 BaseWipeFilter::RenderWipe(const PixWorld& source, const PixWorld& destination,
                                  const RendererFactory& make, UInt32 steps) {
    try {
        InitializeFilterTestParams(GetKeyFrame(), destination.Height(), destination.Width());
        InitPatterns(1);
        if (steps & kWithPatternPresets)
            SetPresetPatternKeyframeValues();
        // Must precede ApplyBorderMasterControls and SetBorderWorlds, which take their loop count
        // from this option.
        SetOption(kBorderCount, 3);
        SetNoiseParams();
        if (MakeTextureMap(destination))
            return GetErrorStatus();
        const PixWorld& influence = MakeInfluenceLayer(source, destination);
        if (GetErrorStatus() != 0)
            return GetErrorStatus();
        SetPercentDoneKeyFrame();
        InitCompositeData(destination);
        if (GetErrorStatus() != 0)
            return GetErrorStatus();
        ApplyBorderMasterControls();
        if (steps & kWithStripeScaling) {
            ScaleRadiusParameters(2);
            ScaleSeparationParameters(2);
        }
        const PixWorld* background = GetBackgroundLayer(source);
        const PixWorld& foreground = GetForegroundLayer(source);
        // The last three inputs may be null: no texture map, no background, no compositing. The
        // pointers refer to the arguments and to this filter's members, which outlive the renderer
        // created below.
        const RendererInputs inputs = {&foreground, &destination,
                                       &influence,  fTextureMap.Get(),
                                       background,  fCompositeNeeded ? &fCompositeData : nullptr};
        std::unique_ptr<WipeRenderer> renderer = make(inputs);
        if (!renderer)
            return GetErrorStatus();
        SetBorderWorlds(*renderer, destination);
        if (GetErrorStatus() != 0)
            return GetErrorStatus();
        renderer->Render();
    } catch (const LException& e) {
        // A zero code is replaced by kMemFull so that a caught exception cannot be reported as
        // success.
        SetErrorStatus(SInt16(e.GetErrorCode() != 0 ? e.GetErrorCode() : kMemFull));
    } catch (const std::bad_alloc&) {
        SetErrorStatus(SInt16(kMemFull));
    }
    return GetErrorStatus();
}

ZKT_END_NAMESPACE
