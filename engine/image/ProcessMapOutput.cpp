// Process maps written into images: grey levels and views, coloured masks,
// alpha, mixing weights and colour behind an image.
#include "ProcessMap.h"

#include "BandedMaps.h"

#include "LumaMap.h"
#include "PixWorld.h"
#include "PixWorldRows.h"
#include "ProcessMapMath.h"
#include "SmoothedChannelGate.h"
#include "foundation/FloatToInt.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Turns the 32-bit values of process maps into pixel channels: grey or coloured views, alpha,
// blend weights, or a colour laid behind a picture. The image operations check their inputs, cut
// the loop to the size that maps and images share, and leave the target untouched when a check
// fails. Map values are only read; results are clamped to the channel range before they are
// stored. The alpha operations hand a per-pixel rule to ForEachAlpha, the line and image mixes
// meet in MixPixels, and the masked colour and RGB conversions give BandedRows a function that
// writes one row. Shifts and limits differ with ZKT_IS_16BIT, so a change to one branch usually
// needs its counterpart in the other.
ZKT_BEGIN_NAMESPACE

using namespace processmap;

namespace {

using namespace channelmath;

// Takes 64 bits so that sums and products of map values are clamped before they are narrowed; a
// result beyond 32 bits ends at 0 or kFull instead of wrapping to some level between.
SInt32 Level(int64_t v) {
    return SInt32(std::clamp<int64_t>(v, 0, kFull));
}

// Rows and columns [top, bottom) x [left, right).
struct Area {
    SInt32 top, left, bottom, right;

