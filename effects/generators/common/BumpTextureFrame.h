// What the lit relief effects share (Brick, Rock, Bump Map and Steel
// Plate): their own dictionary entries, controls from a parameter table, the
// greying of locked Scale Y rows and of the spot rows, and the render that
// builds the engine's bump surface from the key frame, draws it lit (with an
// image layer mapped onto it when one is chosen), applies the source, merges
// alpha and composites over the source at an overall opacity.
#pragma once

#include "EffectFrame.h"
#include "TextureEffectFrame.h"
#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

class BumpMap;

namespace effectframe {

namespace bumprows {

constexpr UInt32 kControlGroupID = 0x07D100CF;
constexpr UInt32 kControlGroupEndID = 0x07D100D0;
constexpr UInt32 kLightingGroupID = 0x07D100CD;
constexpr UInt32 kLightingGroupEndID = 0x07D100CE;
constexpr UInt32 kStainGroupID = 0x07D100D7;
constexpr UInt32 kStainGroupEndID = 0x07D100D8;
constexpr UInt32 kImageGroupID = 0x07D100D3;
constexpr UInt32 kImageGroupEndID = 0x07D100D4;
constexpr UInt32 kApplyGroupID = 0x07D100D1;
constexpr UInt32 kApplyGroupEndID = 0x07D100D2;
constexpr UInt32 kOffsetPointID = 0x07D100C9;
constexpr UInt32 kLightPointID = 0x07D100CA;
constexpr UInt32 kSpotPointID = 0x07D100D6;
constexpr UInt32 kPositionPointID = 0x07D100D5;
constexpr UInt32 kScaleLockID = 0x07D100CB;
constexpr UInt32 kStainLockID = 0x07D100CC;
constexpr UInt32 kImageLayerID = 0x07D10089;

constexpr SInt32 kCollapsed = 0x20;
constexpr SInt32 kSupervised = 0x42;
constexpr SInt32 kFixed = 0x02;

AEParamInfo Row(UInt32 id, const char* name, SInt32 flags = kCollapsed);
AEParamInfo Popup(UInt32 id, const char* name, const char* items, SInt32 flags);
AEParamInfo Lock(UInt32 id, const char* name);
// A "Scale Y" linked to its "Scale X" under a lock.
AEParamInfo Linked(UInt32 id, const char* name, UInt32 scaleXID, UInt32 lockID);

// Rows 0 and 1: the input layer and the preset header named shortName.
std::vector<AEParamInfo> HeadRows(const char* shortName);
// "Offset XY", or the scale lock with its "Scale X" and "Scale Y".
void AppendOffset(std::vector<AEParamInfo>& rows);
void AppendScales(std::vector<AEParamInfo>& rows);
// The control group's end and the lighting group; with "Color" after the
// spot rows when colour, led by "Use Texture Color" when textureColour.
void AppendLighting(std::vector<AEParamInfo>& rows, bool colour, bool textureColour);
// The stain group, its lock named lockName.
void AppendStain(std::vector<AEParamInfo>& rows, const char* lockName);
// The surface-image group, its lock named lockName, and the apply group.
void AppendImageAndApply(std::vector<AEParamInfo>& rows, const char* lockName);

} // namespace bumprows

// A checkbox that greys out one row while it is on.
struct LockRule {
    UInt32 checkbox;
    UInt32 greyed;
};

// The rules of the effects with stains: the scale, stain and image locks.
extern const LockRule kStainedLockRules[3];

struct BumpTextureIdentity {
    enum Surface { kBrick, kRock, kImage, kSteelPlate };
    const char* name;
    const AEParamInfo* rows;
    SInt16 rowCount;
    SInt16 nameStringID;
    SInt16 banner;
    Surface surface;
    // The checkbox rules, in the order the supervision runs them (before
    // the light type's).
    const LockRule* rules;
    size_t ruleCount;
    // The stain rows (with their lock) and their group.
    bool stain;
    // The generator test of the opacity, the apply and the source alpha,
    // and the "Source Alpha" default that follows it.
    bool generatorTests;
    // "Apply Mix" to the blend's 0..256.
    float mixScale;
    UInt32 altLayers;
    SInt32 outFlags = 0;
};

class BumpTextureEffect : public SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    explicit BumpTextureEffect(const BumpTextureIdentity& identity);
    ~BumpTextureEffect() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Generators"; }
    SInt16 GetNumberOfParams() const override { return fIdentity.rowCount; }
    SInt32 GetMyOutFlags() const override { return fIdentity.outFlags; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 0; }
    SInt32 MapControlID(SInt16 index) override;
    UInt32 GetNumberAltLayersinAVX() const override { return fIdentity.altLayers; }

    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;

protected:
    // Further rows the effect greys out or shows, after the frame's.
    virtual void SuperviseOwn(Supervision&) {}
    void LiveParameter(Supervision& supervision, UInt32 paramID, bool on) {
        supervision.Live(GetControlNumber(SInt32(paramID)), on);
    }

private:
    BumpMap* CreateSurface(KeyFrame& keyFrame, PixWorld& source);
    const BumpTextureIdentity& fIdentity;
};

} // namespace effectframe

ZKT_END_NAMESPACE
