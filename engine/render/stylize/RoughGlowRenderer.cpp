/*
 * Draws a glow around a source image: the source is blurred, its colours are pushed away from the
 * source's by the overdrive, and the result is softened, resized and composited into the
 * destination. The constructor reads the parameters, decides which image each step writes to and
 * then builds the blur on that choice, so both target pointers must be set before the blur is
 * made. Render then runs in a fixed order: blur with overdrive, softening, scaling, opacity, final
 * composite and flicker reduction. Where no working image is needed, the glow is drawn straight
 * into the destination.
 */
#include "RoughGlowRenderer.h"

#include "foundation/ChannelMath.h"
#include "foundation/LException.h"
#include "image/Deinterlacing.h"
#include "image/ImageCompositing.h"
#include "image/OffsetPixMaps.h"
#include "image/PixMapMix.h"
#include "image/PixWorldBands.h"
#include "image/RGBMix.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "jobs/LineGroup.h"
#include "jobs/LensFlareTestParms.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/PixMapApply.h"
#include "render/resampling/PolygonBlur.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr long kFull = kEngineChannelMax;
#if ZKT_IS_16BIT
constexpr int kChannelShift = 15;
#else
constexpr int kChannelShift = 8;
#endif

// Takes a long so that values below 0 or above full scale are cut before they are narrowed to a
// channel, where they would wrap.
inline EngineChannel Clamped(long v) {
    return EngineChannel(v < 0 ? 0 : (v > kFull ? kFull : v));
}
// c moved toward t by w on the 256 scale, clamped.
inline EngineChannel Toward(long c, long t, long w) {
    // A negative w moves c away from t: c = 100, t = 60 and w = -128 give (-40 * -128) >> 8 = 20,
    // so 120. The overdrive relies on this.
    return Clamped(c + (((t - c) * w) >> 8));
}

// Adding half before cutting toward zero sends ties outward: 2.5 becomes 3 and -2.5 becomes -3.
SInt32 RoundHalfAway(float v) {
    return SInt32(v >= 0 ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f));
}

} // namespace

PixelApplyMode RoughGlowRenderer::OverdriveApplyMode(uint32_t choice) {
    // The choices are not in the order of the apply modes, so choice 2 becomes mode 6; a choice of
    // 9 or more falls back to mode 0.
    static constexpr SInt32 kModes[9] = {0, 1, 6, 2, 7, 5, 10, 11, 13};
    return PixelApplyMode(choice < 9 ? kModes[choice] : 0);
}

RoughGlowRenderer::RoughGlowRenderer(Host* host, BaseKeyFrame& keyframe, const PixWorld& source,
                                     const PixWorld& destination, ShortRect rect)
    : BaseRenderer(host, keyframe), fSource(&source), fDestination(&destination) {
    // The destructor does not run when a constructor throws, so the handler below releases
    // whatever was built, the blur first, and passes the exception on.
    try {
        const float aspectX = host->GetAspectX();
        // Distances follow the size of the rendered image: a source 960 wide with an aspect of
        // 1920 halves them. A zero aspect leaves them unscaled instead of dividing by it.
        const float scale = aspectX != 0.0f ? float(source.Width()) / aspectX : 1.0f;
        const float horizontal = GetParam(kBlurAmount) * scale;
        const float vertical = horizontal;
        const float spread = GetParam(kSpread) / 100.0f;
        fSoftness = GetParam(kSoftness) * scale;

        SInt32 quality = SInt32(GetOption(kBlurQuality));
        // Host qualities other than 2 cap the blur quality at 1; choices 0 and 1 pass unchanged.
        if (host->GetQuality() != 2 && quality > 1)
            quality = 1;
        const SInt32 step = SpreadBlur::QuantisationStep(BlurQuality(quality));

        ProcessMapCompositor::SetLightCompositeMode(int(GetOption(kApplyMode)), fApplyMode,
                                                    fLightCompositeMode);
        // A percentage put on the 256 scale and cut, not rounded: 30 gives 76.8 and so 76.
        fApplyMix = long(GetParam(kApplyMix) * 2.56f);

        const PixelApplyMode blurMode = OverdriveApplyMode(GetOption(kOverdriveMode));
        fOpaqueSource = GetOption(kOpaqueSource) != 0;
        fAlphaQuality = fOpaqueSource ? eAlphaOpaque : eAlphaWeighted;
        const float mixThreshold = float(long(GetParam(kThreshold)));
        fGlowScale = GetParam(kGlowScale) * 0.01f;
        fGlowAspect = GetParam(kGlowAspect);

        // A separate glow's composite image is cleared before the glow is
        // laid on it, and the blur's image is written by the blur: where it
        // leaves pixels, they are zeroed below.
        if (!fOpaqueSource && fLightCompositeMode == kLightCompositeApplyMode) {
            fCompositeImage = MakeWorkImageToOverwrite(source.Box());
            fCompositeTarget = fCompositeImage.get();
        } else {
            fCompositeTarget = &destination;
        }
        // At 100 per cent with no stretch the glow needs no resampling, so the blur can write into
        // the composite target itself. Otherwise it needs an image of its own for ScaleGlow to
        // read from.
        if (fGlowAspect != 0.0f || fGlowScale != 1.0f) {
            fSeparateGlow = true;
            fGlowImage = MakeWorkImageToOverwrite(source.Box());
            fBlurTarget = fGlowImage.get();
        } else {
            fBlurTarget = fCompositeTarget;
        }

        // The minus sign makes this a weight that pushes away from the source: an amount of 10
        // becomes -128, half of the 256 scale.
        fOverdrive = long(GetParam(kOverdriveAmount) * -12.8f);

        fBlur.reset(new (std::nothrow) SpreadBlur(
            host, source, *fBlurTarget, horizontal, vertical, step, host->GetFieldRendering(), rect,
            nullptr, blurMode, 256.0f, spread, true, mixThreshold, fAlphaQuality,
            BlurPixelChooserOption(0), nullptr, nullptr, nullptr, nullptr, false));
        if (!fBlur)
            throw LException(memFullErr);
        // Picks the working image the blur writes to, or null when it writes to the destination.
        // With a separate glow the composite image is not zeroed here, because ScaleGlow clears
        // it.
        const PixWorld* fresh = fSeparateGlow ? fGlowImage.get() : fCompositeImage.get();
        if (fresh != nullptr && !fBlur->WritesEveryPixel())
            ZeroInBands(GetHost(), *fresh);

        fSoftnessSettings.horizontalDeviation = fSoftness;
        fSoftnessSettings.verticalDeviation = fSoftness;
        fSoftnessSettings.rect = fBlurTarget->Box();
        fSoftnessSettings.quality = BlurQuality(quality);
    } catch (...) {
        CleanUp();
        throw;
    }
}

