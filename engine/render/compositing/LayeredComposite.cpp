/*
 * Composites a layer onto a background in a fixed order of steps. The constructors normalise the
 * mode settings, and the image constructor also separates a destination that doubles as an input.
 * Render then optionally puts a faded layer behind the background, runs the mixer or a plain copy,
 * and last replaces the alpha if asked. The mixer stays in fMixer after Render, and CompositePixel
 * uses it for single pixels.
 */
#include "LayeredComposite.h"

#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/ImageCompositing.h"
#include "image/PixMapMix.h"
#include "image/PixWorldRows.h"
#include "image/WorkImage.h"
#include "platform/Handles.h"

ZKT_BEGIN_NAMESPACE

namespace {

// Whether image holds pixels over at least the rows and columns of like.
bool CoversImage(const PixWorld& image, const PixWorld& like) {
    return image.Valid() && image.Width() >= like.Width() && image.Height() >= like.Height();
}

} // namespace

LayeredComposite::LayeredComposite(const PixWorld& background, const PixWorld& layer,
                                   const PixWorld& destination, LayeredCompositeDataBlock data,
                                   SInt32 numChoosers, PixelChooser** choosers, Host* host)
    : fBackground(&background), fLayer(&layer), fDest(&destination), fFirstWord(data.fFirstWord),
      fSecondWord(data.fSecondWord), fLayerOpacity(data.fLayerOpacity),
      fBehindAmount(data.fBehindAmount), fAlphaSource(data.fAlphaSource),
      fCompositeData(data.fCompositeData), fLastWord(data.fLastWord), fChoosers(choosers),
      fNumChoosers(numChoosers), fHost(host) {
    // Runs before the early return, so the mode flags are set even for an empty destination.
    CommonInits();
    if (destination.Width() <= 0 || destination.Height() <= 0)
        return;
    // Every step after the first write reads the inputs again (the second
    // mode, the fade, the behind copy, the alpha source), so an input that
    // is also the destination is read from a copy.
    if (fDest == fBackground || fDest == fLayer) {
        // The copy writes every pixel of an image of the engine's depth.
        fDestCopy = pixrows::HasEnginePixels(destination)
                        ? MakeWorkImageToOverwrite(destination.Box())
                        : MakeWorkImageLike(destination);
        destination.CopyTo(*fDestCopy, nullptr, fHost);
        // The two tests are independent because one image may be background, layer and destination
        // at once; both inputs then point at the same copy. fDest keeps pointing at the caller's
        // image.
        if (fDest == fBackground)
            fBackground = fDestCopy.get();
        if (fDest == fLayer)
            fLayer = fDestCopy.get();
    }
}

LayeredComposite::LayeredComposite(LayeredCompositeDataBlock data)
    : fFirstWord(data.fFirstWord), fSecondWord(data.fSecondWord), fLayerOpacity(data.fLayerOpacity),
      fBehindAmount(data.fBehindAmount), fAlphaSource(data.fAlphaSource),
      fCompositeData(data.fCompositeData), fLastWord(data.fLastWord) {
    CommonInits();
    // Built after CommonInits so that the mixer receives the normalised settings.
    fMixer = std::make_unique<RGBMix>(fCompositeData);
}

LayeredComposite::~LayeredComposite() = default;

void LayeredComposite::CleanUp() {
    fDestCopy.reset();
    fMixer.reset();
}

void LayeredComposite::CommonInits() {
    CompositeDataBlock& c = fCompositeData;
    // Moves a lone special mode into the first slot and complements its weight: Normal with mode X
    // at fApplyMix 64 becomes X with Normal at 192, which is the same mixture.
    if (c.fMixApplyMode == ePixelApplyNormal && c.fMixToApplyMode != ePixelApplyNormal) {
        c.fMixApplyMode = c.fMixToApplyMode;
        c.fApplyMix = 256 - c.fApplyMix;
        c.fMixToApplyMode = ePixelApplyNormal;
    }
    // Mixing a mode with itself gives that mode at any weight, so the first slot takes all 256.
    if (c.fMixApplyMode == c.fMixToApplyMode) {
        c.fApplyMix = 256;
        c.fMixToApplyMode = ePixelApplyNormal;
    }
    // At full weight the second mode has no influence and is made equal to the first. This also
    // replaces the Normal stored just above for equal modes, so the order of the two steps
    // matters.
    if (c.fApplyMix == 256)
        c.fMixToApplyMode = c.fMixApplyMode;
    c.fMixBackFrontOpacity = UInt32(TruncToSInt32(fLayerOpacity));
    fFade = c.fMixWithOriginal != 0;
    // Two modes count as mixed only when neither is Normal and the weight lies strictly between 0
    // and 256. It is tested last because the steps above can change all three values.
    fTwoMode = c.fMixApplyMode != ePixelApplyNormal && c.fMixToApplyMode != ePixelApplyNormal &&
               c.fApplyMix != 0 && c.fApplyMix != 256;
}

