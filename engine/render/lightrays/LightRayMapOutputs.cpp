// A computed light ray map shown as an alpha view or matte of its light, or
// as the colours its rays carried, mixed with the source. The scan-line and
// the polar map share the frames and differ in how a pixel finds its light
// and its colour.
#include "CartesianLightRayMap.h"
#include "LightOutputLevels.h"
#include "PolarLightRayMap.h"

#include "CarriedColors.h"
#include "foundation/FloatToInt.h"
#include "image/AntiAliasedLines.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "image/RGBMix.h"
#include "image/WorkImage.h"

#include <algorithm>
#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

// The pixels both images have and the map covers.
void OutputExtent(const LightRayMap& map, SInt32& rows, SInt32& cols) {
    const PixWorld& src = *map.mSource;
    const PixWorld& dst = *map.mDestination;
    rows = cols = 0;
    if (src.GetImage() == nullptr || dst.GetImage() == nullptr)
        return;
    rows = SInt32(std::min<long>({map.mHeight, src.Height(), dst.Height()}));
    cols = SInt32(std::min<long>({map.mWidth, src.Width(), dst.Width()}));
}

// Every pixel from its source pixel and its light under a wipe mode; other
// modes leave the destination.
template <class Light>
void WriteWipeAlpha(const LightRayMap& map, WipeApplyMode mode, const LightAlphaLevels& levels,
                    Light& light) {
    if (mode < kWipeReplaceAlpha || mode > kWipeRubyMask)
        return;
    SInt32 rows, cols;
    OutputExtent(map, rows, cols);
    for (SInt32 r = 0; r < rows; ++r) {
        const EnginePixel* in = map.mSource->LineStart(r);
        EnginePixel* out = map.mDestination->LineStart(r);
        light.BeginRow(r);
        for (SInt32 c = 0; c < cols; ++c)
            out[c] = WipePixel(in[c], levels.Channel(light.Level(c)), mode);
    }
}

// What the light is mixed onto: the source itself at full source opacity
// without an edge colour, else a copy with its alpha scaled or the edge
// colour through the source map.
std::unique_ptr<PixWorld> WorkingSource(const LightRayMap& map, const LightMixDataBlock& block) {
    const float opacity = block.levels[2];
    const bool edges = map.GetOption(lightmaps::kLightOverEdges) != 0;
    if (opacity == 1.0f && !edges)
        return std::make_unique<PixWorld>(*map.mSource);
    if (edges)
        return map.EdgeColorImage(opacity);
    std::unique_ptr<PixWorld> work = MakeWorkImageLike(*map.mSource);
    CopyPixMapWithOpacity(*map.mSource, *work, opacity * 100.0f);
    return work;
}

// The alpha of a carried colour laid through the apply mode; the 16-bit
// build holds the light to 8192 there.
inline EngineChannel MixedCarriedAlpha(EngineChannel alpha, uint64_t light, uint64_t opacity) {
#if ZKT_IS_16BIT
    return EngineChannel(std::min<uint64_t>(
        ((uint64_t(alpha) >> 5) * std::min<uint64_t>(light, 8192) * opacity) >> 13,
        kEngineChannelMax));
#else
    return EngineChannel(std::min<uint64_t>((uint64_t(alpha) * light * opacity) >> 18, 255));
#endif
}

// Every pixel from its carried colour and its light: alone, or through the
// apply mode onto the working source, which goes over the light afterwards
// in composite mode 0.
template <class Light>
void RenderCarriedImage(LightRayMap& map, const LightMixDataBlock& block, Light& light) {
    SInt32 rows, cols;
    OutputExtent(map, rows, cols);
    // Made before anything changes: it may fail.
    std::unique_ptr<PixWorld> work = rows > 0 && cols > 0 ? WorkingSource(map, block) : nullptr;
    map.mLightOpacity = TruncToSInt32(block.levels[1] * 256.0f);
    map.mOpaqueLight = block.flag;
    map.mPartialOpacity = map.mLightOpacity != 256;
    map.mFullOpacity = !map.mPartialOpacity && !map.mOpaqueLight;
    if (work == nullptr)
        return;
    const RGBMix mixer(LightMixCompositeData(block));
    const uint64_t opacity = uint64_t(std::max<long>(map.mLightOpacity, 0));
    const bool applied = block.compositeMode == kLightCompositeApplyMode;
    for (SInt32 r = 0; r < rows; ++r) {
        const EnginePixel* under = work->LineStart(r);
        EnginePixel* out = map.mDestination->LineStart(r);
        light.BeginRow(r);
        for (SInt32 c = 0; c < cols; ++c) {
            EnginePixel P;
            const uint64_t L = light.Pixel(c, P);
            BrightenCarriedColor(P, L);
            if (applied) {
                if (!map.mOpaqueLight)
                    P.alpha = MixedCarriedAlpha(P.alpha, L, opacity);
                EnginePixel mixed = under[c];
                MixPixelThroughMixer(mixed, P, mixer);
                out[c] = mixed;
            } else {
                if (!map.mOpaqueLight)
                    P.alpha = CarriedAlphaUnderLight(P.alpha, L);
                out[c] = P;
            }
        }
    }
    if (block.compositeMode == kLightCompositeNone)
        CompositePixMaps(*work, *map.mDestination, nullptr, 256.0f, false);
}