RoughGlowRenderer::~RoughGlowRenderer() {
    CleanUp();
}

void RoughGlowRenderer::CleanUp() {
    // The blur was built on these images, so it goes before them. The raw target pointers are not
    // reset, so Render must not follow a call to this.
    fBlur.reset();
    fGlowImage.reset();
    fCompositeImage.reset();
}

// Changes one glow line in place. The glow line must hold at least as many pixels as the source is
// wide, since the source's width sets the loop.
void RoughGlowRenderer::MixOverdrivePixLine(const EnginePixel* s, EnginePixel* g, int) const {
    const long od = fOverdrive;
    const SInt32 width = fSource->Width();
    for (SInt32 x = 0; x < width; ++x) {
        EnginePixel& p = g[x];
        const long alpha = p.alpha, beta = s[x].alpha;
        // An empty glow pixel has no colour to push, so it takes the source pixel whole, alpha
        // included.
        if (alpha == 0) {
            p = s[x];
            continue;
        }
        // The push fades with the glow's alpha: at 16 bits an alpha of 16384 turns -128 into -64.
        // Full alpha takes the weight directly, since at 8 bits 255 / 256 would fall just short of
        // it.
        const long w = alpha == kFull ? od : (alpha * od) >> kChannelShift;
        long tr = s[x].red, tg = s[x].green, tb = s[x].blue;
        // The source colour is weighted by its own alpha before the comparison: at 8 bits, red 200
        // at alpha 128 counts as 100.
        if (beta != kFull) {
            tr = (tr * beta) >> kChannelShift;
            tg = (tg * beta) >> kChannelShift;
            tb = (tb * beta) >> kChannelShift;
        }
        p.red = Toward(p.red, tr, w);
        p.green = Toward(p.green, tg, w);
        p.blue = Toward(p.blue, tb, w);
    }
}

// A test setting or an opaque source has its own mix in Render, so both are excluded here to keep
// the overdrive from being applied by the wrong route.
bool RoughGlowRenderer::OverdriveInBlurBands() const {
    // The blur's final blend bands the source's rows; a glow image of the
    // source's size takes the overdrive row by row there.
    return fOverdrive != 0 && gLensFlareTestParms[0] == 0 && !fOpaqueSource &&
           fBlurTarget->Width() == fSource->Width() && fBlurTarget->Height() == fSource->Height();
}

