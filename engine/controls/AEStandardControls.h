// The controls of the host's ordinary parameter kinds: layer, fixed slider,
// angle, checkbox and button, colour, point, popup and the group markers.
// Each declares its host parameter, reads its value and writes it into the
// render keyframe under its parameter ID.
#pragma once

#include "AEControl.h"
#include "foundation/FixedMath.h"
#include "foundation/PixTypes.h"

#include <string>

// Wraps host parameters in controls that share a base class and differ in which member of the host
// definition's union they read. Param_Setup declares the parameter, the getters turn the host's
// raw value into a float, flag, colour or choice, and the SetKeyFrameParam pair passes values on
// to a KeyFrame, now or at a given time. Controls that override the pair with empty bodies write
// nothing there, so their value has to be fetched through the getters. Defaults and limits given
// through setters are only stored in fields, so they must be set before Param_Setup uses them.
ZKT_BEGIN_NAMESPACE

using AspectType = UInt8;
using PointRestrictionType = UInt8;

// The process-wide copy of a '|'-separated item string, one per distinct
// text: equal texts share a copy, and a copy lives as long as the engine.
const char* PooledMenuString(const char* source);

class AELayerControl : public AEControl {
public:
    AELayerControl(SInt32 index, const char* name, SInt32 defaultLayer, bool supervise);
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    SInt32 Param_Setup() override;
    // Reads the layer member of the parameter union, which is meaningful only while the definition
    // holds a layer. The result is a reference into that definition, not a copy, so it must not
    // outlive it.
    const PF_LayerDef& GetLayerDef() const { return GetParamDef().u.ld; }

private:
    SInt32 fDefaultLayer;
};

// A layer control whose caller picks only the index; the name, default layer and supervision that
// the base asks for are fixed by the constructor.
class VKFOnlyLayerControl : public AELayerControl {
public:
    explicit VKFOnlyLayerControl(SInt32 index);
};

// The host's own input layer, parameter 0: declared by the host itself.
class AEInputLayerControl : public AEControl {
public:
    AEInputLayerControl() : AEControl(0, "", -1, -1, nullptr, nullptr) {
        // Param_Setup adds nothing for this control, so the type is filled in by hand to keep the
        // definition recognisable as a layer.
        fDef.param_type = PF_Param_LAYER;
    }
    // Returns zero, the host's no-error code, without calling AddParam: adding the input again
    // would declare a second layer parameter.
    SInt32 Param_Setup() override { return 0; }
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
};

class AEFixSliderControl : public AEControl {
public:
    AEFixSliderControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID,
                       AspectType aspect, AEControl* master, AECheckboxControl* lock, SInt32 flags);
    AEFixSliderControl(SInt32 index, const char* name, SInt32 paramID, AspectType aspect,
                       AEControl* master, AECheckboxControl* lock, SInt32 flags,
                       AEControl* unused = nullptr, bool onlyWithExpandSource = false);
    void SetKeyFrameParam(KeyFrame* keyFrame) override;
    void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) override;
    SInt32 Param_Setup() override;
    SInt32 GetFixedValue() const override { return GetParamDef().u.fd.value; }
    // The host stores 16.16 fixed point, so a raw 32768 gives 0.5 and 65536 gives 1.0. The integer
    // becomes a float before the division, so from 256.0 upwards the lowest fraction bits may be
    // rounded away.
    float GetFloatValue() const override { return GetFixedValue() / 65536.0f; }
    bool IsValidControl() const override;
    float GetValueAtTime(float time) override;
    // The cast keeps the bit pattern, so a negative precision would wrap to a large unsigned one,
    // -1 becoming 65535.
    virtual void SetPrecision(SInt16 precision) { fPrecision = static_cast<UInt16>(precision); }

    // These five setters only record a value and raise its flag. They do not compare the limits
    // with each other, so the caller must keep each minimum below its maximum and the default
    // between them.
    void SetDefault(float v) { fDefault = v, fHasDefault = true; }
    void SetValidMin(float v) { fValidMin = v, fHasValidMin = true; }
    void SetValidMax(float v) { fValidMax = v, fHasValidMax = true; }
    void SetRangeMin(float v) { fSliderMin = v, fHasSliderMin = true; }
    void SetRangeMax(float v) { fSliderMax = v, fHasSliderMax = true; }
    void UsePercentSign(bool on);
    void SetLastFlag(bool on) { fLastFlag = on; }