    // A rectangle that misses the image comes out of Cut with its edges crossed rather than equal,
    // hence >= and not ==.
    bool Empty() const { return top >= bottom || left >= right; }
};

// Only the near edges are raised to 0 and only the far edges lowered to the size. With height 30,
// rows -5 to 40 become 0 to 30, while rows 35 to 40 become 35 to 30, which Empty() reports.
Area Cut(const ShortRect& r, SInt32 height, SInt32 width) {
    return Area{std::max<SInt32>(r.top, 0), std::max<SInt32>(r.left, 0),
                std::min<SInt32>(r.bottom, height), std::min<SInt32>(r.right, width)};
}

// The part of a rectangle that the map, the image and the other map (when
// there is one) all hold.
Area CommonArea(const ProcessMap& map, const ProcessMap* other, const PixWorld& image,
                const ShortRect& r) {
    SInt32 height = std::min(map.Height(), image.Height());
    SInt32 width = std::min(map.Width(), image.Width());
    // The other map is read at the same x and y as this one, so its size has to limit the area
    // too.
    if (other) {
        height = std::min(height, other->Height());
        width = std::min(width, other->Width());
    }
    return Cut(r, height, width);
}

// alpha = f(alpha, value, other value) over the area; f answers false to
// leave a pixel.
template <class F>
void ForEachAlpha(const ProcessMap& map, const ProcessMap* other, const PixWorld& image,
                  const Area& a, F f) {
    if (a.Empty())
        return;
    for (SInt32 y = a.top; y < a.bottom; ++y) {
        EnginePixel* dst = image.LineStart(y);
        const SInt32* v = map.MapLineStart(y);
        const SInt32* o = other ? other->MapLineStart(y) : nullptr;
        for (SInt32 x = a.left; x < a.right; ++x) {
            int64_t alpha = dst[x].alpha;
            // The store depends on f's answer, so a rule that returns false keeps the old alpha
            // even if it has already changed its copy.
            if (f(alpha, int64_t(v[x]), o ? int64_t(o[x]) : 0))
                dst[x].alpha = EngineChannel(Level(alpha));
        }
    }
}

// Has to come before any use of fRowTable or LineStart in the operations that call it, since the
// loops themselves check nothing.
bool Ready(const ProcessMap& map, const PixWorld& image) {
    return map.IsValid() && pixrows::HasEnginePixels(image);
}

// The grey level of a value for an image.
SInt32 GreyLevel(SInt32 v, SInt32 scale, bool flag) {
#if ZKT_IS_16BIT
    SInt32 g;
    if (scale == 1) {
        // 65538 is the first value whose half passes 0x8000: 65537 >> 1 is still 32768, 65538 >> 1
        // is 32769. The flag has no effect at scale 1.
        g = v < 65538 ? v >> 1 : 0x8000;
    } else {
        // The product wraps at 32 bits, so v * scale must fit for larger values to give brighter
        // levels. The flag picks between halving the product and dividing it by 256.
        const SInt32 p = WrapMul(scale, v);
        g = std::min<SInt32>(flag ? p >> 1 : p >> 8, 0x8000);
    }
#else
    (void)flag;
    SInt32 g;
    if (scale == 1) {
        // At scale 1 the range 0..0xFFFF is spread over the grey levels: 0x8000 gives 128, and
        // 0x10000 or more gives 255.
        g = v < 0x10000 ? v >> 8 : 255;
    } else if (scale == 256) {
        // Scale 256 followed by >> 8 would give v back, so the multiplication is left out; a large
        // v then reaches 255 without wrapping first.
        g = std::min<SInt32>(v, 255);
    } else {
        // With scale 2, a value of 0x4000 becomes 0x8000 and then level 128. The comparison is
        // made on the product, before the shift.
        const SInt32 p = WrapMul(scale, v);
        g = p < 0x10000 ? p >> 8 : 255;
    }
#endif
    // The branches above limit only the top. Negative values stay negative through the right shift
    // and become black here.
    return std::max<SInt32>(g, 0);
}

// The level of a value for a luma map.
SInt32 LumaLevel(SInt32 v, SInt32 scale) {
#if ZKT_IS_16BIT
    SInt32 g;
    if (scale == 1) {
        // Scale 1 drops 15 bits here, where GreyLevel drops one, so the same map gives different
        // levels in the two views. The bound 0x40008000 is the first value that would shift to
        // 0x8001.
        g = v < 0x40008000 ? v >> 15 : 0x8000;
    } else if (scale == 256) {
        g = std::min<SInt32>(v, 0x8000);
    } else {
        const SInt32 p = WrapMul(scale, v);
        // 0x800100 >> 8 is 0x8001, the first result above the top level, so smaller products can
        // be shifted without a further limit.
        g = p < 0x800100 ? p >> 8 : 0x8000;
    }
    return std::max<SInt32>(g, 0);
#else
    return GreyLevel(v, scale, false);
#endif
}

// An edge map's channel.
SInt32 EdgeLevel(SInt32 v, SInt32 scale) {
    const SInt32 p = WrapMul(scale, v);
#if ZKT_IS_16BIT
    return std::max<SInt32>(p < 0x800100 ? p >> 8 : 0x8000, 0);
#else
    return std::max<SInt32>(p < 0x10000 ? p >> 8 : 255, 0);
#endif
}

} // namespace

// Replaces whole pixels: alpha becomes full and the three colours get the same level. Pixels
// outside the shared top left part keep their contents.
void ProcessMap::TranslateTo(const PixWorld& image, SInt32 scale, bool flag) const {
    if (!Ready(*this, image))
        return;
    const SInt32 rows = std::min(fHeight, image.Height());
    const SInt32 columns = std::min(fWidth, image.Width());
    for (SInt32 y = 0; y < rows; ++y) {
        EnginePixel* dst = image.LineStart(y);
        const SInt32* src = fRowTable[y];
        for (SInt32 x = 0; x < columns; ++x) {
            const auto g = EngineChannel(GreyLevel(src[x], scale, flag));
            dst[x] = EnginePixel(EngineChannel(kFull), g, g, g);
        }
    }
}

void ProcessMap::TranslateProcessMapTo(const PixWorld& image, SInt32 scale, bool flag) const {
    TranslateTo(image, scale, flag);
}

// There is no image to test here, so the guard looks at the map's own storage instead of calling
// Ready. The levels come from LumaLevel, whose 16-bit scaling differs from the grey view's.
void ProcessMap::TranslateTo(LumaMap* luma, SInt32 scale) const {
    if (luma == nullptr || fMap == nullptr)
        return;
    const SInt32 rows = std::min(fHeight, luma->Height());
    const SInt32 columns = std::min(fWidth, luma->Width());
    for (SInt32 y = 0; y < rows; ++y) {
        LumaMap::Level* dst = luma->Row(y);
        const SInt32* src = fRowTable[y];
        for (SInt32 x = 0; x < columns; ++x)
            dst[x] = LumaMap::Level(LumaLevel(src[x], scale));
    }
}

