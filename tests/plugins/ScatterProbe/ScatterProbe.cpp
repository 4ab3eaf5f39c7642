// A plug-in built like a deliverable that drives the scatter's entry point:
// its controls fill a settings record (every other field neutral), the
// "Shapes" layer cuts the particles, the "Brightness" layer delays their
// start, and the host's time in frames is the frame time.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "render/particles/DoScatter.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"
#include "shell/ShellLayer.h"

#include <cstring>
#include <new>

// Turns one set of host controls into one DoScatter call. InstantiateFilter makes the filter,
// InitParamObjects registers a control under each index of the enum, and Render later reads them
// back through Value and Choice, so the controls must exist before a frame is drawn. Render
// borrows the two optional layers, clears the output, fills a ParticleDataBlock and passes it on
// by pointer. The filter keeps no fields of its own between frames; errors travel through the
// shell's status.
ZKT_BEGIN_NAMESPACE

namespace {

// Control indices, which start at 1 because index 0 is the input layer. kParamCount counts that
// input too: kReverseOrder is 16, so the count is 17. A new control goes before kParamCount and
// needs its own SetControl call.
enum : SInt32 {
    kMode = 1,
    kParticles,
    kSeed,
    kSpeed,
    kGravity,
    kDirection,
    kSpinX,
    kSpinY,
    kSpinZ,
    kOpacity,
    kChannels,
    kStartFromSource,
    kJitter,
    kShapes,
    kBrightness,
    kReverseOrder,
    kParamCount
};

// The order is the meaning: an entry's place, counted from 0, is cast to ScatterMode, so "Flat" is
// 0 and "Depth 9" is 9. The popup is also told the number of entries, 10, which must change with
// this list.
constexpr const char* kModes = "Flat|Distortion|Depth|Four Sets|Triangle Grid|Random Grid|"
                               "Spiral Grid|Diamond Grid|Depth 8|Depth 9";
// Seven entries, matching the 7 given to the popup; the place counted from 0 becomes the
// PartDirection, so "Fixed Angle" is 1.
constexpr const char* kDirections =
    "Random|Fixed Angle|To Centre|From Centre|Spiral In|Spiral Out|At Rest";
constexpr float kRate = 1000;
// The brightness delay's largest start, in frames.
constexpr float kSpread = 4;

// The one low and high pair is passed twice to the control, so the two ranges it takes are equal
// here.
AEControl* Slider(SInt32 index, const char* name, float low, float high, float value) {
    return new AECustomFixSliderControl(index, name, low, high, low, high, value, 2, nullptr,
                                        nullptr, 0, false);
}

class ScatterProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Scatter Probe"; }
    SInt16 GetNumberOfParams() const override { return kParamCount; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Scatter Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    // Each index is given twice, to SetControl and to the control itself, and the two must agree.
    // Popups default to 1, their first entry, which Choice turns into 0.
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(kMode, new AEPopupControl(kMode, "Mode", kModes, 10, 1, 0, false));
        SetControl(kParticles, Slider(kParticles, "Particles", -10, 20000, 48));
        SetControl(kSeed, Slider(kSeed, "Seed", 0, 10000, 1));
        SetControl(kSpeed, Slider(kSpeed, "Speed", -20000, 20000, 500));
        SetControl(kGravity, Slider(kGravity, "Gravity", -20000, 20000, 0));
        SetControl(kDirection,
                   new AEPopupControl(kDirection, "Direction", kDirections, 7, 1, 0, false));
        SetControl(kSpinX, Slider(kSpinX, "Spin X", -1000, 1000, 0));
        SetControl(kSpinY, Slider(kSpinY, "Spin Y", -1000, 1000, 0));
        SetControl(kSpinZ, Slider(kSpinZ, "Spin Z", -1000, 1000, 0));
        SetControl(kOpacity, Slider(kOpacity, "Opacity", 0, 100, 100));
        SetControl(kChannels, Slider(kChannels, "Channels", 0, 20, 0));
        SetControl(kStartFromSource,
                   new AECheckboxControl(kStartFromSource, "Start From Source", "On", 0, 0, 0, 0));
        SetControl(kJitter, Slider(kJitter, "Jitter", 0, 1, 0));
        SetControl(kShapes, new AELayerControl(kShapes, "Shapes", 0, false));
        SetControl(kBrightness, new AELayerControl(kBrightness, "Brightness", 0, false));
        SetControl(kReverseOrder,
                   new AECheckboxControl(kReverseOrder, "Reverse Order", "On", 0, 0, 0, 0));
    }

