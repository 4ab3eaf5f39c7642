/*
 * Draws one ray burst and merges it with the source image. The constructor reads the options,
 * builds the burst and sets up the variance generators, which the burst samples back through its
 * owner pointer. Render then picks where the burst is drawn, calls DrawBurst, blurs and deflickers
 * the work image, and composites it as the order option says. The obscure methods change the
 * intensity or colours held in the burst, so they have to run before Render to show in the
 * picture.
 */
#include "RayBurstRenderer.h"

#include "RayBurst.h"
#include "RaysParams.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/Deinterlacing.h"
#include "image/PixMapMix.h"
#include "jobs/Host.h"
#include "platform/Handles.h"
#include "render/lightrays/RayGeometry.h"

ZKT_BEGIN_NAMESPACE

using namespace rays;

// Both images are kept as references, so they must outlive the renderer. A null host is allowed
// for here, but Render and DrawBurst need a real one.
RayBurstRenderer::RayBurstRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                                   const PixWorld& destination)
    : BaseRenderer(host, *keyFrame), LensFilterSupport(host, keyFrame, source.Box()),
      fDestination(destination), fSource(source) {
    fCompositeOrder = CompositeOrderFromChoice(int(GetOption(kCompositeOrderID)), true);
    const float width = float(destination.Width());
    // One percent of the width, corrected for pixel aspect: 1920 pixels at aspect 1 give 19.2.
    const float unit = width / 100.0f * (host ? host->GetPixelAspect() : 1.0f);
    fBlurAmount = GetParam(kBlurID) * width;
    fFinalApplyMode = SInt32(GetOption(kFinalApplyModeID));
    // The generators still have amount 0 at this point, so a variance sum taken while the burst is
    // being built adds nothing.
    fBursts[0] = std::make_unique<RayBurst>(host, *keyFrame, 0, width, unit, this);
    fRenderMatteOnly = GetOption(kRenderMatteOnlyID) != 0 && GetOption(kFocusMatteOnID) != 0;
    // A virtual call from a constructor cannot reach an override in a derived class; a subclass
    // with its own mapping has to read the variances again itself.
    RayBurstRenderer::SetupVariances();
}

// Defined here because deleting the burst needs the full RayBurst type, which the header only
// declares.
RayBurstRenderer::~RayBurstRenderer() = default;

void RayBurstRenderer::SetupVariances() {
    ReadVariances([](UInt32 choice) { return UInt8(choice); });
}

// Type, seed, start and the on switch are shared by a group; amount, destination and skip belong
// to each slot.
void RayBurstRenderer::ReadVariances(UInt8 (*selector)(UInt32 choice)) {
    for (UInt32 g = 0; g < kVarianceGroups; ++g) {
        const UInt32 group = g * kSubIndexStep;
        for (UInt32 j = 0; j < kVarianceSlots; ++j) {
            // Slots are numbered on through both groups: group 1, slot 2 is slot 5, so its amount
            // is read at ID + 0x5000.
            const UInt32 slot = (3 * g + j) * kSubIndexStep;
            RayVariance& v = fVariances[g][j];
            v.fAmount = GetParam(kVarianceAmountID + slot) / 100.0f;
            if (GetOption(kVarianceOnID + group) == 0)
                v.fAmount = 0.0f;
            // A generator that is off is left uninitialized; NextValue returns 0 before touching
            // it.
            if (v.IsOn()) {
                v.fDestination = selector(GetOption(kVarianceDestinationID + slot));
                v.Initialize(VarianceType(GetOption(kVarianceTypeID + group)),
                             GetParam(kVarianceSeedID + group), GetParam(kVarianceStartID + group),
                             RoundHalfAwayToSInt32(GetParam(kVarianceSkipID + slot)));
            }
            // Only burst 0 is enabled, so sums for burst indices 1 and 2 stay at their base value.
            v.fEnabled[0] = 1;
        }
    }
}

// Matching generators are drawn from on each call, so the number and order of calls shape the
// result.
float RayBurstRenderer::SumVariances(UInt8 selector, unsigned long burstIndex) {
    float sum = 0.0f;
    for (auto& group : fVariances)
        for (RayVariance& v : group)
            sum += v.NextValue(selector, burstIndex);
    return sum;
}

float RayBurstRenderer::SumVariancesFromOne(UInt8 selector, unsigned long burstIndex) {
    float sum = 1.0f;
    for (auto& group : fVariances)
        for (RayVariance& v : group)
            sum += v.NextValue(selector, burstIndex);
    return sum;
}

namespace {

// Sizes an image to the bounds and clears it, or throws the memory error.
void SizeTransparent(PixWorld& image, const ShortRect& bounds) {
    if (!image.Size(bounds)) {
        // The exception needs a nonzero code, so -108 is used when MemError reports none.
        const SInt32 code = MemError();
        throw LException(code != 0 ? code : -108);
    }
    image.Fill(EnginePixel(Pix32(0, 0, 0, 0)));
}

} // namespace

