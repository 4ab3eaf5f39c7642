#include "BumpTextureFrame.h"

#include "controls/AEPresetHeaderControl.h"
#include "image/PixWorldBands.h"
#include "image/PixelApplyMode.h"
#include "image/WorkImage.h"
#include "params/KeyFrame.h"
#include "render/procedural/BrickSurface.h"
#include "render/procedural/BumpMap.h"
#include "render/procedural/ImageSurface.h"
#include "render/procedural/RockSurface.h"
#include "render/procedural/SteelPlateSurface.h"
#include "shell/ShellLayer.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

namespace {

constexpr float kFull = ZKT_IS_16BIT ? 32768.0f : 256.0f;
constexpr UInt32 kOpacityID = 3;
constexpr UInt32 kApplyModeID = 2051;
constexpr UInt32 kApplyMixID = 310;

void Negate(KeyFrame& keyFrame, UInt32 id) {
    keyFrame.SetParamValue(id, ParameterValue(-keyFrame.GetParam(id)));
}

void Follow(KeyFrame& keyFrame, UInt32 scaleY, UInt32 scaleX) {
    keyFrame.SetParamValue(scaleY, keyFrame.GetParamValue(scaleX));
}

} // namespace

namespace bumprows {

AEParamInfo Row(UInt32 id, const char* name, SInt32 flags) {
    return AEParamInfo(SInt32(id), name, 2, flags, false, ParameterValue(0u));
}
AEParamInfo Popup(UInt32 id, const char* name, const char* items, SInt32 flags) {
    return AEParamInfo(SInt32(id), name, NumMenuItems(items), items, flags);
}
AEParamInfo Lock(UInt32 id, const char* name) {
    return AEParamInfo(SInt32(id), name, 2, "", kSupervised);
}
AEParamInfo Linked(UInt32 id, const char* name, UInt32 scaleXID, UInt32 lockID) {
    return AEParamInfo(SInt32(id), name, false, SInt32(scaleXID), SInt32(lockID), 2, kCollapsed,
                       ParameterValue(0u));
}

std::vector<AEParamInfo> HeadRows(const char* shortName) {
    return {Row(0, ""), Row(1, shortName)};
}

void AppendOffset(std::vector<AEParamInfo>& rows) {
    rows.push_back(Row(kOffsetPointID, "Offset XY"));
}

void AppendScales(std::vector<AEParamInfo>& rows) {
    rows.insert(rows.end(),
                {Lock(kScaleLockID, "Lock to X Scale"), Row(BumpMap::kScaleX, "Scale X"),
                 Linked(BumpMap::kScaleY, "Scale Y", BumpMap::kScaleX, kScaleLockID)});
}

void AppendLighting(std::vector<AEParamInfo>& rows, bool colour, bool textureColour) {
    rows.insert(rows.end(), {Row(kControlGroupEndID, ""), Row(kLightingGroupID, "Lighting"),
                             Popup(BumpMap::kLightType, "Light Type", kLightTypeItems, kSupervised),
                             Row(kLightPointID, "Light XY"), Row(BumpMap::kLightZ, "Light Z"),
                             Row(BumpMap::kLightIntensity, "Light Intensity"),
                             Row(BumpMap::kLightColor, "Light Color"), Row(kSpotPointID, "Spot XY"),
                             Row(BumpMap::kSpotAngle, "Spotlight Angle"),
                             Row(BumpMap::kSpotFalloff, "Spotlight Falloff")});
    if (textureColour)
        rows.push_back(AEParamInfo(SInt32(BumpMap::kUseTextureColor), "Use Texture Color", 2, "",
                                   kSupervised));
    if (colour)
        rows.push_back(Row(BumpMap::kColor, "Color"));
    rows.insert(rows.end(), {Row(BumpMap::kWhiteInSpecular, "White in Specular"),
                             Row(BumpMap::kAmbientIntensity, "Ambient Intensity"),
                             Row(BumpMap::kDiffuseIntensity, "Diffuse Intensity"),
                             Row(BumpMap::kSpecularIntensity, "Specular Intensity"),
                             Row(BumpMap::kShininess, "Shininess"), Row(kLightingGroupEndID, "")});
}

void AppendStain(std::vector<AEParamInfo>& rows, const char* lockName) {
    rows.insert(
        rows.end(),
        {Row(kStainGroupID, "Stain"), Row(BumpMap::kStainAmount, "Stain Amout"),
         Lock(kStainLockID, lockName), Row(BumpMap::kStainScaleX, "Stain Scale X"),
         Linked(BumpMap::kStainScaleY, "Stain Scale Y", BumpMap::kStainScaleX, kStainLockID),
         Row(BumpMap::kStainSmoothness, "Stain Smoothness"),
         Row(BumpMap::kStainDetail, "Stain Detail"), Row(BumpMap::kStainMutation, "Stain Mutation"),
         Row(BumpMap::kStainColor, "Stain Color"), Row(kStainGroupEndID, "")});
}

void AppendImageAndApply(std::vector<AEParamInfo>& rows, const char* lockName) {
    rows.insert(
        rows.end(),
        {Row(kImageGroupID, "Surface Image"), Row(kImageLayerID, "Image Layer", kSupervised),
         Row(kPositionPointID, "Position XY"), Lock(BumpMap::kLockImageScale, lockName),
         Row(BumpMap::kImageScaleX, "Scale X"),
         Linked(BumpMap::kImageScaleY, "Scale Y", BumpMap::kImageScaleX, BumpMap::kLockImageScale),
         Row(BumpMap::kImageRotation, "Image Rotation"),
         Row(BumpMap::kImageOpacity, "Image Opacity"), Row(kImageGroupEndID, ""),
         Row(kApplyGroupID, "Apply"),
         AEParamInfo(SInt32(BumpMap::kSourceAlpha), "Source Alpha", 2, "Use Source Alpha", 0),
         Row(kOpacityID, "Opacity"), Popup(kApplyModeID, "Apply Mode", kCompositeApplyModeMenu, 0),
         Row(kApplyMixID, "Apply Mix"), Row(kApplyGroupEndID, "")});
}

} // namespace bumprows

