// Light maps into pixels through the gradient's colour table: the light of
// each pixel picks a colour and a coverage, and the colour is drawn alone,
// behind the source or blended onto it through an apply mode.
#include "ParametricGradient.h"

#include "CartesianLightRayMap.h"
#include "LightRayMap.h"
#include "PolarLightRayMap.h"

#include "foundation/LException.h"
#include "image/Boost.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"
#include "image/PixelApply.h"
#include "image/PixelOver.h"
#include "image/ProcessMap.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/Handles.h"
#include "platform/ProcessTimer.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/lighting/LightAttenuationMap.h"
#include "render/resampling/FilterProcess.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;
constexpr SInt32 kFull = kEngineChannelMax;
constexpr SInt32 kPollLines = 32;
constexpr UInt32 kLightTableEntries = 1024;

// A float weight truncated toward zero; kept where products cannot overflow.
SInt32 TruncatedWeight(double w) {
    // NaN fails a comparison with itself and becomes 0; the clamp then keeps the conversion to an
    // integer within range, so 0.5 * 256 gives 128 and an infinite weight stops at 16777216.
    if (!(w == w))
        return 0;
    return SInt32(std::trunc(std::clamp(w, -16777216.0, 16777216.0)));
}

#if ZKT_IS_16BIT
// The bias curve of the colouring at full scale: the weights are cut by
// 16 so that the products stay within 32 bits, and never reach 0.
SInt32 BiasChannel(const Boost& boost, SInt32 s, SInt32 l) {
    if (s == l)
        return s;
    // A mean of the two channels in which the one farther from the offset weighs more. With offset
    // 16384 and minimum weight 0, s 32768 and l 16384 weigh 1024 and 1, giving 32752. The floor of
    // 1 on each weight keeps the divisor above zero.
    const int64_t c = boost.GetBiasOffset(), k = boost.GetBiasMinWeight();
    const int64_t ws = std::max<int64_t>((std::abs(s - c) + k) >> 4, 1);
    const int64_t wl = std::max<int64_t>((std::abs(l - c) + k) >> 4, 1);
    return SInt32(std::clamp<int64_t>((s * ws + l * wl) / (ws + wl), 0, kFull));
}
#else
SInt32 BiasChannel(const Boost& boost, SInt32 s, SInt32 l) {
    return boost.BoostChannelBias(s, l);
}
#endif

// The curve receives the source channel first and the light second, and its result replaces the
// light; the light's alpha is left as it was.
template <class Curve> void BoostChannels(EnginePixel& l, const EnginePixel& s, Curve curve) {
    l.red = CV(curve(s.red, l.red));
    l.green = CV(curve(s.green, l.green));
    l.blue = CV(curve(s.blue, l.blue));
}

template <int M> using LightMode = std::integral_constant<int, M>;

// f(LightMode<M>) for the mode's own form; every mode without a light form
// goes to mode 0, which leaves the light. Tested once per line.
template <class Fn> void DispatchLightMode(PixelApplyMode mode, Fn&& f) {
#define ZKT_LIGHT_CASE(m)                                                                          \
    case m:                                                                                        \
        f(LightMode<m>{});                                                                         \
        return;
    // Turns a run-time mode into a template argument, so f must be callable with each LightMode;
    // the generic lambdas below are. Modes 21 to 28 have no case and end in mode 0, and a new mode
    // needs its case here before its own form is reached.
    switch (int(mode)) {
        ZKT_LIGHT_CASE(1)
        ZKT_LIGHT_CASE(2)
        ZKT_LIGHT_CASE(3)
        ZKT_LIGHT_CASE(4)
        ZKT_LIGHT_CASE(5)
        ZKT_LIGHT_CASE(6)
        ZKT_LIGHT_CASE(7)
        ZKT_LIGHT_CASE(8)
        ZKT_LIGHT_CASE(9)
        ZKT_LIGHT_CASE(10)
        ZKT_LIGHT_CASE(11)
        ZKT_LIGHT_CASE(12)
        ZKT_LIGHT_CASE(13)
        ZKT_LIGHT_CASE(14)
        ZKT_LIGHT_CASE(15)
        ZKT_LIGHT_CASE(16)
        ZKT_LIGHT_CASE(17)
        ZKT_LIGHT_CASE(18)
        ZKT_LIGHT_CASE(19)
        ZKT_LIGHT_CASE(20)
        ZKT_LIGHT_CASE(29)
        ZKT_LIGHT_CASE(30)
        ZKT_LIGHT_CASE(31)
        ZKT_LIGHT_CASE(32)
        ZKT_LIGHT_CASE(33)
        ZKT_LIGHT_CASE(34)
    default:
        f(LightMode<0>{});
        return;
    }
#undef ZKT_LIGHT_CASE
}

