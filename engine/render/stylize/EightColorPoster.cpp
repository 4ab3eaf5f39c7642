/*
 * Reduces an image to at most eight colours chosen by three channel thresholds, with optional soft
 * transitions between them. The constructor turns the settings into clamped weights, mode flags,
 * thresholds and lookup tables, and nothing changes these afterwards, so the row bands can share
 * them without locking. Render feeds either the source or a blurred copy to MakePoster, which
 * writes the destination; the later blurs and the choosers then work on that result. With
 * softening, the tables give three fractions of 0..256, GetMixValues turns them into eight corner
 * weights, and one of the mixers makes the pixel from those.
 */
#include "EightColorPoster.h"

#include "image/BlurAlpha.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/BlurSomePixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

using Wide = UInt64;

// The 8-bit value a channel is sorted and softened by.
inline long Index8(EngineChannel c) {
#if ZKT_IS_16BIT
    return Channel16To8(c);
#else
    return c;
#endif
}

// Above the result in the build's scale exactly when the 8-bit value is
// above the threshold.
long ChannelThreshold(long t) {
#if ZKT_IS_16BIT
    // At 255 no 8-bit value lies above the threshold, so the limit becomes the channel maximum;
    // below 0 every value does, hence -1.
    if (t >= 255)
        return kEngineChannelMax;
    if (t < 0)
        return -1;
    // A threshold of 127 gives 16383, so 16384 (128 * 128) is the first channel value above it.
    return (t + 1) * 128 - 1;
#else
    return t;
#endif
}

// Weight 256 gives q exactly and 0 gives s. From s = 100 to q = 200 at weight 128 the result is
// 100 + (12800 >> 8) = 150. Weights must stay within 0..256, or the result leaves the range
// between s and q.
inline EngineChannel Toward(long s, long q, long weight) {
    return EngineChannel(s + (((q - s) * weight) >> 8));
}

// q toward s by the poster weight: colour only (alpha from s), or all four.
inline void TowardSourceColor(EnginePixel& q, const EnginePixel& s, long weight) {
    // Weight 256 would leave the colour as it is, so the arithmetic is skipped; the alpha is still
    // taken from s.
    if (weight <= 255) {
        q.red = Toward(s.red, q.red, weight);
        q.green = Toward(s.green, q.green, weight);
        q.blue = Toward(s.blue, q.blue, weight);
    }
    q.alpha = s.alpha;
}
inline void TowardSourceAll(EnginePixel& q, const EnginePixel& s, long weight) {
    if (weight > 255)
        return;
    q.alpha = Toward(s.alpha, q.alpha, weight);
    q.red = Toward(s.red, q.red, weight);
    q.green = Toward(s.green, q.green, weight);
    q.blue = Toward(s.blue, q.blue, weight);
}

// The colour stays under the zero alpha, so a later step toward the source changes nothing but
// alpha, and a blend with this pixel brings in no foreign colour.
inline EnginePixel Cleared(const EnginePixel& s) {
    EnginePixel p = s;
    p.alpha = 0;
    return p;
}

// With each fraction at 0 or 256 a single corner holds the whole weight, so its colour can be used
// exactly, without multiplying and dividing.
inline bool OnCorner(long r, long g, long b) {
    return (r == 0 || r == 256) && (g == 0 || g == 256) && (b == 0 || b == 256);
}
// Red counts 1, green 2 and blue 4, so (256, 0, 256) is corner 5. ComputePosterIndex and the order
// of weights in GetMixValues use the same numbering; all three must change together.
inline long CornerOf(long r, long g, long b) {
    return (r != 0 ? 1 : 0) + (g != 0 ? 2 : 0) + (b != 0 ? 4 : 0);
}

} // namespace

