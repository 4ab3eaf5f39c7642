// How the history loop reads a mirror: checked out at the step's frame for
// the length of one read, and checked in also when the read throws.
#pragma once

#include "ZktConfig.h"
#include "controls/AEStandardControls.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

class Checkout {
public:
    Checkout(FilterShell& effect, AEControl& mirror, SInt32 frame)
        : fEffect(effect), fMirror(mirror) {
        fEffect.CheckoutControl(&fMirror, frame);
    }
    ~Checkout() { fEffect.CheckinControl(&fMirror); }
    Checkout(const Checkout&) = delete;
    Checkout& operator=(const Checkout&) = delete;

private:
    FilterShell& fEffect;
    AEControl& fMirror;
};

template <class Control> float ValueAt(FilterShell& effect, Control& mirror, SInt32 frame) {
    const Checkout held(effect, mirror, frame);
    return mirror.GetFloatValue();
}

inline UInt8 ChoiceAt(FilterShell& effect, AEPopupControl& mirror, SInt32 frame) {
    const Checkout held(effect, mirror, frame);
    return mirror.GetChoice();
}

inline bool CheckedAt(FilterShell& effect, AECheckboxControl& mirror, SInt32 frame) {
    const Checkout held(effect, mirror, frame);
    return mirror.GetBooleanValue();
}

inline EnginePixel ColorAt(FilterShell& effect, AEColorControl& mirror, SInt32 frame) {
    const Checkout held(effect, mirror, frame);
    return mirror.GetColorValue();
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