void RoughGlowRenderer::MixOverdrivePixMaps() {
    if (fOverdrive == 0)
        return;
    const SInt32 rows = std::min(fSource->Height(), fBlurTarget->Height());
    // MixOverdrivePixLine writes a full source width, so a narrower target is left without
    // overdrive rather than written past its line ends.
    if (fBlurTarget->Width() < fSource->Width())
        return;
    const HostBands bands(GetHost(), 0, rows, LineGroup::kMaxSequences);
    // The last row of a band is inclusive.
    bands.Run(kNoAbortPolling, [this](SInt32, SInt32 first, SInt32 last) {
        for (SInt32 y = first; y <= last; ++y)
            MixOverdrivePixLine(fSource->LineStart(y), fBlurTarget->LineStart(y), int(y));
    });
}

void RoughGlowRenderer::ScaleGlow() {
    float e = 1.0f, f = 1.0f;
    // Positive aspects widen the glow and negative ones heighten it, a tenth per unit: 5 gives 1.5
    // times the width, -5 gives 1.5 times the height.
    if (fGlowAspect > 0)
        e = 1.0f + 0.1f * fGlowAspect;
    else
        f = 1.0f - 0.1f * fGlowAspect;
    const float w = float(fSource->Width()), h = float(fSource->Height());
    // A 200 x 100 source with aspect 5 and scale 0.5 gives a 150 x 50 glow, which is then centred
    // in the source's box.
    const FloatRect glow(0.0f, 0.0f, w * e * fGlowScale, h * f * fGlowScale);
    const FloatRect placed = glow.CenterRect(FloatRect(0.0f, 0.0f, w, h));

    // The corners run from the top left by way of the top right; the order matters because corners
    // are paired by index with those of the other polygon.
    Vector2 to[4] = {Vector2(placed.left, placed.top), Vector2(placed.right, placed.top),
                     Vector2(placed.right, placed.bottom), Vector2(placed.left, placed.bottom)};
    Vector2 from[4];
    SetPolyToRect(from, fBlurTarget->Box());
    DistortionData data;
    data.shutterOpenPoly = to;
    data.numSnapShots = 1;
    data.sourceRect = from;
    data.firstColour = EnginePixel(EngineChannel(kFull), 0, 0, 0);
    data.secondColour = EnginePixel(EngineChannel(kFull), 0, 0, 0);
    PolygonBlur resample(GetHost(), *fCompositeTarget, nullptr, data, true, false);
    // A shrunken glow leaves a border, which must be transparent. The clear has to come before the
    // resampling, or it would wipe the glow.
    fCompositeTarget->Fill(EnginePixel::Transparent, GetHost());
    resample.Render(*fBlurTarget);
}

std::function<void(SInt32)> RoughGlowRenderer::OpacityRows(const PixWorld& glow, float opacityScale,
                                                           bool fromLuma) const {
    // A negative scale fades the glow out rather than wrapping.
    const UInt64 e = UInt64(std::max(RoundHalfAway(opacityScale / 100.0f * 256.0f), 0));
    // A null function tells FinalComposite that there is no opacity work: 100 per cent without
    // luma would leave each alpha as it is.
    if (!fromLuma && e == 256)
        return nullptr;
    // The glow is captured by reference, so it must outlive the returned function. Rows share no
    // state and can run in parallel.
    return [&glow, e, fromLuma](SInt32 y) {
        EnginePixel* line = glow.LineStart(y);
        const SInt32 width = glow.Width();
        for (SInt32 x = 0; x < width; ++x) {
            EnginePixel& p = line[x];
            UInt64 alpha;
            if (fromLuma) {
                // The weights add up to 256, so a grey pixel's luma equals its channel value.
                const UInt64 luma = (77u * p.red + 150u * p.green + 29u * p.blue) >> 8;
#if ZKT_IS_16BIT
                alpha = (((UInt64(p.alpha) * luma) >> 15) * e) >> 8;
#else
                // Both scales are divided out in one shift: alpha 255, luma 128 and e 128 give 63.
                alpha = (UInt64(p.alpha) * luma * e) >> 16;
#endif
            } else {
                alpha = (UInt64(p.alpha) * e) >> 8;
            }
            // Scales above 100 can overshoot: at 8 bits, alpha 200 at 200 per cent gives 400 and
            // is held at 255. The colours are not touched.
            p.alpha = EngineChannel(std::min<UInt64>(alpha, UInt64(kFull)));
        }
    };
}