bool LayeredComposite::MixNeeded() const {
    const CompositeDataBlock& c = fCompositeData;
    // The mixer can be skipped only at zero opacity with neutral levels, brightness and contrast.
    // Only the red settings are looked at, so they stand for the other channels.
    const bool neutral = fLayerOpacity == 0 && c.fRedGamma == 1.0f && c.fRedInputBlack == 0 &&
                         c.fRedInputWhite == 256.0f && c.fRedBrightness == 0 && c.fRedContrast == 0;
    return !neutral;
}

void LayeredComposite::Render(PixWorld* mask) {
    if (!fBackground || !fLayer || !fDest)
        return;
    const PixWorld& a = *fBackground;
    const PixWorld& l = *fLayer;
    const PixWorld& d = *fDest;
    if (d.Width() <= 0 || d.Height() <= 0)
        return;
    // The mask is measured against the layer, not the destination, so a mask that covers only the
    // destination is refused when the layer is larger.
    if (!CoversImage(a, d) || !CoversImage(l, d) || (mask && !CoversImage(*mask, l)))
        throw LException(paramErr);
    const bool mix = MixNeeded();
    // Percentage 100 leaves the layer's alpha.
    const float behindPercent = float((long double)fBehindAmount / 2.56L);

    std::unique_ptr<PixWorld> behind;
    if (fBehindAmount != 0) {
        // The mixer needs the faded layer with the background over it as an input of its own, so
        // that is built in a work image. Without the mixer it is the result and is built directly
        // in the destination. An fBehindAmount of 128 is 50 percent.
        if (mix) {
            behind = MakeWorkImageLike(d, ZKT_FOURCC('a', 's', 'r', 't'));
            l.CopyTo(*behind, nullptr, fHost);
            behind->ScaleAlpha(behindPercent, fHost);
            CompositePixMaps(a, *behind, nullptr, 256.0f, false, fHost, false);
        } else {
            l.CopyTo(d, nullptr, fHost);
            d.ScaleAlpha(behindPercent, fHost);
            CompositePixMaps(a, d, nullptr, 256.0f, false, fHost, false);
        }
    }

    if (mix) {
        // Render changes a local copy, so fCompositeData keeps its settings for the next call.
        CompositeDataBlock c = fCompositeData;
        c.fLayerMixMode = eMixLayerInFront;
        const UInt32 opacity = UInt32(TruncToSInt32(fLayerOpacity));
        c.fRedMix = c.fGreenMix = c.fBlueMix = c.fAlphaMix = opacity;
        if (fAlphaSource <= eUseTopAlpha)
            c.fAlphaMode = fAlphaSource;
        // The previous render's mixer goes first.
        fMixer.reset();
        fMixer =
            std::make_unique<RGBMix>(a, behind ? *behind : a, l, d, c, fNumChoosers, fChoosers);
        fMixer->SetHost(fHost);
        fMixer->Render(mask);
    } else if (fBehindAmount == 0) {
        // Reached with neither mixer nor behind copy, when the result is just the background. With
        // a behind copy the destination is already complete.
        a.CopyTo(d, nullptr, fHost);
    }

    // Comes last because the earlier steps write the destination's alpha too. Both sources still
    // hold their input alpha here, thanks to the copy made in the constructor.
    if (fAlphaSource == eUseBottomAlpha)
        CopyAlpha(a, d, nullptr);
    else if (fAlphaSource == eUseTopAlpha)
        CopyAlpha(l, d, nullptr);
}

void LayeredComposite::CompositePixel(EnginePixelBase& out, const EnginePixelBase& layer,
                                      const EnginePixelBase& background) const {
    if (fMixer)
        fMixer->CompositePixel(out, layer, background);
}

ZKT_END_NAMESPACE