protected:
    // Takes the valid range and the slider range separately: the first limits what may be entered,
    // the second only what the slider track spans.
    SInt32 DeclareValues(float def, float validMin, float validMax, float sliderMin,
                         float sliderMax);
    const AEControl& Source() const;

    AspectType fAspect = 0;
    // Has no initializer, unlike its neighbours, so every constructor has to set it.
    UInt16 fPrecision;
    UInt16 fDisplayFlags = 0;
    float fValidMin = 0, fValidMax = 0, fSliderMin = 0, fSliderMax = 0, fDefault = 0;
    // Zero is a legitimate default or limit, so the number alone cannot show whether it was set.
    // SetValidMin(0) leaves fValidMin at 0 but turns fHasValidMin true.
    bool fHasDefault = false, fHasValidMin = false, fHasValidMax = false;
    bool fHasSliderMin = false, fHasSliderMax = false;
    bool fOnlyWithExpandSource = false;
    bool fLastFlag = false;
};

// Takes its ranges, default and precision in the constructor, and no parameter ID, since both key
// frame writers are empty.
class AECustomFixSliderControl : public AEFixSliderControl {
public:
    AECustomFixSliderControl(SInt32 index, const char* name, float validMin, float validMax,
                             float sliderMin, float sliderMax, float def, UInt16 precision,
                             AEControl* master, AECheckboxControl* lock, SInt32 flags,
                             bool onlyWithExpandSource);
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    SInt32 Param_Setup() override;
};

// A percentage slider on 0..100 whose key frame value is the fraction
// (the percentage over 100).
class AEFixPercentSliderControl : public AEFixSliderControl {
public:
    AEFixPercentSliderControl(SInt32 index, const char* name, SInt32 paramID, float def,
                              AEControl* master, AECheckboxControl* lock);
    void SetKeyFrameParam(KeyFrame* keyFrame) override;
    void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) override;
    float GetDivisor() const { return fDivisor; }
    AspectType GetAspect() const { return fAspect; }

private:
    // Applies to the key frame value only. GetFloatValue is inherited unchanged and still returns
    // the percentage: a slider at 25 reads as 25.0 there, but goes into the key frame as 25 / 100
    // = 0.25.
    float fDivisor = 100.0f;
};

class AEAngleControl : public AEControl {
public:
    AEAngleControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID,
                   AEControl* master, SInt32 flags);
    AEAngleControl(SInt32 index, const char* name, SInt32 paramID, AEControl* master, SInt32 flags);
    void SetKeyFrameParam(KeyFrame* keyFrame) override;
    void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) override;
    SInt32 Param_Setup() override;
    // Converts 16.16 degrees and then takes off the offset, so the result can differ from the
    // angle the host shows. With an offset of 90, a raw 5898240 is 90 degrees and returns 0. Code
    // that writes an angle back must add the offset first.
    float GetFloatValue() const override { return GetParamDef().u.ad.value / 65536.0f - fOffset; }
    float GetValueAtTime(float time) override;
    void SetDefault(float degrees) { fDefault = degrees, fHasDefault = true; }
    float GetOffset() const { return fOffset; }

protected:
    float fOffset = 0;
    float fDefault = 0;
    bool fHasDefault = false;
};

// Passes a reference control where the base takes a master, and leaves no flags for the caller to
// choose.
class AEReferenceAngleControl : public AEAngleControl {
public:
    AEReferenceAngleControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID,
                            AEControl* reference);
    AEReferenceAngleControl(SInt32 index, const char* name, SInt32 paramID, AEControl* reference);
};

