// "ZKT Comet": a head travelling on a straight line from a source point to
// a destination point over the layer's duration, leaving a tail of
// particles rebuilt from their birth on every frame. The class answers the
// host's identity questions, declares the 56 controls, greys out the
// colours and midpoint values the settings leave without effect and
// renders the comet over the source or straight into the output.
#pragma once

#include "EffectFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace AECometFilterNS {

// Control indexes.
enum : SInt32 {
    kCometInputLayer = 0,
    kCometPresetHeader,
    kSourceXY,
    kSourceZ,
    kDestinationXY,
    kDestinationZ,
    kCompletionTime,
    kParticleDensity,
    kCompositeOnAlpha,
    kBlur,
    kGravity,
    kGravityAngle,
    kAirResistance,
    kCameraZoom,
    kParticlesGroup,
    kParticleShape,
    kParticleCharacter,
    kParticleLifespan,
    kCompositing,
    kOpacityBoost,
    kSizeVariance,
    kBrightnessVariance,
    kParticlesEnd,
    kAppearanceGroup,
    kStartColor,
    kStartColorSource,
    kStartOpacity,
    kStartSize,
    kUseMidpoint,
    kMidpointColor,
    kMidpointColorSource,
    kMidpointOpacity,
    kMidpointSize,
    kEndColor,
    kEndColorSource,
    kEndOpacity,
    kEndSize,
    kMidpointLocation,
    kMidpointVariance,
    kAppearanceEnd,
    kProductionGroup,
    kParticleVelocity,
    kVelocityVariance,
    kTumble,
    kSpin,
    kRotate,
    kSpread,
    kDelay,
    kProductionEnd,
    kOptionsGroup,
    kStartOnFrame,
    kTimeScale,
    kPrecision,
    kOptimizeAlgorithm,
    kRandomSeed,
    kOptionsEnd,
    kCometControlCount
};

static_assert(kCometControlCount == 56, "the Comet control list");

// The host parameter ID of a control index; 0 beyond the list.
SInt32 CometControlID(SInt32 index);

class AECometFilter : public effectframe::SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    AECometFilter();

    SInt32 GetMyOutFlags() const override;
    UInt8 IsMPFilter() override { return 1; }
    const SInt32* GetCheckOutControls() const override;
    UInt32 GetNumberAltLayersinAVX() const override { return 1; }
    // The output arrives cleared: "Composite on Alpha" draws on transparency.
    bool NeedsTransparentDestImage() const override { return true; }

    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 Render(PixWorld& source, PixWorld& output) override;

private:
    // Whether the layer control names a layer; a control the host does not
    // show names none.
    bool LayerChosen(SInt32 index) const;
};

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
