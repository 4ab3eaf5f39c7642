// "ZKT Stars": a star field over the source, a sky colour or transparency,
// drifting or flying, with galaxies and shining stars, and a denser field
// where a map layer's alpha, blurred and choked first, is opaque. The
// controls are built by hand; the render hands their values to the
// engine's star generator.
#pragma once

#include "EffectFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace StarsFilterNS {

// Control indexes.
enum : SInt32 {
    kStarsInputLayer = 0,
    kStarsPresetHeader,
    kMultipleLayer,
    kPattern,
    kMoveType,
    kSpeed,
    kDirection,
    kDensity,
    kMaximumSize,
    kMinimumSize,
    kTwinkle,
    kLockToScaleX,
    kScaleX,
    kScaleY,
    kSkyType,
    kStarColor,
    kSkyColor,
    kAddGalaxies,
    kGalaxyDensity,
    kGalaxySize,
    kAddShiningStars,
    kMapLayer,
    kUseMapAlpha,
    kDensityOnMapLayer,
    kBlend,
    kChoke,
    kStarsControlCount
};

static_assert(kStarsControlCount == 26, "the Stars control list");

// The choke amount handed to the map's choke: choke percent of the channel's
// full scale in 16.16, saturated.
SInt32 ChokeAmount(float choke, float fullScale);

class StarsFilter : public FilterShell, public ParamDescriptionOwner {
public:
    StarsFilter();
    ~StarsFilter() override = default;

    const char* GetFilterName() const override { return "ZKT Stars"; }
    const char* GetPresetMatchName() const override { return "ZKT Stars"; }
    SInt16 GetNumberOfParams() const override { return kStarsControlCount; }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override { return effectframe::kVersion; }
    SInt32 GetMyOutFlags() const override { return 4; }
    SInt16 NumSources() const override { return 1; }
    UInt8 IsMPFilter() override { return 0; }
    void InitParamObjects() override;
    void InitKeyFrame(KeyFrame* keyFrame) override;
    SInt32 Render(PixWorld& source, PixWorld& output) override;
    virtual SInt16 GetFilterNameStringID() const { return 23; }

    // The status InitParamObjects ended with: the first refusal of a control.
    SInt32 ControlStatus() const { return fControlStatus; }

private:
    void Add(SInt32 index, AEControl* control);

    SInt32 fControlStatus = 0;
};

} // namespace StarsFilterNS

ZKT_END_NAMESPACE