void ProcessMap::TranslateBinaryTo(const PixWorld& image, EdgeViewMode mode) const {
    if (!Ready(*this, image))
        return;
    // Unknown modes are turned away before the loop, which lets the default case below stand for
    // kEdgeViewSigned alone. A new mode needs both an entry here and a case of its own, or it
    // would be drawn as signed.
    if (mode != kEdgeViewPositive && mode != kEdgeViewNegative && mode != kEdgeViewSigned)
        return;
    const SInt32 rows = std::min(fHeight, image.Height());
    const SInt32 columns = std::min(fWidth, image.Width());
    for (SInt32 y = 0; y < rows; ++y) {
        EnginePixel* dst = image.LineStart(y);
        const SInt32* src = fRowTable[y];
        for (SInt32 x = 0; x < columns; ++x) {
            const SInt32 v = src[x];
            switch (mode) {
            case kEdgeViewPositive:
                dst[x] = v > 0 ? EnginePixel::White : EnginePixel::Black;
                break;
            case kEdgeViewNegative:
                dst[x] = v < 0 ? EnginePixel::White : EnginePixel::Black;
                break;
            default:
                // Zero is black in all three modes; only the signed view shows both directions at
                // once, red for positive and green for negative.
                dst[x] = v > 0 ? EnginePixel::Red : v < 0 ? EnginePixel::Green : EnginePixel::Black;
                break;
            }
        }
    }
}

// The first map goes to the red channel and the second to the blue, each with its own scale, while
// green stays 0. Where both maps respond, the pixel therefore turns magenta.
void ShowEdgeMaps(const ProcessMap& red, const ProcessMap& blue, const PixWorld& image,
                  SInt32 redScale, SInt32 blueScale) {
    if (!red.IsValid() || !blue.IsValid() || !pixrows::HasEnginePixels(image))
        return;
    const SInt32 rows = std::min({image.Height(), red.Height(), blue.Height()});
    const SInt32 columns = std::min({image.Width(), red.Width(), blue.Width()});
    for (SInt32 y = 0; y < rows; ++y) {
        EnginePixel* dst = image.LineStart(y);
        const SInt32* r = red.MapLineStart(y);
        const SInt32* b = blue.MapLineStart(y);
        for (SInt32 x = 0; x < columns; ++x)
            dst[x] = EnginePixel(EngineChannel(kFull), EngineChannel(EdgeLevel(r[x], redScale)), 0,
                                 EngineChannel(EdgeLevel(b[x], blueScale)));
    }
}

void ProcessMap::TranslateToMaskedColor(const PixWorld& image, EnginePixel colour, bool flag,
                                        float opacity, UInt32 shift) const {
    TranslateToMaskedColor(image, colour, flag, opacity, shift, nullptr);
}

// Fills the image with one colour whose alpha comes from the map. The alpha passed in with the
// colour is ignored, and the image's former pixels are replaced, not blended.
void ProcessMap::TranslateToMaskedColor(const PixWorld& image, EnginePixel colour, bool flag,
                                        float opacity, UInt32 shift, Host* host) const {
    if (!Ready(*this, image))
        return;
    // From 99.9 upward the map's level is used as it is. Below that, opacity becomes a factor out
    // of 256: opacity 50 gives h = 128, and level 200 becomes (200 * 128) >> 8 = 100.
    const bool scaled = opacity < 99.9f;
    const SInt32 h = TruncToSInt32(opacity * 2.56);
#if ZKT_IS_16BIT
    // With the flag set, shift counts from 7: a shift of 8 moves the value down by 1, taking
    // 0x10000 to 0x8000. It has to be at least 7, because ShiftRight takes its count modulo 32.
    const SInt32 down = flag ? SInt32(shift) - 7 : 8;
#else
    (void)flag;
    const SInt32 down = SInt32(shift);
#endif
    const SInt32 rows = std::min(fHeight, image.Height());
    const SInt32 columns = std::min(fWidth, image.Width());
    // The row function holds references to locals of this call, so the rows must be finished
    // before it returns. A row writes only its own line and reads only its own map row, so the
    // order of rows does not matter.
    BandedRows(host, rows, 0, [&](SInt32 y) {
        EnginePixel* dst = image.LineStart(y);
        const SInt32* src = fRowTable[y];
        for (SInt32 x = 0; x < columns; ++x) {
            // Clamped before opacity is applied, so a map value far above full is dimmed from full
            // and not from its raw size.
            const SInt32 a = Level(processmap::ShiftRight(src[x], down));
            EnginePixel p = colour;
            p.alpha = EngineChannel(scaled ? Level((int64_t(a) * h) >> 8) : a);
            dst[x] = p;
        }
    });
}

