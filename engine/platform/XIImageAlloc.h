// An image that allocates its own pixels and is reference counted: the
// last RemoveRef deletes it.
#pragma once

#include "XIImage.h"

ZKT_BEGIN_NAMESPACE

class XIImageAlloc : public XIImage {
public:
    virtual SInt32 AddRef() = 0;
    virtual SInt32 RemoveRef() = 0;
    virtual SInt32 SetBottomUp(bool bottomUp) = 0;
    virtual SInt32 SetColorSpace(SInt32 colorSpace) = 0;
    // Status 0, -50 (zero or bad size) or -108 (no memory).
    virtual SInt32 Alloc(SInt32 depth, SInt32 width, SInt32 height) = 0;
    virtual void Cache() = 0;
    virtual void DeInterlace(bool oddField) = 0;
    virtual void Initialize(SInt32 width, SInt32 height, SInt32 rowBytes, void* base) = 0;
};

ZKT_END_NAMESPACE
