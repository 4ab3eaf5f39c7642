#include "LightZoomRenderer.h"

#include "LightAttenuationMap.h"
#include "LightMapParameters.h"

#include "foundation/FloatToInt.h"
#include "image/Deinterlacing.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/noise/AngularVarianceMap.h"
#include "render/noise/NoiseProcessMap.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// The light zoom's own parameters beside the light map's.
namespace zoom {
enum : uint32_t {
    kOpaqueLight = 0x5E001C,
    kApplyMode = 0x5E001F,
    kApplyMix = 0x5E0020,
    kLightOpacity = 0x5E0021,
    kNoiseDensity = 0x5E0028,
    kNoiseBlur = 0x5E002A,
    kSeed = 0x5E002D,
    kPerturbation = 0x5E002E,
    kPerturbationSeed = 0x5E002F,
    kBlurQuality = 0x5E0038,
    kVarianceSwitch = 0x5E003E,
    kVarianceType = 0x5E0041,
    kVarianceSeed = 0x5E0042,
    kVariancePhase = 0x5E0043,
    kVarianceAmount = 0x5E0044,
    kVarianceFrequency = 0x5E0045,
    kVarianceRotation = 0x5E0046,
    kViewVariance = 0x5E0047,
    kVarianceStep = 0x5E0048,
    kReduceFlicker = 0x5E00B3,
};
} // namespace zoom

constexpr UInt8 kViewNoise = 4;
constexpr UInt8 kColorize = 0, kColorImage = 1, kLightMatte = 2, kInverseLightMatte = 3,
                kColorAlpha = 4;

} // namespace

LightZoomRenderer::LightZoomRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& src,
                                     const PixWorld& dst, ChannelProcessMap* chooserMap,
                                     const PixWorld* colorImage, const ShortRect& refRect,
                                     const LongPoint& offset)
    : BaseRenderer(host, *keyFrame), fDest(&dst), fSource(&src), fColorImage(colorImage),
      fOffset(offset) {
    try {
        const float W = float(SInt16(refRect.right - refRect.left));
        const float H = float(SInt16(refRect.bottom - refRect.top));
        const float noiseScale = W / 100.0f * host->GetPixelAspect();

        fColorMode = UInt8(GetOption(lightmaps::kColor));
        fViewVariance = GetOption(zoom::kViewVariance) != 0;
        fVarianceOn = GetOption(zoom::kVarianceSwitch) != 0 &&
                      (GetParam(zoom::kVarianceAmount) != 0 || fViewVariance);
        if (fColorMode == lightmaps::kViewSource)
            fVarianceOn = false;

        fMix.noiseMode = UInt8(GetOption(lightmaps::kNoiseAffects));
        fMix.noiseIntensity = GetParam(lightmaps::kNoiseIntensity) / 100.0f;
        if (fMix.noiseIntensity == 0 && fMix.noiseMode != kViewNoise)
            fMix.noiseMode = 0;
        if (fMix.noiseMode != 0 && fColorMode != lightmaps::kViewSource) {
            NoiseProcessMapDataBlock noise;
            noise.blurAmount = noiseScale * GetParam(zoom::kNoiseBlur) / 5.0f;
            noise.signedValues = GetOption(lightmaps::kBidirectionalNoise) != 0;
            noise.blurType = UInt8(GetOption(zoom::kBlurQuality));
            noise.seed = UInt32(RoundHalfAwayToSInt32(GetParam(zoom::kSeed)));
            noise.variationSeed = UInt32(RoundHalfAwayToSInt32(GetParam(zoom::kPerturbationSeed)));
            noise.variation = GetParam(zoom::kPerturbation);
            noise.density = GetParam(zoom::kNoiseDensity) / 100.0f;
            noise.interpolateSeeds = false;
            noise.invert = false;
            fMix.bidirectionalNoise = noise.signedValues;
            fNoiseMap = new NoiseProcessMap(host, noise, dst);
        }

        fAttenuationMap = new LightAttenuationMap(host, keyFrame, src, dst, chooserMap,
                                                  fColorMode == kColorImage ? colorImage : nullptr,
                                                  fNoiseMap, &refRect, &fOffset);
        if (fColorMode >= 6 && fColorMode <= 9)
            fAttenuationMap->SetLightAttenuationView(UInt8(fColorMode - 5));

        fLightCenter.x = W * GetParam(lightmaps::kLightSourceX) + float(fOffset.h);
        fLightCenter.y = H * GetParam(lightmaps::kLightSourceY) + float(fOffset.v);

        fMix.flag = GetOption(zoom::kOpaqueLight) != 0;
        ProcessMapCompositor::SetLightCompositeMode(int(GetOption(zoom::kApplyMode)),
                                                    fMix.applyMode, fMix.compositeMode);
        fMix.levels[0] = GetParam(zoom::kApplyMix) / 100.0f;
        fMix.levels[1] = GetParam(zoom::kLightOpacity) / 100.0f;

        if (fVarianceOn) {
            fVariance.type = VarianceType(GetOption(zoom::kVarianceType));
            fVariance.frequency = GetParam(zoom::kVarianceFrequency) / 100.0f;
            fVariance.amplitude = GetParam(zoom::kVarianceAmount) / 100.0f;
            fVariance.seed = GetParam(zoom::kVarianceSeed);
            fVariance.phase = GetParam(zoom::kVariancePhase);
            fVariance.startStep = RoundHalfAwayToSInt32(GetParam(zoom::kVarianceStep));
            fVariance.rotation = GetParam(zoom::kVarianceRotation);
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
    if (fNoiseMap != nullptr) {
        fNoiseMap->MakeNoiseMap();
        if (fMix.noiseMode == kViewNoise) {
            if (fMix.bidirectionalNoise) {
                ShortRect all(0, 0, SInt16(fNoiseMap->Height()), SInt16(fNoiseMap->Width()));
                fNoiseMap->Add(0x800, 0, 0x10000, all);
            }
            fNoiseMap->TranslateTo(*fDest, TruncToSInt32(std::fabs(fMix.noiseIntensity) * 16.0f),
                                   true);
            return false;
        }
    }
    if (fAttenuationMap->ComputeMap())
        return true;
    if (fVarianceOn)
        fVarianceMap->ApplyVariance(fAttenuationMap->GetMaskedIntensityMap());
    switch (fColorMode) {
    case kColorize:
        Colorize();
        break;
    case kColorImage:
        fAttenuationMap->MixColorMap(fMix);
        break;
    case kLightMatte:
        fAttenuationMap->ApplyAlpha(kWipeShowMap, 1.0f, 0);
        break;
    case kInverseLightMatte:
        fAttenuationMap->ApplyAlpha(kWipeShowInvertedMap, 1.0f, 0);
        break;
    case kColorAlpha:
        fAttenuationMap->ApplyAlpha(kWipeReplaceAlpha, 1.0f, 0);
        break;
    case lightmaps::kViewSource:
        if (fAttenuationMap->GetChannelMap() != nullptr)
            fAttenuationMap->GetChannelMap()->TranslateTo(*fDest, 1, true);
        break;
    default: // the attenuation views were painted while the map was computed
        break;
    }
    if (!GetHost()->GetFieldRendering())
        Deflicker(*fDest, ReduceFlickerType(UInt8(GetOption(zoom::kReduceFlicker))));
    return false;
}

void LightZoomRenderer::Colorize() {
    // Without a gradient there is nothing to colour with.
    if (fGradient == nullptr)
        return;
    fGradient->MakeColorTable(1024);
    fGradient->RenderFromLightMap(*fSource, *fDest, fAttenuationMap, fMix, GetHost());
}

ZKT_END_NAMESPACE