// The pixels of a line are coloured in runs of this many.
constexpr SInt32 kRun = 256;

// The pixels of a line that the map, the destination and (when it is read)
// the source all have; 0 when the line lies outside one of them.
SInt32 LineWidth(const PixWorld& source, const PixWorld& destination, UInt32 line,
                 const LightMixDataBlock& block, SInt32 mapRows, SInt32 mapColumns) {
    if (destination.BaseAddress() == nullptr || SInt64(line) >= destination.Height() ||
        SInt64(line) >= mapRows)
        return 0;
    SInt32 count = std::min(destination.Width(), mapColumns);
    // Other modes do not read the source in the line methods, so a smaller or absent source does
    // not shorten the line there.
    if (block.compositeMode == kLightCompositeApplyMode) {
        if (source.BaseAddress() == nullptr || SInt64(line) >= source.Height())
            return 0;
        count = std::min(count, source.Width());
    }
    return std::max(count, 0);
}

// The bands of a light ray map's colouring on the job queue.
class ColorizeLightRayMapProcess : public FilterProcess {
public:
    ColorizeLightRayMapProcess(Host* host, const PixWorld& destination, const PixWorld& source,
                               LightRayMap* map, const ParametricGradient* gradient,
                               SInt32 applyMixWeight, bool partialMix,
                               const LightMixDataBlock* block)
        : FilterProcess(host, destination, source), mLightRayMap(map), mGradient(gradient),
          mApplyMixWeight(applyMixWeight), mPartialMix(partialMix), mMixBlock(block) {}

    void Process() override {
        const PixWorld& source = *GetSrcPixWorld();
        const PixWorld& destination = *GetDestPixWorld();
        Host* host = GetHost();
        // The kind of map is settled once for all lines; a map that is not polar is read as a grid
        // of corner lights.
        auto* polar = dynamic_cast<PolarLightRayMap*>(mLightRayMap);
        // Both ends of the range are included. Each line writes just its own destination row, so
        // the bands need no order among them.
        auto lines = [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y) {
                if (polar != nullptr)
                    mGradient->RenderLineFromPolarLightMap(source, destination, UInt32(y),
                                                           mApplyMixWeight, mPartialMix, polar,
                                                           *mMixBlock, host);
                else
                    mGradient->RenderLineFromLightRayMap(source, destination, UInt32(y),
                                                         mApplyMixWeight, mPartialMix, mLightRayMap,
                                                         *mMixBlock, host);
            }
        };
        // The lines in short runs to every band and the calling thread.
        BankQueue* queue = BandQueue();
        if (queue != nullptr)
            LineGroupSetup(destination.Height(), kMaxSequences, 0);
        RunBandsInRuns(queue, kPollLines, kRunLines,
                       [&](SInt32, SInt32 first, SInt32 last) { lines(first, last); });
    }

private:
    LightRayMap* mLightRayMap;
    const ParametricGradient* mGradient;
    SInt32 mApplyMixWeight;
    bool mPartialMix;
    const LightMixDataBlock* mMixBlock;
};

} // namespace

