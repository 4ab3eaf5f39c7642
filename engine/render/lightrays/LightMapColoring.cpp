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
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;
constexpr SInt32 kFull = kEngineChannelMax;
constexpr SInt32 kPollLines = 32;
constexpr UInt32 kLightTableEntries = 1024;

// A float weight truncated toward zero; kept where products cannot overflow.
SInt32 TruncatedWeight(double w) {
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

template <class Curve> void BoostChannels(EnginePixel& l, const EnginePixel& s, Curve curve) {
    l.red = CV(curve(s.red, l.red));
    l.green = CV(curve(s.green, l.green));
    l.blue = CV(curve(s.blue, l.blue));
}

// The pixels of a line that the map, the destination and (when it is read)
// the source all have; 0 when the line lies outside one of them.
SInt32 LineWidth(const PixWorld& source, const PixWorld& destination, UInt32 line,
                 const LightMixDataBlock& block, SInt32 mapRows, SInt32 mapColumns) {
    if (destination.BaseAddress() == nullptr || SInt64(line) >= destination.Height() ||
        SInt64(line) >= mapRows)
        return 0;
    SInt32 count = std::min(destination.Width(), mapColumns);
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
        RunBands(BandQueue(), kPollLines, [&](SInt32, SInt32 first, SInt32 last) {
            // Once per band, not per line.
            auto* polar = dynamic_cast<PolarLightRayMap*>(mLightRayMap);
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
        });
    }

private:
    LightRayMap* mLightRayMap;
    const ParametricGradient* mGradient;
    SInt32 mApplyMixWeight;
    bool mPartialMix;
    const LightMixDataBlock* mMixBlock;
};

} // namespace

void ParametricGradient::ApplyLightMode(EnginePixel& l, const EnginePixel& s,
                                        PixelApplyMode mode) const {
    switch (mode) {
    case ePixelApplyBoostExponential1:
    case ePixelApplyBoostExponential2: {
        const Boost* b =
            mode == ePixelApplyBoostExponential1 ? mBoostExpo1.get() : mBoostExpo2.get();
        if (b != nullptr)
            BoostChannels(l, s, [b](CV x, CV y) { return b->BoostChannelExponential(x, y); });
        return;
    }
    case ePixelApplyBoostEqualPowerPositive:
        if (const Boost* b = mBoostEqualPowerPlus.get())
            BoostChannels(l, s,
                          [b](CV x, CV y) { return b->BoostChannelEqualPowerPositive(x, y); });
        return;
    case ePixelApplyBoostEqualPowerNegative:
        if (const Boost* b = mBoostEqualPowerMinus.get())
            BoostChannels(l, s,
                          [b](CV x, CV y) { return b->BoostChannelEqualPowerNegative(x, y); });
        return;
    case ePixelApplyBoostEqualPowerBias1:
        if (const Boost* b = mBoostBias.get())
            BoostChannels(l, s, [b](CV x, CV y) { return BiasChannel(*b, x, y); });
        return;
#if ZKT_IS_16BIT
    case ePixelApplySubtract:
        // Wraps by full scale here, not by the 0x8001 values of a channel.
        BoostChannels(l, s, [](SInt32 x, SInt32 y) { return y < x ? y - x + kFull : y - x; });
        return;
#endif
    default:
        if ((mode >= ePixelApplyLighten && mode <= ePixelApplyLightness) ||
            mode == ePixelApply5050Mix)
            ApplyPixelMode(&l, &s, mode);
        return;
    }
}

EnginePixel ParametricGradient::BlendLight(EnginePixel light, const EnginePixel& source,
                                           UInt32 coverage, PixelApplyMode mode,
                                           SInt32 applyMixWeight, bool partialMix) const {
    const EnginePixel plain = light;
    ApplyLightMode(light, source, mode);
    if (partialMix && applyMixWeight < kBlendWeightFull)
        BlendPixels(&light, &light, &plain, applyMixWeight);
    EnginePixel out = source;
    CompositePixelWithOpacity(&out, &light, coverage);
    return out;
}

