// The pixel storage interface beneath every engine image: one block of 32-
// or 64-bit pixels. When IsBottomUp is true the first stored row is the
// image's last row: image row y lies at base + (height - 1 - y) * row bytes,
// otherwise at base + y * row bytes.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Bits per pixel of the engine's own images in this build.
constexpr SInt32 kEngineImageDepth = ZKT_IS_16BIT ? 64 : 32;

// Pixel-format code of 32-bit ARGB.
constexpr SInt32 kColorSpaceARGB32 = 32;

class XIImage {
public:
    virtual ~XIImage() = default;
    virtual bool IsReadOnly() const = 0;
    virtual SInt32 GetWidth() const = 0;
    virtual SInt32 GetHeight() const = 0;
    virtual SInt32 GetRowBytes() const = 0;
    virtual void* GetBaseAddress() const = 0;
    virtual SInt32 GetColorSpace() const = 0;
    virtual SInt32 GetBitDepth() const = 0;
    virtual bool IsBottomUp() const = 0;
    virtual void* GetNative() const = 0;
};

ZKT_END_NAMESPACE
