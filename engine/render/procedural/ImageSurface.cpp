/*
 * Turns an image into a bump surface: a normal table from its brightness and, if asked, tables of
 * summed colour. CreateSurf reads the key frame's settings, fills in the surface's fields and then
 * calls fGenerateMap, which depends on them. That step may soften the image through BlurImage and
 * passes the blurred copy, or the image itself, to Generate. Generate fills the colour tables
 * first, in parallel bands or on the calling thread, and then supplies heights row by row to
 * GenerateNormalTable.
 */
#include "ImageSurface.h"

#include "SurfaceSupport.h"
#include "TextureRenderer.h"
#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"
#include "params/RenderKey.h"
#include "render/filters/SeparableConvolution.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// The base class needs a size before the constructor body can look at the pointer, so a null image
// counts as 0 wide.
int ImageWidth(const PixWorld* image) {
    return image == nullptr ? 0 : image->Width();
}

int ImageHeight(const PixWorld* image) {
    return image == nullptr ? 0 : image->Height();
}

// The whole pixels and 256ths of a 24.8 radius: a fraction rounds the
// run up by one pixel whose end weight is the fraction.
void SplitRadius(long r, SInt32& whole, SInt32& fraction) {
    // A radius of 640 is 2.5 pixels: whole becomes 3 and fraction 128. A radius of 512 gives 2 and
    // 0.
    const long k = r / 256;
    fraction = SInt32(r - 256 * k);
    whole = SInt32(fraction == 0 ? k : k + 1);
}

} // namespace

ImageSurface::ImageSurface(PixWorld* image, bool color)
    : BumpMap(ImageWidth(image), ImageHeight(image), color), fImage(image) {}

ImageSurface* ImageSurface::CreateSurf(BaseKeyFrame* keyFrame, Host* host, PixWorld* image) {
    if (keyFrame == nullptr)
        return nullptr;
    BaseKeyFrame& k = *keyFrame;
    const bool color = k.GetParamValue(kUseTextureColor).GetUInt32() != 0;
    auto* surface = new (std::nothrow) ImageSurface(image, color);
    if (surface == nullptr)
        return nullptr;
    surface->fType = SurfaceImage;
    // Only the low byte of the option counts. Absolute scales are taken as they are; relative ones
    // are inverted, so 200 gives 0.5 and 50 gives 2.
    if ((k.GetParamValue(kAbsoluteScale).GetUInt32() & 0xFF) != 0) {
        surface->fScaleX = k.GetParamValue(kAbsoluteScaleX).GetFloat();
        surface->fScaleY = k.GetParamValue(kAbsoluteScaleY).GetFloat();
    } else {
        surface->fScaleX = 100.0f / k.GetParamValue(kScaleX).GetFloat();
        surface->fScaleY = 100.0f / k.GetParamValue(kScaleY).GetFloat();
    }
    // Host and key frame are kept as pointers and must be set before fGenerateMap runs. The
    // surface is returned even if no map could be generated.
    surface->fHost = host;
    surface->fKeyFrame = keyFrame;
    surface->fSymmetric = k.GetParamValue(kTilingStyle).GetUInt32() != 0;
    surface->ClearTables();
    surface->fGenerateMap();
    return surface;
}

void ImageSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    StreamParams(keyFrame, key, instance, {kBumpHeight, kTilingStyle, kUseTextureColor});
}

void ImageSurface::fGenerateMap() {
    if (!fIsSet() || fImage == nullptr || !fImage->Valid())
        return;
    // Smoothness in 256ths of a pixel. 100 gives 127, not 128, because 0.01f lies just under 0.01
    // and the cast truncates. Below 1 there is no blur, and if no work image can be had the relief
    // comes from the sharp image.
    const long r = long(double(Param(kBumpSmoothness)) * double(128.0f) * double(0.01f));
    const bool withAlpha = Param(kUseAlpha) != 0.0f;
    if (r >= 1) {
        // Both blur passes write every pixel of their images.
        PixWorld working = ImageToOverwrite(fImage->Box());
        if (working.Valid() && BlurImage(r, &working)) {
            Generate(working, withAlpha);
            return;
        }
    }
    if (withAlpha)
        GenerateMapWithAlpha();
    else
        GenerateMap();
}

