// A layer drawn as a page being turned: each face is drawn through the
// layer's 3D transform into a frame-sized image, the page curl rolls it up
// showing the back face on the turned part, and the result goes onto the
// destination with its drop shadow.
#pragma once

#include "ZktConfig.h"
#include "render/layers3d/DVE.h"

ZKT_BEGIN_NAMESPACE

class PageTurnRenderer : public DVE {
public:
    // Whether a face is drawn with its alpha (any non-zero value).
    enum UseAlpha : SInt32 { kIgnoreAlpha = 0, kUseAlpha = 1 };

    PageTurnRenderer(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix,
                     const PixWorld& destination);
    PageTurnRenderer(const PageTurnRenderer& other) = default;
    PageTurnRenderer& operator=(const PageTurnRenderer& other) = default;
    ~PageTurnRenderer() override = default;

    bool IsBlended() override { return false; }
    bool HasSoftBorder() override { return false; }

    // One face on both sides of the page.
    UInt8 DrawPageTurn(const PixWorld& face, UseAlpha useAlpha, FaceFlip flip, PixWorld* dst);
    // With backFlag 0 the front face serves as the back face too. Throws
    // LException -108 (after the host's memory alert) when an image has no
    // memory; answers 1.
    UInt8 DrawPageTurn(const PixWorld& front, UseAlpha frontAlpha, FaceFlip frontFlip,
                       const PixWorld& back, UseAlpha backAlpha, FaceFlip backFlip, PixWorld* dst,
                       UInt8 backFlag);

private:
    void PrepareFace(const PixWorld& faceImage, const PixWorld& source, UseAlpha useAlpha,
                     FaceFlip flip);
};

ZKT_END_NAMESPACE