void RoughGlowRenderer::FinalComposite(bool fromLuma, float opacityScale,
                                       std::function<void(SInt32)> opacityRows) {
    // The opacity's rows go into the mixer's bands; every other road takes
    // them over the whole glow first.
    if (opacityRows && fLightCompositeMode != kLightCompositeApplyMode) {
        BandedRows(GetHost(), fCompositeTarget->Height(), 0, opacityRows);
        opacityRows = nullptr;
    }
    // With an opaque source and no separate glow the blur has already drawn into the destination,
    // so a single apply of the source onto it finishes the picture.
    if (fOpaqueSource && !fromLuma && opacityScale == 100.0f && !fSeparateGlow) {
        PixMapApply apply(*fSource, *fDestination, fApplyMode, BlendWeightFrom256(fApplyMix),
                          BlendWeightFrom256(256));
        if (!apply.Apply(false, GetHost()))
            ThrowPixelMemoryError();
        return;
    }
    switch (fLightCompositeMode) {
    case kLightCompositeApplyMode: {
        CompositeDataBlock block;
        block.fRedMix = 256;
        block.fGreenMix = 0;
        block.fBlueMix = 0;
        block.fMixApplyMode = fApplyMode;
        block.fMixToApplyMode = PixelApplyMode(0);
        block.fApplyMix = UInt32(fApplyMix);
        block.fMixWithOriginal = 0;
        block.fMixBackFrontOpacity = 256;
        block.fUsesLevelsGamma = false;
        block.fAlphaMode = eCompositeAlpha;
        block.fLayerMixMode = eMixLayerInFront;
        block.fIsVKFComposite = true;
        block.fMixBackType = eMixBackConstant;
        block.fMixBackMin = 0;
        block.fMixBackMax = 256.0f;
        RGBMix mix(*fSource, *fSource, *fCompositeTarget, *fDestination, block, 0, nullptr);
        mix.SetHost(GetHost());
        mix.SetTopLayerRows(std::move(opacityRows));
        mix.Render(nullptr);
        break;
    }
    // No composite image exists in this mode: the glow is already in the destination and is
    // combined with the source there.
    case kLightCompositeNone:
        CompositePixMaps(*fSource, *fDestination, nullptr, 256.0f, false, GetHost(), false);
        break;
    default:
        break;
    }
}

void RoughGlowRenderer::Render() {
    Host* host = GetHost();
    if (OverdriveInBlurBands()) {
        fBlur->Render([this](SInt32 y) {
            MixOverdrivePixLine(fSource->LineStart(y), fBlurTarget->LineStart(y), int(y));
        });
    } else {
        fBlur->Render();
        if (gLensFlareTestParms[0] != 0 || fOpaqueSource)
            MixPixMapsNoComposite(*fSource, *fBlurTarget, float(BlendWeightFrom256(fOverdrive)));
        else
            MixOverdrivePixMaps();
    }

    if (fSoftness != 0.0f) {
        if (gLensFlareTestParms[1] == 0) {
            // The in-place blur runs after the overdrive and before the scaling, so the softness
            // is stretched with the glow.
            const long amount = long(fSoftness * 320.0f);
            BlurSomePixels(host, *fBlurTarget, *fBlurTarget, *fBlurTarget, amount, amount,
                           PcParms(), 0.0f, host->GetFieldRendering() ? 1 : 0, eBlurAllChannels,
                           eAlphaWeighted, false, false);
        } else {
            std::unique_ptr<SpreadBlur> soften(new (std::nothrow) SpreadBlur(
                host, *fBlurTarget, *fBlurTarget, fSoftnessSettings, nullptr, nullptr, nullptr,
                nullptr, fOpaqueSource ? eAlphaOpaque : eAlphaWeighted));
            if (!soften)
                throw LException(memFullErr);
            soften->Render();
        }
    }
    // Test values 2, 3 and 4 stop early and show an intermediate image: the softened glow, the
    // same glow after the scaling step has run, or the composite target. Opacity, composite and
    // flicker reduction are then skipped.
    if (gLensFlareTestParms[1] == 2) {
        fBlurTarget->CopyTo(*fDestination, nullptr);
        return;
    }
    if (fSeparateGlow)
        ScaleGlow();
    if (gLensFlareTestParms[1] == 3) {
        fBlurTarget->CopyTo(*fDestination, nullptr);
        return;
    }
    if (gLensFlareTestParms[1] == 4) {
        fCompositeTarget->CopyTo(*fDestination, nullptr);
        return;
    }

    const float opacityScale = GetParam(kGlowOpacityScale);
    const bool fromLuma = GetOption(kScaleOpacityFromLuma) != 0;
    // Without a separate glow the blur target is the composite target, so either choice names the
    // image that FinalComposite reads.
    FinalComposite(
        fromLuma, opacityScale,
        OpacityRows(fSeparateGlow ? *fCompositeTarget : *fBlurTarget, opacityScale, fromLuma));

    if (!host->GetFieldRendering()) {
        // Runs on the finished destination, and for whole frames only. An option past the last
        // known choice counts as no reduction.
        const uint32_t flicker = GetOption(kReduceFlicker);
        Deflicker(*fDestination,
                  flicker <= kReduceFlicker3 ? ReduceFlickerType(flicker) : kReduceFlickerNone);
    }
}

ZKT_END_NAMESPACE
