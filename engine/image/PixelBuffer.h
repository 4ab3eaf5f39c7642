// Images of one pixel type in plain rows (four floats for the float blurs),
// owning their block.
#pragma once

#include "ChannelBuffer.h"

ZKT_BEGIN_NAMESPACE

template <class T> class PixelBuffer : public TBuffer<T> {
public:
    PixelBuffer() { this->SetLimits(1, 0); }
    ~PixelBuffer() override = default;

    // width x height uninitialised pixels; throws std::bad_alloc.
    void Init(SInt32 width, SInt32 height) { this->SetSize(width, height); }
};

ZKT_END_NAMESPACE