// The images and choosers are kept as pointers, so they must outlive the call to Render; the
// settings are copied and may go once the constructor returns.
EightColorPoster::EightColorPoster(Host* host, const PixWorld& source, const PixWorld& destination,
                                   const PixWorld& background,
                                   const EightColorPosterDataBlock& settings,
                                   PixelChooser** choosers, long count)
    : HostDependent(host), fSource(&source), fDestination(&destination), fBackground(&background),
      fHeight(source.Height()), fWidth(source.Width()), fPixelChooserMix(settings.pixelChooserMix),
      fPreBlur(settings.preBlur), fPostBlur(settings.postBlur), fSoften(settings.soften),
      fSoftSpan(2 * settings.soften), fAlphaBlur(settings.alphaBlur),
      fHardTransparency(settings.hardTransparency) {
    for (int i = 0; i < 8; ++i) {
        fColors[i] = EnginePixel(settings.colors[i]);
        // Levels beyond 0..256 would push channels out of their range.
        const long level = std::clamp(settings.mixLevels[i], 0L, 256L);
        // The level is the source's share and the weight is the poster's: level 64 leaves weight
        // 192.
        fPosterWeights[i] = 256 - level;
        fModes[i] = settings.modes[i];
        if (level != 0)
            fAnyMixLevel = true;
        if (fModes[i] != ePosterColor)
            fAllModesColor = false;
        if (fModes[i] == ePosterBackground)
            fAnyBackground = true;
    }
    // The 8-bit thresholds are kept for building the soft tables, while the hard comparison uses
    // the copies on the channel's own scale.
    fThresholds[0] = settings.redThreshold;
    fThresholds[1] = settings.greenThreshold;
    fThresholds[2] = settings.blueThreshold;
    for (int c = 0; c < 3; ++c)
        fChannelThresholds[c] = ChannelThreshold(fThresholds[c]);
    // Choosers beyond kMaxPixelChoosers are ignored. Null entries are stored and counted too,
    // which is why Render tests each one.
    if (choosers != nullptr)
        for (long i = 0; i < count && fChooserCount < kMaxPixelChoosers; ++i)
            fChoosers[fChooserCount++] = choosers[i];
    // A width of 0 selects the hard path in MakePoster, which never reads the tables; it would
    // also make the span that ComputeMixLookup divides by zero.
    if (fSoften != 0) {
        for (int c = 0; c < 3; ++c) {
            fLower[c] = std::max(fThresholds[c] - fSoften, 0L);
            fUpper[c] = std::min(fThresholds[c] + fSoften, 255L);
            for (long v = 0; v < 256; ++v)
                fSoftTables[c][v] = ComputeMixLookup(v, fLower[c], fUpper[c]);
        }
    }
}

// Threshold 127 with soften 20 has limits 107 and 147 and span 40, so v = 127 gives 20 * 256 / 40
// = 128, an even mix. Values at or beyond the limits give exactly 0 or 256, which is what lets
// OnCorner recognise them.
long EightColorPoster::ComputeMixLookup(long v, long lower, long upper) const {
    if (v <= lower)
        return 0;
    if (v >= upper)
        return 256;
    // The span stays twice the soften width where the limits were cut.
    return ((v - lower) * 256) / fSoftSpan;
}

// Each weight is a product of three fractions, and the eight sum to 256 cubed, 16777216, which
// fits 32 bits. For (64, 128, 0) corners 0 and 2 get 6291456 each, corners 1 and 3 get 2097152
// each, and the rest 0.
void EightColorPoster::GetMixValues(unsigned long* w, long r, long g, long b) {
    const unsigned long R = r, G = g, B = b, r1 = 256 - r, g1 = 256 - g, b1 = 256 - b;
    w[0] = r1 * g1 * b1;
    w[1] = R * g1 * b1;
    w[2] = r1 * G * b1;
    w[3] = R * G * b1;
    w[4] = r1 * g1 * B;
    w[5] = R * g1 * B;
    w[6] = r1 * G * B;
    w[7] = R * G * B;
}

// The comparison is strict, so a channel equal to its threshold counts as the lower side.
void EightColorPoster::ComputePosterIndex(const EnginePixel* p, long& corner) const {
    corner = (long(p->red) > fChannelThresholds[0] ? 1 : 0) +
             (long(p->green) > fChannelThresholds[1] ? 2 : 0) +
             (long(p->blue) > fChannelThresholds[2] ? 4 : 0);
}

// Dividing by the sum of the weights actually passed, not by a fixed 65536, makes up for the bits
// the callers shift away: eight equal colours come back unchanged. Alpha is not set here and is
// left to the caller.
EnginePixel EightColorPoster::MixedColor(const unsigned long* w, unsigned long total) const {
    Wide r = 0, g = 0, b = 0;
    for (int i = 0; i < 8; ++i) {
        r += Wide(w[i]) * fColors[i].red;
        g += Wide(w[i]) * fColors[i].green;
        b += Wide(w[i]) * fColors[i].blue;
    }
    EnginePixel q;
    if (total == 0)
        total = 1;
    q.red = EngineChannel(r / total);
    q.green = EngineChannel(g / total);
    q.blue = EngineChannel(b / total);
    return q;
}

