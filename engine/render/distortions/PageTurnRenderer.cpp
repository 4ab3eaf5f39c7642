/*
 * Turns one or two source images into a curled page on the destination. Each source is drawn
 * through the layer's matrix into its own cleared image the size of the destination; the curl
 * reads these and writes a third, which goes onto the destination after its shadow. The alpha and
 * flip settings are state of the renderer, so each face is drawn straight after its own are set.
 * The temporary images belong to the call and are freed with it, also when an exception ends it.
 */
#include "PageTurnRenderer.h"

#include "PageTurnEffect.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/BandedImageOps.h"
#include "image/PixWorldBands.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "platform/Handles.h"

#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

enum : uint32_t {
    kOpacity = 3,
    kLight = 43,
    kShadow = 44,
    kFlapOpacity = 45,
    kFlapRadius = 46,
    kOffset = 47,
    kDirection = 48,
};

// A frame-sized image with pixel memory, cleared in bands, or the memory
// alert and -108.
std::unique_ptr<PixWorld> NewFaceImage(Host* host, const ShortRect& box) {
    std::unique_ptr<PixWorld> image;
    try {
        image = std::make_unique<PixWorld>(ImageToOverwrite(box));
    } catch (const std::bad_alloc&) {
    }
    // A failed allocation leaves the pointer null and missing pixel memory leaves the address
    // null, so one test takes both. A non-zero MemError becomes the exception's code; -108 stands
    // in where it reports 0.
    if (!image || !image->BaseAddress()) {
        host->PostMemoryAlert();
        const OSErr err = MemError();
        throw LException(err != 0 ? err : -108);
    }
    FillInBands(host, *image, EnginePixel::Transparent);
    return image;
}

} // namespace

PageTurnRenderer::PageTurnRenderer(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix,
                                   const PixWorld& destination)
    : DVE(host, keyFrame, matrix, destination, false) {}

UInt8 PageTurnRenderer::DrawPageTurn(const PixWorld& face, UseAlpha useAlpha, FaceFlip flip,
                                     PixWorld* dst) {
    // With flag 0 the second set of face arguments is not read, so passing the same face again
    // costs no second drawing.
    return DrawPageTurn(face, useAlpha, flip, face, useAlpha, flip, dst, 0);
}

UInt8 PageTurnRenderer::DrawPageTurn(const PixWorld& front, UseAlpha frontAlpha, FaceFlip frontFlip,
                                     const PixWorld& back, UseAlpha backAlpha, FaceFlip backFlip,
                                     PixWorld* dst, UInt8 backFlag) {
    Host* host = GetHost();
    const ShortRect box = GetDestPixMap().Box();
    std::unique_ptr<PixWorld> frontFace = NewFaceImage(host, box);
    std::unique_ptr<PixWorld> output = NewFaceImage(host, box);
    PrepareFace(*frontFace, front, frontAlpha, frontFlip);
    std::unique_ptr<PixWorld> backFace;
    if (backFlag != 0) {
        backFace = NewFaceImage(host, box);
        PrepareFace(*backFace, back, backAlpha, backFlip);
    }

    const float direction = GetParam(kDirection);
    const float flapRadius = GetParam(kFlapRadius);
    const float offset = GetParam(kOffset);
    const float flapOpacity = GetParam(kFlapOpacity);
    const float shadow = GetParam(kShadow);
    const float light = GetParam(kLight);
    const SInt16 quality = SInt16(host->GetQuality());
    // The fraction is dropped after the subtraction: an opacity of 62.5 leaves 37.5 and passes on
    // 37.
    const float flapTransparency = float(SInt16(TruncToSInt32(100.0f - flapOpacity)));
    {
        // The curl keeps plain pointers to the images, so its scope ends before the back face is
        // freed.
        PageTurnEffect curl(host, quality, frontFace.get(),
                            backFace ? backFace.get() : frontFace.get(), output.get(), light,
                            shadow, flapTransparency, offset, flapRadius, direction);
        curl.DrawLines();
    }
    backFace.reset();

    DrawAlphaShadow(*output, dst);
    CompositeFrame(*output, dst);
    return 1;
}

void PageTurnRenderer::PrepareFace(const PixWorld& faceImage, const PixWorld& source,
                                   UseAlpha useAlpha, FaceFlip flip) {
    SetSourceHasAlpha(useAlpha != 0);
    SetFaceFlip(flip);
    SetAlphaInBands(GetHost(), faceImage, 0);
    // The corners are fitted to the two boxes first and only then moved by the layer's matrix.
    Vector2 poly[4] = {};
    SetPolyToFrame(poly, faceImage.Box(), source.Box(), true, true);
    GetMatrix().TransformPoly(poly);
    const float opacity = GetParam(kOpacity);
    DrawFrame(poly, faceImage, source, nullptr, opacity, 0, nullptr);
}

ZKT_END_NAMESPACE
