/*
 * Maps the tone of each pixel, read from a chosen channel, to a blend of tone stops, where a stop
 * is a plain colour or one of two layer images. MultiToneMix builds the filter, fills its tables
 * with MakeMultiToneLookup and only then runs the blend, whose lines read those tables. With no
 * layer stop the table lookup of PixelFilter is enough. Otherwise each table entry also has a mode
 * and a weight, and MixTonePixel uses them to bring in the layer pixels.
 */
#include "MultiTone.h"

#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull = kEngineChannelMax;
#if ZKT_IS_16BIT
// The scale is 1 shifted left by kWeightShift, so a layer at full weight comes through the shift
// unchanged.
constexpr SInt32 kWeightScale = 32768;
constexpr int kWeightShift = 15;
// Channel values between neighbouring table entries: with a step of 8, entry 4096 stands for
// 32768.
constexpr double kEntryStep = 8.0;
#else
constexpr SInt32 kWeightScale = 256;
constexpr int kWeightShift = 8;
constexpr double kEntryStep = 1.0;
#endif

bool IsLayer(UInt8 kind) {
    return kind == eToneLayer1 || kind == eToneLayer2;
}

// trunc(v), kept on the channel.
PixelFilter::TableEntry Entry(double v) {
    if (!(v > 0.0))
        return 0;
    return PixelFilter::TableEntry(v >= kFull ? kFull : SInt32(v));
}

// A layer may be larger than the destination; only its top left part of the destination's size is
// read.
bool Covers(const PixWorld& layer, const PixWorld& dst) {
    return layer.Valid() && layer.Width() >= dst.Width() && layer.Height() >= dst.Height();
}

} // namespace

MultiToneFilterRender::MultiToneFilterRender(const PixWorld& src, const PixWorld& dst,
                                             const PixWorld& mask, PixelChooser& chooser,
                                             InputChannelChoice input, const PixWorld* layer1,
                                             const PixWorld* layer2, const UInt8 kinds[kToneCount])
    : PixelFilter(src, dst, mask, 0.0f, 1000, chooser, 0, input), fLayer1(layer1), fLayer2(layer2),
      fInputChoice(input) {
    // Settled here because MakeMultiToneLookup and LookupLine both depend on it, so the table must
    // later be made from the same kinds.
    for (int t = 0; t < kToneCount; ++t)
        fUsesLayers = fUsesLayers || IsLayer(kinds[t]);
}

MultiToneFilterRender::~MultiToneFilterRender() = default;

