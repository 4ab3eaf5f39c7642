// A plug-in built like a deliverable that shows the particle generator's
// whole road: a few controls make the emitters of every frame of the life
// span (constant values, so nothing is checked out at other times), the
// generator emits and draws them over the input, with the floor, one
// attractor, the blur and the "Layer" layer placed at depth 0.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "render/particles/ParticleGenerator.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"
#include "shell/ShellLayer.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Each render copies the input to the output and then draws particles on top of it. Render guards
// the sizes, checks out the extra layer and turns exceptions into an error code, while Draw reads
// the controls and drives the generator. The generator is set up as camera, floor, then particles,
// before DrawParticles runs. Errors met along the way are picked up from the shell's
// GetErrorStatus.
ZKT_BEGIN_NAMESPACE

namespace {

// Each value is both a control's index and its SetControl slot. Slot 0 is the input layer, so the
// list starts at 1 and kParamCount comes to 11 with that layer counted.
enum : SInt32 {
    kBirthRate = 1,
    kLifeSpan,
    kShape,
    kSeed,
    kVelocity,
    kGravity,
    kFloor,
    kAttractor,
    kBlur,
    kLayer,
    kParamCount
};

constexpr SInt32 kMemFull = -108;
// The order matters: the zero-based choice is cast straight to ParticleShapeType, so Boxes is 0
// and Pointers is 10. InitParamObjects repeats the item count of 11, which must follow any change
// here.
constexpr const char* kShapes = "Boxes|Streaks|Pixel Streaks|Lines|Blurs|Bubbles|Shaded "
                                "Spheres|Wide Sparkles|Long Sparkles|Round Noise|Pointers";
// Draw tests the zero-based choice by number: 0 off, 1 shown, 2 above, 3 below.
constexpr const char* kFloors = "Off|Shown|Above Floor|Below Floor";

AEControl* Slider(SInt32 index, const char* name, float low, float high, float value) {
    return new AECustomFixSliderControl(index, name, low, high, low, high, value, 2, nullptr,
                                        nullptr, 0, false);
}

EnginePixel Colour(UInt8 r, UInt8 g, UInt8 b) {
    return EnginePixel(Pix32(255, r, g, b));
}

class ParticleProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Particle Probe"; }
    SInt16 GetNumberOfParams() const override { return kParamCount; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Particle Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(kBirthRate, Slider(kBirthRate, "Birth Rate", 0, 100000, 1));
        SetControl(kLifeSpan, Slider(kLifeSpan, "Life Span", 0, 100000, 8));
        SetControl(kShape, new AEPopupControl(kShape, "Shape", kShapes, 11, 1, 0, false));
        SetControl(kSeed, Slider(kSeed, "Seed", 0, 10000, 1));
        SetControl(kVelocity, Slider(kVelocity, "Velocity", -100, 100, 3));
        SetControl(kGravity, Slider(kGravity, "Gravity", -10, 10, 0));
        SetControl(kFloor, new AEPopupControl(kFloor, "Floor", kFloors, 4, 1, 0, false));
        SetControl(kAttractor, Slider(kAttractor, "Attractor", -1000, 1000, 0));
        SetControl(kBlur, Slider(kBlur, "Blur", 0, 10, 0));
        SetControl(kLayer, new AELayerControl(kLayer, "Layer", -1, false));
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        if (source.Width() != destination.Width() || source.Height() != destination.Height())
            return -50;
        source.CopyTo(destination, nullptr);
        // The layer object lives until Render returns, so the image pointer handed to Draw
        // outlasts the drawing. An error status at this point ends the render early; without a
        // checked-out layer Draw gets null.
        ShellLayer layer(this, kLayer, SInt16(source.Height()), SInt16(source.Width()));
        if (const SInt32 status = GetErrorStatus())
            return status;
        // Draw fills vectors, which can throw; any exception stops here and is reported as the
        // memory error.
        try {
            Draw(source, destination, layer.IsCheckedOut() ? layer.GetPixWorldPtr() : nullptr);
        } catch (...) {
            return kMemFull;
        }
        return GetErrorStatus();
    }

private:
    float Value(SInt32 index) { return GetControl(index)->GetFloatValue(); }
    // Popup values count from 1, so the default of 1 becomes 0.
    SInt32 Choice(SInt32 index) { return GetControl(index)->GetLongValue() - 1; }

