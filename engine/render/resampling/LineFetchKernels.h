// The pixel mixers and the line kernels of snapshots that are pure
// translations of the source: whole pixels, a vertical or horizontal
// fraction, or both, each optionally through the vertical 1-2-1
// anti-flicker prefilter, finished by layer transparency and composite mode.
#pragma once

#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

struct LineFetchContext {
    EnginePixel colour;
    bool opaque = false;
    UInt8 compositeMode = 0;
    bool antiFlicker = false;
    SInt32 sourceHeight = 0;
    const PixWorld* source = nullptr;
    SInt32 w0 = 0, w1 = 0, w2 = 0, w3 = 0;
    SInt32 fraction = 0;
    SInt32 fractionRest = 256;

    void SetColour(const EnginePixel& c) {
        colour = c;
        compositeMode = 1;
    }
    // Kind 1.
    void InitWhole() {}
    // Kinds 2 and 3: a is the weight of the upper row or the left column.
    void InitFraction(SInt32 a);
    // Kind 4 without anti-flicker: the four bilinear weights.
    void InitBilinear(const SInt32 weights[4]);
    // Kind 4 with anti-flicker: the row weights from the vertical weight.
    void InitBilinearAntiFlicker(SInt32 vertical, SInt32 horizontal);
};

namespace linefetch {

// The 1-2-1-filtered interpolation weights of rows s - 1 .. s + 2 for the
// upper-row weight a.
void AntiFlickerWeights(SInt32 a, SInt32 w[4]);

EnginePixel MixTwoPixels(const EnginePixel& p, const EnginePixel& q, SInt32 a);
EnginePixel MixFourPixels(const EnginePixel px[4], const SInt32 w[4]);
EnginePixel FilterThreeRows(const EnginePixel& u, const EnginePixel& m, const EnginePixel& d);
EnginePixel CompositeOverColour(const EnginePixel& s, const EnginePixel& k);
void BlendOntoPixel(EnginePixel& d, const EnginePixel& s);

// The kernels: count output pixels from the first source column (which
// may be -1) of source row s; rows and columns outside read transparent.
void WholePixelKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x,
                      SInt32 count);
void VerticalKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x, SInt32 count);
void HorizontalKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x,
                      SInt32 count);
void BilinearKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x, SInt32 count);
void BilinearAntiFlickerKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x,
                               SInt32 count);

} // namespace linefetch

ZKT_END_NAMESPACE
