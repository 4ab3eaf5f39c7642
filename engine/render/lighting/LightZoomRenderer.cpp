/*
 * Renders a light zoom in two stages: the constructor reads the keyframe and builds the maps, and
 * Render computes them and writes one result to the destination. Noise is made first because the
 * attenuation map borrows it; the attenuation map is computed next, the angular variance then
 * alters its masked intensities, and the colour mode picks the readout. Views of the variance or
 * the noise leave before any light is computed. SetGradient has to come before Render for the
 * gradient colours.
 */
#include "LightZoomRenderer.h"

#include "LightAttenuationMap.h"
#include "LightMapParameters.h"
#include "LightModulation.h"

#include "foundation/FloatToInt.h"
#include "image/Deinterlacing.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/noise/AngularVarianceMap.h"
#include "render/noise/NoiseProcessMap.h"

ZKT_BEGIN_NAMESPACE

LightZoomRenderer::LightZoomRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& src,
                                     const PixWorld& dst, ChannelProcessMap* chooserMap,
                                     const PixWorld* colorImage, const ShortRect& refRect,
                                     const LongPoint& offset)
    : BaseRenderer(host, *keyFrame), fDest(&dst), fSource(&src), fColorImage(colorImage),
      fOffset(offset) {
    // The destructor does not run for an object whose constructor throws, so the maps built so far
    // are freed in the handler.
    try {
        const float W = float(SInt16(refRect.right - refRect.left));
        const float H = float(SInt16(refRect.bottom - refRect.top));
        // Ties the noise size to the reference width: at width 1920 and pixel aspect 1 this is
        // 19.2, so a size of 10 gives a blur of 19.2 * 10 / 5 = 38.4.
        const float noiseScale = W / 100.0f * host->GetPixelAspect();

        fColorMode = UInt8(GetOption(lightmaps::kColor));
        fViewVariance = GetOption(lightmaps::kViewVariance) != 0;
        // A zero amount turns the variance off unless its view is asked for. The source view
        // overrides both.
        fVarianceOn = GetOption(lightmaps::kAngularVarianceSwitch) != 0 &&
                      (GetParam(lightmaps::kVarianceAmount) != 0 || fViewVariance);
        if (fColorMode == lightmaps::kColorViewSource)
            fVarianceOn = false;

        fMix.noiseMode = UInt8(GetOption(lightmaps::kNoiseTarget));
        fMix.noiseIntensity = GetParam(lightmaps::kNoiseStrength) / 100.0f;
        // Noise of zero strength is not worth a map, but the noise view keeps its mode so that
        // Render still takes that branch.
        if (fMix.noiseIntensity == 0 && fMix.noiseMode != lightmaps::kNoiseView)
            fMix.noiseMode = 0;
        if (fMix.noiseMode != 0 && fColorMode != lightmaps::kColorViewSource) {
            NoiseProcessMapDataBlock noise;
            noise.blurAmount = noiseScale * GetParam(lightmaps::kNoiseSize) / 5.0f;
            noise.signedValues = GetOption(lightmaps::kSignedNoise) != 0;
            noise.blurType = UInt8(GetOption(lightmaps::kNoiseKind));
            noise.seed = UInt32(RoundHalfAwayToSInt32(GetParam(lightmaps::kNoisePhase)));
            noise.variationSeed =
                UInt32(RoundHalfAwayToSInt32(GetParam(lightmaps::kNoiseVariationSeed)));
            noise.variation = GetParam(lightmaps::kNoiseVariation);
            noise.density = GetParam(lightmaps::kNoiseContraction) / 100.0f;
            noise.interpolateSeeds = false;
            noise.invert = false;
            fMix.bidirectionalNoise = noise.signedValues;
            fNoiseMap = new NoiseProcessMap(host, noise, dst);
        }

        // Built after the noise map, whose pointer it keeps. It gets the colour image only in the
        // colour image mode, so colours are carried in no other.
        fAttenuationMap =
            new LightAttenuationMap(host, keyFrame, src, dst, chooserMap,
                                    fColorMode == lightmaps::kColorImage ? colorImage : nullptr,
                                    fNoiseMap, &refRect, &fOffset);
        // Colour modes 6 to 9 become views 1 to 4; mode 8, for example, gives view 3.
        if (fColorMode >= lightmaps::kFirstViewMode && fColorMode <= lightmaps::kLastViewMode)
            fAttenuationMap->SetLightAttenuationView(
                UInt8(fColorMode - lightmaps::kFirstViewMode + 1));

        // The light source is a fraction of the reference size, shifted by the offset: width 1920,
        // position 0.5 and offset 10 give 970.
        fLightCenter.x = W * GetParam(lightmaps::kLightSourceX) + float(fOffset.h);
        fLightCenter.y = H * GetParam(lightmaps::kLightSourceY) + float(fOffset.v);

        fMix.flag = GetOption(lightmaps::kOpaqueLight) != 0;
        ProcessMapCompositor::SetLightCompositeMode(int(GetOption(lightmaps::kApplyMode)),
                                                    fMix.applyMode, fMix.compositeMode);
        fMix.levels[0] = GetParam(lightmaps::kApplyMix) / 100.0f;
        fMix.levels[1] = GetParam(lightmaps::kLightOpacity) / 100.0f;

        if (fVarianceOn) {
            // The zoom takes its kind byte as the variance type itself.
            fVariance.type = VarianceType(GetOption(lightmaps::kVarianceKind));
            ReadVarianceSettings(*this, fVariance);
            // One row and column more than the destination, to match the corner grid it is applied
            // to. The settings and the light centre must be set by now.
            fVarianceMap = new AngularVarianceMap(dst.Height() + 1, dst.Width() + 1, fVariance,
                                                  fLightCenter, nullptr, 0);
            fVarianceMap->ComputeMap();
        }
    } catch (...) {
        CleanUp();
        throw;
    }
}

