/*
 * Turns a grey map into a matte by passing it through blur, overdrive and softness, then writes it
 * into a destination's alpha. The constructor reads and scales the blur and overdrive settings,
 * MakeGlowMap builds the result in fGlowMap, and Render calls it before it reads the remaining
 * output settings and writes pixels. fChooserMap is the input to both the blur and the overdrive,
 * whether it was lent by the caller or built here. The host is asked for an abort between the
 * stages, and MakeGlowMap returns early if there is one, so Render asks again before it uses the
 * map.
 */
#include "GlowMatteRenderer.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/compositing/AlphaProcess.h"

ZKT_BEGIN_NAMESPACE

namespace {
// Full scale of a process map: percentages are multiplied by 10.24, so 100 becomes 1024.
constexpr SInt32 kMapFull = 1024;
constexpr RenderQuality kBestQuality = 2;
} // namespace

ProcessMapGlow::ProcessMapGlow(Host* host, BaseKeyFrame& keyFrame, const PixWorld& matteSource,
                               const PixWorld& destination, const LongPoint* offset,
                               ProcessMapCompositor* chooserMap)
    : BaseRenderer(host, keyFrame), fChooserMap(chooserMap), fMatteSource(&matteSource),
      fDestination(&destination) {
    if (offset)
        fOffset = *offset;
    float horizontal = GetParam(kGlowBlurAmountID);
    float vertical = GetParam(kGlowBlurAmountID);
    const float spread = GetParam(kGlowSpreadID) / 100.0f;
    fSoftness = GetParam(kGlowSoftnessID);
    fIntensity = GetParam(kGlowIntensityID);
    // Down-sampled renders shrink the blurs with the image.
    const float resolution = float(matteSource.Width()) / GetAspectX();
    // A source 960 wide against a GetAspectX of 1920 gives 0.5, and a blur of 5 becomes 2.5.
    horizontal *= resolution;
    vertical *= resolution;
    fSoftness *= resolution;
    // Below best quality, the settings High and up drop to Medium, position 1, while Low stays
    // Low.
    SInt32 quality = SInt32(GetOption(kGlowBlurQualityID));
    if (GetQuality() != kBestQuality && quality > 1)
        quality = 1;
    fThreshold = SInt32(GetParam(kGlowThresholdID));
    fOverdriveGain = GetParam(kGlowOverdriveID) * -50.0f;
    fOverdriveSoften = GetParam(kGlowOverdriveSoftenID) / 100.0f;

    fGlowBlur.horizontalDeviation = horizontal;
    fGlowBlur.verticalDeviation = vertical;
    fGlowBlur.rect = destination.Box();
    fGlowBlur.spread = spread;
    fGlowBlur.quality = BlurQuality(quality);
    fSoftnessBlur.horizontalDeviation = fSoftness;
    fSoftnessBlur.verticalDeviation = fSoftness;
    fSoftnessBlur.rect = destination.Box();
    fSoftnessBlur.quality = BlurQuality(quality);
}

ProcessMapGlow::~ProcessMapGlow() = default;

bool ProcessMapGlow::Aborted() const {
    return GetHost() != nullptr && GetHost()->ProgressReport(0, 0);
}