// Takes its default directly in the constructor and has no parameter ID for the caller to supply.
class AECustomAngleControl : public AEAngleControl {
public:
    AECustomAngleControl(SInt32 index, const char* name, float def, AEControl* master);
    void SetKeyFrameParam(KeyFrame*) override {}
};

class AECustomReferenceAngleControl : public AECustomAngleControl {
public:
    AECustomReferenceAngleControl(SInt32 index, const char* name, float def, AEControl* reference)
        : AECustomAngleControl(index, name, def, reference) {}
};

class AECheckboxControl : public AEControl {
public:
    AECheckboxControl(SInt32 index, const char* name, const char* text, UInt8 def, SInt32 paramID,
                      UInt8 supervise, UInt8 isButton, bool onlyWithExpandSource = false);
    AECheckboxControl(SInt32 index, VKFKeyframeDest dest, const char* name, const char* text,
                      UInt8 def, SInt32 paramID);
    void SetKeyFrameParam(KeyFrame* keyFrame) override;
    // Ignores the time and writes what the current value gives, so the definition must already
    // hold the value for the wanted moment.
    void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float) override { SetKeyFrameParam(keyFrame); }
    SInt32 Param_Setup() override;
    bool GetBooleanValue() const override { return GetParamDef().u.bd.value != 0; }
    bool IsValidControl() const override;
    virtual bool IsButton() const { return fIsButton != 0; }
    // The pressed state is kept in the control, apart from the host's checkbox value, so setting
    // it does not change GetBooleanValue.
    virtual void SetPressed(bool pressed) { fPressed = pressed; }
    virtual bool GetPressed() const { return fPressed != 0; }

private:
    // A bare pointer that this class never frees, so the text must stay alive as long as the
    // control may use it.
    const char* fText;
    UInt8 fDefault;
    UInt8 fIsButton;
    UInt8 fPressed = 0;
    bool fOnlyWithExpandSource;
};

class AEColorControl : public AEControl {
public:
    AEColorControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID);
    AEColorControl(SInt32 index, const char* name, SInt32 paramID);
    void SetKeyFrameParam(KeyFrame* keyFrame) override;
    void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) override;
    SInt32 Param_Setup() override;
    // Both EnginePixel getters go through the virtual Pix32 ones, so a subclass that overrides
    // GetPix32Value or GetPix32AtTime changes both forms together.
    virtual EnginePixel GetColorValue() const { return EnginePixel(GetPix32Value()); }
    virtual EnginePixel GetColorAtTime(float time) { return EnginePixel(GetPix32AtTime(time)); }
    virtual Pix32 GetPix32Value() const;
    virtual Pix32 GetPix32AtTime(float time);
    void SetDefault(const Pix32& colour) { fOwnDefault = colour, fHasDefault = true; }
    // Converts first and then calls the Pix32 overload, so the flag is raised in one place and the
    // default is held at Pix32 precision.
    void SetDefault(const Pix64& colour) { SetDefault(Pix32(colour)); }

protected:
    SInt32 DeclareColour(const Pix32& colour);
    // Holds a usable colour from the start; fHasDefault tells whether a caller replaced it.
    Pix32 fOwnDefault{255, 0, 0, 0};
    bool fHasDefault = false;
};

class AECustomColorControl : public AEColorControl {
public:
    AECustomColorControl(SInt32 index, const char* name, SInt32 red, SInt32 green, SInt32 blue);
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    // Declares fOwnDefault whether or not fHasDefault is set.
    SInt32 Param_Setup() override { return DeclareColour(fOwnDefault); }
};

// One host parameter feeds two key frame parameters, which is why the constructors take separate
// IDs for X and Y.
class AEPointControl : public AEControl {
public:
    AEPointControl(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramIDX,
                   SInt32 paramIDY, PointRestrictionType restriction, AEControl* master,
                   AECheckboxControl* lock, SInt32 flags);
    AEPointControl(SInt32 index, const char* name, SInt32 paramIDX, SInt32 paramIDY,
                   PointRestrictionType restriction, AEControl* master, AECheckboxControl* lock,
                   SInt32 flags);
    void SetKeyFrameParam(KeyFrame* keyFrame) override;
    void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float time) override;
    SInt32 Param_Setup() override;
    virtual void GetFixedPointValue(PF_Fixed& x, PF_Fixed& y) const;
    virtual PointRestrictionType GetRestrictionType() const { return fRestriction; }
    virtual void GetPointAtTime(float time, float& x, float& y);
    // The point at time as fractions of the layer, as the key frame holds it.
    void GetFractionAtTime(float time, float& x, float& y);
    virtual float GetFloatX() const;
    virtual float GetFloatY() const;

