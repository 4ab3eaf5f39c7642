// Box blurs of images along one direction with a fractional radius: each
// pixel becomes the average of a run centred on it whose two end pixels
// count with a weight in 32nds, so the radius can change smoothly. Running
// sums keep the cost per pixel independent of the radius.
#pragma once

#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

namespace separable {

// The run of a pass: pixels at distance below count weigh 32, the two at
// distance count weigh endWeight (0..31).
struct Run {
    SInt32 count;
    SInt32 endWeight;
    SInt32 FullWeight() const { return 32 * (2 * count - 1) + 2 * endWeight; }
};

// The run of (radius, fraction in 256ths) over a line of length pixels: a
// radius at or beyond half the line is cut to half the line minus one with
// end weight 31, and the run always holds at least the centre pixel.
Run MakeRun(SInt32 radius, SInt32 fraction, SInt32 length);

} // namespace separable

// One pass from source into destination, over every row or every column.
// Both must have pixels, the same size and be different images; otherwise
// nothing is written and the answer is false. Opaque passes give full alpha;
// alpha-weighted passes average colours by their alpha.
bool DoHorizontalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                             SInt32 fraction, bool alphaWeighted);
bool DoVerticalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                           SInt32 fraction, bool alphaWeighted);
// The same with the lines in bands on the host's queue where it has one.
bool DoHorizontalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                             SInt32 fraction, bool alphaWeighted, Host* host);
bool DoVerticalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                           SInt32 fraction, bool alphaWeighted, Host* host);

// The image forms, opaque: the horizontal one reads other and writes image,
// the vertical one reads image and writes other, so that working =
// horizontal(source) and then destination = vertical(working). Nothing
// happens when image has no pixels.
void HorizontalConvolution(const PixWorld& image, const PixWorld& other, SInt32 radius,
                           SInt32 fraction = 0);
void VerticalConvolution(const PixWorld& image, const PixWorld& other, SInt32 radius,
                         SInt32 fraction = 0);

// No channel above full scale (always so for 8-bit channels).
bool PixelIsClean(const EnginePixel& p);

ZKT_END_NAMESPACE