// Changes the light's colour by mode M against the source pixel. The boost modes use the curves
// made by PrepareLightMix and leave the light alone while those are missing; normal does nothing,
// and the rest go to pixelapply. At 16 bits subtract wraps: light 1000 less source 3000 gives
// 30768.
template <int M>
ZKT_ALWAYS_INLINE void ParametricGradient::LightModeStep(EnginePixel& l,
                                                         const EnginePixel& s) const {
    if constexpr (M == ePixelApplyBoostExponential1 || M == ePixelApplyBoostExponential2) {
        const Boost* b = M == ePixelApplyBoostExponential1 ? mBoostExpo1.get() : mBoostExpo2.get();
        if (b != nullptr)
            BoostChannels(l, s, [b](CV x, CV y) { return b->BoostChannelExponential(x, y); });
    } else if constexpr (M == ePixelApplyBoostEqualPowerPositive) {
        if (const Boost* b = mBoostEqualPowerPlus.get())
            BoostChannels(l, s,
                          [b](CV x, CV y) { return b->BoostChannelEqualPowerPositive(x, y); });
    } else if constexpr (M == ePixelApplyBoostEqualPowerNegative) {
        if (const Boost* b = mBoostEqualPowerMinus.get())
            BoostChannels(l, s,
                          [b](CV x, CV y) { return b->BoostChannelEqualPowerNegative(x, y); });
    } else if constexpr (M == ePixelApplyBoostEqualPowerBias1) {
        if (const Boost* b = mBoostBias.get())
            BoostChannels(l, s, [b](CV x, CV y) { return BiasChannel(*b, x, y); });
    } else if constexpr (M == ePixelApplySubtract && ZKT_IS_16BIT) {
        // Wraps by full scale here, not by the 0x8001 values of a channel.
        BoostChannels(l, s, [](SInt32 x, SInt32 y) { return y < x ? y - x + kFull : y - x; });
    } else if constexpr (M != ePixelApplyNormal) {
        pixelapply::Blend<M>(l, s);
    }
}

// The light before the mode is kept, so that a partial mix can blend the changed light back with
// it by the weight. The caller works out mix beforehand, once for a whole line in RenderLightLine.
template <int M>
ZKT_ALWAYS_INLINE EnginePixel ParametricGradient::ModeLight(EnginePixel light,
                                                            const EnginePixel& source,
                                                            SInt32 applyMixWeight, bool mix) const {
    const EnginePixel plain = light;
    LightModeStep<M>(light, source);
    if (mix)
        BlendPixels(&light, &light, &plain, applyMixWeight);
    return light;
}

// The source pixel is the base: the light, already coloured through the mode, is laid over it by
// its coverage. The mode therefore sees the full light colour, and coverage only decides how much
// of the result shows.
template <int M>
ZKT_ALWAYS_INLINE EnginePixel ParametricGradient::BlendLightPixel(EnginePixel light,
                                                                  const EnginePixel& source,
                                                                  UInt32 coverage,
                                                                  SInt32 applyMixWeight,
                                                                  bool mix) const {
    const EnginePixel coloured = ModeLight<M>(light, source, applyMixWeight, mix);
    EnginePixel out = source;
    CompositePixelWithOpacity(&out, &coloured, coverage);
    return out;
}

void ParametricGradient::ApplyLightMode(EnginePixel& l, const EnginePixel& s,
                                        PixelApplyMode mode) const {
    DispatchLightMode(mode, [&](auto m) { LightModeStep<decltype(m)::value>(l, s); });
}

EnginePixel ParametricGradient::BlendLight(EnginePixel light, const EnginePixel& source,
                                           UInt32 coverage, PixelApplyMode mode,
                                           SInt32 applyMixWeight, bool partialMix) const {
    // A weight at or above full leaves no part of the plain light, so the second blend is skipped
    // even when partialMix is set, as for an apply mix of 1.5.
    const bool mix = partialMix && applyMixWeight < kBlendWeightFull;
    EnginePixel out;
    DispatchLightMode(mode, [&](auto m) {
        out = BlendLightPixel<decltype(m)::value>(light, source, coverage, applyMixWeight, mix);
    });
    return out;
}

