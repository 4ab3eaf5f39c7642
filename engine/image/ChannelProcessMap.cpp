#include "ChannelProcessMap.h"

#include "PixWorld.h"
#include "PixWorldRows.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

ChannelProcessMap::ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering,
                                     bool useWholeImage)
    : ProcessMap(rows, columns, fieldRendering, useWholeImage, kProcessMapChannel) {
    // Nearest entries, halves away from zero, in exact integer arithmetic.
#if ZKT_IS_16BIT
    for (SInt32 v = 0; v < kMapEntries; ++v)
        fMapToChannel[v] = v * 32; // 1024 gives 0x8000
#else
    for (SInt32 i = 0; i < kChannelEntries; ++i)
        fChannelToMap[i] = (i * 2 * kMapFull + 255) / (2 * 255);
    for (SInt32 v = 0; v < kMapEntries; ++v)
        fMapToChannel[v] = (v * 2 * 255 + kMapFull) / (2 * kMapFull);
#endif
}

ChannelProcessMap::~ChannelProcessMap() = default;

namespace {

// Map row i from image row i - top (with an inset) or i; columns of the
// image land left columns further on. Reads and writes stay inside the
// image and the map.
template <class Weight>
void FillFromImage(ChannelProcessMap& map, const PixWorld& image, const ShortRect& inset,
                   Weight weight) {
    const bool hasInset =
        inset.top != 0 || inset.left != 0 || inset.bottom != 0 || inset.right != 0;
    const SInt32 rows = map.Height(), width = map.Width();
    const SInt32 imageWidth = image.Width();
    for (SInt32 i = 0; i < rows; ++i) {
        if (!map.IsLineUsed(i))
            continue;
        SInt32* dst = map.MapLineStart(i);
        if (!hasInset) {
            if (i >= image.Height())
                continue;
            const EnginePixel* src = image.LineStart(i);
            const SInt32 first = std::max<SInt32>(map.GetLineStart(i), 0);
            const SInt32 end = std::min({map.GetLineEnd(i), width, imageWidth});
            for (SInt32 x = first; x < end; ++x)
                dst[x] = weight(src[x]);
            continue;
        }
        const int64_t row = int64_t(i) - inset.top;
        if (i < inset.top || rows - i <= inset.bottom || row < 0 || row >= image.Height()) {
            map.ClearLine(i);
            continue;
        }
        const auto cut = [width](int64_t c) { return SInt32(std::clamp<int64_t>(c, 0, width)); };
        const int64_t left = inset.left;
        map.ClearLine(i, 0, cut(left));
        map.ClearLine(i, cut(imageWidth + left), cut(imageWidth + left + inset.right));
        const EnginePixel* src = image.LineStart(SInt32(row));
        const SInt32 first = SInt32(std::max<int64_t>(0, -left));
        const SInt32 end = SInt32(std::min<int64_t>(imageWidth, width - left));
        for (SInt32 x = first; x < end; ++x)
            dst[left + x] = weight(src[x]);
    }
}

} // namespace

void ChannelProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel) {
    MakeChannelMap(image, channel, ShortRect());
}

void ChannelProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel,
                                       const ShortRect& inset) {
    if (!pixrows::HasEnginePixels(image) || !IsValid())
        return;
    using namespace mapchannel;
    const auto fill = [&](auto weight) { FillFromImage(*this, image, inset, weight); };
    switch (channel) {
    case kMapChannelRed:
        fill([this](const EnginePixel& p) { return ChannelToMap(p.red); });
        break;
    case kMapChannelGreen:
        fill([this](const EnginePixel& p) { return ChannelToMap(p.green); });
        break;
    case kMapChannelBlue:
        fill([this](const EnginePixel& p) { return ChannelToMap(p.blue); });
        break;
    case kMapChannelAlpha:
        fill([this](const EnginePixel& p) { return ChannelToMap(p.alpha); });
        break;
    case kMapChannelLuminance:
        fill([this](const EnginePixel& p) { return ChannelToMap(UInt32(Luminance(p))); });
        break;
    // The saturation is made on the map's scale directly.
    case kMapChannelSaturation:
        fill([](const EnginePixel& p) { return Saturation(p); });
        break;
    case kMapChannelRedTimesAlpha:
        fill([this](const EnginePixel& p) {
            return ChannelToMap(UInt32(TimesAlpha(p.red, p.alpha)));
        });
        break;
    case kMapChannelGreenTimesAlpha:
        fill([this](const EnginePixel& p) {
            return ChannelToMap(UInt32(TimesAlpha(p.green, p.alpha)));
        });
        break;
    case kMapChannelBlueTimesAlpha:
        fill([this](const EnginePixel& p) {
            return ChannelToMap(UInt32(TimesAlpha(p.blue, p.alpha)));
        });
        break;
    case kMapChannelLuminanceTimesAlpha:
        fill([this](const EnginePixel& p) {
            return ChannelToMap(UInt32(TimesAlpha(Luminance(p), p.alpha)));
        });
        break;
    case kMapChannelInvertedLuminanceTimesAlpha:
        fill([this](const EnginePixel& p) {
            return kMapFull - ChannelToMap(UInt32(TimesAlpha(Luminance(p), p.alpha)));
        });
        break;
    case kMapChannelInvertedAlpha:
        fill([this](const EnginePixel& p) { return kMapFull - ChannelToMap(p.alpha); });
        break;
    default:
        break;
    }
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
    const int64_t dy = inset ? inset->top : 0;
    const int64_t dx = inset ? inset->left : 0;
    // Image rows and columns of the rectangle whose map place exists.
    const int64_t top = std::max<int64_t>({rect.top, 0, -dy});
    const int64_t bottom = std::min<int64_t>({rect.bottom, image.Height(), Height() - dy});
    const int64_t left = std::max<int64_t>({rect.left, 0, -dx});
    const int64_t right = std::min<int64_t>({rect.right, image.Width(), Width() - dx});
    for (int64_t y = top; y < bottom; ++y) {
        EnginePixel* dst = image.LineStart(SInt32(y));
        const SInt32* src = MapLineStart(SInt32(y + dy));
        for (int64_t x = left; x < right; ++x)
            dst[x].alpha = EngineChannel(MapToChannel(src[x + dx]));
    }
}

ZKT_END_NAMESPACE
