// The motion smear: short passes of a few bilinear taps along each pixel's
// own motion, on premultiplied colours, whose tap counts multiply up to the
// requested sample count.
#include "OfloMotionBlur.h"

#include "MotionBlurFilter.h"
#include "render/flow/FlowFixed.h"
#include "image/FilterUtil.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// Smears a picture along its motion with a chain of short passes instead of one long row of
// samples. Smear premultiplies the source, asks PlanPasses for tap counts and shrinking steps, and
// runs SmearPass once per entry, copying each result back as the next pass's source. TapOffsets
// and TapWeights give the positions and shares of the taps, which must use the same tap order.
// Colours are averaged premultiplied so that transparent pixels do not tint their neighbours, and
// only the destination is converted back at the end.
ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr UInt32 kFull = 0x8000;
constexpr double kReciprocalScale = 2147483648.0;
#else
constexpr UInt32 kFull = 255;
constexpr double kReciprocalScale = 16711680.0;
#endif

// c x a / full, rounded: an opaque colour keeps its level (8-bit alpha is
// 255 at full, so a shift by 8 would lose one above 128).
inline EngineChannel Premultiplied(UInt32 a, UInt32 c) {
#if ZKT_IS_16BIT
    return EngineChannel((a * c + 0x4000) >> 15);
#else
    // Level 200 at alpha 255 gives t = 51128; t >> 8 is 199, and (51128 + 199) >> 8 is 200 again.
    // This replaces a division by 255.
    const UInt32 t = a * c + 128;
    return EngineChannel((t + (t >> 8)) >> 8);
#endif
}
// Keeps the divisors in TapWeights above zero; the small error it brings is put right there on the
// first weight.
constexpr float kWeightEpsilon = 1e-7f;
// Size of the weight and reach arrays on SmearPass's stack, to which it also clamps the tap count.
constexpr SInt32 kMaxTaps = 10;

template <class T> T MinOf(T a, T b) {
    return b < a ? b : a;
}

} // namespace

SInt32 FixedMulTo24(SInt32 a, SInt32 b) {
    if (a >= 0 && a <= 16383)
        return ((b >> 4) * (a >> 4)) >> 16;
    return SInt32(std::trunc((double(a) / 16777216.0) * double(b)));
}

void PremultiplyWorld(PixWorld& world, Host* host) {
    const SInt32 height = world.Height(), width = world.Width();
    if (height <= 0 || width <= 0)
        return;
    BandedRows(host, height, 0, [&](SInt32 y) {
        EnginePixel* p = world.Line(y);
        for (SInt32 x = 0; x < width; ++x) {
            const UInt32 a = p[x].alpha;
            p[x].red = Premultiplied(a, p[x].red);
            p[x].green = Premultiplied(a, p[x].green);
            p[x].blue = Premultiplied(a, p[x].blue);
        }
    });
}

// Zero for alpha 0 avoids the division and turns the colour black. In the 8-bit build alpha 128
// gives 130560, with which a premultiplied 100 comes back as 199.
UInt32 UnpremultiplyReciprocal(SInt32 alpha) {
    if (alpha <= 0)
        return 0;
    return UInt32(std::floor(kReciprocalScale / double(alpha) + 0.5));
}

void UnpremultiplyWorld(PixWorld& world, Host* host) {
    // There is no entry for full alpha, so the loop below must skip opaque pixels before it looks
    // up the table.
    std::unique_ptr<UInt32[]> table(new UInt32[kFull]);
    for (UInt32 a = 0; a < kFull; ++a)
        table[a] = UnpremultiplyReciprocal(SInt32(a));
    const SInt32 height = world.Height(), width = world.Width();
    if (height <= 0 || width <= 0)
        return;
    // The product needs 64 bits in the 16-bit build, where it can reach 32768 x 2^31. The limit
    // catches a colour above its alpha: 20 at alpha 10 would give 510 in 8 bits.
    auto divide = [](UInt32 c, UInt32 r) {
        return EngineChannel(MinOf<uint64_t>(kFull, (uint64_t(c) * r + 0x8000) >> 16));
    };
    BandedRows(host, height, 0, [&](SInt32 y) {
        EnginePixel* p = world.Line(y);
        for (SInt32 x = 0; x < width; ++x) {
            const UInt32 a = p[x].alpha;
            // Opaque pixels, and alphas outside the pixel model, stay.
            if (a >= kFull)
                continue;
            const UInt32 r = table[a];
            p[x].red = divide(p[x].red, r);
            p[x].green = divide(p[x].green, r);
            p[x].blue = divide(p[x].blue, r);
        }
    });
}