// Draws one line of light. values(x0, n, v) fills v with n light values starting at pixel x0, and
// is called for runs of at most kRun pixels from left to right; a line of 600 pixels takes runs of
// 256, 256 and 88. Each value picks a table colour and, through AlphaFromIntensity, a coverage.
template <class LightValues>
void ParametricGradient::RenderLightLine(const PixWorld& source, const PixWorld& destination,
                                         UInt32 line, SInt32 count, SInt32 applyMixWeight,
                                         bool partialMix, const LightMixDataBlock& block,
                                         LightValues&& values) const {
    const EnginePixel* table = mColorTable.get();
    if (table == nullptr || count <= 0)
        return;
    // The table must have at least one entry, since a size of 0 would wrap to a huge last index;
    // CheckLightTable rules that out before RenderFromLightRayMap and RenderFromLightMap start
    // their lines.
    const UInt32 last = std::min(mTableSize, kLightTableEntries) - 1;
    EnginePixel* out = destination.LineStart(SInt32(line));
    UInt32 v[kRun];
    if (block.compositeMode == kLightCompositeApplyMode) {
        const EnginePixel* in = source.LineStart(SInt32(line));
        const bool mix = partialMix && applyMixWeight < kBlendWeightFull;
        // The run's lights through the mode first, then laid over the
        // source's pixels all at once.
        EnginePixel light[kRun];
        UInt32 coverage[kRun];
        DispatchLightMode(block.applyMode, [&](auto m) {
            constexpr int M = decltype(m)::value;
            for (SInt32 x0 = 0; x0 < count; x0 += kRun) {
                const SInt32 n = std::min(kRun, count - x0);
                values(x0, n, v);
                const EnginePixel* s = in + x0;
                for (SInt32 i = 0; i < n; ++i) {
                    const UInt32 a = AlphaFromIntensity(v[i]);
                    coverage[i] = a;
                    // No coverage keeps the source, whatever the mode makes.
                    light[i] = a == 0 ? s[i]
                                      : ModeLight<M>(table[std::min(v[i], last)], s[i],
                                                     applyMixWeight, mix);
                }
                // The source may be the destination itself: the run's lights are finished before
                // anything is written, and the copy is skipped when the rows coincide.
                EnginePixel* d = out + x0;
                if (d != s)
                    std::memmove(d, s, size_t(n) * sizeof(EnginePixel));
                CompositeRowWithCoverage(d, light, n, coverage);
            }
        });
    } else {
        for (SInt32 x0 = 0; x0 < count; x0 += kRun) {
            const SInt32 n = std::min(kRun, count - x0);
            values(x0, n, v);
            for (SInt32 i = 0; i < n; ++i) {
                // The source plays no part here. The alpha of the table's colour is replaced by
                // the coverage, so that a later composite can place the light under the source.
                EnginePixel l = table[std::min(v[i], last)];
                l.alpha = CV(AlphaFromIntensity(v[i]));
                out[x0 + i] = l;
            }
        }
    }
}

void ParametricGradient::RenderLineFromLightRayMap(const PixWorld& source,
                                                   const PixWorld& destination, UInt32 line,
                                                   SInt32 applyMixWeight, bool partialMix,
                                                   LightRayMap* map, const LightMixDataBlock& block,
                                                   Host*) const {
    if (map == nullptr || map->mLightMap == nullptr)
        return;
    // The map holds light at pixel corners, one row and column more than the pixels they enclose,
    // so a map of 201 columns lights 200 pixels.
    const ProcessMap& corners = *map->mLightMap;
    const SInt32 count =
        LineWidth(source, destination, line, block, corners.Height() - 1, corners.Width() - 1);
    const long y = long(line);
    const long gain = map->mOutputGain;
    RenderLightLine(source, destination, line, count, applyMixWeight, partialMix, block,
                    [&](SInt32 x0, SInt32 n, UInt32* v) {
                        LightRayMap::GainedCornerLights(corners, y, x0, n, gain, v);
                        map->FinishLightValues(y, x0, n, v, 15);
                    });
}

