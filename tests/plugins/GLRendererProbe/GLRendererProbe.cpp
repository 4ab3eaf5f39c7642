// The engine's three OpenGL light renderers end to end: a popup picks the
// renderer, a few controls set what the cases vary under the renderers'
// own parameter IDs, and every other parameter takes a fixed value. The
// work runs on the engine's render thread under Premiere Pro.
#include "EffectFrame.h"
#include "lights/common/OpenGLEffect.h"
#include "PluginEntry.h"

#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "params/BaseKeyFrame.h"
#include "rs3d/GLLensFlareRenderer.h"
#include "rs3d/GlareRenderer.h"
#include "rs3d/GlitterRenderer.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <map>
#include <new>

// Render passes the filter to RenderOpenGLEffect, and the drawing itself is done in
// RenderInternal. That method fills a fresh ProbeKeyFrame from the controls and fixed values,
// builds the chosen renderer on it and draws into the destination. LensFlareKeys serves the lens
// flare alone, while StarKeys holds what glare and glitter have in common and each of those cases
// adds its own IDs. No key values are kept between renders, so one renderer's settings cannot
// reach another.
ZKT_BEGIN_NAMESPACE

namespace {

// Numbering starts at 1 because row 0 is the input layer. The values run on without gaps, so
// kControlCount is 10, the number of parameters including that layer; a new control has to go in
// before it.
enum {
    kRenderer = 1,
    kLightX,
    kLightY,
    kFlareOn,
    kRayOn,
    kElementCounts,
    kMix,
    kThreshold,
    kFrequency,
    kControlCount
};

// The renderers' parameters, with the values the cases do not set.
class ProbeKeyFrame : public BaseKeyFrame {
public:
    // An ID that was never set reads as an unsigned 0 instead of failing, so a switch left out of
    // the key lists is off and an amount left out is zero.
    ParameterValue GetParamValue(uint32_t id) override {
        const auto it = fValues.find(id);
        return it == fValues.end() ? ParameterValue(0u) : it->second;
    }
    // The three setters store different kinds of value: a float here, an unsigned 1 or 0 for a
    // switch, and a colour. Setting an ID again replaces its earlier value.
    void Set(uint32_t id, float v) { fValues[id] = ParameterValue(v); }
    void SetOn(uint32_t id, bool on) { fValues[id] = ParameterValue(on ? 1u : 0u); }
    void SetColor(uint32_t id, Pix32 c) { fValues[id] = ParameterValue(c); }

private:
    std::map<uint32_t, ParameterValue> fValues;
};

const Pix32 kWhite(255, 255, 255, 255);

class GLRendererProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT GL Renderer Probe"; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT GL Renderer Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    bool FilterUsesOpenGL() const override { return true; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(kRenderer, new AEPopupControl(kRenderer, "Renderer", "Lens Flare|Glare|Glitter",
                                                 3, 1, 0x21, false));
        Slider(kLightX, "Light X", 0.0f, 1.0f, 0.5f);
        Slider(kLightY, "Light Y", 0.0f, 1.0f, 0.5f);
        SetControl(kFlareOn, new AECheckboxControl(kFlareOn, "Flare On", "", 1, 0x22, 0, 0));
        SetControl(kRayOn, new AECheckboxControl(kRayOn, "Ray On", "", 0, 0x23, 0, 0));
        Slider(kElementCounts, "Element Counts", 0.0f, 20.0f, 0.0f);
        Slider(kMix, "Mix With Original", 0.0f, 100.0f, 0.0f);
        Slider(kThreshold, "Glare Threshhold", 0.0f, 100.0f, 90.0f);
        Slider(kFrequency, "Glitter Frequency", 0.0f, 100.0f, 1.0f);
    }
    SInt32 DoDialog() override { return DoGLDialog(); }
    SInt32 GlobalSetdown() override {
        // The OpenGL side is taken down before the base class does its own setdown.
        SetdownOpenGLEffect(this);
        return FilterShell::GlobalSetdown();
    }
    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        return RenderOpenGLEffect(this, src, dst);
    }
    SInt32 RenderInternal(PixWorld& src, PixWorld& dst) override {
        // Declared outside the switch so that it outlives whichever renderer is built on it.
        ProbeKeyFrame keys;
        Host* host = GetHost();
        // The choice counts from 0 while the popup's default counts from 1: Lens Flare is 0, Glare
        // is 1, and Glitter, like any other value, falls to the default case.
        switch (effectframe::Choice(*this, kRenderer)) {
        case 0: {
            // The keys are complete before the renderer is constructed, so it finds them set even
            // if it reads them at once; the other two cases keep the same order.
            LensFlareKeys(keys);
            GLLensFlareRenderer renderer(host, keys, dst);
            renderer.SetUseBackGroundMap(false);
            renderer.Render(src, dst, src);
            break;
        }
        case 1: {
            StarKeys(keys);
            keys.Set(0x00730007, Value(kThreshold));
            GlareRenderer renderer(host, keys, dst);
            renderer.SetUseBackGroundMap(false);
            renderer.Render(src, dst, src);
            break;
        }
        default: {
            StarKeys(keys);
            keys.Set(0x0073001E, Value(kFrequency));
            keys.Set(0x0073001B, 0.5f);
            keys.Set(0x0073001C, 0.5f);
            keys.Set(0x0073001F, 10.0f);
            keys.Set(0x00730021, 2.0f);
            keys.Set(0x00730022, 5.0f);
            GlitterRenderer renderer(host, keys, dst);
            // Both numbers are made float before the division to keep the fraction: 12 over a
            // scale of 24 gives 0.5, where whole numbers would give 0.
            renderer.SetCurrentTime(float(GetTickCount()) / float(GetTimeScale()));
            renderer.SetUseBackGroundMap(false);
            renderer.Render(src, dst, src);
            break;
        }
        }
        // The renderer's scope has closed by now, so it is already destroyed when the error status
        // is read.
        return GetErrorStatus();
    }