protected:
    SInt32 DeclarePoint(float x, float y);
    // The value as a fraction of side pixels, or (checked out at a time) in
    // layer pixels of fullSide.
    float Fraction(PF_Fixed value, SInt32 side, SInt32 fullSide) const;
    PointRestrictionType fRestriction;
};

class AECustomPointControl : public AEPointControl {
public:
    AECustomPointControl(SInt32 index, const char* name, float defaultX, float defaultY,
                         PointRestrictionType restriction, SInt32 flags);
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    // Passes on the constructor's coordinates as they are, so they must be in the units
    // DeclarePoint expects.
    SInt32 Param_Setup() override { return DeclarePoint(fDefaultX, fDefaultY); }
    bool CustomUI_Setup(PF_CustomUIInfo* info) override;

private:
    float fDefaultX, fDefaultY;
};

class AEPopupControl : public AEControl {
public:
    AEPopupControl(SInt32 index, VKFKeyframeDest dest, const char* name, const char* items,
                   SInt16 count, SInt32 defaultChoice, SInt32 paramID);
    AEPopupControl(SInt32 index, const char* name, const char* items, SInt16 count,
                   SInt32 defaultChoice, SInt32 paramID, bool supervise);
    // Takes no items, so a menu has to be supplied through SetMenuStringPtr before the popup is
    // declared.
    AEPopupControl(SInt32 index, const char* name, SInt32 defaultChoice);
    void SetKeyFrameParam(KeyFrame* keyFrame) override;
    // The time is ignored here too: the choice written is the current one.
    void SetKeyFrameParamAtTime(KeyFrame* keyFrame, float) override { SetKeyFrameParam(keyFrame); }
    SInt32 Param_Setup() override;
    SInt32 GetLongValue() const override { return GetParamDef().u.pd.value; }
    // The host counts choices from 1 and this counts from 0, so a host value of 3 gives 2. The
    // result is cut to 8 bits: a host value of 0 would give 255, and 257 would give 0 again.
    virtual UInt8 GetChoice() const { return static_cast<UInt8>(GetLongValue() - 1); }
    // The count must match the number of '|'-separated entries in items.
    virtual void SetMenuStringPtr(const char* items, SInt16 count);
    const char* GetMenuString() const { return fItems; }

private:
    const char* fItems = nullptr;
    SInt32 fDefaultChoice;
    SInt16 fCount = 0;
};

class AEDynamicPopupControl : public AEPopupControl {
public:
    AEDynamicPopupControl(SInt32 index, const char* name, SInt32 defaultChoice)
        : AEPopupControl(index, name, defaultChoice) {}
    void InitializeSelf() override;
    // False unless a subclass overrides it.
    virtual bool IsDynamicQuery() const { return false; }

private:
    // Text owned by this one control, unlike the shared pooled copies. A pointer taken from it
    // goes stale once the string is changed or the control is destroyed.
    std::string fOwnItems;
};

// Carries no value, only a position: parameters declared after it belong to the group until the
// matching end marker, so the order of declaration defines the nesting.
class AEGroupStartControl : public AEControl {
public:
    AEGroupStartControl(SInt32 index, const char* name);
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    SInt32 Param_Setup() override { return AddParam(); }
};

// Each group start needs one of these after its last member, or the host would take later
// parameters into the group.
class AEGroupEndControl : public AEControl {
public:
    explicit AEGroupEndControl(SInt32 index);
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    SInt32 Param_Setup() override { return AddParam(); }
};

ZKT_END_NAMESPACE
