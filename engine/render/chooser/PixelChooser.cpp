#include "PixelChooser.h"

#include "image/PixWorld.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;

inline SInt32 MixChannel(SInt32 s, SInt32 e, long w, bool clamp) {
    long v = s + (((e - s) * w) >> 10);
    if (clamp)
        v = v < 0 ? 0 : v > kEngineChannelMax ? kEngineChannelMax : v;
    return SInt32(v);
}

// e moves from s by w / 1024 on all four channels; a weight outside
// 0..1024 extrapolates and is clamped to the channel.
void MixLineByAmount(const EnginePixel* s, EnginePixel* e, long count, long w) {
    const bool clamp = w < 0 || w > PixelChooser::kFullyChosen;
    for (long i = 0; i < count; ++i) {
        e[i].alpha = CV(MixChannel(s[i].alpha, e[i].alpha, w, clamp));
        e[i].red = CV(MixChannel(s[i].red, e[i].red, w, clamp));
        e[i].green = CV(MixChannel(s[i].green, e[i].green, w, clamp));
        e[i].blue = CV(MixChannel(s[i].blue, e[i].blue, w, clamp));
    }
}

} // namespace

PixelChooser::PixelChooser(unsigned char fieldRendering, PcParms parms, const PixWorld& source,
                           Host* host, float amountPercent, AESplineRenderer* spline)
    : fFieldRendering(fieldRendering), fParms(parms), fSource(&source), fHost(host),
      fAmountPercent(amountPercent), fSpline(spline), fWidth(std::max<SInt32>(source.Width(), 0)),
      fHeight(std::max<SInt32>(source.Height(), 0)), fLineFlags(size_t(fWidth)),
      fUniformLine(size_t(fWidth), kFullyChosen) {
    fChooseAll = parms.mode == PcParms::kChooseAll;
    fValid = fChooseAll;
}

PixelChooser::~PixelChooser() = default;

void PixelChooser::MakePixelChooserMap(bool, ChannelProcessMap*) {
    // Choose-all makes no map.
}

long* PixelChooser::GetMapLine(long row) {
    if (row < 0 || row >= fHeight || fUniformLine.empty())
        return nullptr;
    return fUniformLine.data();
}

void PixelChooser::MakeLineFlags(const EnginePixel*) {
    // The selections built so far are uniform: every pixel has the blend
    // of the mode (none for choose-none, fully chosen otherwise).
    const unsigned char flag = fParms.mode == PcParms::kChooseNone ? 0 : 1;
    std::fill(fLineFlags.begin(), fLineFlags.end(), flag);
}

void PixelChooser::MixLine(const EnginePixel* src, EnginePixel* dst, long row) {
    if (fChooseAll)
        return;
    const long* map = GetMapLine(row);
    if (!map)
        return;
    for (long x = 0; x < fWidth; ++x) {
        const long m = map[x];
        dst[x].alpha = CV(MixChannel(src[x].alpha, dst[x].alpha, m, false));
        dst[x].red = CV(MixChannel(src[x].red, dst[x].red, m, false));
        dst[x].green = CV(MixChannel(src[x].green, dst[x].green, m, false));
        dst[x].blue = CV(MixChannel(src[x].blue, dst[x].blue, m, false));
    }
}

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
            MixLineByAmount(s, d, width, kFullyChosen - amount);
            continue;
        }
        const long* map = GetMapLine(y);
        for (SInt32 x = 0; x < width; ++x) {
            const long w = (map[x] * (kFullyChosen - amount)) >> 10;
            MixLineByAmount(s + x, d + x, 1, w);
        }
    }
}

void PixelChooser::ScaleProcessMap(bool, ChannelProcessMap*) {
    // A choose-all selection scales by 1.
}

ZKT_END_NAMESPACE
