// The pixel-chooser settings an effect hands to its chooser, passed by
// value. Vectors hold the vertical coordinate first.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

struct PcParms {
    enum : long { kChooseAll = 0, kChooseNone = 99 };

    Vector2 center;
    long mode = kChooseAll;
    float low = 0;
    float high = 0;
    float softness = 0;
    Pix32 color;
    bool invert = false;
    float stretch = 0;
    float pixelAspect = 1.0f;
    bool stretchIsAmount = false;
    float blur = 0;
    float choke = 0;
    long blurQuality = 0;
    Vector2 point1;
    Vector2 point2;
    long reserved1 = 0;
    long reserved2 = 0;
};

ZKT_END_NAMESPACE
