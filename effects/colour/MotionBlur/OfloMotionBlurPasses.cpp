// The blur passes of the Motion Blur smear: motion lengths, the sample
// count of a layer, the smear or the sharpening where it moves, and the
// blend of a foreground layer through its mask.
#include "OfloMotionBlur.h"

#include "MotionBlurFilter.h"
#include "MotionBlurHelpers.h"
#include "foundation/ChannelMath.h"
#include "foundation/FixedSqrt.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "image/PixWorldBands.h"
#include "jobs/BandedRows.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/UnSharpMask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Turns the estimated flow into the finished frame, either as one layer or as a main and a
// foreground layer mixed through the first mask. Both routes first reduce the x and y maps to
// motion lengths, whose largest value decides whether a layer is worked on and how many samples it
// gets. The sign of the amount then picks the road: positive goes through PlanSamples to Smear,
// negative through Sharpen, and zero keeps the copy of the source. The flow maps must be filled
// before either entry is called.
ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
// Full scale and shift belong together: 0x1000000 >> 9 is 0x8000 here, and 0xFF0000 >> 16 is 255
// in the 8-bit build. Changing one alone would put the blend weights off scale.
constexpr UInt32 kMaskFull = 0x8000;
constexpr SInt32 kMaskShift = 9;
#else
constexpr UInt32 kMaskFull = 255;
constexpr SInt32 kMaskShift = 16;
#endif

// A sum of two channels whose weights add up to full, back on the channel's
// scale: the 8-bit weights add up to 255, not 256, so it divides (rounded).
inline EngineChannel Blend(UInt32 sum) {
#if ZKT_IS_16BIT
    return EngineChannel(sum >> 15);
#else
    // Level 200 at weight 100 and level 50 at weight 155 sum to 27750, and (27750 + 127) / 255
    // gives 109, the nearest level to 108.8.
    return EngineChannel((sum + 127) / 255);
#endif
}
// These floors apply before the amount multiplies, so a whole frame asks for at least 8 samples
// while a layer may ask for only 1.
constexpr float kFrameMinimumFactor = 8.0f;
constexpr float kLayerMinimumFactor = 1.0f;
constexpr SInt32 kFrameCap = 16;
constexpr SInt32 kLayerCap = 12;
constexpr SInt32 kOnePixel = 256;
constexpr RenderQuality kHighQuality = 2;
constexpr SInt32 kErrMemory = -108;

// A pass's temporary image; one that cannot be had raises the memory error.
void Require(const PixWorld& world) {
    if (!world.Valid())
        throw LException(kErrMemory);
}

} // namespace

bool OfloMotionBlur::HighQuality() const {
    // Without an effect the answer is false, so PlanSamples then applies its cap.
    return effect != nullptr && effect->GetQuality() == kHighQuality;
}

unsigned char OfloMotionBlur::FieldRendering() const {
    Host* h = effect != nullptr ? effect->GetHost() : nullptr;
    return h != nullptr && h->GetFieldRendering() ? 1 : 0;
}

void OfloMotionBlur::BuildMagnitudeMap(const ProcessMap* x, const ProcessMap* y,
                                       ProcessMap* magnitude, SInt32* largest, Host* host) {
    // The size comes from the magnitude map alone, so x and y must cover at least as many rows and
    // columns. A motion of 3 by 4 pixels is 768 and 1024 in 24.8; the squares sum to 1638400, and
    // the shift by 8 leaves 6400, which is 25 in 24.8. Its root is 5 pixels, or 1280 as a 24.8
    // length.
    const SInt32 height = magnitude->Height(), width = magnitude->Width();
    // Every row is written whole; the largest length is that of the bands'.
    SInt32 most[LineGroup::kMaxSequences] = {};
    HostBands bands(host, 0, height, LineGroup::kMaxSequences);
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32 band, SInt32 first, SInt32 last) {
        // Kept apart until the band ends: the bands' slots share cache lines.
        SInt32 bandMost = 0;
        for (SInt32 r = first; r <= last; ++r) {
            const SInt32* xs = x->MapLineStart(r);
            const SInt32* ys = y->MapLineStart(r);
            SInt32* out = magnitude->MapLineStart(r);
            for (SInt32 c = 0; c < width; ++c) {
                // 64 bits: the squared length passes 2^31 from about 181 pixels.
                const int64_t a = xs[c] >> 8, b = ys[c] >> 8;
                const uint64_t s = uint64_t(a * a + b * b) >> 8;
                // The bound comes before the narrowing, so a huge motion saturates instead of
                // turning negative and falling below the threshold.
                const SInt32 m = SInt32(std::min<int64_t>(FixedSqrt64(s), INT32_MAX));
                out[c] = m;
                bandMost = std::max(bandMost, m);
            }
        }
        // A slot that no band fills keeps its initial 0, so a map without rows reports a largest
        // length of 0.
        most[band] = bandMost;
    });
    *largest = *std::max_element(std::begin(most), std::end(most));
}

