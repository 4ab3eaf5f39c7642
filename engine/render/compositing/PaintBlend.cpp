/*
 * Stacks the layers as slabs, then renders them over the source by one of two routes. Layers are
 * added first, RavararaInits then finishes the slab tables, and GetTopLayerNeeded must run before
 * Render, which otherwise finds an empty span and only copies the source. The per-pixel route
 * prepares mixers and row tables and builds each pixel from the base up; the constant-height route
 * composites whole layers, each result being the next layer's input.
 */
#include "PaintBlend.h"

#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "platform/Handles.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;

// Percentages become 0..256 as trunc(percent * 2.565): 100 gives 256.
inline SInt32 PercentTo256(float percent) {
    return pixdetail::TruncToInt32(percent * 2.565f);
}

// The weight of a point d into a slab of the given thickness.
inline long SlabWeight(float d, float thickness) {
    // Testing for full cover first keeps a slab of zero thickness out of the division. Halfway
    // into a slab the 16-bit build gives 0.5 * 32768 = 16384, the other build 127.
    if (!(d < thickness))
        return kBlendWeightFull;
    constexpr double partialScale = ZKT_IS_16BIT ? 32768.0 : 255.0;
    return long(double(d / thickness) * partialScale);
}

bool SameSize(const PixWorld& a, const PixWorld& b) {
    return a.Width() == b.Width() && a.Height() == b.Height();
}

} // namespace

// Layers.

PaintBlendLayer::PaintBlendLayer() = default;
PaintBlendLayer::~PaintBlendLayer() = default;

// Only Init derives the opacity from the settings, so a layer that was handed a null image stays
// at opacity 0 until Init runs again.
void PaintBlendLayer::Init(const PaintBlendLayerDataBlock& block) {
    fSettings = block;
    fOpacity = PercentTo256(block.fOpacity);
    fFullOpacity = fOpacity == 256;
    fOpaqueNormal = fFullOpacity && block.fApplyMode == ePixelApplyNormal;
}

// Layer opacity and amount multiply: opacity 50 at amount 50 is 25 percent, so all three channels
// get trunc(64.125) = 64. When the apply mix truncates to 0, the second mode takes the place of
// the first.
void PaintBlendLayer::SetCompositeData(float amount) {
    CompositeDataBlock& d = fCompositeData;
    d.fMixApplyMode = fSettings.fApplyMode;
    d.fApplyMix = UInt32(PercentTo256(fSettings.fApplyMix));
    d.fMixToApplyMode = fSettings.fSecondApplyMode;
    d.fIsVKFComposite = true;
    const UInt32 mix = UInt32(PercentTo256(fSettings.fOpacity * amount / 100.0f));
    d.fRedMix = d.fGreenMix = d.fBlueMix = mix;
    if (d.fApplyMix == 0)
        d.fMixApplyMode = fSettings.fSecondApplyMode;
}

// Caches the row starts for PaintPixel, so the image must stay alive and in place until the
// rendering ends.
void PaintBlendLayer::InitMixer() {
    if (!fPaintWorld || !pixrows::HasEnginePixels(*fPaintWorld))
        return;
    SetCompositeData(100.0f);
    fMixer = NewPaintPixelMixer(fSettings.fApplyMode,
                                BlendWeightFrom256(PercentTo256(fSettings.fApplyMix)));
    const SInt32 height = fPaintWorld->Height();
    fRows.resize(size_t(height));
    for (SInt32 y = 0; y < height; ++y)
        fRows[size_t(y)] = fPaintWorld->LineStart(y);
    fPaintWidth = fPaintWorld->Width();
}

// The cached rows point into the previous image and are dropped; InitMixer must run again before
// pixels can be read. The image is only borrowed.
void PaintBlendLayer::SetPaintLayer(const PixWorld* image) {
    fPaintWorld = image;
    fRows.clear();
    fPaintWidth = 0;
    if (!image) {
        fOpacity = 0;
        fFullOpacity = false;
        fOpaqueNormal = false;
    }
}

void PaintBlendLayer::CopyPaintLayer(const PixWorld& destination) const {
    if (fPaintWorld)
        fPaintWorld->CopyTo(destination, nullptr);
}

// Outside the paint image (or before the rows are known) nothing is painted.
const EnginePixel* PaintBlendLayer::PaintPixel(SInt32 row, SInt32 column) const {
    if (row < 0 || size_t(row) >= fRows.size() || column < 0 || column >= fPaintWidth)
        return nullptr;
    return fRows[size_t(row)] + column;
}

bool PaintBlendLayer::OpaquePixel(SInt32 row, SInt32 column) const {
    if (!fOpaqueNormal)
        return false;
    const EnginePixel* p = PaintPixel(row, column);
    return p && p->alpha == kEngineChannelMax;
}

