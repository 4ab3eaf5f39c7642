// The pixel-chooser settings an effect hands to its chooser, passed by
// value. Vectors hold the vertical coordinate first.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

struct PcParms {
    // The chooser modes.
    enum : long {
        kChooseAll = 0,
        kLuma = 1,
        kRed = 2,
        kGreen = 3,
        kBlue = 4,
        kAlpha = 5,
        kSaturation = 6,
        kHue = 7,
        kLightness = 8,
        kRGBDiff = 9,
        kNoTest = 10,
        kOval = 11,
        kRectangle = 12,
        kEdgeDistance = 13,
        kClockWipe = 14,
        kHSLDiff = 15,
        kChromaDiff = 16,
        kHueDiff = 17,
        kLinearGradient = 18,
        kLineDistance = 19,
        kSpline = 20,
        kChooseNone = 99
    };

    Vector2 center;
    long mode = kChooseAll;
    float low = 0;
    float high = 0;
    float softness = 0;
    Pix32 color; // opaque black
    bool invert = false;
    float stretch = 0;
    float pixelAspect = 1.0f;
    bool stretchIsAmount = true;
    float blur = 0;
    float choke = 0;
    long blurQuality = 5;
    Vector2 point1;
    Vector2 point2;
    long reserved1 = 0;
    long reserved2 = 0;
};

// The region kinds of a region chooser.
enum RegionOfInterest : long {
    kInsideRectangle = 0,
    kOutsideRectangle = 1,
    kInsideOval = 2,
    kOutsideOval = 3,
    kAllRegion = 4
};

ZKT_END_NAMESPACE
