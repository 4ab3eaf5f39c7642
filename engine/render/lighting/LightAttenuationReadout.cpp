// The light of a computed attenuation map turned into pixels: an alpha matte
// under a wipe mode, or the carried colours lit by it.
#include "LightAttenuationMap.h"
#include "LightNoise.h"

#include "foundation/FloatToInt.h"
#include "image/AntiAliasedLines.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "image/RGBMix.h"
#include "jobs/BandedRows.h"
#include "render/lightrays/CarriedColors.h"
#include "render/lightrays/LightOutputLevels.h"
#include "render/noise/NoiseProcessMap.h"

#include <algorithm>
#include <cstdint>

// Turns the four corner values around a pixel into a light level, then into output pixels.
// PixelLight holds the shared arithmetic: it sums the corners of the masked map, then applies
// gain, noise and the pixel chooser; the public readers differ only in the shift they pass and in
// whether noise counts. ApplyAlpha and MixColorMap run it over the source's rows, the first
// through gamma and offset levels, the second on the carried colours. Both need a computed map,
// and MixColorMap also sets the opacity state that AlphaFromIntensity reads.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr uint64_t kFullChannel = kEngineChannelMax;

} // namespace

void LightAttenuationMap::ApplyNoiseToLightIntensity(long row, long col,
                                                     unsigned long& intensity) const {
    if (!fNoiseOnLight)
        return;
    // One sample, taken at the top-left corner, covers the whole pixel. Scaled to 0.25 it leaves
    // 75% of the light; scaled to -0.25 it gives 125%.
    const SInt32 q = NoiseAt(SInt32(row), SInt32(col));
    if (q == 0)
        return;
    intensity = NoiseModulatedLight(float(q) * fNoiseScale, intensity);
}

SInt32 LightAttenuationMap::PixelLight(SInt32 row, SInt32 col, SInt32 row2, SInt32 col2, bool noise,
                                       int shift) const {
    const int64_t m = int64_t(fMaskedMap->MapValue(row, col)) + fMaskedMap->MapValue(row, col2) +
                      fMaskedMap->MapValue(row2, col) + fMaskedMap->MapValue(row2, col2);
    // A sum of zero must stay zero: at gain 256 the added 256 alone would read as (256 * 256) >>
    // 15 = 2 in the 10-bit level. Negative products become 0 in the clamp, before the value turns
    // unsigned.
    const int64_t lit = m != 0 ? (m + 256) * int64_t(fGain) : 0;
    unsigned long L = (unsigned long)(std::clamp<int64_t>(lit, 0, int64_t(1) << 40));
    if (noise)
        ApplyNoiseToLightIntensity(row, col, L);
    uint64_t v = uint64_t(L) >> shift;
    // The chooser's unity is 1024, so 512 halves the light and 0 or less removes it.
    if (fPCOnLight && fPixelChooserMap != nullptr) {
        const SInt32 p = ChooserAt(row, col);
        if (p <= 0)
            v = 0;
        else if (p != 1024)
            v = (v * uint64_t(p)) >> 10;
    }
    return SInt32(std::min<uint64_t>(v, 0x7FFFFFFF));
}

unsigned long LightAttenuationMap::LightIntensity(long row, long col, long row2, long col2) const {
    // Four corners of kFullLight (0x8000) sum to 2^17; at gain 256 the product is 33619968, which
    // this shift brings to 256.
    return (unsigned long)PixelLight(SInt32(row), SInt32(col), SInt32(row2), SInt32(col2), true,
                                     17);
}

unsigned long LightAttenuationMap::LightIntensity10Bit(long row, long col, long row2,
                                                       long col2) const {
    return (unsigned long)PixelLight(SInt32(row), SInt32(col), SInt32(row2), SInt32(col2), true,
                                     15);
}

unsigned long LightAttenuationMap::LightIntensity12Bit(long row, long col, long row2,
                                                       long col2) const {
    // Noise is left out of this reading, unlike the other two. Full light at gain 256 gives 4104.
    return (unsigned long)PixelLight(SInt32(row), SInt32(col), SInt32(row2), SInt32(col2), false,
                                     13);
}

unsigned long LightAttenuationMap::ChannelIntensity(long row, long col, long row2,
                                                    long col2) const {
    // Full light at gain 256 reads 1026 because of the 256 added to the sum, so the cap is needed
    // even without extra gain.
    return std::min<unsigned long>(LightIntensity10Bit(row, col, row2, col2), 1024);
}

