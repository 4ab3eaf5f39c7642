// Mac-style scalar types with the widths of the 32-bit build they come from.
#pragma once

#include "zktport/Statuses.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef int32_t Fixed;
typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef uint32_t ResType;
typedef uint8_t Boolean;
typedef char* Ptr;
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

// Vertical first, as on the Mac: top, left, bottom, right.
typedef struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
} Rect;

typedef struct UnsignedWide {
    uint32_t lo;
    uint32_t hi;
} UnsignedWide;

#ifdef __cplusplus
}
#endif

// 'abcd' literals as the 32-bit values the original compilers produced.
#define ZKT_FOURCC(a, b, c, d)                                                                     \
    ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 |   \
     (uint32_t)(uint8_t)(d))
