// One layer onto a background with the layer mixer's settings, driven by a
// layer opacity, with an optional faded copy of the layer behind the
// background and a choice of where the result's alpha comes from. Built
// with images for whole frames, or from the settings alone to composite
// single pixels.
#pragma once

#include "LayeredCompositeDataBlock.h"
#include "ZktConfig.h"
#include "image/PixWorld.h"
#include "image/RGBMix.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class PixelChooser;

class LayeredComposite {
public:
    // The images share one size; a destination that is also an input is
    // copied first when two modes are cross-faded. Throws LException when
    // that copy gets no memory. A host bands the copy and, as SetHost, the
    // render's row passes.
    LayeredComposite(const PixWorld& background, const PixWorld& layer, const PixWorld& destination,
                     LayeredCompositeDataBlock data, SInt32 numChoosers, PixelChooser** choosers,
                     Host* host = nullptr);
    // The settings alone, for CompositePixel.
    explicit LayeredComposite(LayeredCompositeDataBlock data);
    ~LayeredComposite();
    // The mixer and the private copy are owned by one object only.
    LayeredComposite(const LayeredComposite&) = delete;
    LayeredComposite& operator=(const LayeredComposite&) = delete;

    // The layer over the background into the destination, through the
    // mask when given. A second call replaces the first call's mixer.
    void Render(PixWorld* mask);
    // The render's row passes run in bands on this host's queue; null, as
    // made, keeps them on the calling thread.
    void SetHost(Host* host) { fHost = host; }
    // out must not be the background pixel. Needs the settings-only
    // constructor or a previous Render; without a mixer out is left as is.
    void CompositePixel(EnginePixelBase& out, const EnginePixelBase& layer,
                        const EnginePixelBase& background) const;
    void CleanUp();

    const CompositeDataBlock& GetCompositeData() const { return fCompositeData; }
    bool IsTwoMode() const { return fTwoMode; }
    bool IsFade() const { return fFade; }

private:
    void CommonInits();
    bool MixNeeded() const;

    const PixWorld* fBackground = nullptr;
    const PixWorld* fLayer = nullptr;
    const PixWorld* fDest = nullptr;
    std::unique_ptr<PixWorld> fDestCopy;
    SInt32 fFirstWord = 0;
    SInt32 fSecondWord = 0;
    float fLayerOpacity = 0;
    float fBehindAmount = 0;
    CompositeAlphaMode fAlphaSource = eCompositeAlpha;
    CompositeDataBlock fCompositeData;
    SInt32 fLastWord = 0;
    bool fTwoMode = false;
    bool fFade = false;
    std::unique_ptr<RGBMix> fMixer;
    PixelChooser** fChoosers = nullptr;
    SInt32 fNumChoosers = 0;
    Host* fHost = nullptr;
};

ZKT_END_NAMESPACE
