/*
 * Declares the host's ordinary parameter kinds, such as sliders, angles, colours, points and
 * popups, and copies their values into the effect's key frames. A constructor sets the kind and
 * flags, Param_Setup later fills the matching member of the definition's union and adds it, and
 * the SetKeyFrameParam methods read the host's value and store it under the control's parameter
 * ID. An ID of -1 marks a control with nothing to store. Defaults and ranges come from the
 * parameter descriptions unless the control was given its own. Menu texts go through one shared
 * pool, so the pointers given to the host stay valid.
 */
#include "AEStandardControls.h"

#include "files/UTranslate.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "params/ParameterValue.h"
#include "shell/FilterShell.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt16 kHold = 4;

// With hold false the key's interpolation is left as it was; only the value is written.
void StoreFloat(KeyFrame* keyFrame, SInt32 id, float v, bool hold) {
    const auto key = static_cast<uint32_t>(id);
    if (hold)
        keyFrame->SetParameterInterpolation(key, kHold);
    keyFrame->SetParamValue(key, ParameterValue(v));
}

void StoreLong(KeyFrame* keyFrame, SInt32 id, SInt32 v) {
    ParameterValue value;
    value.SetLong(v);
    keyFrame->SetParamValue(static_cast<uint32_t>(id), value);
}

PF_Pixel ToHost(const Pix32& p) {
    // The host's pixel puts alpha first. The colour's own alpha is dropped and the host gets an
    // opaque one.
    return PF_Pixel{255, p.red, p.green, p.blue};
}

} // namespace

// Returns a translated copy of the text that lives until the program ends, so a definition can
// keep the pointer. Equal source texts share one copy and null stays null. Entries are never
// removed, so every new text adds to the pool for good.
const char* PooledMenuString(const char* source) {
    if (!source)
        return nullptr;
    // Keyed by the text, not its address: another module may reuse the
    // address of a string it freed for a different text.
    static std::map<std::string, std::unique_ptr<std::string>> pool;
    // The lookup inserts an empty entry for a new text, and the null test below tells that case
    // from a text already translated.
    auto& copy = pool[source];
    if (!copy) {
        // Each '|'-separated item by its translation.
        std::string translated;
        const std::string text = source;
        size_t start = 0;
        while (true) {
            const size_t bar = text.find('|', start);
            // For the last item bar is npos. The count is then still larger than what remains, and
            // substr stops at the end of the text.
            const std::string item = text.substr(start, bar - start);
            translated +=
                *UTranslate::GetTranslation(static_cast<SInt32>(item.size()), item.c_str());
            if (bar == std::string::npos)
                break;
            // The bars are put back one for one, so the number of items and their order, on which
            // the stored choice depends, survive translation. "A||B" keeps its empty middle item.
            translated += '|';
            start = bar + 1;
        }
        copy = std::make_unique<std::string>(translated);
    }
    return copy->c_str();
}

// Layer.

AELayerControl::AELayerControl(SInt32 index, const char* name, SInt32 defaultLayer, bool supervise)
    : AEControl(index, name, -1, -1, nullptr, nullptr), fDefaultLayer(defaultLayer) {
    fDef.param_type = PF_Param_LAYER;
    if (supervise)
        fDef.flags |= PF_ParamFlag_SUPERVISE;
}

SInt32 AELayerControl::Param_Setup() {
    // Under FCP the default layer given to the constructor is ignored and 0 is declared.
    fDef.u.ld.dephault = xIsRunningFCP ? 0 : fDefaultLayer;
    // The chosen layer may change over time but has no in-between values, so keyframes are allowed
    // and interpolation is not.
    fDef.flags &= ~PF_ParamFlag_CANNOT_TIME_VARY;
    fDef.flags |= PF_ParamFlag_CANNOT_INTERP;
    return AddParam();
}

VKFOnlyLayerControl::VKFOnlyLayerControl(SInt32 index)
    : AELayerControl(index, "Input Layer", -1, false) {
    // The row is declared for the maker's host alone; its default of -1 goes to AELayerControl's
    // setup.
    SetMakersHostOnly(true);
}

// Fixed slider.

