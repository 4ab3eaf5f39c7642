// "ZKT Jitter": one copy of a layer placed by its geometry controls and moved
// over time by up to three jitter generators. The class reads its controls
// through its own virtual value operations, so that an effect deriving from
// it can answer them from parameters of its own.
#pragma once

#include "EffectFrame.h"
#include "JitterRenderer.h"
#include "time/common/JitterMaker.h"

ZKT_BEGIN_NAMESPACE

namespace JitterFilterNS {

class JitterFilter;

constexpr SInt32 kJitterControlCount = 85;
constexpr SInt32 kJitterCount = 3;

// Control indices.
enum : SInt32 {
    kCtlCurveView = 2,
    kCtlTimeView = 4,
    kCtlScrollCurves = 5,
    kCtlSource = 7,
    kCtlLockToScaleX = 9,
    kCtlScaleX = 10,
    kCtlScaleY = 11,
    kCtlPositionXY = 12,
    kCtlPositionZ = 13,
    kCtlTumble = 14,
    kCtlSpin = 15,
    kCtlRotate = 16,
    kCtlLockPivot = 17,
    kCtlPivotXY = 18,
    kCtlPivotZ = 19,
    kCtlOpacity = 20,
    kCtlMotionBlurOn = 23,
    kCtlMotionBlurSmoothness = 24,
    kCtlShutterAngle = 25,
    kCtlAdaptiveMotionBlur = 26,
    kCtlShapeJitter1 = 28,
    kCtlEffectInsert1 = 67
};
constexpr SInt32 kJitterBlockSize = 13;
constexpr SInt32 kInsertBlockSize = 6;
// A jitter's controls after its shape popup, and an insert's after its
// effect popup.
enum : SInt32 {
    kJitterMasterRow = 2,
    kJitterTimingRow,
    kJitterSeedRow,
    kJitterOffsetRow,
    kJitterDestination1Row, // then amount 1, destination 2, amount 2, ...
    kInsertAmountRow = 2,
    kInsertParameterRow,
    kInsertColourRow
};

using JitterTargets = JitterDestination[JitterMaker::kMaxDestinations];

// The change of the animated geometry around a time.
struct JitterMotion {
    float x = 0, y = 0, z = 0, tumble = 0, spin = 0, rotate = 0;
    void SetDifference(const JitterMotion& a, const JitterMotion& b);
};

// What a jitter generator reaches of its effect.
class JitterFilterOwner : public JitterOwner {
public:
    explicit JitterFilterOwner(JitterFilter* filter) : fFilter(filter) {}
    float GetTimeRatio() override;
    void GetJitterAtFrame(long jitter, long frame, JitterSettings& settings,
                          JitterDestination* destinations, long count) override;

private:
    JitterFilter* fFilter;
};

// A jitter generator with the jitter effect's own operations. It adds no
// state: the effect's three are handed on as the shared generator's array.
class JitterGenerator : public JitterMaker {
public:
    // The scale of a destination's amount control.
    static float DestinationFactor(unsigned char code);

    // The value at a time between frames (motion-blur sub-frames), from the
    // settings of the last frame read: noise interpolated between frames.
    float ValueAtTime(float seconds, float framesPerSecond);
    void ApplyToValues(JitterValues& values, const JitterMotion& motion, bool useMotion) const;
    // Offsets from the three destination codes, on the 0..255 scale.
    void AddToColor(EnginePixel& colour, unsigned char red, unsigned char green,
                    unsigned char blue) const;
    // Some destination needs the direction of motion.
    bool UsesMotion() const;
};
static_assert(sizeof(JitterGenerator) == sizeof(JitterMaker), "the generators form one array");

// The curve-view mode of a "Curve View" choice: 0 none, 1 curves alone, 2
// over the layer, 3 over the composition.
UInt8 CurveViewMode(long choice, RenderQuality quality);
// The enabled flag and insert operation of an "Effect Insert" choice.
void InsertChoiceToOperation(unsigned char choice, UInt8* mode, UInt8* enabled);
// The motion-blur samples of a copy moving distance pixels: fewer below the
// threshold, down to 2; adaptive is cleared where the full count stays.
long AdaptiveSampleCount(long samples, float distance, float threshold, bool& adaptive);

// What the render driver reads of the controls besides the copy's values.
struct JitterDriverInputs {
    long curveChoice = 0;
    UInt8 timeView = 0;
    long scroll = 0;
    bool followPosition = false;
    bool motionBlur = false;
    long smoothness = 0; // 0-based choice
    bool adaptive = false;
    float shutterAngle = 0;
    SInt32 sourceControl = kCtlSource;
    // An error status stops the render even when no layer was checked out.
    bool statusBeforeSource = false;
};

class JitterFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    JitterFilter();
    ~JitterFilter() override = default;