void RGBMapsToPixMap(const ProcessMap& red, const ProcessMap& green, const ProcessMap& blue,
                     const PixWorld& source, const PixWorld& image, const float colour[3],
                     float intensity, bool invert, SInt32 gateLevels, bool alphaFromMaps,
                     float gateAmount) {
    RGBMapsToPixMap(red, green, blue, source, image, colour, intensity, invert, gateLevels,
                    alphaFromMaps, gateAmount, nullptr);
}

// Prepares the work without doing it: returns the number of rows and leaves in row a function that
// converts one of them. On unusable input row stays empty and the result is 0, so a caller must
// test the count before calling row.
SInt32 RGBMapRows(const ProcessMap& red, const ProcessMap& green, const ProcessMap& blue,
                  const PixWorld& source, const PixWorld& image, const float colour[3],
                  float intensity, bool invert, SInt32 gateLevels, bool alphaFromMaps,
                  float gateAmount, std::function<void(SInt32)>& row) {
    row = nullptr;
    if (colour == nullptr || !red.IsValid() || !green.IsValid() || !blue.IsValid() ||
        !pixrows::HasEnginePixels(image))
        return 0;
    SInt32 rows = std::min({image.Height(), red.Height(), green.Height(), blue.Height()});
    SInt32 columns = std::min({image.Width(), red.Width(), green.Width(), blue.Width()});
    // The source supplies nothing but alpha. When alpha comes from the maps, the source is neither
    // checked nor allowed to limit the size, and it may be unusable.
    if (!alphaFromMaps) {
        if (!pixrows::HasEnginePixels(source))
            return 0;
        rows = std::min(rows, source.Height());
        columns = std::min(columns, source.Width());
    }
    // The gate's table is made once and shared by every row.
    const auto gate = std::make_shared<const SmoothedChannelGate>(gateLevels, gateAmount);
    // The factors are whole numbers with the fraction dropped, so a product of colour and
    // intensity below 1 blanks that channel before the gate. A factor of 256 is unity: in the
    // 8-bit build it leaves v as it is, in the 16-bit build it takes 0x8000 to index 4096.
    const std::array<SInt32, 3> k = {TruncToSInt32(colour[0] * intensity),
                                     TruncToSInt32(colour[1] * intensity),
                                     TruncToSInt32(colour[2] * intensity)};
    // Maps and images are captured by reference and must outlive row. The gate is held by a shared
    // pointer and the factors are copied, so neither the colour array nor this call's locals are
    // needed later.
    row = [&red, &green, &blue, &source, &image, gate, k, invert, alphaFromMaps,
           columns](SInt32 y) {
#if ZKT_IS_16BIT
        // Indices on 0..4096; the gate's levels are brought back onto 0..0x8000.
        constexpr int kDown = 11, kTop = 4096, kUp = 3;
#else
        constexpr int kDown = 8, kTop = 255, kUp = 0;
#endif
        const SmoothedChannelGate& levels = *gate;
        const bool inverted = invert;
        const auto channel = [&](SInt32 v, SInt32 factor) {
            const int64_t p = (int64_t(v) * factor) >> kDown;
            // The clamp keeps the index inside 0..kTop, whatever the sign or size of the map
            // value. In the 8-bit build, value 300 with factor 128 gives 38400 >> 8 = 150, and
            // entry 150 is the level used.
            const SInt32 g = SInt32(levels[SInt32(std::clamp<int64_t>(p, 0, kTop))]) << kUp;
            // Inversion follows the gate, so the gate acts on the same levels whether or not the
            // result is inverted.
            return EngineChannel(inverted ? kFull - g : g);
        };
        const SInt32 kr = k[0], kg = k[1], kb = k[2];
        EnginePixel* dst = image.LineStart(y);
        const EnginePixel* src = alphaFromMaps ? nullptr : source.LineStart(y);
        const SInt32* r = red.MapLineStart(y);
        const SInt32* g = green.MapLineStart(y);
        const SInt32* b = blue.MapLineStart(y);
        for (SInt32 x = 0; x < columns; ++x) {
            EnginePixel p;
            p.red = channel(r[x], kr);
            p.green = channel(g[x], kg);
            p.blue = channel(b[x], kb);
            // The sum uses the raw map values, without factors, gate or inversion, and starts in
            // 64 bits so that three large values cannot overflow. Otherwise the source's alpha is
            // read before the pixel is stored, so source and image may be the same.
            p.alpha =
                alphaFromMaps ? EngineChannel(Level(int64_t(r[x]) + g[x] + b[x])) : src[x].alpha;
            dst[x] = p;
        }
    };
    return rows;
}