void ParametricGradient::RenderLineFromPolarLightMap(const PixWorld& source,
                                                     const PixWorld& destination, UInt32 line,
                                                     SInt32 applyMixWeight, bool partialMix,
                                                     PolarLightRayMap* map,
                                                     const LightMixDataBlock& block, Host*) const {
    if (map == nullptr || map->mPolarMap == nullptr)
        return;
    // The polar map is sampled by position, not by pixel, so its own size sets no limit and the
    // destination's size is passed in its place.
    const SInt32 count =
        LineWidth(source, destination, line, block, destination.Height(), destination.Width());
    if (count <= 0)
        return;
    // Built once and used for all pixels of the line; each x becomes a radius and a column in the
    // map, where the gained light is read.
    const PolarLightRayMap::Row row(*map, long(line));
    RenderLightLine(source, destination, line, count, applyMixWeight, partialMix, block,
                    [&](SInt32 x0, SInt32 n, UInt32* v) {
                        for (SInt32 i = 0; i < n; ++i) {
                            long radius = 0, column = 0;
                            row.Position(x0 + i, radius, column);
                            v[i] = row.GainedValue(radius, column);
                        }
                        map->FinishLightValues(row.row, x0, n, v, PolarLightRayMap::kMatteShift);
                    });
}

void ParametricGradient::RenderLineFromLightMap(const PixWorld& source, const PixWorld& destination,
                                                UInt32 line, SInt32 applyMixWeight, bool partialMix,
                                                LightAttenuationMap* map,
                                                const LightMixDataBlock& block, Host*) const {
    if (map == nullptr || map->fMaskedMap == nullptr)
        return;
    const ProcessMap& corners = *map->fMaskedMap;
    const SInt32 count =
        LineWidth(source, destination, line, block, corners.Height() - 1, corners.Width() - 1);
    // The chooser matte counts only when fPCOnLight is set; an empty one is dropped, because the
    // clamping below would otherwise index row or column -1.
    const ChannelProcessMap* matte = map->fPCOnLight ? map->fPixelChooserMap : nullptr;
    if (matte != nullptr && (matte->Height() <= 0 || matte->Width() <= 0))
        matte = nullptr;
    const long y = long(line);
    const long gain = map->fGain;
    RenderLightLine(source, destination, line, count, applyMixWeight, partialMix, block,
                    [&](SInt32 x0, SInt32 n, UInt32* v) {
                        LightRayMap::GainedCornerLights(corners, y, x0, n, gain, v);
                        for (SInt32 i = 0; i < n; ++i) {
                            const SInt32 x = x0 + i;
                            // Noise works on the gained light at its full scale, before the shift
                            // by 15. The result may be wider than 32 bits where unsigned long is,
                            // so it is held to 0xFFFFFFFF first; 33554432 then becomes 1024, just
                            // past the last table index.
                            unsigned long s = v[i];
                            map->ApplyNoiseToLightIntensity(y, x, s);
                            v[i] = UInt32(std::min<unsigned long>(s, 0xFFFFFFFFu) >> 15);
                            if (matte != nullptr) {
                                // A matte smaller than the picture repeats its last row and
                                // column. Its value runs from 0 for no light to 1024 for all of
                                // it: light 800 under 512 becomes 400.
                                const SInt32 m = std::clamp<SInt32>(
                                    matte->MapValue(SInt32(std::min<long>(y, matte->Height() - 1)),
                                                    std::min<SInt32>(x, matte->Width() - 1)),
                                    0, 1024);
                                if (m == 0)
                                    v[i] = 0;
                                else if (m != 1024)
                                    v[i] = UInt32((uint64_t(v[i]) * UInt32(m)) >> 10);
                            }
                        }
                    });
}