    SInt32 GetMyOutFlags() const override;
    UInt8 IsMPFilter() override { return 1; }
    const SInt32* GetCheckOutControls() const override;
    void InitParamObjects() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    SInt32 HandleUserChangedSupervisorParameter() override;

    // The value operations; a derived effect answers them from its own
    // parameters.
    virtual void GetJitterAtFrame(long jitter, JitterSettings& settings, JitterDestination* targets,
                                  long frame);
    virtual long GetNumberOfJitters() const { return kJitterCount; }
    virtual long GetEffectIndex() const { return 91; }
    virtual void GetJitterSetup(long jitter, JitterSettings& settings, JitterDestination* targets);
    virtual void DrawCurveView(const PixWorld& destination, unsigned char timeView, long scroll);
    virtual void GetMotionValuesAtTime(JitterMotion& motion, float seconds);
    virtual void GetValuesAtTime(JitterValues& values, float seconds);

    // The layer's frame step over the composition's (not the host's units
    // per second, which HostTimeScale answers).
    float GetTimeScale() const { return fTimeStretch; }
    UInt32 HostTimeScale() const { return FilterShell::GetTimeScale(); }
    float GetFramesPerSecond() const { return fFramesPerSecond; }
    float GetTime() const { return fTime; }
    UInt8 GetCurveMode() const { return fCurveMode; }
    JitterGenerator* GetMakers() { return fMakers; }
    const JitterMotion& GetMotion() const { return fMotion; }

    void PrepareMotionBlur(const PixWorld& source, const PixWorld& destination,
                           JitterRenderer& renderer, long level, bool adaptive, float shutterAngle);
    void ComputeMotion(float seconds);

protected:
    // A derived effect with its own controls and count.
    JitterFilter(const char* name, SInt32 controlCount, SInt16 nameStringID);

    SInt32 DrawJitter(PixWorld& source, PixWorld& destination, const JitterDriverInputs& in);
    // The values of the copy at the current time from the controls; sets
    // the scale and pivot locks.
    virtual JitterValues ReadValues();
    void SuperviseJitterGroup(const PF_ParamUtilsSuite1* suite, PF_ParamDef* copies, long group);
    void SuperviseEffectInsert(const PF_ParamUtilsSuite1* suite, PF_ParamDef* copies, long insert,
                               SInt32 popup, SInt32 amount, SInt32 parameter, SInt32 colour);
    // Seconds of host time: under Avid a local step of 100 counts half.
    float Seconds(double hostTime) const;
    // A point control's value at a time, as fractions of the layer.
    void PointAtTime(SInt32 index, float seconds, Vector2& point);

    JitterFilterOwner fOwner{this};
    float fFramesPerSecond = 0;
    float fTimeStretch = 1;
    UInt8 fCurveMode = 0;
    UInt8 fScaleLocked = 0;
    UInt8 fPivotLocked = 0;
    UInt8 fUsesMotion = 0;
    float fTime = 0;
    JitterGenerator fMakers[kJitterCount];
    JitterMotion fMotion;
};

} // namespace JitterFilterNS

ZKT_END_NAMESPACE