bool ImageSurface::BlurImage(long r, PixWorld* destination) {
    PixWorld intermediate = ImageToOverwrite(fImage->Box());
    if (!intermediate.Valid())
        return false;
    SInt32 whole, fraction;
    SplitRadius(r, whole, fraction);
    DoHorizontalConvolution(*fImage, intermediate, whole, fraction, false, fHost);
    long rv = r;
    // A field has only part of the frame's rows, so the vertical radius is cut to a quarter: 127
    // becomes 31.
    if (fHost != nullptr && fHost->GetFieldRendering())
        rv = r >> 2;
    // A radius under 4 ends as 0 here. The copy is still needed, because the caller reads
    // destination as the result.
    if (rv == 0) {
        intermediate.CopyTo(*destination, nullptr);
    } else {
        SplitRadius(rv, whole, fraction);
        DoVerticalConvolution(intermediate, *destination, whole, fraction, false, fHost);
    }
    return true;
}

void ImageSurface::Generate(const PixWorld& from, bool withAlpha) {
    const int w = fWidth, h = fHeight;
    // The loops below walk fWidth by fHeight pixels, so an image of another size is turned away.
    if (from.Width() != w || from.Height() != h || !from.Valid())
        return;
    const double f = double(kEngineChannelMax);
    // With alpha the height is a product of two channel values, hence the second division by the
    // maximum. Either way full white, opaque, reaches a tenth of kBumpHeight.
    const float amplitude = withAlpha ? float(double(Param(kBumpHeight)) / (10.0 * f * f))
                                      : Param(kBumpHeight) / float(10.0 * f);
    // Each entry ends as the sum of the pixels above and to the left, itself included. Reds 1 2
    // over 3 4 give row sums 1 3 and 3 7, then 1 3 and 4 10.
    if (fColorOn) {
        // Each row's colour sums to the left, then the rows above added: in
        // bands, or on this thread in one walk down the rows (withAbove).
        const auto rows = [&](SInt32 first, SInt32 last, bool withAbove) {
            for (SInt32 i = first; i <= last; ++i) {
                const EnginePixel* line = from.LineStart(i);
                ColorSum rs = 0, gs = 0, bs = 0, as = 0;
                ColorSum* t[4];
                const ColorSum* above[4] = {};
                for (int k = 0; k < 4; ++k) {
                    t[k] = FillColorRow(k, i);
                    // Bands must not read the row above, which another band may not have finished;
                    // above stays null there and for row 0.
                    if (withAbove && i > 0)
                        above[k] = ColorRow(k, i - 1);
                }
                for (int j = 0; j < w; ++j) {
                    const EnginePixel& p = line[j];
                    rs += p.red;
                    gs += p.green;
                    bs += p.blue;
                    as += p.alpha;
                    t[0][j] = above[0] ? rs + above[0][j] : rs;
                    t[1][j] = above[1] ? gs + above[1][j] : gs;
                    t[2][j] = above[2] ? bs + above[2][j] : bs;
                    t[3][j] = above[3] ? as + above[3][j] : as;
                }
            }
        };
        if (TextureRowBands(fHost, h).Run(
                [&](SInt32 first, SInt32 last) { rows(first, last, false); }))
            AccumulateColorRows();
        else
            rows(0, h - 1, true);
    }
    // The image does not wrap: the last row has no slope across rows (the
    // row below the image repeats the image's last).
    GenerateNormalTable(1.0f, [&](int i, float* heights) {
        const EnginePixel* line = from.LineStart(std::min(i, h - 1));
        for (int j = 0; j < w; ++j) {
            const EnginePixel& p = line[j];
            // The weights add up to 256, so the shift by 8 leaves a grey pixel's value unchanged.
            const SInt32 y =
                (150 * SInt32(p.green) + 77 * SInt32(p.red) + 29 * SInt32(p.blue)) >> 8;
            heights[j] = withAlpha ? float(y * SInt32(p.alpha)) * amplitude : float(y) * amplitude;
        }
        // The extra entry repeats the last column, so the right edge has no slope across either.
        heights[w] = heights[w - 1];
    });
}

ZKT_END_NAMESPACE