void MultiToneFilterRender::MakeMultiToneLookup(const EnginePixel colours[kToneCount],
                                                const UInt8 kinds[kToneCount],
                                                const float levels[kToneCount]) {
    // An off tone drops out; its neighbours span the gap.
    EnginePixel tone[kToneCount];
    UInt8 kind[kToneCount];
    double level[kToneCount];
    int n = 0;
    for (int t = 0; t < kToneCount; ++t)
        if (kinds[t] != eToneOff) {
            tone[n] = colours[t];
            kind[n] = kinds[t];
            level[n] = levels[t];
            ++n;
        }
    // With all tones off, one default pixel at level 0 stands in, so that the loop below has a
    // tone to read.
    if (n == 0) {
        tone[0] = EnginePixel();
        kind[0] = eToneColour;
        level[0] = 0.0;
        n = 1;
    }
    for (int i = 0; i < kTableSize; ++i) {
        const double x = kEntryStep * i;
        // The segment that ends at or beyond x (the last above the top).
        int k = 1;
        // With levels 0, 128 and 255, x = 100 stays at k = 1 and x = 200 moves on to k = 2. The
        // bound on k keeps values above the top level in the last segment.
        while (k < n - 1 && !(x <= level[k]))
            ++k;
        // A lone tone, or a segment whose levels do not rise, uses the last tone by itself; d = 1
        // then also keeps the divisions below away from zero.
        const bool single = n < 2 || !(level[k] > level[k - 1]);
        const EnginePixel& lo = tone[single ? n - 1 : k - 1];
        const EnginePixel& hi = tone[single ? n - 1 : k];
        const UInt8 kLo = single ? kind[n - 1] : kind[k - 1];
        const UInt8 kHi = single ? kind[n - 1] : kind[k];
        const double d = single ? 1.0 : level[k] - level[k - 1];
        // The clamp holds the end tones beyond the first and last levels. Between levels 0 and
        // 128, x = 64 gives u = 64 and d = 128, half of each tone.
        const double u = single ? 1.0 : std::clamp(x - level[k - 1], 0.0, d);
        fMode[i] = eTableColour;
        fWeight[i] = 0;
        // Two colours can be blended fully in advance, so the pixel pass only copies the entry.
        if (!fUsesLayers || (kLo == eToneColour && kHi == eToneColour)) {
            fRed[i] = Entry((hi.red * u + lo.red * (d - u)) / d);
            fGreen[i] = Entry((hi.green * u + lo.green * (d - u)) / d);
            fBlue[i] = Entry((hi.blue * u + lo.blue * (d - u)) / d);
            continue;
        }
        // The upper tone's share on the weight scale: halfway is 128 of 256.
        const SInt32 w = SInt32(u * kWeightScale / d);
        fRed[i] = fGreen[i] = fBlue[i] = 0;
        if (kLo == eToneColour) {
            // The colour's own share; the layer's is added per pixel.
            const double rest = level[k] - x;
            fRed[i] = Entry(lo.red * rest / d);
            fGreen[i] = Entry(lo.green * rest / d);
            fBlue[i] = Entry(lo.blue * rest / d);
            fMode[i] = kHi == eToneLayer1 ? eLayer1PlusColour : eLayer2PlusColour;
            fWeight[i] = w;
        } else if (kHi == eToneColour) {
            fRed[i] = Entry(hi.red * u / d);
            fGreen[i] = Entry(hi.green * u / d);
            fBlue[i] = Entry(hi.blue * u / d);
            fMode[i] = kLo == eToneLayer1 ? eLayer1PlusColour : eLayer2PlusColour;
            // The layer is the lower tone here, so it gets what the colour leaves: with w = 64 of
            // 256 the layer weighs 192.
            fWeight[i] = kWeightScale - w;
        } else if (kLo == kHi) {
            // The same layer at both ends needs no weight, as the pixel is taken whole.
            fMode[i] = kLo == eToneLayer1 ? eLayer1 : eLayer2;
        } else {
            fMode[i] = eLayer1OverLayer2;
            // The weight is layer 1's share whichever end it sits at, because MixTonePixel blends
            // from layer 2 toward layer 1.
            fWeight[i] = kLo == eToneLayer1 ? kWeightScale - w : w;
        }
    }
}

// The row number is needed to find the matching layer lines; the colour-only path has no use for
// it.
void MultiToneFilterRender::LookupLine(const EnginePixel* src, EnginePixel* dst, long row) {
    if (fUsesLayers)
        LookupLayerLine(src, dst, row);
    else
        PixelFilter::LookupLine(src, dst);
}

// Without a row there is no layer line to read, so this form uses the colour tables alone.
void MultiToneFilterRender::LookupLine(const EnginePixel* src, EnginePixel* dst) {
    PixelFilter::LookupLine(src, dst);
}

// Turns a pixel into its table index by the same input choice the filter was built with. A choice
// not listed reads entry 0's tone for the whole image.
SInt32 MultiToneFilterRender::EntryIndex(const EnginePixel& p) const {
    SInt32 v = 0;
    switch (fInputChoice) {
    case eInputLuma:
        v = LumaOf(p);
        break;
    case eInputRed:
        v = p.red;
        break;
    case eInputGreen:
        v = p.green;
        break;
    case eInputBlue:
        v = p.blue;
        break;
    case eInputInvertedLuma:
        v = kFull - LumaOf(p);
        break;
    case eInputInvertedRed:
        v = kFull - p.red;
        break;
    case eInputInvertedGreen:
        v = kFull - p.green;
        break;
    case eInputInvertedBlue:
        v = kFull - p.blue;
        break;
    default:
        break;
    }
    // The clamp comes before Index so that a channel value above full cannot reach past the table.
    return Index(std::clamp<SInt32>(v, 0, kFull));
}