AEFixSliderControl::AEFixSliderControl(SInt32 index, VKFKeyframeDest dest, const char* name,
                                       SInt32 paramID, AspectType aspect, AEControl* master,
                                       AECheckboxControl* lock, SInt32 flags)
    : AEControl(index, dest, name, paramID, -1, master, lock), fAspect(aspect),
      fPrecision(GetDefaultPrecision()) {
    fDef.param_type = PF_Param_FIX_SLIDER;
    fDef.flags |= flags;
}

AEFixSliderControl::AEFixSliderControl(SInt32 index, const char* name, SInt32 paramID,
                                       AspectType aspect, AEControl* master,
                                       AECheckboxControl* lock, SInt32 flags, AEControl*,
                                       bool onlyWithExpandSource)
    : AEControl(index, name, paramID, -1, master, lock), fAspect(aspect),
      fPrecision(GetDefaultPrecision()), fOnlyWithExpandSource(onlyWithExpandSource) {
    fDef.param_type = PF_Param_FIX_SLIDER;
    fDef.flags |= flags;
}

void AEFixSliderControl::UsePercentSign(bool on) {
    if (on)
        fDisplayFlags |= PF_ValueDisplayFlag_PERCENT;
    else
        fDisplayFlags &= static_cast<UInt16>(~PF_ValueDisplayFlag_PERCENT);
}

// Converts the limits to 16.16 and adds the parameter. The valid range bounds what can be typed
// and the slider range what can be dragged; both pairs are expected in ascending order.
SInt32 AEFixSliderControl::DeclareValues(float def, float validMin, float validMax, float sliderMin,
                                         float sliderMax) {
    PF_FixedSliderDef& fd = fDef.u.fd;
    fd.value_str[0] = '\0';
    fd.value_desc[0] = '\0';
    // With the option set, the slider covers the full valid range. A slider of 0 to 100 with valid
    // values of 0 to 1000 is then declared as 0 to 1000.
    if (GetFilterContext() && GetFilterContext()->IsMaxSliderOptionSet()) {
        sliderMin = validMin;
        sliderMax = validMax;
    }
    fd.valid_min = FloatToFixed(validMin);
    fd.valid_max = FloatToFixed(validMax);
    fd.slider_min = FloatToFixed(sliderMin);
    fd.slider_max = FloatToFixed(sliderMax);
    fd.dephault = FloatToFixed(def);
    // The current value starts equal to the default, so a new instance shows the default at once.
    fd.value = fd.dephault;
    fd.precision = static_cast<int16_t>(fPrecision);
    fd.display_flags = static_cast<int16_t>(fDisplayFlags);
    return AddParam();
}

// Each of the five numbers is chosen on its own: one set on the control wins and the others still
// come from the parameter's description. A control may thus override just its default and keep the
// described limits.
SInt32 AEFixSliderControl::Param_Setup() {
    ParamDescriptionOwner owner;
    const auto id = static_cast<uint32_t>(GetParamID_1());
    return DeclareValues(fHasDefault ? fDefault : owner.GetDefFloat(id),
                         fHasValidMin ? fValidMin : owner.GetMinFloat(id),
                         fHasValidMax ? fValidMax : owner.GetMaxFloat(id),
                         fHasSliderMin ? fSliderMin : owner.GetMinSliderFloat(id),
                         fHasSliderMax ? fSliderMax : owner.GetMaxSliderFloat(id));
}

bool AEFixSliderControl::IsValidControl() const {
    if (!AEControl::IsValidControl())
        return false;
    // A control marked for expand-source hosts is invalid in the others, on top of the base
    // class's own test.
    return !fOnlyWithExpandSource || HostDisplaysExpandSourceControls();
}

// Picks the control whose value is stored. The master is used only when there is a lock, a master
// and the lock is on. The step is taken once: a master's own master is not followed.
const AEControl& AEFixSliderControl::Source() const {
    const AECheckboxControl* lock = GetLockControl();
    if (lock && GetMasterControl() && lock->GetBooleanValue())
        return *GetMasterControl();
    return *this;
}

void AEFixSliderControl::SetKeyFrameParam(KeyFrame* keyFrame) {
    if (GetParamID_1() == -1)
        return;
    // The value may be the master's, but it is stored under this control's ID, so the renderer
    // needs to know nothing of the link.
    StoreFloat(keyFrame, GetParamID_1(), Source().GetFloatValue(), true);
}

