// The engine's general blur of chosen channels by horizontal and vertical
// amounts: a fast path of triangle blurs or an exact path of separable box
// convolutions, with the unchosen channels put back from the source.
#pragma once

#include "Convolution.h"
#include "render/chooser/PcParms.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

// Amounts in 24.8 fixed point (256 = one pixel); negative amounts blur
// nothing in their direction. src and dst have one size and may be the same
// image; the mask and the mix only reach the validity filter and the
// channel mixer. The exact path returns early, reporting nothing, when a
// resource fails or a progress poll answers true; the fast path throws
// when its working image cannot be had.
void BlurSomePixels(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                    long horizontal, long vertical, PcParms pcParms, float mix,
                    unsigned char fieldRendering, BlurChannels channels,
                    ConvolutionAlphaQuality quality, bool exact, bool twoPasses);
// Whether BlurSomePixels, exact as passed, writes every pixel of a valid
// destination of a valid source's size: the fast path does, while the exact
// path leaves it where a resource fails or a poll answers true.
bool BlurSomePixelsWritesEveryPixel(bool exact);

ZKT_END_NAMESPACE
