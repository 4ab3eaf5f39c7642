// Work images of the renderers: made at a size or refused with the status
// renderers throw when pixel memory cannot be had.
#pragma once

#include "PixWorld.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;

// MemError's code, or -108 when it gives none.
SInt32 PixelMemoryError();
[[noreturn]] void ThrowPixelMemoryError();

// A new image over bounds with pixels of this build's depth, or an
// LException of code (0: PixelMemoryError()).
std::unique_ptr<PixWorld> MakeWorkImage(const ShortRect& bounds, SInt32 code = 0);
inline std::unique_ptr<PixWorld> MakeWorkImageLike(const PixWorld& like, SInt32 code = 0) {
    return MakeWorkImage(like.Box(), code);
}

// An image as PixWorld(bounds) makes, for a caller that writes every pixel
// before it reads any: its memory may hold a freed image's bytes instead of
// zeros, which spares the frame-sized fill. Not Valid without memory.
PixWorld ImageToOverwrite(const ShortRect& bounds);
// MakeWorkImage for such a caller.
std::unique_ptr<PixWorld> MakeWorkImageToOverwrite(const ShortRect& bounds, SInt32 code = 0);

// MakeWorkImage with its zero fill in bands on the host's workers: the same
// zeros, but a frame-sized block kept from an earlier render is not cleared
// on the calling thread alone (a serial fill where the host has no queue).
std::unique_ptr<PixWorld> MakeZeroedWorkImage(const ShortRect& bounds, Host* host, SInt32 code = 0);
inline std::unique_ptr<PixWorld> MakeZeroedWorkImageLike(const PixWorld& like, Host* host,
                                                         SInt32 code = 0) {
    return MakeZeroedWorkImage(like.Box(), host, code);
}

ZKT_END_NAMESPACE
