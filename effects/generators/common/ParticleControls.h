// Reading a particle effect's parameters at other frames: a control made
// outside the effect's list for the parameter's slot is checked out at the
// frame for the length of one read, and checked in also when the read
// throws. It reads the parameter of its slot's registered control: where
// the host takes no groups, host indexes and control indexes part after
// the first group.
#pragma once

#include "ParticleOpacity.h"
#include "ZktConfig.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "platform/HostKinds.h"
#include "render/particles/GenerationEvent.h"
#include "render/particles/ParticleMemoryBudget.h"
#include "shell/FilterShell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// The particle effects' own output flags: wide time input, and a picture
// that changes from frame to frame while the parameters stay the same.
constexpr SInt32 kParticleOutFlags = 6;

class LocalCheckout {
public:
    // The control holds its slot's index between reads.
    LocalCheckout(FilterShell& effect, AEControl& control, SInt32 frame)
        : fEffect(effect), fControl(control), fSlot(control.GetParamIndex()) {
        fControl.SetParamIndex(fEffect.HostControlIndex(UInt32(fSlot)));
        fEffect.CheckoutControl(&fControl, frame);
    }
    ~LocalCheckout() {
        fEffect.CheckinControl(&fControl);
        fControl.SetParamIndex(fSlot);
    }
    LocalCheckout(const LocalCheckout&) = delete;
    LocalCheckout& operator=(const LocalCheckout&) = delete;

private:
    FilterShell& fEffect;
    AEControl& fControl;
    SInt32 fSlot;
};

inline float ValueAt(FilterShell& effect, AEControl& control, SInt32 frame) {
    const LocalCheckout held(effect, control, frame);
    return control.GetFloatValue();
}

inline bool CheckedAt(FilterShell& effect, AEControl& control, SInt32 frame) {
    const LocalCheckout held(effect, control, frame);
    return control.GetBooleanValue();
}

inline UInt8 ChoiceAt(FilterShell& effect, AEPopupControl& control, SInt32 frame) {
    const LocalCheckout held(effect, control, frame);
    return control.GetChoice();
}

inline EnginePixel ColourAt(FilterShell& effect, AEColorControl& control, SInt32 frame) {
    const LocalCheckout held(effect, control, frame);
    return control.GetColorValue();
}

// A point at a frame, as fractions of the layer: the control hands a
// checked-out value on as the host gives it, and this host gives pixels.
inline void PointAt(FilterShell& effect, AEPointControl& control, SInt32 frame, float& x,
                    float& y) {
    const LocalCheckout held(effect, control, frame);
    x = control.GetFloatX();
    y = control.GetFloatY();
    if (control.IsCheckedOut() && !xIsRunningAVX && !xIsRunningPRM) {
        if (effect.PixelWidth() > 0)
            x = float(double(x) / effect.PixelWidth());
        if (effect.PixelHeight() > 0)
            y = float(double(y) / effect.PixelHeight());
    }
}

// The controls the particle effects make outside their lists, for the
// parameter of a slot: no name, no dictionary ID.
inline AEFixSliderControl LocalSlider(SInt32 index) {
    return AEFixSliderControl(index, "", -1, 0, nullptr, nullptr, 0);
}
inline AEAngleControl LocalAngle(SInt32 index) {
    return AEAngleControl(index, "", -1, nullptr, 0);
}
inline AEPopupControl LocalPopup(SInt32 index, SInt16 count) {
    return AEPopupControl(index, "", "", count, 1, -1, false);
}
inline AEColorControl LocalColour(SInt32 index) {
    return AEColorControl(index, "", -1);
}

// A registered control's value at the current time; 0 or off without one.
inline float CurrentValue(FilterShell& effect, SInt32 index) {
    const AEControl* control = effect.GetControl(index);
    return control ? control->GetFloatValue() : 0.0f;
}
inline bool CurrentlyChecked(FilterShell& effect, SInt32 index) {
    const AEControl* control = effect.GetControl(index);
    return control && control->GetBooleanValue();
}

// The particle effects' rows, each built and stored in its slot, and the
// process-wide start-collapsed default switched between them.
class ParticleRows {
public:
    explicit ParticleRows(FilterShell& effect) : fEffect(effect) {}