void ProcessMapGlow::MakeGlowMap(bool sourceView) {
    // One percent of the source width, corrected for pixel aspect. A width of 1000 and an aspect
    // of 1 give 10, so a thickness of 40 makes a stroke width of 40 * 10 * 0.02 + 0.001 = 8.001.
    // The added 0.001 keeps the width above zero when the thickness is 0.
    const float unit = float(fMatteSource->Width()) / 100.0f * GetPixelAspect();
    fGlowMap = std::make_unique<ProcessMapCompositor>(fDestination->Height(), fDestination->Width(),
                                                      false);
    ChannelMapDataBlock block;
    block.channel = UInt8(GetOption(kGlowChannelID));
    block.strokeWidth = GetParam(kGlowThicknessID) * unit * 0.02f + 0.001f;
    block.edgeSize = GetParam(kGlowEdgePreBlurID) * unit;
    block.blur = GetParam(kGlowEdgePostBlurID) * unit;
    block.strokeLevel = GetParam(kGlowThicknessID);
    block.threshold = GetParam(kGlowCartoonThresholdID);
    // fSourceMap owns the new map and fChooserMap points at it, so the steps below need not know
    // where the map came from.
    if (!fChooserMap) {
        fSourceMap = std::make_unique<ProcessMapCompositor>(fDestination->Height(),
                                                            fDestination->Width(), false);
        fSourceMap->MakeChannelMap(GetHost(), *fMatteSource, block, &fOffset);
        fChooserMap = fSourceMap.get();
    }
    if (Aborted())
        return;
    if (sourceView) {
        fChooserMap->CopyTo(*fGlowMap);
        return;
    }
    SpreadBlur spread(GetHost(), *fMatteSource, *fDestination, fGlowBlur, nullptr, nullptr, nullptr,
                      nullptr, eAlphaWeighted);
    spread.RenderProcessMap(fChooserMap, fGlowMap.get(), 10);
    if (Aborted())
        return;
    // The threshold is multiplied by 4 to suit the map's scale of 1024: 6 becomes 24.
    fGlowMap->MixOverdriveClip(fChooserMap, fOverdriveGain, SInt32(float(fThreshold) * 4.0f),
                               RoundHalfAwayToSInt32(GetParam(kGlowOverdriveOffsetID) * 10.24f),
                               ProcessMapOverDriveApplyMode(GetOption(kGlowOverdriveApplyID)),
                               kMapFull, fOverdriveSoften);
    if (Aborted())
        return;
    if (fSoftness != 0.0f)
        fGlowMap->BlurMap(fSoftnessBlur.horizontalDeviation * 1.35f, GetHost(), false, kMapFull);
    Aborted();
}

GlowMatteRenderer::GlowMatteRenderer(Host* host, BaseKeyFrame& keyFrame,
                                     const PixWorld& matteSource, const PixWorld& destination,
                                     ProcessMapCompositor* chooserMap)
    : ProcessMapGlow(host, keyFrame, matteSource, destination, nullptr, chooserMap) {}

GlowMatteRenderer::~GlowMatteRenderer() = default;

void GlowMatteRenderer::Render(const PixWorld& source) {
    fOutput = UInt8(GetOption(kGlowOutputID));
    MakeGlowMap(fOutput == kGlowOutputSource);
    if (Aborted())
        return;
    fChoke = GetParam(kGlowChokeID);
    const SInt32 scale = RoundHalfAwayToSInt32(fIntensity * 10.24f);
    const SInt32 offset = RoundHalfAwayToSInt32(GetParam(kGlowAlphaOffsetID) * 10.24f);
    const float gamma = GetParam(kGlowGammaID);
    switch (fOutput) {
    case kWipeScreenAlpha:
    case kWipeMultiplyAlpha:
    case kWipeDifferenceAlpha:
        fGlowMap->TranslateToAlpha(source, *fDestination, scale, offset, gamma,
                                   WipeApplyMode(fOutput));
        break;
    // Shows the unspread map at full scale, without intensity, offset or gamma.
    case kGlowOutputSource:
        fGlowMap->TranslateTo(*fDestination, kMapFull, 0, 1.0f, false);
        break;
    // Also taken for the matte and mask views: the alpha is written here and the caller draws the
    // view from it.
    default:
        fGlowMap->TranslateToAlpha(source, *fDestination, scale, offset, gamma);
        break;
    }
    // Chokes in place, with the destination as both input and output. The source view is a picture
    // of the map, so it is left unchoked.
    if (fChoke != 0.0f && fOutput != kGlowOutputSource) {
        ShortRect rect = fDestination->Box();
        AlphaProcess choke(GetHost(), *fDestination, *fDestination, rect, fChoke, ePyramid, 0.0f);
        choke.RenderSingleChoke();
    }
}

ZKT_END_NAMESPACE
