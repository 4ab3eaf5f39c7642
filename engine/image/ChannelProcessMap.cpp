/*
 * Builds maps of weights, full scale 1024, from image channels, and applies such maps to an
 * image's alpha. Lookup tables filled by each constructor convert between channel values and map
 * values. Filling picks the weight function for a channel once and then runs it over the used
 * rows, with an optional margin, mask or second image. Applying goes the other way: map values
 * become channel values or factors, over the area that the map, the image and a second map, where
 * given, share. Invalid maps and images that fail the pixel check end the work before anything is
 * written.
 */
#include "ChannelProcessMap.h"

#include "BandedMaps.h"

#include "PixWorld.h"
#include "PixWorldRows.h"
#include "ProcessMapRows.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

ChannelProcessMap::ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering,
                                     bool useWholeImage)
    : ProcessMap(rows, columns, fieldRendering, useWholeImage, kProcessMapChannel) {
    MakeTables();
}

ChannelProcessMap::ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering,
                                     bool useWholeImage, Host* host)
    : ProcessMap(rows, columns, fieldRendering, useWholeImage, kProcessMapChannel, host) {
    MakeTables();
}

ChannelProcessMap::ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering,
                                     bool useWholeImage, ToOverwrite)
    : ProcessMap(rows, columns, fieldRendering, useWholeImage, kProcessMapChannel, ToOverwrite{}) {
    MakeTables();
}

// The 16-bit build fills only the map-to-channel table, as one map step is worth exactly 32 there;
// the 8-bit build fills both, rounded.
void ChannelProcessMap::MakeTables() {
    // Nearest entries, halves away from zero, in exact integer arithmetic.
#if ZKT_IS_16BIT
    for (SInt32 v = 0; v < kMapEntries; ++v)
        fMapToChannel[v] = v * 32; // 1024 gives 0x8000
#else
    // Adding half the divisor rounds to nearest: 255 gives 522495 / 510 = 1024 and 128 gives
    // 262399 / 510 = 514.
    for (SInt32 i = 0; i < kChannelEntries; ++i)
        fChannelToMap[i] = (i * 2 * kMapFull + 255) / (2 * 255);
    // The half goes up: 512 gives 262144 / 2048 = 128, where the exact value is 127.5.
    for (SInt32 v = 0; v < kMapEntries; ++v)
        fMapToChannel[v] = (v * 2 * 255 + kMapFull) / (2 * kMapFull);
#endif
}

ChannelProcessMap::~ChannelProcessMap() = default;