void AEFixSliderControl::SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) {
    if (GetParamID_1() == -1)
        return;
    // Source is const because the reading methods share it, while sampling at a time is a
    // non-const call. The cast bridges the two.
    AEControl& source = const_cast<AEControl&>(Source());
    StoreFloat(keyFrame, GetParamID_1(), source.GetValueAtTime(time), true);
}

float AEFixSliderControl::GetValueAtTime(float time) {
    return SampleAtTime(time, [this] { return GetFloatValue(); });
}

// The ID is fixed at -1, so the inherited key frame methods store nothing and the effect has to
// read the control itself.
AECustomFixSliderControl::AECustomFixSliderControl(SInt32 index, const char* name, float validMin,
                                                   float validMax, float sliderMin, float sliderMax,
                                                   float def, UInt16 precision, AEControl* master,
                                                   AECheckboxControl* lock, SInt32 flags,
                                                   bool onlyWithExpandSource)
    : AEFixSliderControl(index, name, -1, 0, master, lock, flags, nullptr, onlyWithExpandSource) {
    SetValidMin(validMin);
    SetValidMax(validMax);
    SetRangeMin(sliderMin);
    SetRangeMax(sliderMax);
    SetDefault(def);
    // Set after the base constructor, which has already put the default precision here.
    fPrecision = precision;
}

SInt32 AECustomFixSliderControl::Param_Setup() {
    // The own values are passed without asking the fHas flags, since the constructor sets all
    // five. The description can't serve here, as there is no parameter ID to look up.
    return DeclareValues(fDefault, fValidMin, fValidMax, fSliderMin, fSliderMax);
}

// A slider that shows 0 to 100 with a percent sign and one decimal. The default is given in those
// shown units, not as a fraction.
AEFixPercentSliderControl::AEFixPercentSliderControl(SInt32 index, const char* name, SInt32 paramID,
                                                     float def, AEControl* master,
                                                     AECheckboxControl* lock)
    : AEFixSliderControl(index, name, paramID, 0, master, lock, 0, nullptr, false) {
    SetDefault(def);
    SetValidMin(0.0f);
    SetRangeMin(0.0f);
    SetValidMax(100.0f);
    SetRangeMax(100.0f);
    SetPrecision(1);
    UsePercentSign(true);
    fAspect = 3;
}

void AEFixPercentSliderControl::SetKeyFrameParam(KeyFrame* keyFrame) {
    if (GetParamID_1() == -1)
        return;
    // The division turns the shown number into the stored one: with a divisor of 100, a slider at
    // 50 is stored as 0.5. A locked master's value is divided by this control's divisor, so both
    // must use the same scale.
    StoreFloat(keyFrame, GetParamID_1(), Source().GetFloatValue() / fDivisor, true);
}

void AEFixPercentSliderControl::SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) {
    if (GetParamID_1() == -1)
        return;
    AEControl& source = const_cast<AEControl&>(Source());
    // The same scaling as in SetKeyFrameParam; the two must stay alike, or a value would change
    // with the way it is read.
    StoreFloat(keyFrame, GetParamID_1(), source.GetValueAtTime(time) / fDivisor, true);
}

// Angle.

AEAngleControl::AEAngleControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID,
                               AEControl* master, SInt32 flags)
    : AEControl(index, dest, name, paramID, -1, master, nullptr) {
    fDef.param_type = PF_Param_ANGLE;
    fDef.flags |= flags;
}

AEAngleControl::AEAngleControl(SInt32 index, const char* name, SInt32 paramID, AEControl* master,
                               SInt32 flags)
    : AEControl(index, name, paramID, -1, master, nullptr) {
    fDef.param_type = PF_Param_ANGLE;
    fDef.flags |= flags;
}

SInt32 AEAngleControl::Param_Setup() {
    fDef.ui_width = 0;
    fDef.ui_height = 0;
    fDef.param_type = PF_Param_ANGLE;
    float def = fDefault;
    if (!fHasDefault) {
        ParamDescriptionOwner owner;
        // The offset is added only to a described default. With an offset of 90, a described 45 is
        // declared as 135, while a default set on the control is used as given.
        def = owner.GetDefFloat(static_cast<uint32_t>(GetParamID_1())) + fOffset;
    }
    fDef.u.ad.dephault = FloatToFixed(def);
    fDef.u.ad.value = fDef.u.ad.dephault;
    return AddParam();
}

