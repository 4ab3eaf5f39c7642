// Fixed-point helpers shared by the process-map operations.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace processmap {

// The 16.16 product: formed in 64 bits, rounded, low 32 bits kept.
inline SInt32 FixMul(SInt32 a, SInt32 b) {
    return SInt32(UInt32(uint64_t(int64_t(a) * int64_t(b) + 0x8000) >> 16));
}

// 32-bit arithmetic that wraps instead of overflowing.
inline SInt32 WrapAdd(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) + UInt32(b));
}
inline SInt32 WrapSub(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) - UInt32(b));
}
inline SInt32 WrapMul(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) * UInt32(b));
}
// Shift counts are taken modulo 32; right shifts keep the sign.
inline SInt32 ShiftLeft(SInt32 v, SInt32 s) {
    return SInt32(UInt32(v) << (UInt32(s) & 31));
}
inline SInt32 ShiftRight(SInt32 v, SInt32 s) {
    return v >> (UInt32(s) & 31);
}

// The binomial pyramid weights 1/16, 1/4, 3/8 in 16.16.
inline SInt32 PyramidWeight(double w) {
    return SInt32(65536.0 * w + 0.5);
}

} // namespace processmap

ZKT_END_NAMESPACE