namespace {

SInt32 LumaTimesAlphaWeight(const ChannelProcessMap& map, const EnginePixel& p) {
    using namespace mapchannel;
    return map.ChannelToMap(UInt32(TimesAlpha(Luminance(p), p.alpha)));
}

// Map row i from image row i - top (with an inset) or i; columns of the
// image land left columns further on. Reads and writes stay inside the
// image and the map.
// Rows in bands on host, or on the map's own host without one.
template <class Weight>
void FillFromImage(ChannelProcessMap& map, const PixWorld& image, const ShortRect& inset,
                   Weight weight, Host* host = nullptr) {
    // The two cases write differently: without an inset only the used columns are filled and rows
    // below the image keep their content, while with one the margins are cleared and all columns
    // the image reaches are filled.
    const bool hasInset =
        inset.top != 0 || inset.left != 0 || inset.bottom != 0 || inset.right != 0;
    const SInt32 rows = map.Height(), width = map.Width();
    const SInt32 imageWidth = image.Width();
    // Each call writes only map row i and reads the image, so the order in which bands run does
    // not matter.
    BandedRows(host ? host : map.GetContext(), rows, 0, [&](SInt32 i) {
        if (!map.IsLineUsed(i))
            return;
        SInt32* dst = map.MapLineStart(i);
        if (!hasInset) {
            if (i >= image.Height())
                return;
            const EnginePixel* src = image.LineStart(i);
            const SInt32 first = std::max<SInt32>(map.GetLineStart(i), 0);
            const SInt32 end = std::min({map.GetLineEnd(i), width, imageWidth});
            for (SInt32 x = first; x < end; ++x)
                dst[x] = weight(src[x]);
            return;
        }
        const int64_t row = int64_t(i) - inset.top;
        // Margin rows and rows the image does not reach go to ClearLine. With 100 map rows, top 10
        // and bottom 5, rows 0..9 and 95..99 are cleared and row 10 takes image row 0.
        if (i < inset.top || rows - i <= inset.bottom || row < 0 || row >= image.Height()) {
            map.ClearLine(i);
            return;
        }
        // Brings a column into the map's width, in 64 bits, before it is passed on; a negative
        // left inset thus gives an empty left margin.
        const auto cut = [width](int64_t c) { return SInt32(std::clamp<int64_t>(c, 0, width)); };
        const int64_t left = inset.left;
        map.ClearLine(i, 0, cut(left));
        // Only inset.right columns after the image are cleared; columns further right keep what
        // they held.
        map.ClearLine(i, cut(imageWidth + left), cut(imageWidth + left + inset.right));
        const EnginePixel* src = image.LineStart(SInt32(row));
        // With left = -3 the first three image columns fall outside the map, so copying starts at
        // image column 3, which lands at map column 0.
        const SInt32 first = SInt32(std::max<int64_t>(0, -left));
        const SInt32 end = SInt32(std::min<int64_t>(imageWidth, width - left));
        for (SInt32 x = first; x < end; ++x)
            dst[left + x] = weight(src[x]);
    });
}

// Calls use(weight) with the weight of the channel, a function from a pixel
// to its map value; false for a channel outside 0..11.
template <class Use>
bool WithChannelWeight(const ChannelProcessMap& map, ProcessMapChannel channel, Use use) {
    using namespace mapchannel;
    const ChannelProcessMap* m = &map;
    // The switch runs once per map, and use receives a different function type in each case, so
    // the pixel loop itself holds no test of the channel.
    switch (channel) {
    case kMapChannelRed:
        use([m](const EnginePixel& p) { return m->ChannelToMap(p.red); });
        return true;
    case kMapChannelGreen:
        use([m](const EnginePixel& p) { return m->ChannelToMap(p.green); });
        return true;
    case kMapChannelBlue:
        use([m](const EnginePixel& p) { return m->ChannelToMap(p.blue); });
        return true;
    case kMapChannelAlpha:
        use([m](const EnginePixel& p) { return m->ChannelToMap(p.alpha); });
        return true;
    case kMapChannelLuminance:
        use([m](const EnginePixel& p) { return m->ChannelToMap(UInt32(Luminance(p))); });
        return true;
    // Made on the map's scale directly: the channel table holds channel
    // values only.
    case kMapChannelSaturation:
        use([](const EnginePixel& p) { return Saturation(p); });
        return true;
    case kMapChannelRedTimesAlpha:
        use([m](const EnginePixel& p) {
            return m->ChannelToMap(UInt32(TimesAlpha(p.red, p.alpha)));
        });
        return true;
    case kMapChannelGreenTimesAlpha:
        use([m](const EnginePixel& p) {
            return m->ChannelToMap(UInt32(TimesAlpha(p.green, p.alpha)));
        });
        return true;
    case kMapChannelBlueTimesAlpha:
        use([m](const EnginePixel& p) {
            return m->ChannelToMap(UInt32(TimesAlpha(p.blue, p.alpha)));
        });
        return true;
    case kMapChannelLuminanceTimesAlpha:
        use([m](const EnginePixel& p) { return LumaTimesAlphaWeight(*m, p); });
        return true;
    case kMapChannelInvertedLuminanceTimesAlpha:
        use([m](const EnginePixel& p) {
            // The complement is taken after the alpha product, so a fully transparent pixel gets
            // the full weight 1024.
            return ChannelProcessMap::kMapFull - LumaTimesAlphaWeight(*m, p);
        });
        return true;
    case kMapChannelInvertedAlpha:
        use([m](const EnginePixel& p) {
            return ChannelProcessMap::kMapFull - m->ChannelToMap(p.alpha);
        });
        return true;
    // use is not called here, so a map asked for an unknown channel keeps its values.
    default:
        return false;
    }
}

// The used columns of a used row that lie inside the image (and the
// other limits given); empty when the row is not used or lies outside.
struct UsedSpan {
    SInt32 first, end;
};

UsedSpan UsedColumns(const ProcessMap& map, SInt32 row, SInt32 rows, SInt32 width) {
    if (!map.IsLineUsed(row) || row >= rows)
        return UsedSpan{0, 0};
    const SInt32 first = std::max<SInt32>(map.GetLineStart(row), 0);
    const SInt32 end = std::min({map.GetLineEnd(row), map.Width(), width});
    // Used columns 40..60 over an image 30 wide would end before they start; raising the end to
    // first turns that into an empty span.
    return UsedSpan{first, std::max(first, end)};
}

// value = f(first pixel, second pixel) over the used parts of the used rows
// that both images hold.
template <class F>
void FillFromTwoImages(ChannelProcessMap& map, const PixWorld& first, const PixWorld& second, F f) {
    if (!map.IsValid() || !pixrows::HasEnginePixels(first) || !pixrows::HasEnginePixels(second))
        return;
    const SInt32 rows = std::min(first.Height(), second.Height());
    const SInt32 width = std::min(first.Width(), second.Width());
    for (SInt32 i = 0; i < map.Height(); ++i) {
        const UsedSpan span = UsedColumns(map, i, rows, width);
        SInt32* dst = map.MapLineStart(i);
        const EnginePixel* a = first.LineStart(i);
        const EnginePixel* b = second.LineStart(i);
        // Both pixels are weighed as luminance times alpha, which matches the one channel the
        // callers let through.
        for (SInt32 x = span.first; x < span.end; ++x)
            dst[x] = f(LumaTimesAlphaWeight(map, a[x]), LumaTimesAlphaWeight(map, b[x]));
    }
}

} // namespace

void ChannelProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel) {
    MakeChannelMap(image, channel, ShortRect());
}

void MakeChannelMap(ChannelProcessMap& map, const PixWorld& image, ProcessMapChannel channel,
                    Host* host) {
    if (!pixrows::HasEnginePixels(image) || !map.IsValid())
        return;
    WithChannelWeight(map, channel,
                      [&](auto weight) { FillFromImage(map, image, ShortRect(), weight, host); });
}

void ChannelProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel,
                                       const ShortRect& inset) {
    if (!pixrows::HasEnginePixels(image) || !IsValid())
        return;
    WithChannelWeight(*this, channel,
                      [&](auto weight) { FillFromImage(*this, image, inset, weight); });
}

void ChannelProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel,
                                       Host* host) {
    if (!pixrows::HasEnginePixels(image) || !IsValid())
        return;
    const ShortRect none;
    WithChannelWeight(*this, channel, [&](auto weight) {
        FillFromImage(*this, image, none, weight, host);
    });
}

void ChannelProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel,
                                       const ProcessMap* mask) {
    if (mask == nullptr) {
        MakeChannelMap(image, channel);
        return;
    }
    // kMapChannelInvertedLuminanceTimesAlpha and channels numbered after it are refused here and
    // leave the map as it was, while the overloads without a mask accept the inverted channels.
    if (!pixrows::HasEnginePixels(image) || !IsValid() || !mask->IsValid() ||
        channel >= kMapChannelInvertedLuminanceTimesAlpha)
        return;
    // The mask limits the written area just as the image does: map pixels beyond either keep their
    // values rather than becoming 0.
    const SInt32 rows = std::min(image.Height(), mask->Height());
    const SInt32 width = std::min(image.Width(), mask->Width());
    WithChannelWeight(*this, channel, [&](auto weight) {
        MapRows(*this, 0, Height(), [&](SInt32 i) {
            const UsedSpan span = UsedColumns(*this, i, rows, width);
            SInt32* dst = MapLineStart(i);
            const EnginePixel* src = image.LineStart(i);
            const SInt32* m = mask->MapLineStart(i);
            // Both factors are on the 1024 scale, so the product is shifted back by 10: weight 512
            // under mask 512 gives 256.
            for (SInt32 x = span.first; x < span.end; ++x)
                dst[x] = SInt32((UInt32(weight(src[x])) * UInt32(m[x])) >> 10);
        });
    });
}