void AEAngleControl::SetKeyFrameParam(KeyFrame* keyFrame) {
    // The angle stores its own value even when it has a master, unlike the sliders, which go
    // through Source.
    if (GetParamID_1() != -1)
        StoreFloat(keyFrame, GetParamID_1(), GetFloatValue(), true);
}

void AEAngleControl::SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) {
    // The key's interpolation is not touched here, whereas the form without a time sets it to
    // hold.
    if (GetParamID_1() != -1)
        StoreFloat(keyFrame, GetParamID_1(), GetValueAtTime(time), false);
}

float AEAngleControl::GetValueAtTime(float time) {
    return SampleAtTime(time, [this] { return GetFloatValue(); });
}

AEReferenceAngleControl::AEReferenceAngleControl(SInt32 index, VKFKeyframeDest dest,
                                                 const char* name, SInt32 paramID,
                                                 AEControl* reference)
    : AEAngleControl(index, dest, name, paramID, reference, 0) {
    // Param_Setup reads the offset later, so setting it after the base constructor is early
    // enough.
    fOffset = 90.0f;
}

AEReferenceAngleControl::AEReferenceAngleControl(SInt32 index, const char* name, SInt32 paramID,
                                                 AEControl* reference)
    : AEAngleControl(index, name, paramID, reference, 0) {
    fOffset = 90.0f;
}

AECustomAngleControl::AECustomAngleControl(SInt32 index, const char* name, float def,
                                           AEControl* master)
    : AEAngleControl(index, name, -1, master, 0) {
    // An own default is required here: with the ID at -1 there is no description to fall back on.
    SetDefault(def);
}

// Checkbox and button.

AECheckboxControl::AECheckboxControl(SInt32 index, const char* name, const char* text, UInt8 def,
                                     SInt32 paramID, UInt8 supervise, UInt8 isButton,
                                     bool onlyWithExpandSource)
    : AEControl(index, name, paramID, -1, nullptr, nullptr), fText(PooledMenuString(text)),
      fDefault(def), fIsButton(isButton), fOnlyWithExpandSource(onlyWithExpandSource) {
    fDef.param_type = isButton ? PF_Param_BUTTON : PF_Param_CHECKBOX;
    if (supervise)
        fDef.flags |= PF_ParamFlag_SUPERVISE;
}

AECheckboxControl::AECheckboxControl(SInt32 index, VKFKeyframeDest dest, const char* name,
                                     const char* text, UInt8 def, SInt32 paramID)
    : AEControl(index, dest, name, paramID, -1, nullptr, nullptr), fText(PooledMenuString(text)),
      fDefault(def), fIsButton(0), fOnlyWithExpandSource(false) {
    fDef.param_type = PF_Param_CHECKBOX;
}

// Buttons and checkboxes use different members of the definition's union, so just the one that
// fits the kind is filled. A button has no default to declare.
SInt32 AECheckboxControl::Param_Setup() {
    if (fIsButton) {
        fDef.u.button_d.namesptr = fText;
    } else {
        // FCP gets no text beside the box; the name of the parameter still goes to it.
        fDef.u.bd.nameptr = xIsRunningFCP ? nullptr : fText;
        fDef.u.bd.dephault = fDefault;
        fDef.u.bd.value = fDefault;
    }
    return AddParam();
}

bool AECheckboxControl::IsValidControl() const {
    if (!AEControl::IsValidControl())
        return false;
    return !fOnlyWithExpandSource || HostDisplaysExpandSourceControls();
}

