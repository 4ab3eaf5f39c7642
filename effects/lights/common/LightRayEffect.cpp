/*
 * Carries one render of a light-ray effect through its stages and answers the host's control
 * queries from the identity's table of rows. Render fills a Work record, then passes it to the
 * effect's RenderRays, whose call to RunRays builds the renderer, lets the effect set it up and
 * ends here with the gradient, the rays and the mix. Work keeps the layers alive across those
 * stages.
 */
#include "LightRayEffect.h"

#include "EffectFrame.h"
#include "LightRayWork.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/lightrays/LightRaysRenderer.h"
#include "render/lightrays/ParametricGradient.h"

ZKT_BEGIN_NAMESPACE

SInt16 LightRayEffect::GetNumberOfParams() const {
    return SInt16(fIdentity.rows().size());
}

SInt32 LightRayEffect::About(char* text) const {
    return effectframe::About(text, fIdentity.name);
}

UInt32 LightRayEffect::GetMyVersion() const {
    return effectframe::kVersion;
}

// An index outside the table answers 0, which is also the id BuildTable gives row 0.
SInt32 LightRayEffect::MapControlID(SInt16 index) {
    const std::vector<AEParamInfo>& rows = fIdentity.rows();
    return index >= 0 && size_t(index) < rows.size() ? rows[size_t(index)].GetParamID() : 0;
}

void LightRayEffect::SetDefaultLookValues() {
    mExtendRays = fIdentity.defaultExtendRays;
    mContractRays = fIdentity.defaultContractRays;
    mHoldoutRadius = fIdentity.defaultHoldoutRadius;
}

// Controls 0 and 1 are made by hand, so the array starts at row 2; the table must hold at least
// those two rows or the count goes negative.
void LightRayEffect::InitParamObjects() {
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, fIdentity.name, fIdentity.banner, 0, 0));
    InitParamObjectArray(fIdentity.rows().data() + 2, 2, GetNumberOfParams() - 2);
    AEPixelChooserFilter::SetSupervisorParameters();
}

SInt32 LightRayEffect::Render(PixWorld& source, PixWorld& destination) {
    effectframe::WithEngineStatus(*this, [&] {
        Work work;
        if (Prepare(source, destination, work))
            RenderRays(source, destination, work);
    });
    return GetErrorStatus();
}

bool LightRayEffect::Prepare(const PixWorld& source, const PixWorld& destination, Work& work) {
    work.origin = ExtentOriginOffset();
    work.grown = lightraywork::GrownSource(*this, source, destination);
    work.working = work.grown ? work.grown.get() : &source;
    // Must come before RenderSetup, which sets up the chooser from the source picked here.
    SelectSource();
    if (RenderSetup(*work.working, destination) || GetErrorStatus() != 0)
        return false;
    if (ParameterHasAControl(lightmaps::kColorSourceLayer))
        work.colourLayer.reset(
            new ShellLayer(this, GetControlNumber(SInt32(lightmaps::kColorSourceLayer)),
                           SInt16(work.working->Height()), SInt16(work.working->Width())));
    // Without a checked-out layer the working source supplies the colour.
    work.colour = work.colourLayer && work.colourLayer->IsCheckedOut()
                      ? &work.colourLayer->GetPixWorldParam()
                      : work.working;
    SetTextureKeyFrameValues();
    SetRayKeyFrameValues();
    return true;
}

// The caller owns the result; RunRays holds it in a unique_ptr.
LightRaysRenderer* LightRayEffect::NewRenderer(const PixWorld& source, const PixWorld& destination,
                                               const Work& work) {
    return new LightRaysRenderer(GetHost(), &GetKeyFrame(), *work.working, destination,
                                 GetLightRaysChooserMap(), work.colour, source.Box(), work.origin,
                                 GetNoiseVarianceTable(), GetNoiseVarianceCount());
}

void LightRayEffect::FinishRays(LightRaysRenderer& renderer, const Work& work,
                                const PixWorld& destination) {
    // The holder is a member, so the gradient outlives the Render call that uses it.
    mGradientHolder.Reset(
        CreateParametricGradient(kGradientIndex, kGradientColors, kGradientStride));
    renderer.SetGradient(mGradientHolder.Get());
    renderer.Render();
    ApplyPixelChoosersAndMix(*work.working, destination);
}

ZKT_END_NAMESPACE