// Readies the members and weights the line methods read, so it has to run before the first line
// and not while another render uses this gradient. levels[0] is the apply mix and levels[1] the
// light's opacity; levels[2], the source's opacity, is left to RenderFromLightRayMap.
void ParametricGradient::PrepareLightMix(const LightMixDataBlock& block, SInt32& applyMixWeight,
                                         bool& partialMix) {
    // Made aside first: a boost that cannot be had leaves the old set.
    std::unique_ptr<Boost> expo1, expo2, plus, minus, bias;
    try {
        expo1 = std::make_unique<BoostExponential>(ePixelApplyBoostExponential1);
        expo2 = std::make_unique<BoostExponential>(ePixelApplyBoostExponential2);
        plus = std::make_unique<BoostEqualPowerPositive>();
        minus = std::make_unique<BoostEqualPowerNegative>();
        bias = std::make_unique<BoostBias>();
    } catch (const std::bad_alloc&) {
        throw LException(memFullErr);
    }
    const float lightOpacity = block.levels[1];
    // Opacity is on a scale of 256, so 0.5 gives 128; a negative one is held to 0.
    mLightOpacity = std::max<SInt32>(TruncatedWeight(double(lightOpacity * 256.0f)), 0);
    mOpaqueLight = block.flag;
    mPlainLightAlpha = mLightOpacity == 256 && !mOpaqueLight;
    const float applyMix = block.levels[0];
    applyMixWeight = TruncatedWeight(double(applyMix) * double(kBlendWeightFull));
    // Written as a negated equality so that NaN counts as partial; its weight is then 0. A mix
    // above 1 is also partial here, but its weight passes full and the lines skip the blend.
    partialMix = !(applyMix == 1.0f);
    // From here nothing can throw, so the five curves change together.
    mBoostExpo1 = std::move(expo1);
    mBoostExpo2 = std::move(expo2);
    mBoostEqualPowerPlus = std::move(plus);
    mBoostEqualPowerMinus = std::move(minus);
    mBoostBias = std::move(bias);
}

// Called before any drawing, so a gradient without a colour table fails with paramErr and the
// destination is untouched.
void ParametricGradient::CheckLightTable() const {
    if (mColorTable == nullptr || mTableSize == 0)
        throw LException(paramErr);
}

// Renders a whole light ray map: the source is brought to its opacity, the mix is prepared, the
// lines are coloured in bands or one by one, and in mode kLightCompositeNone the source is then
// laid on top. A null map, a missing table and a failed working copy or boost throw before the
// lines start.
void ParametricGradient::RenderFromLightRayMap(const PixWorld& source, const PixWorld& destination,
                                               LightRayMap* map, LightMixDataBlock& block,
                                               Host* host) {
    if (map == nullptr)
        throw LException(paramErr);
    CheckLightTable();
    std::unique_ptr<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == 2)
        timer = std::make_unique<ProcessTimer>("RenderFromLightMap");

    // The source itself at full opacity; a copy with its alpha scaled else.
    PixWorld working;
    const float sourceOpacity = block.levels[2];
    // An opacity that is not a number counts as full.
    if (sourceOpacity == 1.0f || !(sourceOpacity == sourceOpacity)) {
        working = source;
    } else {
        working.Size(source.Box());
        // A null base address after Size means the pixels could not be had; MemError gives the
        // reason, and memFullErr stands in when it reports none.
        if (working.BaseAddress() == nullptr) {
            const OSErr err = MemError();
            throw LException(err != noErr ? SInt32(err) : SInt32(memFullErr));
        }
        CopyPixMapWithOpacity(source, working, sourceOpacity * 100.0f);
    }

    SInt32 applyMixWeight = 0;
    bool partialMix = false;
    PrepareLightMix(block, applyMixWeight, partialMix);

    if (gLensFlareTestParms[0] != 0) {
        auto* polar = dynamic_cast<PolarLightRayMap*>(map);
        for (SInt32 y = 0; y < destination.Height(); ++y) {
            if (polar != nullptr)
                RenderLineFromPolarLightMap(working, destination, UInt32(y), applyMixWeight,
                                            partialMix, polar, block, host);
            else
                RenderLineFromLightRayMap(working, destination, UInt32(y), applyMixWeight,
                                          partialMix, map, block, host);
        }
    } else {
        ColorizeLightRayMapProcess(host, destination, working, map, this, applyMixWeight,
                                   partialMix, &block)
            .Process();
    }

    // The lines left the light alone in the destination with its coverage as alpha, so the source
    // goes over it now; it cannot go earlier, as the lines overwrite their pixels. Apply mode has
    // already taken in the source line by line.
    if (block.compositeMode == kLightCompositeNone) {
        if (host != nullptr)
            CompositePixMaps(working, destination, nullptr, 256.0f, false, host, false);
        else
            CompositePixMaps(working, destination, nullptr, 256.0f, false);
    }
}

