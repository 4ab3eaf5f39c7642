// "ZKT Sparks": sparks thrown from a producer point or area, bouncing off
// a layer, rebuilt from their birth on every frame. The class answers the
// host's identity questions, declares the 59 controls, greys out those the
// current settings leave without effect and renders the sparks over the
// source or straight into the output.
#pragma once

#include "EffectFrame.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace AESparksFilterNS {

// Control indexes.
enum : SInt32 {
    kSparksInputLayer = 0,
    kSparksPresetHeader,
    kSparkShape,
    kSparkVelocity,
    kAmount,
    kProducerXY,
    kProducerZ,
    kCompositeOnAlpha,
    kSpread,
    kSpreadMode,
    kSpreadCharacter,
    kSparkSizeAdjustment,
    kSparkLifespan,
    kOrientationGroup,
    kTumble,
    kSpin,
    kRotate,
    kOrientationEnd,
    kProductionGroup,
    kWidth,
    kHeight,
    kDepth,
    kGenerateFromAlpha,
    kProductionEnd,
    kColorGroup,
    kStartColorMode,
    kStartColor,
    kColorReferenceLayer,
    kStartBrightnessVariance,
    kStartOpacity,
    kEndColorMode,
    kEndColor,
    kEndBrightnessVariance,
    kEndOpacity,
    kMidpointLocation,
    kMidpointVariance,
    kOverallOpacity,
    kColorEnd,
    kReflectionGroup,
    kReflectOffLayer,
    kLayerUseChannel,
    kLayerEdges,
    kBounceFriction,
    kReflectionEnd,
    kForcesGroup,
    kGravity,
    kGravityAngle,
    kAirResistance,
    kVelocityVariance,
    kForcesEnd,
    kOptionsGroup,
    kStartOnFrame,
    kManualAnimation,
    kTimeScale,
    kDelay,
    kPrecision,
    kOptimizeAlgorithm,
    kRandomSeed,
    kOptionsEnd,
    kSparksControlCount
};

static_assert(kSparksControlCount == 59, "the Sparks control list");

class AESparksFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    AESparksFilter();

    SInt32 GetMyOutFlags() const override;
    UInt8 IsMPFilter() override { return 1; }
    const SInt32* GetCheckOutControls() const override;

    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 Render(PixWorld& source, PixWorld& output) override;

private:
    // Whether the layer control names a layer; a control the host does not
    // show names none.
    bool LayerChosen(SInt32 index) const;
};

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
