// Two images mixed pixel by pixel through a channel map: the map's weight
// (1024 keeps the destination, 0 takes the source) pulled toward the source
// by an amount.
#include "ChannelMixSse2.h"
#include "ChannelProcessMap.h"
#include "PixWorld.h"
#include "PixWorldRows.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cstdint>

// Blends a source image into a destination in place, using the map as a weight for each pixel. The
// whole-image calls check their inputs, cut the work to the size shared by map and images, and
// hand each row to MixRow; the single-line calls reach the same function directly. MixRow turns
// the amount into a factor of 1024 minus amount, which scales the map's weights, and picks a
// bounded or an extrapolating loop.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull = ChannelProcessMap::kMapFull;

// Weights inside 0..1024 keep every result between its two inputs. Map
// values are held to 0..1024 so that no weight leaves that range.
void MixInRange(const SInt32* map, const EnginePixel* src, EnginePixel* dst, SInt32 count,
                SInt32 k) {
    SInt32 x = 0;
#if defined(__SSE2__)
    // The factor is at most 1024 on this path, so its double fits a signed 16-bit lane.
    const __m128i kTwice = _mm_set1_epi16(short(2 * k));
    for (; x + 8 <= count; x += 8) {
        __m128i lo, hi;
        sse2::MixWeightPairs(map + x, kTwice, lo, hi);
        sse2::MixFour(src + x, dst + x, lo);
        sse2::MixFour(src + x + 4, dst + x + 4, hi);
    }
#endif
    // Finishes the pixels left over from the blocks of eight, or the whole row without SSE2.
    for (; x < count; ++x) {
        // Map 512 with amount 256 gives k = 768 and w = 384; source 200 and destination 100 then
        // mix to 162, since the shift rounds down.
        const SInt32 w = (std::clamp<SInt32>(map[x], 0, kFull) * k) >> 10;
        const EnginePixel& s = src[x];
        EnginePixel& d = dst[x];
        const auto mix = [w](SInt32 a, SInt32 b) {
            return EngineChannel(a + (((b - a) * w) >> 10));
        };
        d.alpha = mix(s.alpha, d.alpha);
        d.red = mix(s.red, d.red);
        d.green = mix(s.green, d.green);
        d.blue = mix(s.blue, d.blue);
    }
}

// Amounts outside 0..1024 push the weights past the source: each channel is
// held to the channel range.
void MixExtrapolated(const SInt32* map, const EnginePixel* src, EnginePixel* dst, SInt32 count,
                     int64_t k) {
    for (SInt32 x = 0; x < count; ++x) {
        // The map value is not clamped here, so the product needs 64 bits. Amount 1280 gives k =
        // -256, and map 1024 then yields w = -256: source 200 over destination 100 becomes 225,
        // beyond the source.
        const int64_t w = (int64_t(map[x]) * k) >> 10;
        const EnginePixel& s = src[x];
        EnginePixel& d = dst[x];
        const auto mix = [w](SInt32 a, SInt32 b) {
            return EngineChannel(
                std::clamp<int64_t>(a + (((int64_t(b) - a) * w) >> 10), 0, kEngineChannelMax));
        };
        d.alpha = mix(s.alpha, d.alpha);
        d.red = mix(s.red, d.red);
        d.green = mix(s.green, d.green);
        d.blue = mix(s.blue, d.blue);
    }
}

// The extrapolating factor is subtracted in 64 bits because a very negative amount would overflow
// 32.
void MixRow(const SInt32* map, const EnginePixel* src, EnginePixel* dst, SInt32 count,
            SInt32 amount) {
    if (amount >= 0 && amount <= kFull)
        MixInRange(map, src, dst, count, kFull - amount);
    else
        MixExtrapolated(map, src, dst, count, int64_t(kFull) - amount);
}

} // namespace

void ChannelProcessMap::MixPixMaps(const PixWorld& source, const PixWorld& destination,
                                   SInt32 amount) const {
    // Brings the 0..256 scale to 0..1024, so 64 becomes 256.
    MixPixMapsNormalize(source, destination, SInt32(int64_t(amount) * 4));
}

void ChannelProcessMap::MixPixMapsNormalize(const PixWorld& source, const PixWorld& destination,
                                            SInt32 amount) const {
    MixPixMapsNormalize(source, destination, amount, nullptr);
}

void ChannelProcessMap::MixPixMaps(const PixWorld& source, const PixWorld& destination,
                                   SInt32 amount, Host* host) const {
    MixPixMapsNormalize(source, destination, SInt32(int64_t(amount) * 4), host);
}

void ChannelProcessMap::MixPixMapsNormalize(const PixWorld& source, const PixWorld& destination,
                                            SInt32 amount, Host* host) const {
    if (!IsValid() || !pixrows::HasEnginePixels(source) || !pixrows::HasEnginePixels(destination))
        return;
    const SInt32 rows = std::min({Height(), source.Height(), destination.Height()});
    const SInt32 width = std::min({Width(), source.Width(), destination.Width()});
    // A row writes only its own destination line, so bands do not depend on each other.
    BandedRows(host, rows, 0, [&](SInt32 y) {
        MixRow(MapLineStart(y), source.LineStart(y), destination.LineStart(y), width, amount);
    });
}

void ChannelProcessMap::MixLineNormalize(const EnginePixel* source, EnginePixel* destination,
                                         SInt32 row, SInt32 amount) const {
    // No pixel count is passed, so the caller must supply lines as wide as the map.
    if (source == nullptr || destination == nullptr || row < 0 || row >= Height())
        return;
    MixRow(MapLineStart(row), source, destination, Width(), amount);
}

void ChannelProcessMap::MixLine(const EnginePixel* source, EnginePixel* destination,
                                SInt32 row) const {
    // Amount 0 leaves the map's weights at full strength.
    MixLineNormalize(source, destination, row, 0);
}

ZKT_END_NAMESPACE
