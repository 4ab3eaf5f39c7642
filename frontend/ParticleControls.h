// Reading a particle effect's parameters at other frames: a control made
// outside the effect's list for the parameter's slot is checked out at the
// frame for the length of one read, and checked in also when the read
// throws. It reads the parameter of its slot's registered control: where
// the host takes no groups, host indexes and control indexes part after
// the first group.
#pragma once

#include "ZktConfig.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "platform/HostKinds.h"
#include "shell/FilterShell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

// The particles' opacity pass: alpha x factor, truncated and held to full
// scale, over rows 0 to height - 1 and columns 0 to width - 1; the colour
// stays.
inline void ScaleAlpha(const PixWorld& world, SInt32 width, SInt32 height, float factor) {
#if ZKT_IS_16BIT
    constexpr double kFull = 0x8000;
#else
    constexpr double kFull = 255;
#endif
    const double f = factor;
    for (SInt32 y = 0; y < height; ++y) {
        const PixLine line = world.Line(y);
        for (SInt32 x = 0; x < width; ++x) {
            EngineChannel& alpha = line[x].alpha;
            const double v = double(alpha) * f;
            alpha = v > 0 ? EngineChannel(std::min(kFull, std::trunc(v))) : 0;
        }
    }
}

} // namespace effectframe

ZKT_END_NAMESPACE