using namespace bumprows;

const LockRule kStainedLockRules[3] = {{kScaleLockID, BumpMap::kScaleY},
                                       {kStainLockID, BumpMap::kStainScaleY},
                                       {BumpMap::kLockImageScale, BumpMap::kImageScaleY}};

BumpTextureEffect::BumpTextureEffect(const BumpTextureIdentity& identity)
    : SuiteEffect(identity.name, nullptr, 0, identity.nameStringID), fIdentity(identity) {
    ParamDescription& d = GetParamInfo();
    const bool limited = ValuesLimitedToSliderRange();
    switch (identity.surface) {
    case BumpTextureIdentity::kBrick:
        BrickSurface::InitParameterMap(d, limited);
        break;
    case BumpTextureIdentity::kSteelPlate:
        SteelPlateSurface::InitParameterMap(d, limited);
        break;
    default:
        BumpMap::InitParameterMap(d, limited);
        break;
    }
    // The effect's own entries, over whatever the maps left, on every
    // construction.
    const struct {
        UInt32 id, x, y;
    } points[] = {{kOffsetPointID, BumpMap::kOffsetX, BumpMap::kOffsetY},
                  {kLightPointID, BumpMap::kLightX, BumpMap::kLightY},
                  {kSpotPointID, BumpMap::kSpotX, BumpMap::kSpotY},
                  {kPositionPointID, BumpMap::kImagePositionX, BumpMap::kImagePositionY}};
    for (const auto& p : points)
        d[SInt32(p.id)] = ParamDescriptor(p.x, p.y, Vector2());
    d[SInt32(kScaleLockID)] = ParamDescriptor(1u, 17, false);
    d[SInt32(kStainLockID)] = ParamDescriptor(1u, 17, false);
    d[SInt32(kImageLayerID)] = ParamDescriptor(1u, 19, false);
    const UInt32 groups[][2] = {{kControlGroupID, kControlGroupEndID},
                                {kLightingGroupID, kLightingGroupEndID},
                                {kStainGroupID, kStainGroupEndID},
                                {kImageGroupID, kImageGroupEndID},
                                {kApplyGroupID, kApplyGroupEndID}};
    for (const auto& g : groups) {
        if (g[0] == kStainGroupID && !identity.stain)
            continue;
        d[SInt32(g[0])] = ParamDescriptor(0u, 23, false);
        d[SInt32(g[1])] = ParamDescriptor(0u, 24, false);
    }
}

SInt32 BumpTextureEffect::MapControlID(SInt16 index) {
    return index >= 0 && index < fIdentity.rowCount ? fIdentity.rows[index].GetParamID() : 0;
}