void RGBMapsToPixMap(const ProcessMap& red, const ProcessMap& green, const ProcessMap& blue,
                     const PixWorld& source, const PixWorld& image, const float colour[3],
                     float intensity, bool invert, SInt32 gateLevels, bool alphaFromMaps,
                     float gateAmount, Host* host) {
    std::function<void(SInt32)> row;
    const SInt32 rows = RGBMapRows(red, green, blue, source, image, colour, intensity, invert,
                                   gateLevels, alphaFromMaps, gateAmount, row);
    // A count of 0 comes with an empty function, which must not reach BandedRows.
    if (rows > 0)
        BandedRows(host, rows, 0, row);
}

void ProcessMap::SetAlpha(const PixWorld& image) const {
    SetAlpha(image, Box());
}

void ProcessMap::SetAlpha(const PixWorld& image, const ShortRect& rect) const {
    if (!Ready(*this, image))
        return;
    ForEachAlpha(*this, nullptr, image, CommonArea(*this, nullptr, image, rect),
                 [](int64_t& alpha, int64_t v, int64_t) {
                     alpha = v;
                     return true;
                 });
}

// Goes through the same cutting as SetAlpha, so a rectangle that reaches past the image is
// accepted here as well.
void ProcessMap::SetAlphaPreclipped(const PixWorld& image, const ShortRect& rect) const {
    SetAlpha(image, rect);
}

void ProcessMap::SubtractAndSetAlpha(ProcessMap* other, const PixWorld& image,
                                     const ShortRect& rect) const {
    if (other == nullptr || !Ready(*this, image))
        return;
    ForEachAlpha(*this, other, image, CommonArea(*this, other, image, rect),
                 [](int64_t& alpha, int64_t v, int64_t o) {
                     // A negative difference is stored as 0 by the clamp: 40 - 100 clears the
                     // alpha. The combined forms below skip such pixels instead.
                     alpha = v - o;
                     return true;
                 });
}

void ProcessMap::AddToAlpha(const PixWorld& image) const {
    if (!Ready(*this, image))
        return;
    ForEachAlpha(*this, nullptr, image, CommonArea(*this, nullptr, image, Box()),
                 [](int64_t& alpha, int64_t v, int64_t) {
                     // Negative map values are not skipped here and lower the alpha; the sum is
                     // held to 0..kFull on the store.
                     alpha += v;
                     return true;
                 });
}

void ProcessMap::SubtractFromAlpha(const PixWorld& image, const ShortRect& rect) const {
    if (!Ready(*this, image))
        return;
    ForEachAlpha(*this, nullptr, image, CommonArea(*this, nullptr, image, rect),
                 [](int64_t& alpha, int64_t v, int64_t) {
                     if (v < 0)
                         return false;
                     // Stores the distance between the two, not a difference that stops at 0:
                     // alpha 100 with value 130 gives 30. Negative values were skipped above, so
                     // they never raise the alpha.
                     alpha = std::llabs(alpha - v);
                     return true;
                 });
}