    void Draw(PixWorld& source, PixWorld& destination, PixWorld* layer) {
        const SInt32 w = destination.Width(), h = destination.Height();
        const ShortRect frame(0, 0, SInt16(h), SInt16(w));
        const SInt32 floor = Choice(kFloor);
        const float strength = Value(kAttractor);
        ParticleGenerator generator(GetHost());
        // Seen a little from above, so that the floor's grid lines stand apart.
        generator.InitializeCamera(frame, 0.6f, 0, 0, 1, 1000, 1000, PointCameraThroughCamera,
                                   false, 1000, 1000, Vector3(), false, 0);
        // Off and Shown both take the complete floor; for Off, the floor != 0 argument of
        // DrawParticles is false.
        const ParticleFloorRender render = floor == 2   ? FloorRenderAbove
                                           : floor == 3 ? FloorRenderBelow
                                                        : FloorRenderComplete;
        generator.InitializeFloor(h / 4.0f, w / 2.0f, render, 0.5f, Vector3(w / 2.0f, h * 0.75f, 0),
                                  4, Colour(255, 255, 255), FloorMoveNone, 0);
        const SInt32 count = SInt32(Value(kLifeSpan));
        // Sized once and never grown, because list and the attractor fields hold pointers to the
        // elements. The slider value is truncated, so 8.9 gives 8 events, and a negative count
        // gives none instead of wrapping to a huge size_t.
        std::vector<GenerationEvent> events(size_t(count > 0 ? count : 0));
        std::vector<Vector3> attractors(events.size(), Vector3(w / 2.0f, h / 3.0f, 0));
        float strengths[2] = {strength, strength};
        float radii[2] = {w / 4.0f, w / 16.0f};
        std::vector<GenerationEvent*> list;
        for (size_t i = 0; i < events.size(); ++i) {
            GenerationEvent& e = events[i];
            e.center = Vector3(w / 2.0f, h / 2.0f, 0);
            e.birthRate = Value(kBirthRate);
            e.velocity = Value(kVelocity);
            e.velocityVariance = 1;
            // The slider's ends of -10 and 10 become -1 and 1.
            e.gravity[1] = Value(kGravity) / 10;
            e.spreadAngle = 1.5f;
            e.sizeVariance = 0.5f;
            e.shape = ParticleShapeType(Choice(kShape));
            e.startSize = e.endSize = 0.005f;
            e.startColor = Colour(255, 160, 40);
            e.midColor = Colour(200, 220, 60);
            e.endColor = Colour(40, 90, 255);
            e.startColorUse = e.midColorUse = e.endColorUse = ColorUseCustomColor;
            e.frameSerial = SInt32(i);
            // Without strength the attractor fields stay as constructed, and DrawParticles is told
            // the same by its strength != 0 argument.
            if (strength != 0) {
                e.attractorPositions = &attractors[i];
                e.attractorStrengths = strengths;
                e.attractorRadii = radii;
                e.attractorCount = 1;
            }
            list.push_back(&e);
        }
        generator.InitializeParticles(list.data(), nullptr, SInt32(list.size()), &source,
                                      SInt32(Value(kSeed)), frame, frame, false, frame, nullptr, 0,
                                      false, 0, 0, 1, 1, 1, true, false, 0, 0, false, false,
                                      nullptr, nullptr);
        const float blur = Value(kBlur);
        // An error from the set-up skips the drawing, and Render returns that status. A blur of 0
        // is passed on as -1.
        if (GetErrorStatus() == 0)
            generator.DrawParticles(destination, layer, 0.0f, floor != 0, strength != 0,
                                    EnginePixel(), 0, nullptr, CustomUpright, AnimateCurrentTime,
                                    false, blur > 0 ? blur : -1.0f);
        // Locals are destroyed in reverse order, so attractors goes before events. Clearing the
        // pointers keeps the events from holding freed positions while they are destroyed.
        for (GenerationEvent& e : events)
            e.attractorPositions = nullptr;
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ParticleProbeFilter;
}

const SInt32 gPluginFilterID = 9912;

ZKT_END_NAMESPACE
