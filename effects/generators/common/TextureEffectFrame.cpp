#include "TextureEffectFrame.h"

#include "controls/AEPresetHeaderControl.h"
#include "image/BandedImageOps.h"
#include "image/ImageCompositing.h"
#include "image/PixWorldBands.h"
#include "image/PixelApplyMode.h"
#include "image/WorkImage.h"
#include "foundation/Geometry2D.h"
#include "params/KeyFrame.h"
#include "render/filters/PixMapApply.h"
#include "render/procedural/BumpMap.h"
#include "render/procedural/ImageSurface.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <iterator>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

namespace {

constexpr UInt32 kScaleXID = 0x07D10004;
constexpr UInt32 kScaleYID = 0x07D10005;

// The opacity and mix scale, and the alpha scale MergeAlpha takes.
constexpr float kFull = ZKT_IS_16BIT ? 32768.0f : 256.0f;
constexpr float kAlphaFull = ZKT_IS_16BIT ? 32768.0f : 255.0f;

} // namespace

namespace texturerows {

AEParamInfo ScaleY(UInt32 lockID) {
    return AEParamInfo(SInt32(kScaleYID), "Scale Y", false, SInt32(kScaleXID), SInt32(lockID), 2,
                       kCollapsed, ParameterValue(0u));
}

void AppendBumpRows(std::vector<AEParamInfo>& rows, UInt32 lightPointID, UInt32 spotPointID,
                    SInt32 materialFlags) {
    rows.insert(rows.end(),
                {Check(ProceduralTextureRenderer::kUseBumpMap, "Use Bump Map", "Use Bump Map"),
                 Popup(kTextureLightTypeID, "Light Type", kLightTypeItems, kSupervised),
                 Row(lightPointID, "Light XY"), Row(0x25F, "Light Z"),
                 Row(0x266, "Light Intensity"), Row(0x1D2, "Light Color"),
                 Row(spotPointID, "Spot XY"), Row(kSpotAngleID, "Spot Light Angle"),
                 Row(kSpotFallOffID, "Spot Light Fall Off"), Row(0x07D10087, "White in Specular"),
                 Row(0x03EE0002, "Ambient Intensity", ParameterValue(50.0f), materialFlags),
                 Row(0x03EE0004, "Diffuse Intensity", ParameterValue(50.0f), materialFlags),
                 Row(0x03EE0006, "Specular Intensity"), Row(0x03EE0007, "Shininess"),
                 Row(0x07D10065, "Bump Height"), Row(0x07D10088, "Bump Smoothness")});
}

void AppendApplyRows(std::vector<AEParamInfo>& rows, const char* opacityName) {
    rows.insert(rows.end(),
                {Check(ProceduralTextureRenderer::kSourceAlpha, "Source Alpha", "Use Source Alpha"),
                 Row(kTextureOpacityID, opacityName),
                 Popup(kTextureApplyModeID, "Apply Mode", kCompositeApplyModeMenu),
                 Row(kTextureApplyMixID, "Apply Mix")});
}

std::vector<AEParamInfo> HeadRows(const char* shortName, const char* lockName, UInt32 offsetID,
                                  UInt32 lockID) {
    return {Row(0, "", 0),
            Row(1, shortName, 0),
            Row(offsetID, "Offset XY"),
            Check(lockID, lockName, "", kSupervised),
            Row(kScaleXID, "Scale X"),
            ScaleY(lockID)};
}

void AppendClosingRows(std::vector<AEParamInfo>& rows) {
    AppendApplyRows(rows, "Opacity");
    rows.push_back(Row(kBumpGroupID, "3D Bump Mapping"));
    AppendBumpRows(rows, kLightPointID, kSpotPointID, 0);
    rows.push_back(Row(kBumpGroupEndID, ""));
}

const TextureOwnEntry kOneGroupOwn[6] = {
    {kTextureOffsetPointID, TextureOwnEntry::kPoint, 0x07D10001, 0x07D10002},
    {kTextureLockID, TextureOwnEntry::kLock},
    {kLightPointID, TextureOwnEntry::kPoint, 0x25D, 0x25E},
    {kBumpGroupID, TextureOwnEntry::kGroupStart},
    {kBumpGroupEndID, TextureOwnEntry::kGroupEnd},
    {kSpotPointID, TextureOwnEntry::kPoint, 0x03EE0046, 0x03EE0047},
};

TextureIdentity OneGroupIdentity(const char* name, const std::vector<AEParamInfo>& rows,
                                 SInt16 nameStringID, SInt16 banner, UInt32 kind) {
    return {name, rows.data(),  SInt16(rows.size()),     nameStringID, banner,
            kind, kOneGroupOwn, std::size(kOneGroupOwn), kSpotPointID, false,
            true};
}

TextureIdentity PlainIdentity(const char* name, const std::vector<AEParamInfo>& rows,
                              SInt16 nameStringID, SInt16 banner, UInt32 kind) {
    return {name,
            rows.data(),
            SInt16(rows.size()),
            nameStringID,
            banner,
            kind,
            kPlainOwn,
            std::size(kPlainOwn),
            0,
            false,
            true,
            kPlainLockID,
            false};
}

const TextureOwnEntry kPlainOwn[2] = {
    {kPlainOffsetPointID, TextureOwnEntry::kPoint, 0x07D10001, 0x07D10002},
    {kPlainLockID, TextureOwnEntry::kLock},
};

} // namespace texturerows