void MultiToneFilterRender::LookupLayerLine(const EnginePixel* src, EnginePixel* dst, long row) {
    // Both layers must be set and have this row, which MultiToneMix ensures by putting the source
    // in place of a layer that is too small.
    const EnginePixel* one = fLayer1->LineStart(SInt32(row));
    const EnginePixel* two = fLayer2->LineStart(SInt32(row));
    for (SInt32 x = 0; x < fWidth; ++x) {
        MixTonePixel(EntryIndex(src[x]), dst[x], one[x], two[x]);
        // Set after the mix because the whole-layer modes copy the layer's alpha along with its
        // colour.
        dst[x].alpha = src[x].alpha;
    }
}

void MultiToneFilterRender::MixTonePixel(SInt32 index, EnginePixel& dst, const EnginePixel& layer1,
                                         const EnginePixel& layer2) const {
    const SInt32 w = fWeight[index];
    auto plus = [&](const EnginePixel& layer) {
        auto channel = [&](UInt32 c, UInt32 entry) {
            // The weighted layer plus the colour share already in the table: 8-bit 200 at weight
            // 128 gives 100, and an entry of 50 makes 150. The sum is capped at full. At 16 bits
            // the product is at most 2 to the 30th for in-range channels, which fits.
            return EngineChannel(
                std::min<UInt32>(((c * UInt32(w)) >> kWeightShift) + entry, UInt32(kFull)));
        };
        dst.red = channel(layer.red, fRed[index]);
        dst.green = channel(layer.green, fGreen[index]);
        dst.blue = channel(layer.blue, fBlue[index]);
    };
    switch (fMode[index]) {
    case eTableColour:
        dst.red = EngineChannel(fRed[index]);
        dst.green = EngineChannel(fGreen[index]);
        dst.blue = EngineChannel(fBlue[index]);
        break;
    case eLayer1:
        dst = layer1;
        break;
    case eLayer2:
        dst = layer2;
        break;
    case eLayer1PlusColour:
        plus(layer1);
        break;
    case eLayer2PlusColour:
        plus(layer2);
        break;
    case eLayer1OverLayer2: {
        // Signed difference, arithmetic shift.
        auto blend = [&](SInt32 a, SInt32 b) {
            // With a = 100, b = 200 and w = 64 of 256 the difference of -100 becomes -25, giving
            // 175. Weight 0 gives b and full weight gives a.
            return EngineChannel(b + SInt32((SInt64(a - b) * w) >> kWeightShift));
        };
        dst.red = blend(layer1.red, layer2.red);
        dst.green = blend(layer1.green, layer2.green);
        dst.blue = blend(layer1.blue, layer2.blue);
        break;
    }
    default:
        break;
    }
}

void MultiToneMix(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                  PcParms parms, const EnginePixel colours[kToneCount],
                  const UInt8 kinds[kToneCount], const float levels[kToneCount],
                  const PixWorld& layer1, const PixWorld& layer2, InputChannelChoice input,
                  OutputChannelChoice output, unsigned char fieldRendering) {
    PixelChooser chooser(fieldRendering, parms, src, nullptr, 100.0f, nullptr);
    if (!chooser)
        return;
    // The line pass reads the layers along the destination's rows.
    const PixWorld* one = Covers(layer1, dst) ? &layer1 : &src;
    // The source stands in for a layer that does not cover the destination, so the filter gets a
    // usable pointer in either case.
    const PixWorld* two = Covers(layer2, dst) ? &layer2 : &src;
    MultiToneFilterRender filter(src, dst, mask, chooser, input, one, two, kinds);
    if (!filter)
        return;
    // Its lines read only the tables and the layers.
    filter.SetBandedRows();
    // The tables must be complete before DoitBlend starts, since the banded rows read them without
    // further set-up. The kinds are the ones the constructor saw.
    filter.MakeMultiToneLookup(colours, kinds, levels);
    filter.DoitBlend(host);
    // This pass works on the finished blend, so it has to follow DoitBlend; an RGB output needs no
    // second pass.
    if (output != eOutputRGB) {
        ChannelMixer mixer(src, dst, mask, output);
        mixer.CopySource(chooser);
    }
}

ZKT_END_NAMESPACE