    static void Collapse(bool on) {
        const SInt32 flags = AEControl::GetDefaultParamFlags();
        AEControl::SetDefaultParamFlags(on ? flags | PF_ParamFlag_START_COLLAPSED
                                           : flags & ~PF_ParamFlag_START_COLLAPSED);
    }
    void Slider(SInt32 index, const char* name, float validMin, float validMax, float sliderMin,
                float sliderMax, float def, UInt16 precision, SInt32 extraFlags = 0) {
        fEffect.SetControl(index, new AECustomFixSliderControl(
                                      index, name, validMin, validMax, sliderMin, sliderMax, def,
                                      precision, nullptr, nullptr, extraFlags, false));
    }
    void Popup(SInt32 index, const char* name, const char* items, SInt16 count, SInt32 def) {
        fEffect.SetControl(index, new AEPopupControl(index, 1, name, items, count, def, -1));
    }
    void Layer(SInt32 index, const char* name) {
        fEffect.SetControl(index, new AELayerControl(index, name, 0, false));
    }
    void Colour(SInt32 index, const char* name, SInt32 red, SInt32 green, SInt32 blue) {
        fEffect.SetControl(index, new AECustomColorControl(index, name, red, green, blue));
    }
    void Angle(SInt32 index, const char* name, float def) {
        fEffect.SetControl(index, new AECustomAngleControl(index, name, def, nullptr));
    }
    void Checkbox(SInt32 index, const char* name, const char* label, UInt8 def) {
        fEffect.SetControl(index, new AECheckboxControl(index, 0, name, label, def, -1));
    }
    void GroupStart(SInt32 index, const char* name) {
        fEffect.SetControl(index, new AEGroupStartControl(index, name));
    }
    void GroupEnd(SInt32 index) { fEffect.SetControl(index, new AEGroupEndControl(index)); }
    // "Composite on Alpha": a generator draws on its own, so there the
    // option is on and cannot be changed.
    void CompositeOnAlpha(SInt32 index) {
        constexpr SInt32 kShownDisabled = 0x20;
        const bool generator = fEffect.IsGeneratorType();
        if (generator)
            AEControl::AddDefaultUIFlags(kShownDisabled);
        Checkbox(index, "Composite on Alpha", "Composite on Alpha", generator ? 1 : 0);
        if (generator)
            AEControl::ClearDefaultUIFlags(kShownDisabled);
    }

private:
    FilterShell& fEffect;
};

// Degrees as the emitter records hold angles.
inline float ParticleRadians(float degrees) {
    return float(double(degrees) * 6.28318530718 / 360.0);
}

// The pull of "Gravity" g at "Gravity Angle" a (degrees) on the record's
// per-step scale unit: 0 degrees pulls up the frame, 180 down it.
inline void ParticleGravity(float unit, float g, float a, float gravity[2]) {
    constexpr double kDegreesToRadians = 0.017453292519944444;  // 3.14159265359 / 180
    constexpr double kThreeQuarterTurn = 4.7123889923095703125; // the float nearest 3 pi / 2
    const float pull = float(double(unit) / 160 * g);
    const float phi = float(a * kDegreesToRadians + kThreeQuarterTurn);
    gravity[0] = float(double(float(std::cos(double(phi)))) * pull);
    gravity[1] = float(double(float(std::sin(double(phi)))) * pull);
}

// Whether a step's forces leave the closed form of the flight: gravity or
// its angle other than the current frame's, or any air resistance. A NaN
// compares false and keeps it.
inline bool ParticleForcesVary(float g, float a, float r, float gNow, float aNow) {
    constexpr double kLeastDifference = 1e-17;
    return std::fabs(double(float(g - gNow))) > kLeastDifference ||
           std::fabs(double(float(a - aNow))) > kLeastDifference ||
           std::fabs(double(r)) > kLeastDifference;
}

// A frame number held to the records' 32 bits.
inline SInt32 NarrowFrame(SInt64 v) {
    return SInt32(std::clamp<SInt64>(v, INT32_MIN, INT32_MAX));
}

// One record per slot from first to end - 1, oldest first, each stored
// before fill(record, slot) fills it and numbered from serial on; the
// effect's error status after a record ends the loop with it. An exception
// (a refused allocation or byte charge among them) ends the loop too: the
// record being filled goes, and the frame is drawn from those made before.
template <class Fill>
SInt32 FillParticleSteps(FilterShell& effect, GenerationEvent** events, SInt64 first, SInt64 end,
                         SInt64 serial, ParticleByteAccount& bytes, Fill fill) {
    for (SInt64 i = first; i < end; ++i) {
        GenerationEvent*& event = events[i];
        try {
            if (!bytes.Charge(1, SInt64(sizeof(GenerationEvent))))
                throw std::bad_alloc();
            event = new GenerationEvent;
            fill(*event, i);
            event->frameSerial = NarrowFrame(serial++);
        } catch (...) {
            ReleaseGenerationEvent(event);
            return 0;
        }
        if (const SInt32 status = effect.GetErrorStatus())
            return status;
    }
    return 0;
}

// A float truncated toward zero into 32 bits, NaN giving 0.
inline SInt32 Truncated(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return SInt32(value);
}

// The frame to check a control out at: held so that its host time (frame
// times the time step) stays within the host's 32-bit range.
inline SInt32 HostFrame(SInt64 frame, SInt32 timeStep) {
    const SInt64 step = timeStep == 0 ? 1 : std::llabs(SInt64(timeStep));
    const SInt64 low = SInt64(INT32_MIN) / step, high = SInt64(INT32_MAX) / step;
    return SInt32(std::clamp(frame, low, high));
}

} // namespace effectframe

ZKT_END_NAMESPACE
