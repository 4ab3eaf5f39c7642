#include "WorkImage.h"

#include "PixWorldRows.h"
#include "foundation/LException.h"
#include "platform/Handles.h"

ZKT_BEGIN_NAMESPACE

SInt32 PixelMemoryError() {
    const OSErr err = MemError();
    return err != noErr ? SInt32(err) : SInt32(memFullErr);
}

void ThrowPixelMemoryError() {
    throw LException(PixelMemoryError());
}

std::unique_ptr<PixWorld> MakeWorkImage(const ShortRect& bounds, SInt32 code) {
    auto image = std::make_unique<PixWorld>(bounds);
    if (!pixrows::HasEnginePixels(*image) || image->Width() != bounds.right - bounds.left ||
        image->Height() != bounds.bottom - bounds.top)
        throw LException(code != 0 ? code : PixelMemoryError());
    return image;
}

ZKT_END_NAMESPACE
