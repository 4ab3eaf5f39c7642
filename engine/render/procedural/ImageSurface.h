// The bump surface whose relief is an image's brightness (optionally times
// its alpha), one map cell per pixel, optionally with the image's colours.
#pragma once

#include "BumpMap.h"

ZKT_BEGIN_NAMESPACE

class ImageSurface : public BumpMap {
public:
    // The map takes the image's size (0 x 0 without pixels); the caller
    // keeps the image alive while the surface exists.
    ImageSurface(PixWorld* image, bool color);
    ~ImageSurface() override = default;

    // The surface of a key frame's settings, generated; null when it
    // cannot be made. The caller deletes it.
    static ImageSurface* CreateSurf(BaseKeyFrame* keyFrame, Host* host, PixWorld* image);
    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance);

    void fGenerateMap() override;
    PixWorld* fGetPixMap() const { return fImage; }

private:
    void GenerateMap() { Generate(*fImage, false); }
    void GenerateMapWithAlpha() { Generate(*fImage, true); }
    void Generate(const PixWorld& from, bool withAlpha);
    // A blurred copy of the image into destination (radius in 24.8);
    // false, with nothing written, when no work image can be had.
    bool BlurImage(long radius, PixWorld* destination);

    PixWorld* fImage;
};

ZKT_END_NAMESPACE