TextureEffect::TextureEffect(const TextureIdentity& identity)
    : SuiteEffect(identity.name, nullptr, 0, identity.nameStringID), fIdentity(identity) {
    DescribeOwn();
    ParamDescription& d = GetParamInfo();
    const bool limited = identity.limitedMaps && ValuesLimitedToSliderRange();
    if (identity.bumpMap && identity.bumpMapFirst)
        BumpMap::InitParameterMap(d, limited);
    ProceduralTextureRenderer::InitParameterMap(d, limited);
    if (identity.bumpMap && !identity.bumpMapFirst)
        BumpMap::InitParameterMap(d, limited);
    // The bump map declares its stain colour under the offset point's ID;
    // the effect's point must hold from the first construction on.
    DescribeOwn();
}

void TextureEffect::DescribeOwn() {
    ParamDescription& d = GetParamInfo();
    for (size_t i = 0; i < fIdentity.ownCount; ++i) {
        const TextureOwnEntry& e = fIdentity.own[i];
        switch (e.kind) {
        case TextureOwnEntry::kPoint:
            d[SInt32(e.id)] = ParamDescriptor(e.x, e.y, Vector2());
            break;
        case TextureOwnEntry::kLock:
            d[SInt32(e.id)] = ParamDescriptor(1u, 17, false);
            break;
        case TextureOwnEntry::kGroupStart:
            d[SInt32(e.id)] = ParamDescriptor(0u, 23, false);
            break;
        case TextureOwnEntry::kGroupEnd:
            d[SInt32(e.id)] = ParamDescriptor(0u, 24, false);
            break;
        }
    }
}

void FinishTextureRender(PixWorld& source, PixWorld& destination, PixWorld& target, bool separate,
                         float op, SInt32 mode, long mix, bool sourceAlpha, Host* host) {
    if (mode != 0) {
        // The menu's boost items sit at 21..26; the apply modes hold them
        // further on.
        PixMapApply apply(source, target, ConvertCompositeApplyMode(CompositeApplyMode(mode)), mix,
                          long(kFull));
        apply.Apply(false, host);
    }
    const UInt32 level = UInt32(op / kFull * kAlphaFull);
    MergeAlphaInBands(host, sourceAlpha ? source : target, target, source.Box(), destination.Box(),
                      level);
    if (separate)
        CompositePixMaps(target, destination, nullptr, op * 256.0f / kFull, false, host, false);
}

SInt32 TextureEffect::MapControlID(SInt16 index) {
    return index >= 0 && index < fIdentity.rowCount ? fIdentity.rows[index].GetParamID() : 0;
}

float TextureEffect::OpacityValue(float percent) {
    return float(double(percent) * 0.01 * double(kFull));
}

void TextureEffect::InitParamObjects() {
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, fIdentity.name, fIdentity.banner, 0, 0));
    GetParamInfo()[SInt32(ProceduralTextureRenderer::kSourceAlpha)] =
        ParamDescriptor(IsGeneratorType() ? 0u : 1u, 17, false);
    InitParamObjectArray(const_cast<AEParamInfo*>(fIdentity.rows) + 2, 2, GetNumberOfParams() - 2);
}

SInt32 TextureEffect::HandleUserChangedSupervisorParameter() {
    Supervision supervision(*this);
    if (!supervision.Suite())
        return 0;
    LiveParameter(supervision, kScaleYID, !IsParameterChecked(SInt32(fIdentity.lockID)));
    if (fIdentity.spotPointID != 0) {
        AEControl* lightType = GetParamControl(SInt32(kTextureLightTypeID));
        const SInt32 type = lightType ? lightType->GetLongValue() : 0;
        if (type >= 1 && type <= 3)
            for (UInt32 id : {fIdentity.spotPointID, kSpotAngleID, kSpotFallOffID})
                LiveParameter(supervision, id, type == 3);
    }
    SuperviseOwn(supervision);
    return 0;
}

SInt32 TextureEffect::Render(PixWorld& source, PixWorld& destination) {
    KeyFrame& keyFrame = GetKeyFrame();
    if (IsParameterChecked(SInt32(fIdentity.lockID)))
        keyFrame.SetParamValue(kScaleYID, keyFrame.GetParamValue(kScaleXID));
    AdjustKeyFrame(keyFrame);
    keyFrame.SetOption(ProceduralTextureRenderer::kTextureKind, fIdentity.kind);

    const bool generator = IsGeneratorType();
    const float op = OpacityValue(GetParamFloat(SInt32(kTextureOpacityID)));
    const bool separate = !generator && (op < kFull || OwnOpacityBelowFull(keyFrame));
    Host* host = GetHost();
    PixWorld work;
    if (separate) {
        // A field render leaves rows undrawn: cleared in bands rather than
        // as a whole block on this thread.
        work = ImageToOverwrite(destination.Box());
        ZeroInBands(host, work);
        destination.Duplicate(source, host);
    }
    PixWorld& target = separate ? work : destination;

    BeforeTexture(source, destination, keyFrame);
    ProceduralTextureRenderer renderer(host, keyFrame, target);
    renderer.DrawSelectedTexture();

    if (fIdentity.bumpMap && IsParameterChecked(SInt32(ProceduralTextureRenderer::kUseBumpMap))) {
        // The surface reads the texture's heights only while it builds its
        // tables, before it draws over them: no copy of them is needed.
        std::unique_ptr<ImageSurface> surface(ImageSurface::CreateSurf(&keyFrame, host, &target));
        if (surface)
            surface->Render(target);
    }
    AfterTexture(target);

    const SInt32 mode = GetParameterPopup(SInt32(kTextureApplyModeID));
    const long mix = long(GetParamFloat(SInt32(kTextureApplyMixID)) * kFull * 0.01f);
    FinishTextureRender(
        source, destination, target, separate, op, generator ? 0 : mode, mix,
        IsParameterChecked(SInt32(ProceduralTextureRenderer::kSourceAlpha)) && !generator, host);
    return 0;
}

} // namespace effectframe

ZKT_END_NAMESPACE