// Smear mode starts on the pixel and runs one way: 0, 1, 2 for three taps. Otherwise the taps lie
// evenly about the pixel: 1, 0, -1 for three, and 1.5, 0.5, -0.5, -1.5 for four.
void OfloMotionBlur::TapOffsets(SInt32 taps, bool smearMode, SInt32* offsets) {
    for (SInt32 k = 0; k < taps; ++k)
        offsets[k] = smearMode ? k * 0x10000 : (((taps - 1) * 0x10000) >> 1) - k * 0x10000;
}

// A tap's weight halves each time its distance k x step grows by falloff. With step and falloff
// both 0.5, three taps start as 1, 0.5 and 0.25 and become about 0.57, 0.29 and 0.14. A falloff of
// 0 or less shares the weight evenly.
void OfloMotionBlur::TapWeights(SInt32 taps, SInt32 step, float falloff, float* weights) {
    const float s = FixedToFloat(step);
    const double ln2 = std::log(2.0);
    if (falloff > 0.0f) {
        const float inverse = 1.0f / falloff;
        float sum = 0.0f;
        for (SInt32 k = 0; k < taps; ++k)
            sum += float(std::exp(-double(k) * s * ln2 * inverse));
        const float spread = falloff + kWeightEpsilon;
        const float scale = 1.0f / (sum + kWeightEpsilon);
        for (SInt32 k = 0; k < taps; ++k)
            weights[k] = float(std::exp(-double(k) * s * ln2 / spread)) * scale;
    } else {
        for (SInt32 k = 0; k < taps; ++k)
            weights[k] = 1.0f / (float(taps) + kWeightEpsilon);
    }
    float total = 0.0f;
    for (SInt32 k = 0; k < taps; ++k)
        total += weights[k];
    // The rounding remainder goes to the first tap; otherwise flat areas would drift in brightness
    // from pass to pass.
    weights[0] += 1.0f - total;
}