// Stores the state as 0 or 1. Four of the IDs are locks over other parameters: for these, the
// linked parameters are first set to hold and the lock state is then passed on through
// FlipParamLock. A button, or a control without an ID, stores nothing.
void AECheckboxControl::SetKeyFrameParam(KeyFrame* keyFrame) {
    if (fIsButton || GetParamID_1() == -1)
        return;
    const UInt16 s = GetBooleanValue() ? 1 : 0;
    auto hold = [keyFrame](uint32_t id) { keyFrame->SetParameterInterpolation(id, kHold); };
    switch (GetParamID_1()) {
    case 1:
        hold(1), hold(2), hold(19);
        keyFrame->FlipParamLock(1, s);
        break;
    case 2:
        // This lock governs three sets, each with its own flip: 9 with 4, 10 with 5, and 18 with
        // 20. With the box checked, s is 1 for all three.
        hold(9), hold(4);
        keyFrame->FlipParamLock(9, s);
        hold(10), hold(5);
        keyFrame->FlipParamLock(10, s);
        hold(18), hold(20);
        keyFrame->FlipParamLock(18, s);
        break;
    case 4:
        hold(24), hold(25), hold(27), hold(26);
        keyFrame->FlipParamLock(24, s);
        break;
    case 8:
        hold(28), hold(29), hold(31), hold(30);
        keyFrame->FlipParamLock(28, s);
        break;
    default:
        break;
    }
    // Reached by the lock IDs as well as by plain checkboxes, so the box's own value is stored in
    // either case.
    StoreLong(keyFrame, GetParamID_1(), s);
}

// Colour.

AEColorControl::AEColorControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID)
    : AEControl(index, dest, name, paramID, -1, nullptr, nullptr) {
    fDef.param_type = PF_Param_COLOR;
}

AEColorControl::AEColorControl(SInt32 index, const char* name, SInt32 paramID)
    : AEControl(index, name, paramID, -1, nullptr, nullptr) {
    fDef.param_type = PF_Param_COLOR;
}

SInt32 AEColorControl::DeclareColour(const Pix32& colour) {
    fDef.param_type = PF_Param_COLOR;
    fDef.u.cd.dephault = ToHost(colour);
    return AddParam();
}

SInt32 AEColorControl::Param_Setup() {
    // An own default avoids the description lookup, which needs a real parameter ID; the custom
    // colour control depends on this, as its ID is -1.
    if (fHasDefault)
        return DeclareColour(fOwnDefault);
    ParamDescriptionOwner owner;
    return DeclareColour(owner.GetDefaultValue(static_cast<uint32_t>(GetParamID_1())).GetPix32());
}

Pix32 AEColorControl::GetPix32Value() const {
    const PF_Pixel& p = GetParamDef().u.cd.value;
    // The host's alpha is not read; the colour counts as opaque.
    return Pix32(255, p.red, p.green, p.blue);
}