// A corner copies the colour's alpha as well, while a mix leaves the alpha of q untouched, so the
// caller has to set alpha after either.
void EightColorPoster::MixEightColors(EnginePixel* q, long r, long g, long b) const {
    if (OnCorner(r, g, b)) {
        *q = fColors[CornerOf(r, g, b)];
        return;
    }
    unsigned long w[8];
    GetMixValues(w, r, g, b);
    unsigned long total = 0;
    // The shift is done inside the sum so that the total matches the truncated weights.
    for (unsigned long& v : w)
        total += (v >>= 8);
    const EnginePixel c = MixedColor(w, total);
    q->red = c.red;
    q->green = c.green;
    q->blue = c.blue;
}

// Alongside the colour it averages the corners' poster weights by the same trilinear weights: an
// even mix of corners with 256 and 128 answers 192. As in MixEightColors, alpha is the caller's to
// set.
void EightColorPoster::MixEightColorsAndMixLevels(EnginePixel* q, unsigned long& weight, long r,
                                                  long g, long b) const {
    if (OnCorner(r, g, b)) {
        const long c = CornerOf(r, g, b);
        *q = fColors[c];
        weight = fPosterWeights[c];
        return;
    }
    unsigned long w[8];
    GetMixValues(w, r, g, b);
    unsigned long total = 0;
    Wide level = 0;
    for (int i = 0; i < 8; ++i) {
        w[i] >>= 8;
        total += w[i];
        level += Wide(w[i]) * Wide(fPosterWeights[i]);
    }
    const EnginePixel c = MixedColor(w, total);
    q->red = c.red;
    q->green = c.green;
    q->blue = c.blue;
    // The total cannot be 0 here: the eight weights sum to 16777216, so the largest is at least
    // 2097152 and still 8192 after the shift.
    weight = static_cast<unsigned long>(level / total);
}

// No trilinear weights are needed when one corner holds the whole pixel. A colour corner moves
// only its colour toward the source, since it already has the source's alpha; the other two modes
// can change alpha, so they move all four channels.
unsigned long EightColorPoster::CornerByMode(EnginePixel* q, long corner, const EnginePixel* k,
                                             const EnginePixel* s) const {
    const long weight = fPosterWeights[corner];
    switch (fModes[corner]) {
    case ePosterColor:
        *q = fColors[corner];
        q->alpha = s->alpha;
        TowardSourceColor(*q, *s, weight);
        break;
    case ePosterTransparent:
        *q = Cleared(*s);
        TowardSourceAll(*q, *s, weight);
        break;
    default:
        *q = *k;
        TowardSourceAll(*q, *s, weight);
        break;
    }
    return static_cast<unsigned long>(weight);
}

namespace {

// Three pixels by weights over a total, alpha included; the corner colour
// is left out when its weight is 0.
EnginePixel Blend3(const EnginePixel& c0, Wide w0, const EnginePixel& c1, Wide w1,
                   const EnginePixel& c2, Wide w2, Wide total) {
    // Guards the division; the callers pass the sum of the three weights as the total.
    if (total == 0)
        total = 1;
    auto mix = [&](Wide a, Wide b, Wide c) {
        return EngineChannel((w0 * a + w1 * b + w2 * c) / total);
    };
    EnginePixel p;
    // Alpha is averaged like the colours, without premultiplying: alpha 255 at weight 49152 with
    // alpha 0 at 16384 gives 191.
    p.alpha = mix(c0.alpha, c1.alpha, c2.alpha);
    p.red = mix(c0.red, c1.red, c2.red);
    p.green = mix(c0.green, c1.green, c2.green);
    p.blue = mix(c0.blue, c1.blue, c2.blue);
    return p;
}

} // namespace

