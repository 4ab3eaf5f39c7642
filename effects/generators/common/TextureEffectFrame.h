// What the texture effects share: their dictionary (their own points, lock
// and groups, the family's texture parameters and the bump map's), their
// controls from a parameter table, the greying of Scale Y and the spot rows,
// and the render that draws the texture, bump-shades it, applies the source,
// merges alpha and composites over the source at an overall opacity.
#pragma once

#include "EffectFrame.h"
#include "controls/AEParamInfo.h"
#include "image/PixelApplyMode.h"
#include "params/ParamDescriptionOwner.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// IDs every texture effect's render reads.
constexpr UInt32 kTextureOffsetPointID = 0x07D10097;
constexpr UInt32 kTextureLockID = 0x07D10098;
constexpr UInt32 kTextureOpacityID = 3;
constexpr UInt32 kTextureApplyModeID = 2051;
constexpr UInt32 kTextureApplyMixID = 310;
constexpr UInt32 kTextureLightTypeID = 0x03EE0045;
constexpr UInt32 kSpotAngleID = 0x03EE0049;
constexpr UInt32 kSpotFallOffID = 0x03EE004A;

constexpr char kLightTypeItems[] = "Point|Distant|Spot";

// One of an effect's own dictionary entries, assigned on every construction.
struct TextureOwnEntry {
    enum Kind { kPoint, kLock, kGroupStart, kGroupEnd };
    UInt32 id;
    Kind kind;
    UInt32 x = 0, y = 0; // a point's coordinate IDs
};

struct TextureIdentity {
    const char* name;
    const AEParamInfo* rows;
    SInt16 rowCount;
    SInt16 nameStringID;
    SInt16 banner;
    UInt32 kind; // the texture kind the render selects
    const TextureOwnEntry* own;
    size_t ownCount;
    // The point whose row the spot light's rows start with; 0 when the
    // effect has no light type.
    UInt32 spotPointID;
    // The bump map's parameters are declared before the family's.
    bool bumpMapFirst;
    // The maps are told when the host limits values to the slider range;
    // otherwise they always get the narrower sliders.
    bool limitedMaps;
    UInt32 lockID = kTextureLockID;
    // The effects without a bump-mapping group leave the bump map's
    // parameters out of their dictionary.
    bool bumpMap = true;
};