// Outside Avid the host is asked for the exact time. Under Avid the colour is read at two
// neighbouring time steps and mixed here by the remainder. Each value is copied out between its
// checkout and checkin, which must stay paired on every path.
Pix32 AEColorControl::GetPix32AtTime(float time) {
    if (!xIsRunningAVX) {
        CheckOutAbsoluteTime(time);
        const Pix32 v = GetPix32Value();
        CheckIn();
        return v;
    }
    // The zeros stand when there is no shell or no host data: the colour at step 0 is then
    // returned unmixed.
    SInt32 t0 = 0, t1 = 0, remainder = 0;
    if (GetFilterContext() && GetFilterContext()->GetInData())
        GetFilterContext()->GetTimesForInterpolation(time, t0, t1, remainder);
    CheckOutAtTimeStep(t0, false);
    const Pix32 a = GetPix32Value();
    CheckIn();
    // Exactly on a step one reading is enough. The test for equal steps also keeps the division
    // below from having a span of zero.
    if (remainder == 0 || t1 == t0)
        return a;
    CheckOutAtTimeStep(t1, false);
    const Pix32 b = GetPix32Value();
    CheckIn();
    const SInt32 span = t1 - t0;
    auto mix = [&](UInt8 x, UInt8 y) {
        // The channels are widened to signed numbers so that a falling channel works too. From 100
        // to 200 with remainder 1 and span 4 the result is 125; from 200 to 100 it is 175. The
        // division truncates toward zero.
        return static_cast<UInt8>(x + (SInt32(y) - SInt32(x)) * remainder / span);
    };
    return Pix32(255, mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

void AEColorControl::SetKeyFrameParam(KeyFrame* keyFrame) {
    if (GetParamID_1() == -1)
        return;
    const auto id = static_cast<uint32_t>(GetParamID_1());
    keyFrame->SetParameterInterpolation(id, kHold);
    keyFrame->SetParamValue(id, ParameterValue(GetPix32Value()));
}

void AEColorControl::SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) {
    if (GetParamID_1() == -1)
        return;
    const auto id = static_cast<uint32_t>(GetParamID_1());
    keyFrame->SetParameterInterpolation(id, kHold);
    keyFrame->SetParamValue(id, ParameterValue(Pix32(GetColorAtTime(time))));
}

AECustomColorControl::AECustomColorControl(SInt32 index, const char* name, SInt32 red, SInt32 green,
                                           SInt32 blue)
    : AEColorControl(index, name, -1) {
    SetDefault(
        Pix32(255, static_cast<UInt8>(red), static_cast<UInt8>(green), static_cast<UInt8>(blue)));
}

// Point.

AEPointControl::AEPointControl(SInt32 index, VKFKeyframeDest dest, const char* name,
                               SInt32 paramIDX, SInt32 paramIDY, PointRestrictionType restriction,
                               AEControl* master, AECheckboxControl* lock, SInt32 flags)
    : AEControl(index, dest, name, paramIDX, paramIDY, master, lock), fRestriction(restriction) {
    fDef.param_type = PF_Param_POINT;
    fDef.flags |= flags;
}

AEPointControl::AEPointControl(SInt32 index, const char* name, SInt32 paramIDX, SInt32 paramIDY,
                               PointRestrictionType restriction, AEControl* master,
                               AECheckboxControl* lock, SInt32 flags)
    : AEControl(index, name, paramIDX, paramIDY, master, lock), fRestriction(restriction) {
    fDef.param_type = PF_Param_POINT;
    fDef.flags |= flags;
}

// Takes the default as fractions of the layer, while the host wants percent in 16.16: 0.5 becomes
// 50 and is stored as 3276800. Restriction type 0 is the one that keeps the point inside the
// layer.
SInt32 AEPointControl::DeclarePoint(float x, float y) {
    PF_PointDef& td = fDef.u.td;
    td.x_dephault = FloatToFixed(x * 100.0f);
    td.y_dephault = FloatToFixed(y * 100.0f);
    td.x_value = td.x_dephault;
    td.y_value = td.y_dephault;
    td.restrict_bounds = fRestriction == 0 ? 1 : 0;
    return AddParam();
}

SInt32 AEPointControl::Param_Setup() {
    ParamDescriptionOwner owner;
    // The description holds x and y as two separate parameters, so both IDs have to be real ones.
    // Points without IDs need their own setup.
    return DeclarePoint(owner.GetDefFloat(static_cast<uint32_t>(GetParamID_1())),
                        owner.GetDefFloat(static_cast<uint32_t>(GetParamID_2())));
}

// Turns one 16.16 coordinate into a fraction of side, or leaves it in pixels when it was checked
// out at a time. A value of 100 pixels on a side of 200 gives 0.5. Restriction type 0 limits the
// result to 0 to 1, or to the full side in the pixel case.
float AEPointControl::Fraction(PF_Fixed value, SInt32 side, SInt32 fullSide) const {
    float v = value / 65536.0f;
    // Checked out at a time, the value comes in layer pixels at full
    // resolution (outside Avid and Premiere), which the caller turns into
    // fractions: a restricted point is held to the layer in those pixels.
    const bool pixels = IsCheckedOut() && !xIsRunningAVX && !xIsRunningPRM;
    if (!pixels) {
        // A layer downsampled to no pixels across has no fractions: an
        // unrestricted point stays at its start, not at NaN or infinity.
        if (side <= 0 && fRestriction != 0)
            return 0.0f;
        // A restricted point can still arrive with a side of 0. The division then gives infinity
        // or NaN, which the limiting below turns into a number within range.
        v /= static_cast<float>(side);
    }
    if (fRestriction == 0) {
        // Without a known full-resolution side, the current side serves as the limit.
        const float limit = pixels ? static_cast<float>(fullSide > 0 ? fullSide : side) : 1.0f;
        // fmax would pass over a NaN and answer 0, so the case is decided here: 0 divided by 0
        // lands on the far edge.
        if (std::isnan(v))
            return limit;
        v = std::fmin(limit, std::fmax(0.0f, v));
    }
    return v;
}

float AEPointControl::GetFloatX() const {
    const FilterShell* shell = GetFilterContext();
    // The full width is asked for only when host data is there; otherwise 0 makes Fraction fall
    // back to the current width. Without a shell both sides are 0.
    return shell ? Fraction(GetParamDef().u.td.x_value, shell->PixelWidth(),
                            shell->GetInData() ? shell->FullResPixelWidth() : 0)
                 : Fraction(GetParamDef().u.td.x_value, 0, 0);
}

float AEPointControl::GetFloatY() const {
    const FilterShell* shell = GetFilterContext();
    return shell ? Fraction(GetParamDef().u.td.y_value, shell->PixelHeight(),
                            shell->GetInData() ? shell->FullResPixelHeight() : 0)
                 : Fraction(GetParamDef().u.td.y_value, 0, 0);
}

void AEPointControl::GetFixedPointValue(PF_Fixed& x, PF_Fixed& y) const {
    const PF_PointDef& td = GetParamDef().u.td;
    x = td.x_value;
    y = td.y_value;
    if (IsCheckedOut() && GetFilterContext()) {
        x = FloatToFixed(x / 65536.0f * static_cast<float>(GetFilterContext()->PixelWidth()));
        y = FloatToFixed(y / 65536.0f * static_cast<float>(GetFilterContext()->PixelHeight()));
    }
}

// One sample serves both coordinates outside Avid: the reader returns x and leaves y in ry on the
// way, so the two come from the same checkout.
void AEPointControl::GetPointAtTime(float time, float& x, float& y) {
    float ry = 0;
    x = SampleAtTime(time, [&] {
        ry = GetFloatY();
        return GetFloatX();
    });
    if (!xIsRunningAVX) {
        y = ry;
        return;
    }
    // Under Avid y is sampled on its own, because ry keeps only what the reader saw in its last
    // call, not the value SampleAtTime works out.
    y = SampleAtTime(time, [this] { return GetFloatY(); });
}

// Without a shell there is no layer size to divide by, and the point is left as GetPointAtTime
// gave it.
void AEPointControl::GetFractionAtTime(float time, float& x, float& y) {
    GetPointAtTime(time, x, y);
    if (const FilterShell* shell = GetFilterContext())
        shell->LayerPixelsToFractions(x, y);
}

// Both IDs must be real or neither coordinate is stored; a key frame never gets half a point from
// here.
void AEPointControl::SetKeyFrameParam(KeyFrame* keyFrame) {
    if (GetParamID_1() == -1 || GetParamID_2() == -1)
        return;
    StoreFloat(keyFrame, GetParamID_1(), GetFloatX(), true);
    StoreFloat(keyFrame, GetParamID_2(), GetFloatY(), true);
}

void AEPointControl::SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) {
    if (GetParamID_1() == -1 || GetParamID_2() == -1)
        return;
    float x = 0, y = 0;
    // The sampled point may be in layer pixels, so it is brought to fractions first. Key frames
    // thus hold the same unit whichever of the two methods filled them.
    GetFractionAtTime(time, x, y);
    StoreFloat(keyFrame, GetParamID_1(), x, true);
    StoreFloat(keyFrame, GetParamID_2(), y, true);
}