void PaintBlendLayer::CompositePixel(EnginePixelBase* pixel, SInt32 row, SInt32 column,
                                     long weight) const {
    if (fOpacity == 0 || !fMixer)
        return;
    const EnginePixel* source = PaintPixel(row, column);
    if (!source || source->alpha == 0)
        return;
    EnginePixelBase p = *source;
    // Full opacity at full weight leaves alpha exactly as it was. Otherwise the factors multiply:
    // in the 16-bit build opacity 128 at weight 16384 makes scaled 8192, a quarter of 32768.
    if (!(fFullOpacity && weight >= kBlendWeightFull)) {
        const UInt32 scaled = (UInt32(fOpacity) * UInt32(weight)) >> 8;
        p.alpha = CV((scaled * p.alpha) >> channelmath::kShift);
    }
    const EnginePixelBase background = *pixel;
    fMixer->MixPixel(background, p, *pixel);
}

void PaintBlendLayer::Composite(const PixWorld* input, const PixWorld* output, float amount,
                                Host* host) {
    // A layer without an image must still hand its input on, because the next step reads output.
    if (!fPaintWorld) {
        if (input != output)
            input->CopyTo(*output, nullptr);
        return;
    }
    SetCompositeData(amount);
    RGBMix mix(*input, *input, *fPaintWorld, *output, fCompositeData, 0, nullptr);
    mix.SetHost(host);
    mix.Render(nullptr);
}

// The stack.

PaintBlend::PaintBlend(Host* host, const PixWorld& source, const PixWorld& destination,
                       float viewerHeight, bool normalize, const long* options)
    : HostDependent(host), fSource(&source), fDestination(&destination),
      fViewerHeight(viewerHeight), fNormalize(normalize) {
    if (options) {
        fOptions[0] = options[0];
        fOptions[1] = options[1];
    }
}

PaintBlend::~PaintBlend() = default;

// Each slab sits on the running total: thickness 10 with no gap spans 0 to 10, then separation 5
// with thickness 10 spans 15 to 25, for a total of 25.
bool PaintBlend::AddPaintLayer(const PaintBlendLayerDataBlock& block) {
    const SInt32 n = fLayerCount;
    if (n >= kMaxLayers)
        return false;
    fLayers[n].Init(block);
    fBottoms[n] = fTotalHeight + block.fSeparation;
    fTops[n] = fBottoms[n] + block.fThickness;
    fTotalHeight += block.fThickness + block.fSeparation;
    fThicknesses[n] = block.fThickness;
    fLayerCount = n + 1;
    return true;
}

// Runs once, after the last layer is added: fTotalHeight itself is not rescaled, so a second
// normalizing call would scale the tables again. A total of 25 gives the factor 4 and moves a slab
// at 15 to 25 to 60 to 100.
void PaintBlend::RavararaInits() {
    if (fNormalize && fTotalHeight != 0) {
        fHeightFactor = 100.0f / fTotalHeight;
        for (SInt32 i = 0; i < fLayerCount; ++i) {
            fTops[i] *= fHeightFactor;
            fBottoms[i] *= fHeightFactor;
            fThicknesses[i] *= fHeightFactor;
            if (i > 0 && fLayers[i].IsOpaqueNormal())
                fOpaqueAbove = 1;
        }
    }
    fLastLayer = fLayerCount - 1;
    fBottoms[fLayerCount] = 1.0e20f;
}

// A bottom equal to height still counts as needed: with bottoms 0 and 15, height 12 gives 1 and
// height 15 gives 2.
SInt32 PaintBlend::GetTopLayerNeeded(float height) {
    SInt32 i = 0;
    while (i < fLayerCount && !(fBottoms[i] > height))
        ++i;
    fTopLayerNeeded = i;
    return i;
}

SInt32 PaintBlend::GetBottomLayerNeeded(float) {
    fBottomLayerNeeded = 0;
    return 0;
}

void PaintBlend::SetPaintLayer(SInt32 index, const PixWorld* image) {
    if (index >= 0 && index < fLayerCount)
        fLayers[index].SetPaintLayer(image);
}

// Layer 0 is never tested, so a result of 0 does not prove that it is fully covered. With tops 10
// and 25, height 12 gives 0 and height 30 gives the last layer, 1.
SInt32 PaintBlend::TopFullLayer(float height) const {
    for (SInt32 i = 1; i < fLayerCount; ++i)
        if (fTops[i] > height)
            return i - 1;
    return fLastLayer;
}

const PixWorld* PaintBlend::BaseImage() const {
    return fBottomLayerNeeded == 0 ? fSource : fLayers[fBottomLayerNeeded - 1].GetPaintWorld();
}