void ProcessMap::SubtractAndSubtractFromAlpha(ProcessMap* other, const PixWorld& image,
                                              const ShortRect& rect) const {
    if (other == nullptr || !Ready(*this, image))
        return;
    ForEachAlpha(*this, other, image, CommonArea(*this, other, image, rect),
                 [](int64_t& alpha, int64_t v, int64_t o) {
                     const int64_t d = v - o;
                     // The sign test is on the difference of the maps: where the other map is
                     // larger, the pixel keeps its alpha. Equal maps give 0 and also change
                     // nothing.
                     if (d < 0)
                         return false;
                     alpha = std::llabs(alpha - d);
                     return true;
                 });
}

void ProcessMap::SubtractAndAddToAlpha(ProcessMap* other, const PixWorld& image,
                                       const ShortRect& rect) const {
    if (other == nullptr || !Ready(*this, image))
        return;
    ForEachAlpha(*this, other, image, CommonArea(*this, other, image, rect),
                 [](int64_t& alpha, int64_t v, int64_t o) {
                     const int64_t d = v - o;
                     if (d < 0)
                         return false;
                     alpha += d;
                     return true;
                 });
}

void ProcessMap::MixAndSetAlpha(ProcessMap* other, const PixWorld& image,
                                const ShortRect& rect) const {
    if (other == nullptr || !Ready(*this, image))
        return;
    ForEachAlpha(*this, other, image, CommonArea(*this, other, image, rect),
                 [](int64_t& alpha, int64_t v, int64_t o) {
                     // The mean of the two maps, rounded down (3 and 4 give 3) and added in 64
                     // bits so that the sum cannot overflow. The former alpha plays no part.
                     alpha = (v + o) >> 1;
                     return true;
                 });
}

void ProcessMap::ApplyToAlpha(const PixWorld& image, AlphaApplyMode mode,
                              const ShortRect& rect) const {
    if (!Ready(*this, image))
        return;
    const Area area = CommonArea(*this, nullptr, image, rect);
    switch (mode) {
    case kAlphaApplyMultiply:
        ForEachAlpha(*this, nullptr, image, area, [](int64_t& alpha, int64_t v, int64_t) {
            // The map value is clamped first, so it can only act as a weight between nothing and
            // full, and a multiply never raises the alpha.
            alpha = (alpha * Level(v)) >> kShift;
            return true;
        });
        break;
    case kAlphaApplyScreen:
        ForEachAlpha(*this, nullptr, image, area, [](int64_t& alpha, int64_t v, int64_t) {
            alpha = Screen(Level(alpha), Level(v));
            return true;
        });
        break;
    case kAlphaApplyMultiplyInverse:
        ForEachAlpha(*this, nullptr, image, area, [](int64_t& alpha, int64_t v, int64_t) {
            // The map works as a cut-out: a value at or above full clears the alpha, and zero or
            // negative values apply the full weight.
            alpha = (alpha * (kFull - Level(v))) >> kShift;
            return true;
        });
        break;
    default:
        break;
    }
}

// Blends from first towards second as the weight grows and writes the result into second, alpha
// included. A map value of 0 yields the first pixel. Nothing is checked here: the caller vouches
// for row and for count pixels in both lines and in the map row.
void ProcessMap::MixPixels(const EnginePixel* first, EnginePixel* second, SInt32 row, SInt32 amount,
                           SInt32 count) const {
    const SInt32* map = fRowTable[row];
    // Weights outside 0..full would leave the channel range: every result
    // is held to it.
    const auto mix = [](SInt32 a, SInt32 b, int64_t w, int shift) {
        return EngineChannel(Level(a + ((int64_t(b - a) * w) >> shift)));
    };
    for (SInt32 x = 0; x < count; ++x) {
        const EnginePixel& f = first[x];
        EnginePixel& s = second[x];
        int64_t w;
        int shift;
        // An amount of 0 uses the map value directly as the weight. Other amounts reduce the share
        // of second, down to none at 256 in the 8-bit build or 0x8000 in the 16-bit build.
        if (amount == 0) {
            w = map[x];
            shift = kShift;
        } else {
#if ZKT_IS_16BIT
            // Dropping 14 bits here makes the weight fit the common shift of 16: map 0x8000 with
            // an amount close to 0 comes near 0x10000, which is unity.
            w = (int64_t(map[x]) * (int64_t(0x8000) - amount)) >> 14;
#else
            // Map 128 with amount 128 gives 16384, a quarter of 65536. Mixing 200 towards 100 then
            // gives 200 - 25 = 175.
            w = int64_t(map[x]) * (int64_t(256) - amount);
#endif
            shift = 16;
        }
        s.alpha = mix(f.alpha, s.alpha, w, shift);
        s.red = mix(f.red, s.red, w, shift);
        s.green = mix(f.green, s.green, w, shift);
        s.blue = mix(f.blue, s.blue, w, shift);
    }
}

