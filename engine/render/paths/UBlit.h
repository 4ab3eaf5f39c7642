// How drawn pixels combine with the destination: the transfer modes, the
// video field drawn, and the library's constant colours.
#pragma once

#include "TFixedTexture.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

// Which device lines are drawn.
enum ERenderField : UInt8 {
    kRenderAllLines = 0,
    kRenderEvenLines = 1, // lines 0, 2, 4, ...
    kRenderOddLines = 2
};

// The device rows a blit writes, first .. end - 1: a band's, or all. The
// coverage is scanned from the outline's top whatever the rows, so a pixel
// gets the same value in any band that holds it.
struct BlitRows {
    SInt32 first = INT32_MIN;
    SInt32 end = INT32_MAX;
};

// Packed colours: opaque black, white and clear.
constexpr TPackedColor kBlackColor = kPackedChannelMax;
constexpr TPackedColor kWhiteColor = kBlackColor | (kBlackColor << kPackedChannelBits) |
                                     (kBlackColor << 2 * kPackedChannelBits) |
                                     (kBlackColor << 3 * kPackedChannelBits);
constexpr TPackedColor kClearColor = 0;

struct UBlit {
    enum ETransferMode : UInt8 {
        kNormal = 0,
        kAdd = 1,
        kSubtract = 2,
        kLighten = 3,
        kDarken = 4,
        kAccumulateSameColor = 5,
        kPaintOverOpColor = 6,
        kMultiply = 7,
        kScreen = 8,
        kDifference = 9,
        kCoverageMix = 10
    };

    // The new destination colour of a pixel of coverage (0..0x10000) drawn
    // in source over destination; op is read by kPaintOverOpColor only.
    typedef TPackedColor (*TransferProc)(SInt32 coverage, TPackedColor source,
                                         TPackedColor destination, TPackedColor op);
};

// Modes past kCoverageMix blend as kNormal.
UBlit::TransferProc GetTransferProc(UBlit::ETransferMode mode);

ZKT_END_NAMESPACE