SInt32 OfloMotionBlur::SmearPass(const FilterUtil& sampler, const PixWorld& source,
                                 const PixWorld& destination, const ProcessMap* x,
                                 const ProcessMap* y, const ProcessMap* magnitude,
                                 const SInt32* offsets, SInt32 taps, SInt32 step, float falloff,
                                 SInt32 threshold) {
    float weights[kMaxTaps];
    taps = std::clamp<SInt32>(taps, 0, kMaxTaps);
    TapWeights(taps, step, falloff, weights);
    SInt32 reach[kMaxTaps];
    // The reach is the fraction of the motion, in 24.8, at which a tap lies. Three centred taps
    // with a step of 21845 give 85, 0 and -85, so a motion of 10 pixels is sampled about 3.3
    // pixels to either side.
    for (SInt32 k = 0; k < taps; ++k)
        reach[k] = FixedMulTo24(offsets[k], step);
    const SInt32 height = destination.Height(), width = destination.Width();
    // Each row reads the source and the maps and writes only its own row.
    auto line = [&](SInt32 row) {
        const SInt32* mags = magnitude->MapLineStart(row);
        const SInt32* xs = x->MapLineStart(row);
        const SInt32* ys = y->MapLineStart(row);
        const EnginePixel* in = source.LineStart(row);
        EnginePixel* out = destination.LineStart(row);
        for (SInt32 col = 0; col < width; ++col) {
            // Threshold and lengths are both 24.8. Slower pixels are copied, since the next pass
            // reads this image as its source and needs every pixel filled.
            if (mags[col] < threshold) {
                out[col] = in[col];
                continue;
            }
            // Starting at a half makes the truncating conversion at the end round to nearest.
            float acc[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            const int64_t h = xs[col] >> 8, v = ys[col] >> 8;
            for (SInt32 k = 0; k < taps; ++k) {
                // 64-bit so that long smears of long motion keep their sign.
                const int64_t g = reach[k];
                const int64_t ph = int64_t(col) * 256 + ((g * h) >> 8);
                const int64_t pv = int64_t(row) * 256 + ((g * v) >> 8);
                Fixed24Point p;
                // Positions past the sampling bounds are held at the bound, so motion leaving the
                // picture repeats its edge.
                p.h = SInt32(std::clamp<int64_t>(ph, sampleLeft, sampleRight));
                p.v = SInt32(std::clamp<int64_t>(pv, sampleTop, sampleBottom));
                EnginePixel sample;
                sampler.LinearInterp(p, &sample);
                const float w = weights[k];
                acc[0] += float(sample.alpha) * w;
                acc[1] += float(sample.red) * w;
                acc[2] += float(sample.green) * w;
                acc[3] += float(sample.blue) * w;
            }
            auto channel = [](float v) { return EngineChannel(std::clamp(v, 0.0f, float(kFull))); };
            out[col].alpha = channel(acc[0]);
            out[col].red = channel(acc[1]);
            out[col].green = channel(acc[2]);
            out[col].blue = channel(acc[3]);
        }
    };
    // The queue's bands are not asked for aborts, so the rows' reports are
    // made on this thread first; the bands then make the rows the row-by-row
    // road would have made before an abort, and the status follows.
    if (HostBands(host, 0, height, LineGroup::kMaxSequences).Queued()) {
        // A report that stops at row 10 leaves rows at 10, so rows 0 to 9 are still made. The
        // counter grows by the tap count per row and runs on across passes.
        SInt32 rows = height, status = 0;
        for (SInt32 row = 0; row < height && status == 0; ++row) {
            progressCount += taps;
            if (effect != nullptr)
                if ((status = effect->ProgressReport(progressCount, progressTotal, true)) != 0)
                    rows = row;
        }
        if (rows > 0) {
            HostBands bands(host, 0, rows, LineGroup::kMaxSequences);
            bands.CallerRunsBands();
            bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) {
                for (SInt32 row = first; row <= last; ++row)
                    line(row);
            });
        }
        return status;
    }
    for (SInt32 row = 0; row < height; ++row) {
        progressCount += taps;
        if (effect != nullptr)
            if (const SInt32 status = effect->ProgressReport(progressCount, progressTotal, true))
                return status;
        line(row);
    }
    return 0;
}

std::vector<OfloMotionBlur::SmearStep> OfloMotionBlur::PlanPasses(SInt32 length,
                                                                  const PassCounts& passes) {
    // Each pass divides the step left by the one before, so later passes fill the gaps of earlier
    // ones. Length 65536 with one 3-tap and one 4-tap pass gives steps of 21845 and 5461, which
    // makes 12 samples from 7 taps.
    std::vector<SmearStep> plan;
    // The step keeps shrinking across tap counts, not only within one.
    SInt32 step = length;
    static constexpr SInt32 kOrder[] = {3, 4, 5, 2};
    for (SInt32 taps : kOrder)
        for (SInt32 i = 0; i < passes[taps]; ++i) {
            step /= taps;
            plan.push_back({taps, step});
        }
    return plan;
}

void OfloMotionBlur::Smear(PixWorld& source, PixWorld& destination, const ProcessMap* x,
                           const ProcessMap* y, const ProcessMap* magnitude, SInt32 length,
                           const PassCounts& passes, SInt32 threshold, float falloff,
                           bool smearMode) {
    // One sampler serves the whole chain although the source's pixels change after it is built, so
    // the passes rely on it reading them as they stand at each call.
    const FilterUtil sampler(source, source.Height(), source.Width(), FieldRendering(),
                             kFilterQualityBilinear);
    PremultiplyWorld(source, host);
    // Falloff counts only for a one-sided smear. Centred taps get 0 and thus even weights, because
    // weights falling from the first tap would pull the picture to one side.
    const bool oneSided = smearMode && falloff > 0.0f;
    const float passFalloff = oneSided ? falloff : 0.0f;
    for (const SmearStep& pass : PlanPasses(length, passes)) {
        std::unique_ptr<SInt32[]> offsets(new SInt32[size_t(pass.taps)]);
        TapOffsets(pass.taps, oneSided, offsets.get());
        SmearPass(sampler, source, destination, x, y, magnitude, offsets.get(), pass.taps,
                  pass.step, passFalloff, threshold);
        source.Duplicate(destination, host);
    }
    UnpremultiplyWorld(destination, host);
}

ZKT_END_NAMESPACE