// A scan-line map's pixel: the light and colour of its four corners.
struct CartesianPixelLight {
    const CartesianLightRayMap& map;
    SInt32 row = 0;
    void BeginRow(SInt32 r) { row = r; }
    uint64_t Level(SInt32 c) const { return map.SampleLightIntensity(row, c, row + 1, c + 1); }
    uint64_t Pixel(SInt32 c, EnginePixel& P) const {
        const Pix64* top = map.mColorMap.LineStart(row);
        const Pix64* bottom = map.mColorMap.LineStart(row + 1);
        Mix464BitPixelsEvenly(P, top[c], top[c + 1], bottom[c], bottom[c + 1]);
        return Level(c);
    }
};

// A polar map's pixel: its light and carried colour at its polar position,
// the row offsets taken once per row.
struct PolarPixelLight {
    const PolarLightRayMap& map;
    PolarLightRayMap::Row line{};
    void BeginRow(SInt32 r) { line = PolarLightRayMap::Row(map, r); }
    uint64_t LevelAt(SInt32 c, long radius, long column) const {
        return map.FinishIntensity(line.GainedValue(radius, column), line.row, c);
    }
    uint64_t Level(SInt32 c) const {
        long radius, column;
        line.Position(c, radius, column);
        return LevelAt(c, radius, column);
    }
    uint64_t Pixel(SInt32 c, EnginePixel& P) const {
        long radius, column;
        line.Position(c, radius, column);
        // Far radii are held where the sampler holds them anyway.
        map.mPolarImageView->BilinearSampleWrapRows(&P, SInt32(column),
                                                    SInt32(std::min<long>(radius, 0x7FFFFFFF)));
        return LevelAt(c, radius, column);
    }
};

} // namespace

std::unique_ptr<PixWorld> LightRayMap::EdgeColorImage(float opacity) const {
    std::unique_ptr<PixWorld> work = MakeWorkImageLike(*mSource);
    if (mSourceMap != nullptr)
        mSourceMap->TranslateToMaskedColor(*work, GetParamColor(lightmaps::kEdgeColor), true,
                                           opacity * 100.0f, 8, GetHost());
    return work;
}

// row2 and col2 are the row and column after row and col.
unsigned long LightRayMap::SampleLightIntensity(long row, long col, long, long) const {
    return FinishLightValue(GainedCornerLight(row, col), row, col, 15);
}

void CartesianLightRayMap::ApplyAlpha(WipeApplyMode mode, float gamma, long offset) {
    CartesianPixelLight light{*this};
    WriteWipeAlpha(*this, mode, LightAlphaLevels(gamma, offset), light);
}

void CartesianLightRayMap::RenderImage(LightMixDataBlock& block) {
    // Without a colour source there are no colours to carry.
    if (mColorMap.IsEmpty())
        return;
    CartesianPixelLight light{*this};
    RenderCarriedImage(*this, block, light);
}

// The polar light has no gamma or offset.
void PolarLightRayMap::ApplyAlpha(WipeApplyMode mode, float, long) {
    PolarPixelLight light{*this};
    WriteWipeAlpha(*this, mode, LightAlphaLevels(1.0f, 0), light);
}

void PolarLightRayMap::RenderImage(LightMixDataBlock& block) {
    // Without a colour source there are no colours to carry.
    if (mPolarImageView == nullptr || mPolarImageView->base == nullptr)
        return;
    PolarPixelLight light{*this};
    RenderCarriedImage(*this, block, light);
}

ZKT_END_NAMESPACE