void ChannelProcessMap::MakeChannelDifferenceMap(const PixWorld& first, const PixWorld& second,
                                                 ProcessMapChannel channel) {
    if (channel != kMapChannelLuminanceTimesAlpha)
        return;
    // A centred difference: equal pixels give 512, 1024 against 0 gives 1024, and the reverse
    // gives 0, so weights of 0..1024 need no clamp afterwards.
    FillFromTwoImages(*this, first, second,
                      [](SInt32 a, SInt32 b) { return SInt32(UInt32(a + kMapFull - b) >> 1); });
}

void ChannelProcessMap::MakeChannelDarkerMap(const PixWorld& first, const PixWorld& second,
                                             ProcessMapChannel channel) {
    if (channel != kMapChannelLuminanceTimesAlpha)
        return;
    FillFromTwoImages(*this, first, second, [](SInt32 a, SInt32 b) { return std::min(a, b); });
}

void ChannelProcessMap::MakeChannelLighterMap(const PixWorld& first, const PixWorld& second,
                                              ProcessMapChannel channel) {
    if (channel != kMapChannelLuminanceTimesAlpha)
        return;
    FillFromTwoImages(*this, first, second, [](SInt32 a, SInt32 b) { return std::max(a, b); });
}

void ChannelProcessMap::SetAlpha(const PixWorld& image) const {
    SetAlpha(image, image.Box(), nullptr);
}

void ChannelProcessMap::SetAlphaWithInset(const PixWorld& image, const ShortRect& inset) const {
    SetAlpha(image, image.Box(), &inset);
}

void ChannelProcessMap::SetAlpha(const PixWorld& image, const ShortRect& rect,
                                 const ShortRect* inset) const {
    if (!pixrows::HasEnginePixels(image) || !IsValid())
        return;
    // Same direction as when a map is made with an inset: image row y belongs to map row y + dy,
    // so values return to the pixels they came from.
    const int64_t dy = inset ? inset->top : 0;
    const int64_t dx = inset ? inset->left : 0;
    // Image rows and columns of the rectangle whose map place exists.
    const int64_t top = std::max<int64_t>({rect.top, 0, -dy});
    // Height 100 with dy 10 allows image rows below 90; a negative dy instead raises the first row
    // to -dy, keeping y + dy at 0 or more.
    const int64_t bottom = std::min<int64_t>({rect.bottom, image.Height(), Height() - dy});
    const int64_t left = std::max<int64_t>({rect.left, 0, -dx});
    const int64_t right = std::min<int64_t>({rect.right, image.Width(), Width() - dx});
    // last is inclusive here while bottom is exclusive, hence the bottom - 1 in the direct call.
    // That call covers both an empty area, where the loop does nothing, and QueuedBands returning
    // false.
    auto rows = [&](int64_t first, int64_t last) {
        for (int64_t y = first; y <= last; ++y) {
            EnginePixel* dst = image.LineStart(SInt32(y));
            const SInt32* src = MapLineStart(SInt32(y + dy));
            for (int64_t x = left; x < right; ++x)
                dst[x].alpha = EngineChannel(MapToChannel(src[x + dx]));
        }
    };
    // Rows of their own: in bands on the map's host where it has one.
    if (bottom <= top ||
        !QueuedBands(GetContext(), SInt32(bottom - top),
                     [&](SInt32 first, SInt32 last) { rows(top + first, top + last); }))
        rows(top, bottom - 1);
}

void ChannelProcessMap::SetAlphaPreclipped(const PixWorld& image, const ShortRect& rect) const {
    // Held to the table all the same: a value outside 0..1024 would read
    // beyond it.
    SetAlpha(image, rect, nullptr);
}

