/*
 * Rewrites a layer's alpha in place, pixel by pixel, from its own channels. Plain channel choices
 * go through ForEachPixel with a small formula, and the luma choices are left to
 * ConvertLumaToAlpha.
 */
#include "InteractionLayer.h"

#include "foundation/PixTypes.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr SInt64 kFull = 0x8000;
#else
constexpr SInt64 kFull = 255;
#endif

// Channels above full scale would make the inverted forms negative; they
// are held to the channel's range instead of wrapping.
EngineChannel Stored(SInt64 v) {
    return EngineChannel(v < 0 ? 0 : (v > kFull ? kFull : v));
}

// The formula receives all four old values before alpha is overwritten. Each row's start is asked
// for anew, so padding between rows does no harm.
template <class NewAlpha> void ForEachPixel(const PixWorld& layer, NewAlpha newAlpha) {
    const SInt32 width = layer.Width(), height = layer.Height();
    for (SInt32 row = 0; row < height; ++row) {
        EnginePixel* p = layer.LineStart(row);
        for (SInt32 x = 0; x < width; ++x)
            p[x].alpha = newAlpha(SInt64(p[x].alpha), SInt64(p[x].red), SInt64(p[x].green),
                                  SInt64(p[x].blue));
    }
}

} // namespace

// Meant to run once per image, as the old alpha is lost: a second InvAlpha pass undoes the first,
// and a second premultiplied pass multiplies again.
void InitializeInteractionLayer(PixWorld* layer, PGMMChannel channel) {
    if (!layer || !layer->Valid())
        return;
    const PixWorld& l = *layer;
    switch (channel) {
    case PGMMChannel::InvAlpha:
        ForEachPixel(l, [](SInt64 a, SInt64, SInt64, SInt64) { return Stored(kFull - a); });
        break;
    case PGMMChannel::Luma:
    case PGMMChannel::InvLuma:
        ConvertLumaToAlpha(l, channel == PGMMChannel::InvLuma, nullptr);
        break;
    case PGMMChannel::Red:
        ForEachPixel(l, [](SInt64, SInt64 r, SInt64, SInt64) { return Stored(r); });
        break;
    case PGMMChannel::Green:
        ForEachPixel(l, [](SInt64, SInt64, SInt64 g, SInt64) { return Stored(g); });
        break;
    case PGMMChannel::Blue:
        ForEachPixel(l, [](SInt64, SInt64, SInt64, SInt64 b) { return Stored(b); });
        break;
    case PGMMChannel::InvRed:
        ForEachPixel(l, [](SInt64, SInt64 r, SInt64, SInt64) { return Stored(kFull - r); });
        break;
    case PGMMChannel::InvGreen:
        ForEachPixel(l, [](SInt64, SInt64, SInt64 g, SInt64) { return Stored(kFull - g); });
        break;
    case PGMMChannel::InvBlue:
        ForEachPixel(l, [](SInt64, SInt64, SInt64, SInt64 b) { return Stored(kFull - b); });
        break;
    case PGMMChannel::PremultLuma:
        // a x (R + G + B) needs 33 bits at 16-bit full scale.
        ForEachPixel(l, [](SInt64 a, SInt64 r, SInt64 g, SInt64 b) {
            // Dividing once at the end loses least to truncation. At 8 bits, alpha 128 on white
            // gives 128 x 765 / 765 = 128, and on black 0.
            return Stored(a * (r + g + b) / (3 * kFull));
        });
        break;
    case PGMMChannel::PremultInvLuma:
        ForEachPixel(l, [](SInt64 a, SInt64 r, SInt64 g, SInt64 b) {
            // The reverse weighting: white gives 0 and black keeps its alpha. Alpha 128 on grey
            // 100 gives 128 x 155 / 255, truncated to 77.
            return Stored(a * (kFull - (r + g + b) / 3) / kFull);
        });
        break;
    default:
        break;
    }
}

ZKT_END_NAMESPACE
