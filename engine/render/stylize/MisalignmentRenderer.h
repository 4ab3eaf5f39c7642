// Badly registered colour separations: red, green and blue each resampled
// bilinearly from their own offset, optionally brightened or darkened, with
// an alpha made from the three shifted alphas.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "render/BaseRenderer.h"

ZKT_BEGIN_NAMESPACE

class MisalignmentRenderer : public BaseRenderer {
public:
    static constexpr uint32_t Param(uint32_t index) { return (0x74u << 16) | index; }

    MisalignmentRenderer(Host* host, BaseKeyFrame& keyframe, PixWorld& world);
    MisalignmentRenderer(const MisalignmentRenderer&) = default;
    // A renderer stays over the world it was made for.
    void operator=(const MisalignmentRenderer&) const {}
    ~MisalignmentRenderer() override = default;

    // Every pixel of the destination within the world's size; the source
    // is only read, and read as transparent outside its own bounds.
    void Render(const PixWorld& source, const PixWorld& destination);

    // The floors of the offset and the four bilinear weights of its
    // fractions, in the order (0,0), (1,0), (1,1), (0,1).
    static void GetChannelPixelWeight(const Vector2& offset, LongPoint& corner, float weights[4]);
    // False outside the world; otherwise the pixel, rows from the top.
    bool GetCornerColor(const PixWorld& image, long x, long y, EnginePixel** pixel) const;
    static void AddConerRedColor(const EnginePixel* pixel, float weight, EngineChannel& channel,
                                 unsigned long& alpha);
    static void AddConerGreenColor(const EnginePixel* pixel, float weight, EngineChannel& channel,
                                   unsigned long& alpha);
    static void AddConerBlueColor(const EnginePixel* pixel, float weight, EngineChannel& channel,
                                  unsigned long& alpha);

    long GetWidth() const { return fWidth; }
    long GetHeight() const { return fHeight; }

private:
    PixWorld* fWorld;
    long fWidth = 0;
    long fHeight = 0;
};

ZKT_END_NAMESPACE