template <class LightValue>
void ParametricGradient::RenderLightLine(const PixWorld& source, const PixWorld& destination,
                                         UInt32 line, SInt32 count, SInt32 applyMixWeight,
                                         bool partialMix, const LightMixDataBlock& block,
                                         LightValue&& value) const {
    const EnginePixel* table = mColorTable.get();
    if (table == nullptr || count <= 0)
        return;
    const UInt32 last = std::min(mTableSize, kLightTableEntries) - 1;
    EnginePixel* out = destination.LineStart(SInt32(line));
    if (block.compositeMode == kLightCompositeApplyMode) {
        const EnginePixel* in = source.LineStart(SInt32(line));
        const PixelApplyMode mode = block.applyMode;
        for (SInt32 x = 0; x < count; ++x) {
            const UInt32 v = value(x);
            out[x] = BlendLight(table[std::min(v, last)], in[x], AlphaFromIntensity(v), mode,
                                applyMixWeight, partialMix);
        }
    } else {
        for (SInt32 x = 0; x < count; ++x) {
            const UInt32 v = value(x);
            EnginePixel l = table[std::min(v, last)];
            l.alpha = CV(AlphaFromIntensity(v));
            out[x] = l;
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
    const ProcessMap& corners = *map->mLightMap;
    const SInt32 count =
        LineWidth(source, destination, line, block, corners.Height() - 1, corners.Width() - 1);
    const long y = long(line);
    RenderLightLine(source, destination, line, count, applyMixWeight, partialMix, block,
                    [map, y](SInt32 x) {
                        return map->FinishLightValue(map->GainedCornerLight(y, x), y, x, 15);
                    });
}

void ParametricGradient::RenderLineFromPolarLightMap(const PixWorld& source,
                                                     const PixWorld& destination, UInt32 line,
                                                     SInt32 applyMixWeight, bool partialMix,
                                                     PolarLightRayMap* map,
                                                     const LightMixDataBlock& block, Host*) const {
    if (map == nullptr || map->mPolarMap == nullptr)
        return;
    const SInt32 count =
        LineWidth(source, destination, line, block, destination.Height(), destination.Width());
    if (count <= 0)
        return;
    const long y = long(line);
    long dy = 0, dy2 = 0;
    map->GetRowOffsetFixed(y, dy, dy2);
    float fdy = 0, fdy2 = 0;
    const bool large = map->mLargeGeometry;
    if (large)
        map->GetRowOffset(y, fdy, fdy2);
    const uint64_t gain = uint64_t(std::max<long>(map->mOutputGain, 0));
    const PolarProcessMap& polar = *map->mPolarMap;
    RenderLightLine(
        source, destination, line, count, applyMixWeight, partialMix, block, [&](SInt32 x) {
            long radius = 0, column = 0;
            if (large)
                map->PolarPositionFloat(fdy, fdy2, float(x) - map->mCenterX, radius, column);
            else
                map->PolarPosition(dy, dy2, long(x) * 256 - map->mCenterXFixed, radius, column);
            const uint64_t s =
                uint64_t(polar.PolarValue((unsigned long)radius, (unsigned long)column)) * gain;
            return map->FinishIntensity(UInt32(std::min<uint64_t>(s, 0xFFFFFFFFu)), y, x);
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
    const ChannelProcessMap* matte = map->fPCOnLight ? map->fPixelChooserMap : nullptr;
    if (matte != nullptr && (matte->Height() <= 0 || matte->Width() <= 0))
        matte = nullptr;
    const long y = long(line);
    const long gain = map->fGain;
    RenderLightLine(source, destination, line, count, applyMixWeight, partialMix, block,
                    [&](SInt32 x) {
                        unsigned long s = LightRayMap::GainedCornerLight(corners, y, x, gain);
                        map->ApplyNoiseToLightIntensity(y, x, s);
                        UInt32 v = UInt32(std::min<unsigned long>(s, 0xFFFFFFFFu) >> 15);
                        if (matte != nullptr) {
                            const SInt32 m = std::clamp<SInt32>(
                                matte->MapValue(SInt32(std::min<long>(y, matte->Height() - 1)),
                                                std::min<SInt32>(x, matte->Width() - 1)),
                                0, 1024);
                            if (m == 0)
                                v = 0;
                            else if (m != 1024)
                                v = UInt32((uint64_t(v) * UInt32(m)) >> 10);
                        }
                        return v;
                    });
}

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
    mLightOpacity = std::max<SInt32>(TruncatedWeight(double(lightOpacity * 256.0f)), 0);
    mOpaqueLight = block.flag;
    mPlainLightAlpha = mLightOpacity == 256 && !mOpaqueLight;
    const float applyMix = block.levels[0];
    applyMixWeight = TruncatedWeight(double(applyMix) * double(kBlendWeightFull));
    partialMix = !(applyMix == 1.0f);
    mBoostExpo1 = std::move(expo1);
    mBoostExpo2 = std::move(expo2);
    mBoostEqualPowerPlus = std::move(plus);
    mBoostEqualPowerMinus = std::move(minus);
    mBoostBias = std::move(bias);
}

void ParametricGradient::CheckLightTable() const {
    if (mColorTable == nullptr || mTableSize == 0)
        throw LException(paramErr);
}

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
    if (sourceOpacity == 1.0f) {
        working = source;
    } else {
        working.Size(source.Box());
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
    for (SInt32 y = 0; y < destination.Height(); ++y)
        RenderLineFromLightMap(source, destination, UInt32(y), applyMixWeight, partialMix, map,
                               block, host);
    if (block.compositeMode == kLightCompositeNone)
        CompositePixMaps(source, destination, nullptr, 256.0f, false);
}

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
            const UInt32 value = (scale * UInt32(in[x])) >> 10;
            const UInt32 index = std::min<UInt32>(value, 1023);
            EnginePixel p = mColorTable[std::min(index, last)];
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
