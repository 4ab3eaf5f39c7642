// The fill record of a path that is not drawn in one colour: a kind byte,
// padded to a long, then the kind's fields. Gradients end in a stop count
// and that many colour stops; the bitmap kind ends in its matrix. The
// records are raw memory whose size depends on the stop count, so they are
// read and written through the layouts below, never constructed.
#pragma once

#include "foundation/MatrixRecord.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

// A colour as the blitter packs it: alpha in the lowest channel, then red,
// green and blue, not premultiplied. 8 bits a channel (full scale 255), or
// 16 bits a channel (full scale 0x8000) in the 16-bit build.
#if ZKT_IS_16BIT
typedef UInt64 TPackedColor;
constexpr int kPackedChannelBits = 16;
constexpr UInt32 kPackedChannelMax = 0x8000;
#else
typedef UInt32 TPackedColor;
constexpr int kPackedChannelBits = 8;
constexpr UInt32 kPackedChannelMax = 255;
#endif
constexpr UInt32 kPackedChannelMask = (1u << kPackedChannelBits) - 1;

enum ETextureKind : UInt8 {
    kLinearTexture = 0,
    kRadialTexture = 1,
    kPenTexture = 2,
    kEdgeAngleTexture = 3,
    kBevelTexture = 4,
    kCenterTexture = 5,
    kConicalTexture = 6,
    kBitmapTexture = 7
};

// Bitmap texture flags.
enum : SInt32 {
    kBitmapTile = 1,
    kBitmapAbsoluteMatrix = 2,
    kBitmapFollowsPath = 4,
    kBitmapNoSuperSample = 8
};

// Records are packed to 4 bytes, so the 16-bit build's 64-bit stop colour
// follows the count without padding.
#pragma pack(push, 4)

struct TGradientStop {
    Fract position; // along the ramp, 0 to 1.0
    Fract middle;   // where this and the next colour mix half and half
    TPackedColor color;
};

struct TLinearGradient {
    Fixed originX, originY;
    Fixed length;
    Fixed angle; // radians
    MatrixRecord matrix;
    SInt32 stopCount;
};
struct TRadialGradient {
    Fixed centerX, centerY;
    Fixed highlightX, highlightY;
    Fixed radius;
    MatrixRecord matrix;
    SInt32 stopCount;
};
struct TPenGradient {
    SInt32 stopCount;
};
struct TEdgeAngleGradient {
    Fixed referenceAngle;
    SInt32 stopCount;
};
struct TBevelGradient {
    Fixed width; // path units
    Fixed referenceAngle;
    SInt32 stopCount;
};
struct TCenterGradient {
    Fixed centerX, centerY; // path units
    SInt32 stopCount;
};
struct TConicalGradient {
    Fixed centerX, centerY;
    Fixed startAngle;
    SInt32 stopCount;
};
struct TBitmapTexture {
    SInt32 flags;
    Fract opacity;
    MatrixRecord matrix;
};

struct TFixedTexture {
    UInt8 kind;
    UInt8 pad[3];
    union {
        TLinearGradient linear;
        TRadialGradient radial;
        TPenGradient pen;
        TEdgeAngleGradient edge;
        TBevelGradient bevel;
        TCenterGradient center;
        TConicalGradient conical;
        TBitmapTexture bitmap;
    };
};

#pragma pack(pop)

static_assert(offsetof(TFixedTexture, linear.stopCount) == 56, "linear count");
static_assert(offsetof(TFixedTexture, radial.stopCount) == 60, "radial count");
static_assert(offsetof(TFixedTexture, pen.stopCount) == 4, "pen count");
static_assert(offsetof(TFixedTexture, edge.stopCount) == 8, "edge count");
static_assert(offsetof(TFixedTexture, bevel.stopCount) == 12, "bevel count");
static_assert(offsetof(TFixedTexture, center.stopCount) == 12, "centre count");
static_assert(offsetof(TFixedTexture, conical.stopCount) == 16, "conical count");
static_assert(offsetof(TFixedTexture, bitmap.matrix) == 12, "bitmap matrix");
static_assert(sizeof(TBitmapTexture) + 4 == 48, "bitmap record");
static_assert(sizeof(TGradientStop) == 8 + sizeof(TPackedColor), "stop");

// The stop count of a gradient kind (0 to 6), null for the bitmap kind.
SInt32* TextureStopCount(TFixedTexture* texture);
const SInt32* TextureStopCount(const TFixedTexture* texture);
// The stops right after the count; null for the bitmap kind.
TGradientStop* TextureStops(TFixedTexture* texture);
const TGradientStop* TextureStops(const TFixedTexture* texture);
// The record's byte size by kind and stop count (a negative count as 0).
size_t TextureSize(const TFixedTexture* texture);

ZKT_END_NAMESPACE
