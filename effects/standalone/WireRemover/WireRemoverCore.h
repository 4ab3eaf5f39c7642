// The Wire Remover's pixel work: the alpha-weighted mix of two pixels, the
// feather weight, the grain of "Cover", the clone offset and the scan of
// the wire rectangle. Integer colour arithmetic, 16.16 weights.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ProgressReporter;

namespace WireRemoverNS {

constexpr SInt32 kFullWeight = 0x10000;

// out = a mixed toward b by weight (16.16, b's share), linear in
// premultiplied colour; weights 0 and 0x10000 copy a or b exactly.
#if ZKT_IS_16BIT
Pix64* MixTwoPix64(Pix64* out, const Pix64* a, const Pix64* b, SInt32 weight);
#else
Pix32* MixTwoPix32(Pix32* out, const Pix32* a, const Pix32* b, SInt32 weight);
#endif
// The build's one.
EnginePixel* MixTwoPix(EnginePixel* out, const EnginePixel* a, const EnginePixel* b, SInt32 weight);

// The weight of a pixel at distance d inside the rectangle's sides.
SInt32 FeatherWeight(float d, float feathering);
// Grain on the colour of p: noise is the scaled "Noise" amplitude, r a
// draw of the generator (0..32767). Alpha is kept.
void AddGrain(EnginePixel& p, float noise, SInt32 r);

// The offset (dv rows, dh columns) that clones the point center onto the
// centre of the wire's bounding box; relative reads center from the middle
// of the width x height frame.
void CloneOffset(const ShortRect& box, ShortPoint center, bool relative, SInt32 width,
                 SInt32 height, SInt32& dv, SInt32& dh);

enum Method : SInt32 { kMethodCover = 0, kMethodMask = 1, kMethodClone = 2 };

struct WireScan {
    SInt32 method = kMethodCover;
    bool preview = false;
    Vector2 end1, end2;
    float width = 0;      // half width, scaled
    float feathering = 0; // scaled
    float noise = 0;      // scaled amplitude
    bool highQuality = true;
    SInt32 dv = 0, dh = 0;
};

// Rewrites the pixels of dst inside the wire rectangle (dst holding the
// source's copy); clone may be null (no clone pixels: "Clone" keeps them).
void ScanWire(const WireScan& s, const PixWorld& source, const PixWorld* clone, PixWorld& dst,
              ProgressReporter* progress);

} // namespace WireRemoverNS

ZKT_END_NAMESPACE
