// The pass that turns an image into an interaction or production layer: its
// alpha channel is rewritten in place from the property the user picked, and
// red, green and blue keep their values.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

// What the alpha channel becomes. Any value above PremultInvLuma leaves the
// image alone, as Alpha does.
enum class PGMMChannel : UInt8 {
    Alpha = 0,
    InvAlpha = 1,
    Luma = 2,
    InvLuma = 3,
    Red = 4,
    Green = 5,
    Blue = 6,
    InvRed = 7,
    InvGreen = 8,
    InvBlue = 9,
    PremultLuma = 10,
    PremultInvLuma = 11,
};

// A null layer, or one without pixels, is left as it is.
void InitializeInteractionLayer(PixWorld* layer, PGMMChannel channel);

ZKT_END_NAMESPACE