void ProcessMap::MixLine(EnginePixel* first, EnginePixel* second, SInt32 row, SInt32 amount) const {
    if (first == nullptr || second == nullptr || row < 0 || row >= fHeight)
        return;
    // The count is the map's full width, so both lines must hold at least fWidth pixels.
    MixPixels(first, second, row, amount, fWidth);
}

void ProcessMap::MixLine(EnginePixel* first, EnginePixel* second, SInt32 row) const {
    MixLine(first, second, row, 0);
}

void ProcessMap::MixPixMaps(const PixWorld& first, const PixWorld& second, SInt32 amount) const {
    if (!Ready(*this, second) || !pixrows::HasEnginePixels(first))
        return;
    const SInt32 rows = std::min({fHeight, first.Height(), second.Height()});
    const SInt32 columns = std::min({fWidth, first.Width(), second.Width()});
    // The result lands in second; first is only read.
    for (SInt32 y = 0; y < rows; ++y)
        MixPixels(first.LineStart(y), second.LineStart(y), y, amount, columns);
}

void ProcessMap::CompositeColorBehind(const PixWorld& source, const PixWorld& dest,
                                      EnginePixel& colour, const ShortRect& rect) const {
    if (!Ready(*this, dest) || !pixrows::HasEnginePixels(source))
        return;
    const Area a = Cut(rect, std::min({fHeight, source.Height(), dest.Height()}),
                       std::min({fWidth, source.Width(), dest.Width()}));
    if (a.Empty())
        return;
    // The colour seen through the source at its alpha f.
    const auto through = [](SInt32 c, SInt32 s, SInt32 f) {
        return EngineChannel(c + ((f * (s - c)) >> kShift));
    };
    for (SInt32 y = a.top; y < a.bottom; ++y) {
        const EnginePixel* src = source.LineStart(y);
        EnginePixel* dst = dest.LineStart(y);
        const SInt32* map = fRowTable[y];
        for (SInt32 x = a.left; x < a.right; ++x) {
            // Copied before dest is written, so source and dest may be the same image.
            const EnginePixel s = src[x];
            const SInt32 f = s.alpha;
            const SInt32 h = Level(map[x]);
            EnginePixel out;
            // The order of the cases matters. With no map coverage, or an opaque source, nothing
            // can show from behind and the source pixel passes unchanged, even if it is fully
            // clear.
            if (h == 0 || f == kFull) {
                out = s;
            } else if (f == 0) {
                // A clear source pixel may still hold some stored colour. Taking the backing
                // colour directly keeps that hidden value out, which the general case below would
                // mix in for a partial h.
                out = colour;
                out.alpha = EngineChannel(h);
            } else if (h == kFull) {
                out =
                    EnginePixel(EngineChannel(kFull), through(colour.red, s.red, f),
                                through(colour.green, s.green, f), through(colour.blue, s.blue, f));
            } else {
                // Partial source over partial backing: the colour seen through the source is
                // worked out first, then the source colour moves towards it by h. The alpha joins
                // both coverages with Screen.
                const auto behind = [&](SInt32 c, SInt32 sc) {
                    const SInt32 m = through(c, sc, f);
                    return EngineChannel(sc + (((m - sc) * h) >> kShift));
                };
                out = EnginePixel(EngineChannel(Screen(h, f)), behind(colour.red, s.red),
                                  behind(colour.green, s.green), behind(colour.blue, s.blue));
            }
            dst[x] = out;
        }
    }
}

ZKT_END_NAMESPACE