bool RayBurstRenderer::Render() {
    Host* host = GetHost();
    const EnginePixel transparent(Pix32(0, 0, 0, 0));
    if (fRenderMatteOnly) {
        fSource.CopyTo(fDestination, nullptr);
        fBursts[0]->Render(fDestination, 1.0f, 0);
        if (host->ProgressReport(0, 0))
            return true;
    }
    switch (fCompositeOrder) {
    case eCompositeOff:
        fDestination.Fill(transparent);
        // Nothing copies the work image back in this order, so it has to refer to the
        // destination's own pixels.
        fWorkImage = fDestination;
        break;
    case eCompositeBeforeRender:
        fSource.CopyTo(fDestination, nullptr);
        fWorkImage = fDestination;
        // The image already holds the source here, so the burst gets a layer of its own and is
        // composited over it.
        fDrawDirect = false;
        break;
    case eCompositeAfterRender:
        // A separate image keeps blur and deflicker off the source.
        SizeTransparent(fWorkImage, fDestination.Box());
        break;
    default:
        fSource.CopyTo(fDestination, nullptr);
        SizeTransparent(fWorkImage, fDestination.Box());
        break;
    }
    for (long i = 0; i < kBurstCount; ++i)
        if (DrawBurst(i))
            return true;
    // In the before-render order the work image includes the source, which the blur would soften
    // too.
    if (fCompositeOrder != eCompositeBeforeRender)
        ApplyBlur(fWorkImage, fBlurAmount);
    if (host->ProgressReport(0, 0))
        return true;
    if (!host->GetFieldRendering())
        Deflicker(fWorkImage, ReduceFlickerType(GetOption(kReduceFlickerID)));
    switch (fCompositeOrder) {
    case eCompositeAfterRender:
        Composite(fSource, fWorkImage, fDestination, PixelApplyMode(fFinalApplyMode));
        break;
    case eCompositeReplaceAlpha:
        CopyAlpha(fWorkImage, fDestination, host);
        break;
    case eCompositeScreenAlpha:
        ScreenAlpha(fWorkImage, fDestination, host);
        break;
    case eCompositeMultiplyAlpha:
        MultiplyAlpha(fWorkImage, fDestination, host);
        break;
    case eCompositeDiffAlpha:
        DifferenceAlpha(fWorkImage, fDestination, host);
        break;
    default:
        break;
    }
    return host->ProgressReport(0, 0);
}

// The index must be below kBurstCount; it is not checked. True means the user asked to stop.
bool RayBurstRenderer::DrawBurst(long index) {
    Host* host = GetHost();
    if (host->ProgressReport(0, 0))
        return true;
    RayBurst& burst = *fBursts[index];
    if (fDrawDirect) {
        burst.Render(fWorkImage, 1.0f, 0);
        return host->ProgressReport(0, 0);
    }
    PixWorld layer;
    SizeTransparent(layer, fWorkImage.Box());
    burst.Render(layer, 1.0f, 0);
    Composite(fWorkImage, layer, fWorkImage, PixelApplyMode(4));
    return host->ProgressReport(0, 0);
}

void RayBurstRenderer::ObscureFromLayer(const PixWorld& layer, float width, float height) {
    ObscureWithPixel(ComputeObscurationPixel(layer, width, height, mLightLocation));
}

void RayBurstRenderer::ObscureWithPixel(const EnginePixel& pixel) {
    const SInt32 full = kEngineChannelMax;
    // The weights add up to 256, so a grey pixel keeps its value and full white stays at full
    // scale.
    const SInt32 luma =
        (77 * SInt32(pixel.red) + 150 * SInt32(pixel.green) + 29 * SInt32(pixel.blue)) >> 8;
    SInt32 level;
    switch (mObscurationType) {
    case eObscureAlpha:
        level = pixel.alpha;
        break;
    case eObscureInverseAlpha:
        level = full - SInt32(pixel.alpha);
        break;
    case eObscureLuma:
        level = luma;
        break;
    case eObscureInverseLuma:
        level = full - luma;
        break;
    default:
        // Other types tint the two burst colours and leave the intensity alone.
        ObscureBurstColors(pixel);
        return;
    }
    RayBurst& burst = *fBursts[0];
    // Starts from the burst's current intensity, so a second call works on the result of the
    // first.
    float intensity = burst.GetIntensity();
    ObscureIntensity(intensity, EngineChannel(level));
    burst.SetIntensity(intensity);
}

void RayBurstRenderer::ObscureBurstColors(const EnginePixel& pixel) {
    RayBurst& burst = *fBursts[0];
    ObscureColor(pixel, burst.InsideColor());
    ObscureColor(pixel, burst.OutsideColor());
}

ZKT_END_NAMESPACE