void OfloMotionBlur::PlanSamples(SInt32 largest, float amount, float minimumFactor, SInt32 cap,
                                 bool highQuality, PassCounts& passes) {
    // One sample is asked for per four pixels of the longest motion. With 100 pixels (25600),
    // amount 1 and a minimum of 8, the base is 25 and the count is 25, which a cap of 16 cuts to
    // 16 outside high quality. Amounts below 1 count as 1, so a weak blur does not lose samples.
    const float base = std::max(minimumFactor, float(largest >> 2) / 256.0f);
    const float n = base * std::max(amount, 1.0f) + 0.5f;
    SInt32 count = TruncToSInt32(n);
    if (!highQuality)
        count = std::min(count, cap);
    RadixPlan plan;
    RoundToRadixSize(count, plan);
    // The callers pass an uninitialised array, and PlanPasses reads the 2-tap entry too, so it has
    // to be cleared here.
    passes[0] = passes[1] = passes[2] = 0;
    passes[3] = plan.threes;
    passes[4] = plan.fours;
    passes[5] = plan.fives;
}

SInt32 OfloMotionBlur::SharpenStrength(float amount) {
    // An amount of -2.4 rounds to -2 and gives 128; anything between -0.5 and 0 rounds to zero
    // strength.
    return TruncToSInt32(std::round(double(amount)) * -64.0);
}

// The target must already hold the unsharpened picture, since the last step blends the sharpened
// one into it by motion length. The inner block destroys the mask object before that blend starts.
void OfloMotionBlur::Sharpen(const PixWorld& source, const PixWorld& sharpened,
                             const PixWorld& target, const ProcessMap& magnitude,
                             SInt32 layerThreshold, float amount) {
    {
        // The threshold of 255 and the strength are 8-bit levels: carried to
        // the build's own scale, or a deep render would sharpen nothing.
        const SInt32 strength = SharpenStrength(amount) * SInt32((kMaskFull + 1) / 256);
        UnSharpMask mask(effect != nullptr ? effect->GetHost() : nullptr, source, sharpened, 1.0f,
                         1.0f, FieldRendering() != 0, firstFrame->Box(), kEngineChannelMax,
                         strength, eUnSharpChoosersScaleBoth, nullptr, 0);
        mask.Render();
    }
    BlendByWeightMap(sharpened, target, magnitude, layerThreshold);
}

void OfloMotionBlur::BlurFrame(const PixWorld& source, float amount) {
    SInt32 largest = 0;
    BuildMagnitudeMap(flowX, flowY, magnitudeMap, &largest, host);
    if (largest == 0)
        return;
    PixWorld working(source.Box());
    Require(working);
    // This copy is the result for amount 0 and the base that Sharpen blends onto; a smear replaces
    // it below.
    CopyCenteredInBands(host, *destination, source);
    if (amount > 0.0f) {
        PassCounts passes;
        PlanSamples(largest, amount, kFrameMinimumFactor, kFrameCap, HighQuality(), passes);
        PixWorld result(source.Box());
        Require(result);
        // Smear premultiplies and overwrites its source, so it gets a copy and the caller's frame
        // stays untouched.
        working.Duplicate(source, host);
        Smear(working, result, flowX, flowY, magnitudeMap, FloatToFixed(amount), passes, threshold,
              falloff, smear);
        CopyCenteredInBands(host, *destination, result);
    } else if (amount < 0.0f) {
        Sharpen(source, working, *destination, *magnitudeMap, threshold, amount);
    }
}

