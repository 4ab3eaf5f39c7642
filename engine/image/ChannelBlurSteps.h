// Steps every member of the channel blur family takes the same way: the
// argument checks, the plain transposed copy of a direction that is not
// blurred, and the two passes through the work buffer.
#pragma once

#include "ChannelBuffer.h"
#include "foundation/LException.h"

ZKT_BEGIN_NAMESPACE

namespace channelblur {

// Below a twentieth of a pixel, and for a radius that is not a number, a
// direction is copied.
inline bool Blurs(float radius) {
    return double(radius) >= 0.05;
}

template <class T>
void CheckPass(const ChannelBuffer<T>* dst, const ChannelBuffer<T>* src, float radius,
               float maxRadius) {
    if (dst == nullptr || src == nullptr || !(radius >= 0.0f && radius <= maxRadius))
        throw LException(paramErr);
    // Source row y fills destination column y.
    if (dst->Height() < src->Width() || dst->Width() < src->Height())
        throw LException(paramErr);
}

template <class T> void CopyTransposed(ChannelBuffer<T>* dst, const ChannelBuffer<T>* src) {
    for (SInt32 y = 0; y < src->Height(); ++y) {
        const T* row = src->Row(y);
        for (SInt32 x = 0; x < src->Width(); ++x)
            dst->Row(x)[y] = row[x];
    }
}

// Rows of src into work, then rows of work into dst, each by pass (dst,
// src, radius) or copied; both radii checked before anything is written.
template <class T, class Pass>
void TwoPasses(ChannelBuffer<T>* src, ChannelBuffer<T>* dst, ChannelBuffer<T>* work, float h,
               float v, float maxRadius, Pass pass) {
    if (src->Width() != dst->Width() || src->Height() != dst->Height())
        throw LException(paramErr);
    if ((Blurs(h) && !(h <= maxRadius)) || (Blurs(v) && !(v <= maxRadius)))
        throw LException(paramErr);
    if (Blurs(h))
        pass(work, src, h);
    else
        CopyTransposed(work, src);
    if (Blurs(v))
        pass(dst, work, v);
    else
        CopyTransposed(dst, work);
}

} // namespace channelblur

ZKT_END_NAMESPACE