unsigned long LightAttenuationMap::AlphaFromIntensity(unsigned long v) const {
#if ZKT_IS_16BIT
    if (fPlainOpacity)
        return std::min<unsigned long>(v * 32, kFullChannel);
    if (fOpaqueLight)
        return kFullChannel;
    return std::min<unsigned long>((uint64_t(v) * uint64_t(fLightOpacity) * 32) >> 10,
                                   kFullChannel);
#else
    // Takes a 10-bit level: 1024 >> 2 is 256, capped to 255. An opacity of 256 in the last return
    // gives the same result.
    if (fPlainOpacity)
        return std::min<unsigned long>(v >> 2, 255);
    if (fOpaqueLight)
        return 255;
    return std::min<unsigned long>((uint64_t(v) * uint64_t(std::max(fLightOpacity, 0))) >> 10, 255);
#endif
}

void LightAttenuationMap::ApplyAlpha(WipeApplyMode mode, float gamma, long alphaOffset) {
    const LightAlphaLevels levels(gamma, alphaOffset);
    // A source without an image gives zero rows, so no line of it is fetched. Pixel (r, c) reads
    // corners up to r + 1 and c + 1, so the map needs one more row and column than the pixels
    // covered.
    const SInt32 rows = std::min(fHeight, fSource->GetImage() ? fSource->Height() : 0);
    const SInt32 cols = std::min(fWidth, fSource->GetImage() ? fSource->Width() : 0);
    BandedRows(GetHost(), rows, 0, [&](SInt32 r) {
        const EnginePixel* in = fSource->LineStart(r);
        EnginePixel* out = fDest->LineStart(r);
        for (SInt32 c = 0; c < cols; ++c)
            out[c] = WipePixel(
                in[c], levels.Channel(uint64_t(PixelLight(r, c, r + 1, c + 1, true, 15))), mode);
    });
}

void LightAttenuationMap::MixColorMap(const LightMixDataBlock& block) {
    // Stored before the early return, so AlphaFromIntensity follows this block even when no
    // colours are carried. A level of 0.5 becomes 128.
    fLightOpacity = TruncToSInt32(block.levels[1] * 256.0f);
    fOpaqueLight = block.flag;
    fPlainOpacity = fLightOpacity == 256 && !fOpaqueLight;
    // Without a colour image there are no colours to carry.
    if (!fHasColor || fColorMap.IsEmpty())
        return;

    const RGBMix mixer(LightMixCompositeData(block));

    const SInt32 rows = std::min(fHeight, fSource->GetImage() ? fSource->Height() : 0);
    const SInt32 cols = std::min(fWidth, fSource->GetImage() ? fSource->Width() : 0);
    const uint64_t opacity = uint64_t(std::max(fLightOpacity, 0));
    BandedRows(GetHost(), rows, 0, [&](SInt32 r) {
        const Pix64* top = fColorMap.LineStart(r);
        const Pix64* bottom = fColorMap.LineStart(r + 1);
        const EnginePixel* in = fSource->LineStart(r);
        EnginePixel* out = fDest->LineStart(r);
        for (SInt32 c = 0; c < cols; ++c) {
            EnginePixel K;
            // The colour mixes the same four corners whose light PixelLight sums, which keeps
            // colour and level aligned.
            Mix464BitPixelsEvenly(K, top[c], top[c + 1], bottom[c], bottom[c + 1]);
            const uint64_t v = uint64_t(PixelLight(r, c, r + 1, c + 1, true, 15));
            BrightenCarriedColor(K, v);
            if (block.compositeMode == kLightCompositeApplyMode) {
                // Full light is 2^10 and full opacity 2^8, hence the shift of 18: v = 512 with
                // opacity 128 keeps a quarter of the alpha. The cap catches levels above 1024.
                if (!fOpaqueLight)
                    K.alpha = EngineChannel(
                        std::min<uint64_t>((uint64_t(K.alpha) * v * opacity) >> 18, kFullChannel));
                EnginePixel pixel = in[c];
                MixPixelThroughMixer(pixel, K, mixer);
                out[c] = pixel;
            } else {
                if (!fOpaqueLight)
                    K.alpha = CarriedAlphaUnderLight(K.alpha, v);
                out[c] = K;
            }
        }
    });
    // Must follow the row loop, because it takes the finished light from fDest. In the remaining
    // modes the loop's pixels are the result.
    if (block.compositeMode == kLightCompositeNone)
        CompositePixMaps(*fSource, *fDest, nullptr, 256.0f, false, GetHost(), false);
}

ZKT_END_NAMESPACE