    // Draws one frame. The shell layers are locals because the record holds bare pointers to their
    // pictures, which must stay valid until DoScatter returns.
    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        const SInt16 h = SInt16(source.Height()), w = SInt16(source.Width());
        ShellLayer shapes(this, kShapes, h, w);
        ShellLayer brightness(this, kBrightness, h, w);
        // The status is tested once, after both layers have been asked for and before the output
        // is touched, so an error here leaves the destination as it was.
        if (const SInt32 status = GetErrorStatus())
            return status;
        // A host's output holds nothing the scatter should draw over.
        destination.Fill(EnginePixel::Transparent);
        // Value-initialised first, so a field that gets no assignment below does not hold a random
        // value.
        ParticleDataBlock b{};
        // The cast drops the fraction, so 48.9 gives 48 particles. The slider reaches down to -10,
        // so zero and negative counts are passed on as well.
        b.particleCount = SInt32(Value(kParticles));
        // Both sides become float before the division to keep parts of a frame: tick 250 with a
        // step of 100 gives 2.5, not 2.
        b.time = float(GetTickCount()) / float(GetTimeStep());
        // The record's speed and gravity come in thousandths of the
        // controls' steps: a speed of 500 moves a few pixels a frame.
        b.speed = Value(kSpeed) * kRate;
        b.gravity = Value(kGravity) * kRate;
        b.direction = PartDirection(Choice(kDirection));
        b.centerX = b.centerY = 0.5f;
        b.spiralRadius = 1;
        // The same value as the "Fixed Angle" choice, but set here without a control.
        b.gravityDirection = PartDirection(1);
        b.gravityCenterX = b.gravityCenterY = 0.5f;
        b.spinX = Value(kSpinX);
        b.spinY = Value(kSpinY);
        b.spinZ = Value(kSpinZ);
        b.speedZFactor = 1;
        b.speedZSign = b.spinSign = ScatterMode3D(1);
        b.startFromSource = GetControl(kStartFromSource)->GetBooleanValue();
        // With no layer chosen the pointer is null and the count below is 0; the two must stay in
        // step.
        PixWorld* shape = shapes.IsCheckedOut() ? shapes.GetPixWorldPtr() : nullptr;
        b.shapes = shape;
        b.shapeCount = shape ? 1 : 0;
        b.shapeUseAlpha = true;
        b.seed = SInt32(Value(kSeed));
        b.jitter = Value(kJitter);
        b.sizeFactor = 1;
        b.density = 1;
        b.lightColor = EnginePixel::White;
        b.particleScale = 1;
        b.opacity = Value(kOpacity);
        b.spread = kSpread;
        // Null when no "Brightness" layer is checked out; spread is set either way.
        b.colorWorld = brightness.IsCheckedOut() ? brightness.GetPixWorldPtr() : nullptr;
        b.reverseOrder = GetControl(kReverseOrder)->GetBooleanValue();
        b.channels = SInt32(Value(kChannels));
        b.solidAtRest = true;
        // Nothing is taken from the call itself, so the frame's result is the status the shell
        // holds afterwards.
        DoScatter(GetHost(), source, destination, &b, false, ScatterMode(Choice(kMode)));
        return GetErrorStatus();
    }

private:
    float Value(SInt32 index) { return GetControl(index)->GetFloatValue(); }
    // Popup values count from 1 and the renderer's enums from 0, hence the subtraction.
    SInt32 Choice(SInt32 index) { return GetControl(index)->GetLongValue() - 1; }
};

} // namespace

// The nothrow form gives null instead of an exception when memory runs out.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) ScatterProbeFilter;
}

const SInt32 gPluginFilterID = 9978;

ZKT_END_NAMESPACE
