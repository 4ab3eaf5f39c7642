#include "PixelChooser.h"

#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;

inline SInt32 MixChannel(SInt32 s, SInt32 e, SInt32 w, bool clamp) {
    SInt32 v = s + ((e - s) * w >> 10);
    if (clamp)
        v = v < 0 ? 0 : v > kEngineChannelMax ? kEngineChannelMax : v;
    return v;
}

} // namespace

void MixPixel(EnginePixel* out, const EnginePixel* e, const EnginePixel* s, SInt32 w) {
    out->alpha = CV(MixChannel(s->alpha, e->alpha, w, false));
    out->red = CV(MixChannel(s->red, e->red, w, false));
    out->green = CV(MixChannel(s->green, e->green, w, false));
    out->blue = CV(MixChannel(s->blue, e->blue, w, false));
}

void MixLineByAmount(const EnginePixel* s, EnginePixel* e, long count, SInt32 w) {
    const bool clamp = w < 0 || w > PixelChooser::kFullyChosen;
    for (long i = 0; i < count; ++i) {
        e[i].alpha = CV(MixChannel(s[i].alpha, e[i].alpha, w, clamp));
        e[i].red = CV(MixChannel(s[i].red, e[i].red, w, clamp));
        e[i].green = CV(MixChannel(s[i].green, e[i].green, w, clamp));
        e[i].blue = CV(MixChannel(s[i].blue, e[i].blue, w, clamp));
    }
}

void MixLineRGBByAmount(const EnginePixel* s, EnginePixel* e, long count, SInt32 w) {
    for (long i = 0; i < count; ++i) {
        e[i].red = CV(MixChannel(s[i].red, e[i].red, w, false));
        e[i].green = CV(MixChannel(s[i].green, e[i].green, w, false));
        e[i].blue = CV(MixChannel(s[i].blue, e[i].blue, w, false));
    }
}

void PixelChooser::MakePixelChooserMap(bool extend, ChannelProcessMap* map) {
    if (fMode == PcParms::kChooseAll || fMode == PcParms::kChooseNone)
        return;
    fMapBuilding = true;
    if (!map) {
        if (!fMap)
            fMap = std::make_unique<ChannelProcessMap>(
                fHeight + (extend ? 1 : 0), fWidth + (extend ? 1 : 0), fFieldRendering != 0, true);
        map = fMap.get();
    }
    for (SInt32 y = 0; y < fHeight; ++y)
        MakeLineBlends(y, map->MapLineStart(y), extend);
    if (extend && fHeight > 0)
        std::copy_n(map->MapLineStart(fHeight - 1), fWidth + 1, map->MapLineStart(fHeight));
    fMapMade = true;
    fMapBuilding = false;
    fChooseAll = false;
}

void PixelChooser::MakeProcessMap(bool, ChannelProcessMap*) {}
void PixelChooser::ScaleProcessMap(bool, ChannelProcessMap*) {}
void PixelChooser::BlurPixelChooserMap(float) {}
void PixelChooser::BlurPixelChooserMap(ChannelProcessMap*) {}
void PixelChooser::ChokePixelChooserMap(ChannelProcessMap*) {}
void PixelChooser::ScaleArrayFromMap(SInt32*, long) const {}
void PixelChooser::ScaleArrayFromMap(UInt32*, long) const {}

SInt32* PixelChooser::GetMapLine(long row) {
    if (row < 0 || row >= fHeight)
        return nullptr;
    if (fMapMade && fMap)
        return fMap->MapLineStart(SInt32(row));
    if (fChooseAll)
        return fUniformLine.data();
    return nullptr;
}

SInt32 PixelChooser::GetMapValue(long row, long column) {
    const SInt32* line = GetMapLine(row);
    return line && column >= 0 && column < fWidth ? line[column] : 0;
}

void PixelChooser::GetBoundingRectangle(ShortRect& rect) const {
    rect = ShortRect(SInt16(fWidth), SInt16(fHeight));
}

void PixelChooser::MakeUnDistortionMap(SInt32*, long, long) {}
void PixelChooser::MixLineBlends(const SInt32*, const SInt32*, SInt32*) const {}

void PixelChooser::MixLine(const EnginePixel* src, EnginePixel* dst, long line) {
    if (fChooseAll)
        return;
    if (!fMapMade && !fMapBuilding)
        MakePixelChooserMap(false, nullptr);
    const SInt32* map = GetMapLine(line);
    if (!map)
        return;
    for (SInt32 x = 0; x < fWidth; ++x)
        MixPixel(dst + x, dst + x, src + x, map[x]);
}

void PixelChooser::MixLineNormalize(const EnginePixel*, EnginePixel*, long, long) {}
void PixelChooser::MixPixMaps(const PixWorld&, const PixWorld&) {}

void PixelChooser::MixPixMaps(const PixWorld& source, const PixWorld& destination, float mix) {
    const long amount = long(mix * 4.0f);
    if (!source.Valid() || !destination.Valid())
        return;
    if (fChooseAll && amount == 0)
        return;
    if (amount == kFullyChosen) {
        source.CopyTo(destination, nullptr);
        return;
    }
    const SInt32 rows = std::min({fHeight, source.Height(), destination.Height()});
    const SInt32 width = std::min({fWidth, source.Width(), destination.Width()});
    for (SInt32 y = 0; y < rows; ++y) {
        const EnginePixel* s = source.LineStart(y);
        EnginePixel* d = destination.LineStart(y);
        if (fChooseAll) {
            MixLineByAmount(s, d, width, SInt32(kFullyChosen - amount));
            continue;
        }
        const SInt32* map = GetMapLine(y);
        if (!map)
            continue;
        for (SInt32 x = 0; x < width; ++x)
            MixLineByAmount(s + x, d + x, 1, SInt32((map[x] * (kFullyChosen - amount)) >> 10));
    }
}

void PixelChooser::MixPixMapsNormalize(const PixWorld&, const PixWorld&, long) {}
void PixelChooser::MixFinalPixMaps(const PixWorld&, const PixWorld&, float) {}
void PixelChooser::MixFinalPixMapsNormalize(const PixWorld&, const PixWorld&, long) {}
void PixelChooser::MixFinalRGBPixMaps(const PixWorld&, const PixWorld&, float) {}
void PixelChooser::MixFinalRGBPixMapsNormalize(const PixWorld&, const PixWorld&, long) {}
void PixelChooser::MakeOutputMask(const PixWorld&) {}
void PixelChooser::MulitplyOutputMask(const PixWorld&) {}

void MakeMaskFromPixelChoosers(PixelChooser**, long, const PixWorld&) {}
void MakeAlphaFromPixelChoosers(PixelChooser**, long, const PixWorld&, const PixWorld&,
                                AlphaApplyMode, float) {}

ZKT_END_NAMESPACE
