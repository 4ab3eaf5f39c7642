/*
 * Makes images of a requested size and hands them out once their pixels and dimensions have been
 * checked, except for ImageToOverwrite, which leaves the check to its caller. A failed check
 * throws the caller's code, or the memory error when that code is 0.
 */
#include "WorkImage.h"

#include "PixWorldBands.h"
#include "PixWorldRows.h"
#include "foundation/LException.h"
#include "platform/Handles.h"
#include "platform/XIImageNative.h"

ZKT_BEGIN_NAMESPACE

SInt32 PixelMemoryError() {
    // MemError tells of the latest memory call, so it has to be asked before another one is made.
    const OSErr err = MemError();
    return err != noErr ? SInt32(err) : SInt32(memFullErr);
}

void ThrowPixelMemoryError() {
    throw LException(PixelMemoryError());
}

namespace {

XIImageAlloc* NewImageToOverwrite(const ShortRect& bounds) {
    auto* image = new XIImageNative;
    image->MakePixToOverwrite(kEngineImageDepth, bounds.right - bounds.left,
                              bounds.bottom - bounds.top);
    return image;
}

void CheckWorkImage(const PixWorld& image, const ShortRect& bounds, SInt32 code) {
    // Bounds from left 10 to right 110 need a width of exactly 100; an image of another size is
    // refused like one without pixels.
    if (!pixrows::HasEnginePixels(image) || image.Width() != bounds.right - bounds.left ||
        image.Height() != bounds.bottom - bounds.top)
        throw LException(code != 0 ? code : PixelMemoryError());
}

} // namespace

PixWorld ImageToOverwrite(const ShortRect& bounds) {
    return PixWorld(NewImageToOverwrite(bounds));
}

std::unique_ptr<PixWorld> MakeWorkImageToOverwrite(const ShortRect& bounds, SInt32 code) {
    auto image = std::make_unique<PixWorld>(NewImageToOverwrite(bounds));
    CheckWorkImage(*image, bounds, code);
    return image;
}

std::unique_ptr<PixWorld> MakeWorkImage(const ShortRect& bounds, SInt32 code) {
    auto image = std::make_unique<PixWorld>(bounds);
    if (!pixrows::HasEnginePixels(*image) || image->Width() != bounds.right - bounds.left ||
        image->Height() != bounds.bottom - bounds.top)
        throw LException(code != 0 ? code : PixelMemoryError());
    return image;
}

std::unique_ptr<PixWorld> MakeZeroedWorkImage(const ShortRect& bounds, Host* host, SInt32 code) {
    // The size and pixel check inside this call comes first, so the bands clear only an image that
    // passed it.
    std::unique_ptr<PixWorld> image = MakeWorkImageToOverwrite(bounds, code);
    ZeroInBands(host, *image);
    return image;
}

ZKT_END_NAMESPACE