void OfloMotionBlur::BlurLayer(const PixWorld& source, PixWorld& work, PixWorld& target,
                               const ProcessMap* x, const ProcessMap* y, ProcessMap* magnitude,
                               SInt32 largest, float amount, SInt32 layerThreshold,
                               float layerFalloff, bool layerSmear) {
    // Both branches overwrite work, so the caller must refill it before the next layer. Amount 0
    // touches nothing, which is why target has to arrive holding the source.
    if (amount > 0.0f) {
        PassCounts passes;
        PlanSamples(largest, amount, kLayerMinimumFactor, kLayerCap, HighQuality(), passes);
        Smear(work, target, x, y, magnitude, FloatToFixed(amount), passes, layerThreshold,
              layerFalloff, layerSmear);
    } else if (amount < 0.0f) {
        Sharpen(source, work, target, *magnitude, layerThreshold, amount);
    }
}

void OfloMotionBlur::BlurFrameWithForeground(const PixWorld& source, float fgAmount, float amount) {
    SInt32 largest = 0;
    BuildMagnitudeMap(flowX, flowY, magnitudeMap, &largest, host);
    PixWorld layer(source.Box());
    Require(layer);
    PixWorld working(source.Box());
    Require(working);
    layer.Duplicate(source, host);
    working.Duplicate(source, host);
    // Lengths are 24.8, so a layer whose longest motion is one pixel or less stays a plain copy of
    // the source.
    if (largest > kOnePixel) {
        BlurLayer(source, working, layer, flowX, flowY, magnitudeMap, largest, amount, threshold,
                  falloff, smear);
        working.Duplicate(source, host);
    }
    PixWorld foreground(source.Box());
    Require(foreground);
    foreground.Duplicate(source, host);
    SInt32 fgLargest = 0;
    BuildMagnitudeMap(fgFlowX, fgFlowY, fgMagnitudeMap, &fgLargest, host);
    if (fgLargest > kOnePixel)
        BlurLayer(source, working, foreground, fgFlowX, fgFlowY, fgMagnitudeMap, fgLargest,
                  fgAmount, fgThreshold, fgFalloff, fgSmear);

    PixWorld maskImage;
    if (firstMask != nullptr) {
        maskImage.Size(firstMask->Box());
        Require(maskImage);
        // The shift changes the mask's own values and has to come before they are written out as
        // alpha.
        firstMask->ShiftRight(kMaskShift);
        firstMask->SetAlpha(maskImage);
    }
    const SInt32 maskHeight = firstMask != nullptr ? maskImage.Height() : 0;
    const SInt32 maskWidth = firstMask != nullptr ? maskImage.Width() : 0;
    const SInt32 height = layer.Height(), width = layer.Width();
    BandedRows(host, height, 0, [&](SInt32 y) {
        EnginePixel* l = layer.Line(y);
        const EnginePixel* f = foreground.Line(y);
        const EnginePixel* m =
            y < maskHeight ? static_cast<EnginePixel*>(maskImage.Line(y)) : nullptr;
        for (SInt32 x = 0; x < width; ++x) {
            // Outside the mask image the main result shows.
            const UInt32 w = m != nullptr && x < maskWidth ? UInt32(m[x].alpha) : 0;
            const UInt32 wc = EngineChannel(kMaskFull - w);
            // Only the colours are mixed; the result keeps the alpha of the main layer.
            l[x].red = Blend(f[x].red * w + l[x].red * wc);
            l[x].green = Blend(f[x].green * w + l[x].green * wc);
            l[x].blue = Blend(f[x].blue * w + l[x].blue * wc);
        }
    });
    CopyCenteredInBands(host, *destination, layer);
}

ZKT_END_NAMESPACE