// With both IDs at -1 the point is never stored in a key frame. Its default is kept as a pair of
// its own instead of being looked up.
AECustomPointControl::AECustomPointControl(SInt32 index, const char* name, float defaultX,
                                           float defaultY, PointRestrictionType restriction,
                                           SInt32 flags)
    : AEPointControl(index, name, -1, -1, restriction, nullptr, nullptr, flags),
      fDefaultX(defaultX), fDefaultY(defaultY) {}

// Asks for events in the composition and layer windows. The flags are added to those already
// present, so the requests of other controls in the same info survive.
bool AECustomPointControl::CustomUI_Setup(PF_CustomUIInfo* info) {
    if (info)
        info->events |= PF_EI_COMP_WINDOW | PF_EI_LAYER_WINDOW;
    return true;
}

// Popup.

AEPopupControl::AEPopupControl(SInt32 index, VKFKeyframeDest dest, const char* name,
                               const char* items, SInt16 count, SInt32 defaultChoice,
                               SInt32 paramID)
    : AEControl(index, dest, name, paramID, -1, nullptr, nullptr), fDefaultChoice(defaultChoice) {
    fDef.param_type = PF_Param_POPUP;
    SetMenuStringPtr(items, count);
}

AEPopupControl::AEPopupControl(SInt32 index, const char* name, const char* items, SInt16 count,
                               SInt32 defaultChoice, SInt32 paramID, bool supervise)
    : AEControl(index, name, paramID, -1, nullptr, nullptr), fDefaultChoice(defaultChoice) {
    fDef.param_type = PF_Param_POPUP;
    if (supervise)
        fDef.flags |= PF_ParamFlag_SUPERVISE;
    // The pooled text and its count are set together, since Param_Setup declares both to the host.
    SetMenuStringPtr(items, count);
}

