#include "ImageSurface.h"

#include "SurfaceSupport.h"
#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"
#include "params/RenderKey.h"
#include "render/filters/SeparableConvolution.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

int ImageWidth(const PixWorld* image) {
    return image == nullptr ? 0 : image->Width();
}

int ImageHeight(const PixWorld* image) {
    return image == nullptr ? 0 : image->Height();
}

// The whole pixels and 256ths of a 24.8 radius: a fraction rounds the
// run up by one pixel whose end weight is the fraction.
void SplitRadius(long r, SInt32& whole, SInt32& fraction) {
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
    if ((k.GetParamValue(kAbsoluteScale).GetUInt32() & 0xFF) != 0) {
        surface->fScaleX = k.GetParamValue(kAbsoluteScaleX).GetFloat();
        surface->fScaleY = k.GetParamValue(kAbsoluteScaleY).GetFloat();
    } else {
        surface->fScaleX = 100.0f / k.GetParamValue(kScaleX).GetFloat();
        surface->fScaleY = 100.0f / k.GetParamValue(kScaleY).GetFloat();
    }
    surface->fHost = host;
    surface->fKeyFrame = keyFrame;
    surface->fSymmetric = k.GetParamValue(kTilingStyle).GetUInt32() != 0;
    surface->fGenerateMap();
    return surface;
}

void ImageSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    StreamParams(keyFrame, key, instance, {kBumpHeight, kTilingStyle, kUseTextureColor});
}

void ImageSurface::fGenerateMap() {
    if (!fIsSet() || fImage == nullptr || !fImage->Valid())
        return;
    const long r = long(double(Param(kBumpSmoothness)) * double(128.0f) * double(0.01f));
    const bool withAlpha = Param(kUseAlpha) != 0.0f;
    if (r >= 1) {
        PixWorld working;
        if (working.Size(fImage->Box()) && BlurImage(r, &working)) {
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
    PixWorld intermediate;
    if (!intermediate.Size(fImage->Box()) || !intermediate.Valid())
        return false;
    SInt32 whole, fraction;
    SplitRadius(r, whole, fraction);
    DoHorizontalConvolution(*fImage, intermediate, whole, fraction, false);
    long rv = r;
    if (fHost != nullptr && fHost->GetFieldRendering())
        rv = r >> 2;
    if (rv == 0) {
        intermediate.CopyTo(*destination, nullptr);
    } else {
        SplitRadius(rv, whole, fraction);
        DoVerticalConvolution(intermediate, *destination, whole, fraction, false);
    }
    return true;
}

void ImageSurface::Generate(const PixWorld& from, bool withAlpha) {
    const int w = fWidth, h = fHeight;
    if (from.Width() != w || from.Height() != h || !from.Valid())
        return;
    std::vector<float> cur(size_t(w) + 1), prev(size_t(w) + 1);
    const double f = double(kEngineChannelMax);
    const float amplitude = withAlpha ? float(double(Param(kBumpHeight)) / (10.0 * f * f))
                                      : Param(kBumpHeight) / float(10.0 * f);
    for (int i = 0; i <= h; ++i) {
        if (i < h) {
            const EnginePixel* line = from.LineStart(i);
            ColorSum rs = 0, gs = 0, bs = 0, as = 0;
            for (int j = 0; j < w; ++j) {
                const EnginePixel& p = line[j];
                const SInt32 y =
                    (150 * SInt32(p.green) + 77 * SInt32(p.red) + 29 * SInt32(p.blue)) >> 8;
                cur[size_t(j)] =
                    withAlpha ? float(y * SInt32(p.alpha)) * amplitude : float(y) * amplitude;
                if (fColorOn) {
                    rs += p.red;
                    gs += p.green;
                    bs += p.blue;
                    as += p.alpha;
                    fGenerateSummedAreaTable(i, j, rs, gs, bs, as);
                }
            }
            cur[size_t(w)] = cur[size_t(w) - 1];
            if (i >= 1)
                fGenerateSummedAreaTable(i, 1.0f, cur.data(), prev.data());
        } else {
            // The image does not wrap: the last row has no slope across rows.
            fGenerateSummedAreaTable(h, 1.0f, prev.data(), prev.data());
        }
        std::swap(cur, prev);
    }
}

ZKT_END_NAMESPACE