LightZoomRenderer::~LightZoomRenderer() {
    CleanUp();
}

// Serves both the destructor and a failed constructor. Pointers not yet filled are null, which
// delete ignores, and the attenuation map goes before the noise map it borrows.
void LightZoomRenderer::CleanUp() {
    delete fAttenuationMap;
    fAttenuationMap = nullptr;
    delete fNoiseMap;
    fNoiseMap = nullptr;
    delete fVarianceMap;
    fVarianceMap = nullptr;
}

bool LightZoomRenderer::Render() {
    if (fViewVariance && fVarianceOn) {
        fVarianceMap->ViewMap(*fDest);
        return false;
    }
    // Tests the pointer and not the mode, since the source view can leave a noise mode set without
    // building a map.
    if (fNoiseMap != nullptr) {
        fNoiseMap->MakeNoiseMap();
        if (fMix.noiseMode == lightmaps::kNoiseView) {
            ShowNoiseMap(*fNoiseMap, fMix.bidirectionalNoise, fMix.noiseIntensity, *fDest);
            return false;
        }
    }
    // An abort skips the variance, the readout and the deflicker; this is the only path that
    // returns true.
    if (fAttenuationMap->ComputeMap())
        return true;
    // Has to sit between ComputeMap and the readout, because the light levels are read from this
    // same masked map.
    if (fVarianceOn)
        fVarianceMap->ApplyVariance(fAttenuationMap->GetMaskedIntensityMap());
    switch (fColorMode) {
    case lightmaps::kColorize:
        Colorize();
        break;
    case lightmaps::kColorImage:
        fAttenuationMap->MixColorMap(fMix);
        break;
    case lightmaps::kLightMatte:
        fAttenuationMap->ApplyAlpha(kWipeShowMap, 1.0f, 0);
        break;
    case lightmaps::kInverseLightMatte:
        fAttenuationMap->ApplyAlpha(kWipeShowInvertedMap, 1.0f, 0);
        break;
    case lightmaps::kColorAlpha:
        fAttenuationMap->ApplyAlpha(kWipeReplaceAlpha, 1.0f, 0);
        break;
    case lightmaps::kColorViewSource:
        // The channel map can be null, in which case this view writes nothing.
        if (fAttenuationMap->GetChannelMap() != nullptr)
            fAttenuationMap->GetChannelMap()->TranslateTo(*fDest, 1, true);
        break;
    default: // the attenuation views were painted while the map was computed
        break;
    }
    // Skipped when rendering fields. The noise and variance views have already returned and are
    // not deflickered either.
    if (!GetHost()->GetFieldRendering())
        Deflicker(*fDest, ReduceFlickerType(UInt8(GetOption(lightmaps::kReduceFlicker))));
    return false;
}

void LightZoomRenderer::Colorize() {
    // Without a gradient there is nothing to colour with.
    if (fGradient == nullptr)
        return;
    // The table is rebuilt on each call, before the gradient renders from it.
    fGradient->MakeColorTable(1024);
    fGradient->RenderFromLightMap(*fSource, *fDest, fAttenuationMap, fMix, GetHost());
}

ZKT_END_NAMESPACE