namespace {

// alpha = f(alpha, this map's value, the other map's value) over the part
// of rect that the map, the image and the other map (when given) hold.
template <class F>
void ForEachAlpha(const ProcessMap& map, const ProcessMap* other, const PixWorld& image,
                  const ShortRect& rect, F f) {
    // A second map that is given but not valid stops the whole operation, so alpha is not changed
    // from one map alone.
    if (!map.IsValid() || !pixrows::HasEnginePixels(image) || (other && !other->IsValid()))
        return;
    SInt32 rows = std::min(map.Height(), image.Height());
    SInt32 width = std::min(map.Width(), image.Width());
    if (other) {
        rows = std::min(rows, other->Height());
        width = std::min(width, other->Width());
    }
    const SInt32 top = std::max<SInt32>(rect.top, 0), bottom = std::min<SInt32>(rect.bottom, rows);
    const SInt32 left = std::max<SInt32>(rect.left, 0);
    const SInt32 right = std::min<SInt32>(rect.right, width);
    for (SInt32 y = top; y < bottom; ++y) {
        EnginePixel* dst = image.LineStart(y);
        const SInt32* v = map.MapLineStart(y);
        // With no second map, o repeats the first map's row so that f can be called the same way;
        // the one-map callers ignore it.
        const SInt32* o = other ? other->MapLineStart(y) : v;
        // The result is narrowed to a channel without a check, so f must return a value in
        // 0..kEngineChannelMax.
        for (SInt32 x = left; x < right; ++x)
            dst[x].alpha = EngineChannel(f(SInt32(dst[x].alpha), v[x], o[x]));
    }
}

SInt32 MapLevel(SInt32 v) {
    return std::clamp<SInt32>(v, 0, ChannelProcessMap::kMapFull);
}

SInt32 AbsDifference(SInt32 a, SInt32 b) {
    return a > b ? a - b : b - a;
}

} // namespace

void ChannelProcessMap::SubtractFromAlpha(const PixWorld& image, const ShortRect& rect) const {
    ForEachAlpha(*this, nullptr, image, rect, [this](SInt32 alpha, SInt32 v, SInt32) {
        // An absolute difference, not a subtraction that stops at 0: alpha 100 with a map level of
        // 150 gives 50.
        return AbsDifference(alpha, MapToChannel(v));
    });
}

void ChannelProcessMap::SubtractAndSubtractFromAlpha(const ChannelProcessMap* other,
                                                     const PixWorld& image,
                                                     const ShortRect& rect) const {
    if (other == nullptr)
        return;
    ForEachAlpha(*this, other, image, rect, [this, other](SInt32 alpha, SInt32 v, SInt32 o) {
        const SInt32 d = MapToChannel(v) - other->MapToChannel(o);
        // Only pixels where this map is at least the other change. In 8 bits, levels 200 and 50
        // differ by 150, so alpha 100 becomes 50.
        return d >= 0 ? AbsDifference(alpha, d) : alpha;
    });
}

void ChannelProcessMap::SubtractAndAddToAlpha(const ChannelProcessMap* other, const PixWorld& image,
                                              const ShortRect& rect) const {
    if (other == nullptr)
        return;
    ForEachAlpha(*this, other, image, rect, [this, other](SInt32 alpha, SInt32 v, SInt32 o) {
        const SInt32 d = MapToChannel(v) - other->MapToChannel(o);
        // Where this map is lower, alpha stays; otherwise the sum stops at full scale, so 200 plus
        // 150 gives 255 in 8 bits.
        return d >= 0 ? std::min(alpha + d, kEngineChannelMax) : alpha;
    });
}

void ChannelProcessMap::MixAndSetAlpha(const ChannelProcessMap* other, const PixWorld& image,
                                       const ShortRect& rect) const {
    if (other == nullptr)
        return;
    ForEachAlpha(*this, other, image, rect, [this, other](SInt32, SInt32 v, SInt32 o) {
        // The old alpha is not used. The mean rounds down: 255 and 0 give 127.
        return (MapToChannel(v) + other->MapToChannel(o)) >> 1;
    });
}