private:
    void Slider(SInt32 index, const char* name, float low, float high, float value) {
        // The same low and high serve for both of the control's ranges.
        SetControl(index, new AECustomFixSliderControl(index, name, low, high, low, high, value, 2,
                                                       nullptr, nullptr, 0, false));
    }
    float Value(SInt32 index) { return effectframe::FloatValue(*this, index); }
    bool On(SInt32 index) {
        AEControl* control = GetControl(index);
        // A missing control counts as off.
        return control && control->GetBooleanValue();
    }

    // Fills the lens flare's IDs. The light's position, the mix, the two switches and the element
    // count come from the controls; the rest is fixed so that a case varies only what it sets.
    void LensFlareKeys(ProbeKeyFrame& keys) {
        keys.Set(0x004F000A, 0.5f);
        keys.Set(0x004F000B, 0.5f);
        keys.Set(0x004F000F, Value(kLightX));
        keys.Set(0x004F0010, Value(kLightY));
        keys.Set(0x004F000D, 100.0f);
        keys.Set(0x004F000E, 1.0f);
        keys.Set(0x004F010D, Value(kMix));
        keys.SetColor(0x004F0002, kWhite);
        keys.Set(0x004F0093, 100.0f);
        keys.Set(0x004F0003, 0.2f);
        keys.SetOn(0x004F010F, On(kFlareOn));
        keys.SetOn(0x004F0110, On(kRayOn));
        keys.SetColor(0x004F001C, kWhite);
        keys.Set(0x004F0108, 4.0f);
        keys.Set(0x004F004D, 100.0f);
        keys.Set(0x004F008B, 1.0f);
        keys.Set(0x004F0106, 4.0f);
        keys.Set(0x004F008A, 1.0f);
        // The scattered families, each on with the given count.
        const float counts = Value(kElementCounts);
        // One row per family, with the IDs in the order named below. A 0 in the colour column
        // means that the family has no colour ID, as in the second row.
        const uint32_t families[][6] = {
            // switch, count, colour, intensity, scale, spread
            {0x004F0111, 0x004F0009, 0x004F0052, 0x004F0026, 0x004F0029, 0x004F006E},
            {0x004F0112, 0x004F00CA, 0, 0x004F00CC, 0x004F00C9, 0x004F00CD},
            {0x004F0113, 0x004F00D4, 0x004F00D3, 0x004F00D6, 0x004F00D2, 0x004F00D7},
            {0x004F0117, 0x004F00E2, 0x004F00E1, 0x004F00E4, 0x004F00E0, 0x004F00E5},
            {0x004F0118, 0x004F00F0, 0x004F00EF, 0x004F00F2, 0x004F00EE, 0x004F00F3}};
        for (const auto& f : families) {
            // Every family is switched on even when the slider is at its default of 0; the count
            // alone then decides. At 3, each of the five families is given a count of 3.
            keys.SetOn(f[0], true);
            keys.Set(f[1], counts);
            // Without this test the second family would store white under ID 0.
            if (f[2])
                keys.SetColor(f[2], kWhite);
            keys.Set(f[3], 100.0f);
            keys.Set(f[4], 1.0f);
            keys.Set(f[5], 10.0f);
        }
    }

    // Sets the IDs shared by glare and glitter. The threshold and the glitter values are left to
    // the cases in RenderInternal, and the mix goes under a different ID than in LensFlareKeys.
    void StarKeys(ProbeKeyFrame& keys) {
        keys.Set(0x00730001, 100.0f);
        keys.SetColor(0x00730002, kWhite);
        keys.Set(0x00730003, 1.0f);
        keys.Set(0x00730006, 1.0f);
        keys.Set(0x0073000A, Value(kMix));
        keys.Set(0x0073000B, 10.0f);
        keys.Set(0x0073000C, 1.0f);
        keys.Set(0x0073000D, 4.0f);
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    // When memory runs out this returns null instead of throwing.
    return new (std::nothrow) GLRendererProbeFilter;
}

const SInt32 gPluginFilterID = 9933;

ZKT_END_NAMESPACE