// Rows of the effects' parameter tables.
namespace texturerows {

constexpr SInt32 kCollapsed = 0x20;
// Supervised and fixed over time.
constexpr SInt32 kSupervised = 0x42;

// A row with the dictionary's default (sliders, points, groups, colours).
inline AEParamInfo Row(UInt32 id, const char* name, SInt32 flags = kCollapsed) {
    return AEParamInfo(SInt32(id), name, 2, flags, false, ParameterValue(0u));
}
// A row whose default replaces the dictionary's.
inline AEParamInfo Row(UInt32 id, const char* name, const ParameterValue& def,
                       SInt32 flags = kCollapsed) {
    return AEParamInfo(SInt32(id), name, 2, flags, true, def);
}
inline AEParamInfo Colour(UInt32 id, const char* name, UInt8 r, UInt8 g, UInt8 b) {
    return Row(id, name, ParameterValue(Pix32(r, g, b)));
}
inline AEParamInfo Popup(UInt32 id, const char* name, const char* items, SInt32 flags = 0) {
    return AEParamInfo(SInt32(id), name, NumMenuItems(items), items, flags);
}
inline AEParamInfo Check(UInt32 id, const char* name, const char* label, SInt32 flags = 0) {
    return AEParamInfo(SInt32(id), name, 2, label, flags);
}
// "Scale Y", linked to "Scale X" under the lock.
AEParamInfo ScaleY(UInt32 lockID = kTextureLockID);

// The own entries of the effects that show one bump-mapping group: the
// offset, light and spot points, the lock, and the group's start and end.
constexpr UInt32 kLightPointID = 0x07D10099;
constexpr UInt32 kBumpGroupID = 0x07D1009A;
constexpr UInt32 kBumpGroupEndID = 0x07D1009B;
constexpr UInt32 kSpotPointID = 0x07D1009C;
extern const TextureOwnEntry kOneGroupOwn[6];

// Rows 0 to 5 of those effects: the input layer, the header named
// shortName, "Offset XY", the lock (named lockName), "Scale X" and "Scale Y".
std::vector<AEParamInfo> HeadRows(const char* shortName, const char* lockName = "Lock to Scale X",
                                  UInt32 offsetID = kTextureOffsetPointID,
                                  UInt32 lockID = kTextureLockID);

// The own entries of the effects without bump mapping: their offset point
// and lock under IDs of their own.
constexpr UInt32 kPlainOffsetPointID = 0x07D10065;
constexpr UInt32 kPlainLockID = 0x07D10066;
extern const TextureOwnEntry kPlainOwn[2];
// Their closing rows: the apply rows, then the bump-mapping group.
void AppendClosingRows(std::vector<AEParamInfo>& rows);

// The identity of an effect with the one bump-mapping group, whose maps
// follow the family's and take the host's slider limit.
TextureIdentity OneGroupIdentity(const char* name, const std::vector<AEParamInfo>& rows,
                                 SInt16 nameStringID, SInt16 banner, UInt32 kind);
// The identity of an effect without bump mapping, on its own offset point
// and lock.
TextureIdentity PlainIdentity(const char* name, const std::vector<AEParamInfo>& rows,
                              SInt16 nameStringID, SInt16 banner, UInt32 kind);

// "Use Bump Map" to "Bump Smoothness", with the effect's light and spot
// points; materialFlags are those of the ambient and diffuse rows, whose
// default is 50.
void AppendBumpRows(std::vector<AEParamInfo>& rows, UInt32 lightPointID, UInt32 spotPointID,
                    SInt32 materialFlags);
// "Source Alpha", "Opacity", "Apply Mode" and "Apply Mix".
void AppendApplyRows(std::vector<AEParamInfo>& rows, const char* opacityName);

} // namespace texturerows

// The closing steps of the texture renders: the source applied onto the
// target in the menu's mode (0 skips it) at mix, the alpha merged (with the
// source's, or the target's own) at the opacity op, and, when the target is
// a working world, that composited over the destination at op; the apply
// and the composite run in bands on host's queue when it has one.
void FinishTextureRender(PixWorld& source, PixWorld& destination, PixWorld& target, bool separate,
                         float op, SInt32 mode, long mix, bool sourceAlpha, Host* host = nullptr);

class TextureEffect : public SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    explicit TextureEffect(const TextureIdentity& identity);
    ~TextureEffect() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Generators"; }
    SInt16 GetNumberOfParams() const override { return fIdentity.rowCount; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 0; }
    SInt32 MapControlID(SInt16 index) override;
    UInt32 GetNumberAltLayersinAVX() const override { return 2; }
    bool NeedsTransparentDestImage() const override { return true; }

    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The render's opacity value of a percentage on the build's full scale,
    // rounded to a float so that 100 gives exactly full.
    static float OpacityValue(float percent);

protected:
    // Changes the effect makes to the render's key frame before drawing.
    virtual void AdjustKeyFrame(KeyFrame&) {}
    // True when one of the effect's own opacities asks for a working world.
    virtual bool OwnOpacityBelowFull(KeyFrame&) { return false; }
    // Called before the texture is drawn into target.
    virtual void BeforeTexture(PixWorld& /*source*/, PixWorld& /*destination*/, KeyFrame&) {}
    // Called once the texture (and its shading) is in target, before the
    // source is applied.
    virtual void AfterTexture(PixWorld& /*target*/) {}
    // Further rows the effect greys out or shows.
    virtual void SuperviseOwn(Supervision&) {}
    // Shows the control of a parameter live, or greys it out.
    void LiveParameter(Supervision& supervision, UInt32 paramID, bool on) {
        supervision.Live(GetControlNumber(SInt32(paramID)), on);
    }

private:
    void DescribeOwn();
    const TextureIdentity& fIdentity;
};

} // namespace effectframe

ZKT_END_NAMESPACE