void ParametricGradient::RenderFromLightMap(const PixWorld& source, const PixWorld& destination,
                                            LightAttenuationMap* map, LightMixDataBlock& block,
                                            Host* host) {
    if (map == nullptr)
        throw LException(paramErr);
    CheckLightTable();
    SInt32 applyMixWeight = 0;
    bool partialMix = false;
    PrepareLightMix(block, applyMixWeight, partialMix);
    // The source goes in as it is, without levels[2], and serves both the lines and the closing
    // composite.
    BandedRows(host, destination.Height(), 0, [&](SInt32 y) {
        RenderLineFromLightMap(source, destination, UInt32(y), applyMixWeight, partialMix, map,
                               block, host);
    });
    if (block.compositeMode == kLightCompositeNone) {
        if (host != nullptr)
            CompositePixMaps(source, destination, nullptr, 256.0f, false, host, false);
        else
            CompositePixMaps(source, destination, nullptr, 256.0f, false);
    }
}

// Colours a plain map with one entry per pixel, not corners. It uses neither the boosts nor the
// light opacity, so PrepareLightMix need not have run.
void ParametricGradient::RenderFromProcessMap(ProcessMap* map, const PixWorld& destination, Host*,
                                              UInt32 scale, bool alpha, UInt32 alphaScale) const {
    if (map == nullptr || mColorTable == nullptr || mTableSize == 0 ||
        destination.BaseAddress() == nullptr)
        return;
    const UInt32 last = std::min(mTableSize, kLightTableEntries) - 1;
    const SInt32 rows = std::min(destination.Height(), map->Height());
    const SInt32 columns = std::min(destination.Width(), map->Width());
    for (SInt32 y = 0; y < rows; ++y) {
        EnginePixel* out = destination.LineStart(y);
        const SInt32* in = (*map)[y];
        for (SInt32 x = 0; x < columns; ++x) {
            // A scale of 1024 keeps the map's value. The product is formed in 32 bits, so scale
            // times the entry has to stay below 4294967296.
            const UInt32 value = (scale * UInt32(in[x])) >> 10;
            const UInt32 index = std::min<UInt32>(value, 1023);
            EnginePixel p = mColorTable[std::min(index, last)];
            // An alphaScale of 256 is the plain case: index 1023 gives 255 at 8 bits and 32736 at
            // 16. Other scales start from the value before it is held to 1023, so at 8 bits value
            // 1000 with 128 gives 125, and 4000 with 128 passes 255 and is held there.
            if (!alpha)
                p.alpha = CV(kFull);
            else if (alphaScale == 256)
                p.alpha = CV(ZKT_IS_16BIT ? std::min<UInt32>(index * 32, kFull) : index >> 2);
            else
                p.alpha = CV(std::min<uint64_t>(
                    (uint64_t(value) * alphaScale) >> (ZKT_IS_16BIT ? 3 : 10), uint64_t(kFull)));
            out[x] = p;
        }
    }
}

ZKT_END_NAMESPACE