bool PaintBlend::Render(const float* heights) {
    fSpan = fTopLayerNeeded - fBottomLayerNeeded;
    if (fSpan < 1) {
        const PixWorld* base = BaseImage();
        if (base && base != fDestination)
            base->CopyTo(*fDestination, nullptr);
        return false;
    }
    if (!heights) {
        if (fOptions[0] == 1 || fOpaqueAbove == 0)
            return RenderConstantHeight();
        // With one height everywhere, the per-pixel route is taken only if a fully reached opaque
        // Normal layer above layer 0 can hide what lies under it.
        const SInt32 t = std::min(TopFullLayer(fViewerHeight), fTopLayerNeeded - 1);
        bool anyOpaque = false;
        for (SInt32 l = 1; l <= t; ++l)
            anyOpaque = anyOpaque || fLayers[l].IsOpaqueNormal();
        if (t < 1 || !anyOpaque)
            return RenderConstantHeight();
    }
    return RenderPerPixel(heights);
}

bool PaintBlend::RenderPerPixel(const float* heights) {
    // Mixers and row tables must be complete before the rows start, since CompositePixel skips a
    // layer that has no mixer or rows.
    for (SInt32 i = fBottomLayerNeeded; i < fTopLayerNeeded; ++i)
        fLayers[i].InitMixer();
    const PixWorld* base = BaseImage();
    if (!base || !pixrows::HasEnginePixels(*base) || !pixrows::HasEnginePixels(*fDestination) ||
        !SameSize(*base, *fDestination))
        throw LException(paramErr);
    const SInt32 width = fDestination->Width(), height = fDestination->Height();
    // Layers above the top one needed have no mixer: the loop stops there.
    const SInt32 end = fTopLayerNeeded;
    // Each row reads the layers and writes only its own output row.
    auto row = [&](SInt32 y) {
        const EnginePixel* in = base->LineStart(y);
        EnginePixel* out = fDestination->LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            const float h = heights ? fViewerHeight + heights[size_t(y) * size_t(width) + size_t(x)]
                                    : fViewerHeight;
            EnginePixelBase d = in[x];
            SInt32 start = fBottomLayerNeeded;
            // Below the top of layer 1 no layer from 1 up is full, so the search is skipped. A
            // hiding layer is itself still composited, as the first one in the loop below.
            if (fOpaqueAbove == 1 && h > fTops[1]) {
                // An opaque Normal pixel hides every layer under it.
                for (SInt32 l = std::min(TopFullLayer(h), end - 1); l >= 1; --l)
                    if (fLayers[l].OpaquePixel(y, x)) {
                        start = l;
                        break;
                    }
            }
            for (SInt32 i = start; i < end && h > fBottoms[i]; ++i)
                fLayers[i].CompositePixel(&d, y, x, SlabWeight(h - fBottoms[i], fThicknesses[i]));
            static_cast<EnginePixelBase&>(out[x]) = d;
        }
    };
    // Band limits are inclusive. If QueuedBands returns false the rows run here in order, with a
    // progress report after each that lets the user abort.
    if (QueuedBands(GetHost(), height, [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y)
                row(y);
        }))
        return false;
    for (SInt32 y = 0; y < height; ++y) {
        row(y);
        if (GetHost() && GetHost()->ProgressReport(0, 0))
            return true;
    }
    return false;
}

bool PaintBlend::RenderConstantHeight() {
    // Two work images serve any number of layers, as each step reads one and writes the other.
    // Four layers write work 0, work 1, work 0, then the destination; a single layer needs none.
    const SInt32 works = std::min(std::max(fSpan - 1, SInt32(0)), SInt32(2));
    const ShortRect bounds = fDestination->Box();
    for (SInt32 k = 0; k < works; ++k) {
        fWorkWorlds[k] = MakeWorkImage(bounds);
    }
    const PixWorld* input = BaseImage();
    if (!input)
        return false;
    for (SInt32 j = fBottomLayerNeeded; j < fTopLayerNeeded; ++j) {
        const SInt32 step = j - fBottomLayerNeeded;
        const PixWorld* output =
            j == fTopLayerNeeded - 1 ? fDestination : fWorkWorlds[step % 2].get();
        // Depth 2.5 into a slab of 10 gives amount 25. Zero thickness gives 100 once the viewer is
        // at its bottom, without dividing.
        const float d = fViewerHeight - fBottoms[j];
        // A layer the viewer does not reach (a needed height above the
        // viewer's) is laid on at no opacity rather than a negative one.
        const float amount =
            d >= fThicknesses[j] ? 100.0f : std::max(0.0f, d / fThicknesses[j] * 100.0f);
        fLayers[j].Composite(input, output, amount, GetHost());
        if (GetHost() && GetHost()->ProgressReport(0, 0))
            return true;
        input = output;
    }
    return false;
}

ZKT_END_NAMESPACE