void ChannelProcessMap::SubtractAndSetAlpha(const ChannelProcessMap* other, const PixWorld& image,
                                            const ShortRect& rect) const {
    if (other == nullptr)
        return;
    ForEachAlpha(*this, other, image, rect, [this, other](SInt32, SInt32 v, SInt32 o) {
        // A negative difference becomes 0, which keeps the result in the channel range; the old
        // alpha plays no part.
        return std::max(MapToChannel(v) - other->MapToChannel(o), 0);
    });
}

void ChannelProcessMap::ApplyToAlpha(const PixWorld& image, AlphaApplyMode mode,
                                     const ShortRect& rect) const {
    // Every mode holds the map value to 0..1024: outside it the products
    // would leave the channel range.
    constexpr SInt32 full = kEngineChannelMax;
    // Modes without a case, 16 among them, leave alpha as it is.
    switch (int(mode)) {
    case 6:
        // Scales alpha by the map: alpha 200 at map value 512 gives 100.
        ForEachAlpha(*this, nullptr, image, rect,
                     [](SInt32 alpha, SInt32 v, SInt32) { return (alpha * MapLevel(v)) >> 10; });
        break;
    case 7:
        // Scales the gap to full alpha by the inverted map, so the result never drops below the
        // old alpha: in 8 bits, 200 at 512 gives 255 - ((55 * 512) >> 10) = 228.
        ForEachAlpha(*this, nullptr, image, rect, [](SInt32 alpha, SInt32 v, SInt32) {
            return full - (((full - alpha) * (kMapFull - MapLevel(v))) >> 10);
        });
        break;
    case 8:
        ForEachAlpha(*this, nullptr, image, rect, [this](SInt32 alpha, SInt32 v, SInt32) {
            return AbsDifference(alpha, MapToChannel(v));
        });
        break;
    case 15:
    case 17:
        // Scales alpha by the inverted map: 200 at 256 gives (200 * 768) >> 10 = 150.
        ForEachAlpha(*this, nullptr, image, rect, [](SInt32 alpha, SInt32 v, SInt32) {
            return (alpha * (kMapFull - MapLevel(v))) >> 10;
        });
        break;
    default:
        break;
    }
}

void ChannelProcessMap::TranslateTo(const PixWorld& image) const {
    if (!IsValid() || !pixrows::HasEnginePixels(image))
        return;
    const SInt32 rows = std::min(Height(), image.Height());
    const SInt32 width = std::min(Width(), image.Width());
    for (SInt32 i = 0; i < rows; ++i) {
        const SInt32* v = MapLineStart(i);
        EnginePixel* dst = image.LineStart(i);
        for (SInt32 x = 0; x < width; ++x) {
            // One level goes to all three colours, so the map shows as opaque grey; image pixels
            // outside the shared area stay as they were.
            const EngineChannel g = EngineChannel(MapToChannel(v[x]));
            dst[x] = EnginePixel(EngineChannel(kEngineChannelMax), g, g, g);
        }
    }
}

void ChannelProcessMap::MaskPixMap(const PixWorld& source, const PixWorld& destination) const {
    if (!IsValid() || !pixrows::HasEnginePixels(source) || !pixrows::HasEnginePixels(destination))
        return;
    const SInt32 rows = std::min({Height(), source.Height(), destination.Height()});
    const SInt32 width = std::min({Width(), source.Width(), destination.Width()});
    for (SInt32 y = 0; y < rows; ++y) {
        const SInt32* v = MapLineStart(y);
        const EnginePixel* src = source.LineStart(y);
        EnginePixel* dst = destination.LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            // The pixel is copied before the destination is written, so source and destination may
            // be the same image; the colours go over unchanged and only alpha is scaled.
            EnginePixel p = src[x];
            // Held to 0..1024 so that the alpha stays in range.
            p.alpha = EngineChannel((SInt32(p.alpha) * MapLevel(v[x])) >> 10);
            dst[x] = p;
        }
    }
}

ZKT_END_NAMESPACE