// The corners are gathered into three shares by mode. The colour corners are first averaged among
// themselves, then that one colour is blended with the cleared source and the background in
// proportion to the shares.
void EightColorPoster::MixEightColorsGeneral(EnginePixel* q, unsigned long& weight, long r, long g,
                                             long b, const EnginePixel* k,
                                             const EnginePixel* s) const {
    if (OnCorner(r, g, b)) {
        weight = CornerByMode(q, CornerOf(r, g, b), k, s);
        return;
    }
    unsigned long w[8];
    GetMixValues(w, r, g, b);
    Wide total = 0, level = 0, byMode[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        w[i] >>= 8;
        total += w[i];
        level += Wide(w[i]) * Wide(fPosterWeights[i]);
        // The cap sends any mode above 2 to the background's share and keeps the index inside the
        // array.
        byMode[std::min<int>(fModes[i], 2)] += w[i];
        // Clearing the weight must follow the additions above; it keeps corners of the other modes
        // out of MixedColor's average.
        if (fModes[i] != ePosterColor)
            w[i] = 0;
    }
    EnginePixel c0;
    // Without a colour corner c0 is not filled in; it then either goes unused or enters Blend3 at
    // weight 0.
    if (byMode[0] != 0) {
        c0 = MixedColor(w, static_cast<unsigned long>(byMode[0]));
        c0.alpha = s->alpha;
    }
    // When one mode holds the whole weight its pixel is copied as it is, and only true mixtures
    // pay for Blend3.
    if (byMode[0] == total) {
        *q = c0;
    } else if (byMode[1] == total) {
        *q = Cleared(*s);
    } else if (byMode[2] == total) {
        *q = *k;
    } else {
        *q = Blend3(c0, byMode[0], Cleared(*s), byMode[1], *k, byMode[2], total);
    }
    weight = static_cast<unsigned long>(level / total);
}

// Transparency is all or nothing here. If the heaviest corner is transparent the pixel is cleared
// outright; otherwise the transparent corners are dropped and the others fill their place, so no
// half-transparent edge comes from the blend.
void EightColorPoster::MixEightColorsHardTransparency(EnginePixel* q, unsigned long& weight, long r,
                                                      long g, long b, const EnginePixel* k,
                                                      const EnginePixel* s) const {
    if (OnCorner(r, g, b)) {
        weight = CornerByMode(q, CornerOf(r, g, b), k, s);
        return;
    }
    unsigned long w[8];
    GetMixValues(w, r, g, b);
    int dominant = 0;
    // The unshifted weights are compared, and a tie stays with the lower corner number.
    for (int i = 1; i < 8; ++i)
        if (w[i] > w[dominant])
            dominant = i;
    if (fModes[dominant] == ePosterTransparent) {
        *q = Cleared(*s);
        weight = static_cast<unsigned long>(fPosterWeights[dominant]);
        return;
    }
    Wide total = 0, level = 0, w0 = 0, w2 = 0;
    for (int i = 0; i < 8; ++i) {
        // Dropped corners add nothing to the total, so the rest are scaled up: with 16384 of 65536
        // transparent, the others are divided by 49152.
        if (fModes[i] == ePosterTransparent) {
            w[i] = 0;
            continue;
        }
        w[i] >>= 8;
        total += w[i];
        level += Wide(w[i]) * Wide(fPosterWeights[i]);
        if (fModes[i] == ePosterColor) {
            w0 += w[i];
        } else {
            w2 += w[i];
            w[i] = 0;
        }
    }
    EnginePixel c0;
    if (w0 != 0) {
        c0 = MixedColor(w, static_cast<unsigned long>(w0));
        c0.alpha = s->alpha;
    }
    // Blend3's middle place belongs to the transparent corners; its weight is 0 here, so the pixel
    // passed there does not matter.
    if (w0 == total)
        *q = c0;
    else if (w2 == total)
        *q = *k;
    else
        *q = Blend3(c0, w0, *k, 0, *k, w2, total);
    weight = static_cast<unsigned long>(level / std::max<Wide>(total, 1));
}