// This form leaves the menu unset; a text and count have to be supplied through SetMenuStringPtr
// before Param_Setup.
AEPopupControl::AEPopupControl(SInt32 index, const char* name, SInt32 defaultChoice)
    : AEControl(index, name, -1, -1, nullptr, nullptr), fDefaultChoice(defaultChoice) {
    fDef.param_type = PF_Param_POPUP;
}

// The count is taken as given and not checked against the bars, so it must equal the number of
// items in the text.
void AEPopupControl::SetMenuStringPtr(const char* items, SInt16 count) {
    fCount = count;
    fItems = PooledMenuString(items);
}

SInt32 AEPopupControl::Param_Setup() {
    // Host popups count from 1, so the default choice for the first item is 1, not 0.
    fDef.u.pd.value = fDefaultChoice;
    fDef.u.pd.dephault = static_cast<int16_t>(fDefaultChoice);
    fDef.u.pd.num_choices = fCount;
    fDef.u.pd.namesptr = fItems;
    return AddParam();
}

void AEPopupControl::SetKeyFrameParam(KeyFrame* keyFrame) {
    if (GetParamID_1() == -1)
        return;
    const AECheckboxControl* lock = GetLockControl();
    // A locked popup stores 0, which no menu item has, in place of its own choice. The master's
    // choice is not copied here.
    const SInt32 choice = lock && GetMasterControl() && lock->GetBooleanValue() ? 0 : GetChoice();
    StoreLong(keyFrame, GetParamID_1(), choice);
}

// Builds the menu anew from the shell, which returns the item count and fills the text. Without a
// shell the previous menu stays. It must run before Param_Setup for the new items to be declared.
void AEDynamicPopupControl::InitializeSelf() {
    FilterShell* shell = GetFilterContext();
    if (!shell)
        return;
    fOwnItems.clear();
    const SInt32 count = shell->BuildDynamicPopupString(fOwnItems);
    // The menu string setter pools a copy, so the host's pointer does not depend on fOwnItems,
    // which the next call clears.
    SetMenuStringPtr(fOwnItems.c_str(), static_cast<SInt16>(count));
}

// Groups.

AEGroupStartControl::AEGroupStartControl(SInt32 index, const char* name)
    : AEControl(index, name, -1, -1, nullptr, nullptr) {
    fDef.param_type = PF_Param_GROUP_START;
    // The translated name is trimmed as it stands: translating it again
    // would look the trimmed text up as a key of its own.
    std::string trimmed(fDef.name);
    // Underscores and spaces are cut from both ends only: "__Blur Edge_" becomes "Blur Edge".
    const size_t first = trimmed.find_first_not_of("_ ");
    const size_t last = trimmed.find_last_not_of("_ ");
    // A name made only of those characters has no first position and becomes empty; without the
    // test, substr would throw.
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first, last - first + 1);
    // Clearing first leaves a terminating zero after the copy. The trimmed text can't overrun the
    // field, as it is never longer than the name it came from.
    std::memset(fDef.name, 0, sizeof fDef.name);
    std::memcpy(fDef.name, trimmed.data(), trimmed.size());
}

// The host pairs this nameless row with a group start, so the two must be declared in balance and
// in nesting order.
AEGroupEndControl::AEGroupEndControl(SInt32 index)
    : AEControl(index, "", -1, -1, nullptr, nullptr) {
    fDef.param_type = PF_Param_GROUP_END;
}

ZKT_END_NAMESPACE
