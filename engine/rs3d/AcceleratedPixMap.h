// A world whose pixels can be box-blurred, resampled and re-masked in
// place: the four bytes of a pixel are four independent channels, and the
// operations work on the world's own memory rows.
#pragma once

#include "ZktConfig.h"
#include "platform/XGWorld.h"

ZKT_BEGIN_NAMESPACE

// 0: pixels outside the image read as 0; 1: reflected at the edges.
using eBorderType = UInt8;
// 0 nearest neighbour, 1 linear, 2 cubic; other values are refused.
using eInterpolationType = UInt8;

class AcceleratedPixMap : public XGWorld {
public:
    AcceleratedPixMap() = default;
    // Shares the world's pixels.
    explicit AcceleratedPixMap(XGWorld& world);
    explicit AcceleratedPixMap(const XGWorld& world);
    AcceleratedPixMap(const AcceleratedPixMap& other) = default;
    AcceleratedPixMap& operator=(const AcceleratedPixMap& other) = default;
    ~AcceleratedPixMap() override = default;

    void SetBorderMode(eBorderType border);
    // An n x n box, n = radius + 2, anchored at (n / 2, n / 2).
    void Blur(int radius);
    void Blur(int radius, XGWorld& destination) const;
    // Fills the destination, which keeps its size.
    void Scale(XGWorld& destination, eInterpolationType interpolation) const;
    // This world's alpha becomes the source's, shrunk about the centre by
    // shrink and box-blurred; colours stay.
    void ApplyScaledAlpha(XGWorld& source, int shrink, int blurRadius,
                          eInterpolationType interpolation);

private:
    void init();

    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    SInt32 fRowBytes = 0;
    eBorderType fBorder = 0;
};

ZKT_END_NAMESPACE