void BumpTextureEffect::InitParamObjects() {
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, fIdentity.name, fIdentity.banner, 0, 0));
    if (fIdentity.generatorTests)
        GetParamInfo()[SInt32(BumpMap::kSourceAlpha)] =
            ParamDescriptor(IsGeneratorType() ? 0u : 1u, 17, false);
    InitParamObjectArray(const_cast<AEParamInfo*>(fIdentity.rows) + 2, 2, GetNumberOfParams() - 2);
}

SInt32 BumpTextureEffect::HandleUserChangedSupervisorParameter() {
    Supervision supervision(*this);
    if (!supervision.Suite())
        return 0;
    for (size_t i = 0; i < fIdentity.ruleCount; ++i)
        LiveParameter(supervision, fIdentity.rules[i].greyed,
                      !IsParameterChecked(SInt32(fIdentity.rules[i].checkbox)));
    AEControl* lightType = GetParamControl(SInt32(BumpMap::kLightType));
    const SInt32 type = lightType ? lightType->GetLongValue() : 0;
    if (type >= 1 && type <= 3)
        for (UInt32 id : {kSpotPointID, BumpMap::kSpotAngle, BumpMap::kSpotFalloff})
            LiveParameter(supervision, id, type == 3);
    SuperviseOwn(supervision);
    return 0;
}

BumpMap* BumpTextureEffect::CreateSurface(KeyFrame& keyFrame, PixWorld& source) {
    switch (fIdentity.surface) {
    case BumpTextureIdentity::kBrick:
        return BrickSurface::CreateSurf(&keyFrame, GetHost());
    case BumpTextureIdentity::kRock:
        return RockSurface::CreateSurf(&keyFrame, GetHost());
    case BumpTextureIdentity::kImage:
        return ImageSurface::CreateSurf(&keyFrame, GetHost(), &source);
    case BumpTextureIdentity::kSteelPlate:
        return SteelPlateSurface::CreateSurf(&keyFrame, GetHost());
    }
    return nullptr;
}

SInt32 BumpTextureEffect::Render(PixWorld& source, PixWorld& destination) {
    KeyFrame& keyFrame = GetKeyFrame();
    if (IsParameterChecked(SInt32(kScaleLockID)))
        Follow(keyFrame, BumpMap::kScaleY, BumpMap::kScaleX);
    if (fIdentity.stain && IsParameterChecked(SInt32(kStainLockID)))
        Follow(keyFrame, BumpMap::kStainScaleY, BumpMap::kStainScaleX);
    // The surfaces measure vertical positions upward.
    Negate(keyFrame, BumpMap::kOffsetY);

    std::unique_ptr<ShellLayer> layer;
    try {
        layer = std::make_unique<ShellLayer>(this, GetControlNumber(SInt32(kImageLayerID)),
                                             SInt16(source.Height()), SInt16(source.Width()), -1.0f,
                                             true);
    } catch (...) {
        return 512;
    }

    // Only Bump Map renders the same whether or not it runs as a generator.
    const bool effect = !fIdentity.generatorTests || !IsGeneratorType();
    const float op = TextureEffect::OpacityValue(GetParamFloat(SInt32(kOpacityID)));
    const bool separate = op < kFull && effect;
    PixWorld work;
    if (separate) {
        // Cleared in bands rather than as a whole block on this thread.
        work = ImageToOverwrite(destination.Box());
        ZeroInBands(GetHost(), work);
        destination.Duplicate(source, GetHost());
    }
    PixWorld& target = separate ? work : destination;

    if (std::unique_ptr<BumpMap> surface{CreateSurface(keyFrame, source)}) {
        if (layer->IsCheckedOut()) {
            if (IsParameterChecked(SInt32(BumpMap::kLockImageScale)))
                Follow(keyFrame, BumpMap::kImageScaleY, BumpMap::kImageScaleX);
            Negate(keyFrame, BumpMap::kImagePositionY);
            surface->Render(layer->GetPixWorldParam(), target);
        } else {
            surface->Render(target);
        }
    }

    const SInt32 mode = GetParameterPopup(SInt32(kApplyModeID));
    const long mix = long(GetParamFloat(SInt32(kApplyMixID)) * fIdentity.mixScale * kFull / 256.0f);
    FinishTextureRender(source, destination, target, separate, op, effect ? mode : 0, mix,
                        effect && IsParameterChecked(SInt32(BumpMap::kSourceAlpha)), GetHost());
    return 0;
}

} // namespace effectframe

ZKT_END_NAMESPACE
