/*
 * Resizes by the first of three routes that fits: a plain copy, the separable resampler, or a
 * polygon render that maps the source rectangle's corners onto the destination's. Each route
 * returns when done, so the next one runs just where it did not apply.
 */
#include "ResizePixMap.h"

#include "PolygonBlur.h"
#include "image/OffsetPixMaps.h"
#include "image/RatioResample.h"

ZKT_BEGIN_NAMESPACE

void ResizePixMap(Host* host, const PixWorld& source, const PixWorld& destination, bool opaque,
                  bool secondFlag) {
    // Images without pixels have nothing to give or take.
    if (!source.Valid() || !destination.Valid())
        return;
    const ShortRect srcBox(0, 0, SInt16(source.Height()), SInt16(source.Width()));
    const ShortRect dstBox(0, 0, SInt16(destination.Height()), SInt16(destination.Width()));
    if (srcBox == dstBox) {
        source.CopyTo(destination, nullptr);
        return;
    }
    if (opaque || !secondFlag) {
        AspectResample resampler(host, source, destination, opaque);
        if (resampler.Usable()) {
            resampler.Resample();
            return;
        }
    }
    // The data keeps pointers to these two corner arrays, so they have to outlive the Render call
    // below.
    Vector2 from[4], to[4];
    SetPolyToRect(from, srcBox);
    SetPolyToRect(to, dstBox);
    DistortionData data;
    data.shutterOpenPoly = to;
    data.numSnapShots = 1;
    data.sourceRect = from;
    data.layerTransparency =
        opaque ? kLayerOpaque : (secondFlag ? kLayerWithAlpha : kLayerFootprintAverage);
    data.firstColour = EnginePixel(EngineChannel(kEngineChannelMax), 0, 0, 0);
    data.footprintAverage = true;
    data.secondColour = EnginePixel(EngineChannel(kEngineChannelMax), 0, 0, 0);
    PolygonBlur blur(host, destination, nullptr, data, true, false);
    blur.Render(source);
}

// A member of the image, done here by the resamplers it needs.
void PixWorld::CopyFrame(Host* host, const PixWorld& src) const {
    // With both flags false the separable resampler gets the first try and a footprint average is
    // the fallback.
    ResizePixMap(host, src, *this, false, false);
}

ZKT_END_NAMESPACE
