// Reading a particle effect's parameters at other frames: a control made
// outside the effect's list for the parameter's slot is checked out at the
// frame for the length of one read, and checked in also when the read
// throws. It reads the parameter of its slot's registered control: where
// the host takes no groups, host indexes and control indexes part after
// the first group.
#pragma once

#include "ZktConfig.h"
#include "controls/AEStandardControls.h"
#include "platform/HostKinds.h"
#include "shell/FilterShell.h"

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

} // namespace effectframe

ZKT_END_NAMESPACE