// The input decides which corner a pixel belongs to and may be the blurred copy; the mix levels
// draw on the unblurred source when there was a pre-blur. The background's size limits the area
// only if some corner shows it.
void EightColorPoster::MakePoster(const PixWorld& input, const PixWorld& background) {
    // One size is expected; reads stop at the smallest image all the same.
    const SInt32 h = std::min({fHeight, input.Height(), fDestination->Height(),
                               fAnyBackground ? background.Height() : fHeight});
    const SInt32 w = std::min({fWidth, input.Width(), fDestination->Width(),
                               fAnyBackground ? background.Width() : fWidth});
    const bool blurred = fPreBlur != 0.0f;
    // Each row reads only its own rows of the images and the settings.
    BandedRows(GetHost(), h, 0, [&](SInt32 y) {
        const EnginePixel* in = input.LineStart(y);
        const EnginePixel* src = fSource->LineStart(y);
        // Without a background corner the source row stands in, so k can be read without touching
        // the background image.
        const EnginePixel* bg = fAnyBackground ? background.LineStart(y) : src;
        EnginePixel* out = fDestination->LineStart(y);
        for (SInt32 x = 0; x < w; ++x) {
            // The three pixels are copied before out[x] is written, so the result cannot disturb
            // its own inputs where images share memory.
            const EnginePixel p = in[x], s = src[x], k = bg[x];
            const EnginePixel& mixAgainst = blurred ? s : p;
            EnginePixel q;
            if (fSoften == 0) {
                long c;
                ComputePosterIndex(&p, c);
                const long weight = fPosterWeights[c];
                if (!fAllModesColor) {
                    switch (fModes[c]) {
                    case ePosterColor:
                        q = fColors[c];
                        q.alpha = p.alpha;
                        TowardSourceColor(q, s, weight);
                        break;
                    case ePosterTransparent:
                        q = Cleared(s);
                        TowardSourceAll(q, s, weight);
                        break;
                    default:
                        q = k;
                        TowardSourceAll(q, s, weight);
                        break;
                    }
                } else {
                    q = fColors[c];
                    q.alpha = p.alpha;
                    if (fAnyMixLevel)
                        TowardSourceColor(q, mixAgainst, weight);
                }
            } else {
                // Indexing by the 8-bit value keeps the reads inside the 256 entries in both
                // builds.
                const long r = fSoftTables[0][Index8(p.red)];
                const long g = fSoftTables[1][Index8(p.green)];
                const long b = fSoftTables[2][Index8(p.blue)];
                unsigned long weight = 256;
                // The two cheaper mixers know only corner colours, so they are right only when
                // every mode is colour; any transparent or background corner needs one of the
                // other two.
                if (fAllModesColor) {
                    if (fAnyMixLevel) {
                        MixEightColorsAndMixLevels(&q, weight, r, g, b);
                        q.alpha = p.alpha;
                        TowardSourceColor(q, mixAgainst, long(weight));
                    } else {
                        MixEightColors(&q, r, g, b);
                        q.alpha = p.alpha;
                    }
                } else {
                    if (fHardTransparency)
                        MixEightColorsHardTransparency(&q, weight, r, g, b, &k, &s);
                    else
                        MixEightColorsGeneral(&q, weight, r, g, b, &k, &s);
                    TowardSourceAll(q, s, long(weight));
                }
            }
            out[x] = q;
        }
    });
}

// The order matters: the pre-blur affects which corner a pixel falls in, the post-blur softens the
// finished poster, the alpha blur follows it, and the choosers come last so that they see the
// completed destination beside the untouched source.
void EightColorPoster::Render() {
    Host* host = GetHost();
    const unsigned char fields = host != nullptr && host->GetFieldRendering() ? 1 : 0;
    if (fPreBlur != 0.0f) {
        // The blur goes into a separate image because MakePoster still needs the sharp source.
        auto temporary = std::make_unique<PixWorld>(fSource->Box());
        // If the temporary image cannot be had at full size the host is alerted and the
        // destination stays as it was.
        if (!*temporary || temporary->Width() != fWidth || temporary->Height() != fHeight) {
            if (host != nullptr)
                host->PostMemoryAlert();
            return;
        }
        // Blur sizes are passed in 128ths, with the fraction dropped: 1.5 becomes 192.
        const long amount = long(fPreBlur * 128.0f);
        BlurSomePixels(host, *fSource, *temporary, *fSource, amount, amount, PcParms(), 0.0f,
                       fields, eBlurRGB, eAlphaWeighted, false, false);
        MakePoster(*temporary, *fBackground);
    } else {
        MakePoster(*fSource, *fBackground);
    }
    if (fPostBlur != 0.0f) {
        const long amount = long(fPostBlur * 128.0f);
        // Source and destination are the same image here, so the poster is blurred in place.
        BlurSomePixels(host, *fDestination, *fDestination, *fDestination, amount, amount, PcParms(),
                       0.0f, fields, eBlurRGB, eAlphaWeighted, false, false);
    }
    if (fAlphaBlur != 0.0f) {
        const SInt32 amount = SInt32(fAlphaBlur * 128.0f);
        BlurAlpha(*fDestination, amount, amount, fields, false, host);
    }
    // Only the first chooser is given the mix amount; a second one gets 0.
    for (long i = 0; i < fChooserCount; ++i)
        if (fChoosers[i] != nullptr)
            fChoosers[i]->MixPixMaps(*fSource, *fDestination,
                                     i == 0 ? float(fPixelChooserMix) : 0.0f);
}

ZKT_END_NAMESPACE
