// Operations on a texture record as a whole: copying, fading, hue turns
// and tying a bitmap texture to its path's transform.
#pragma once

#include "TFixedTexture.h"

ZKT_BEGIN_NAMESPACE

class LPath;

// A new block (freed by DisposeTexture) holding a byte copy; null for null.
TFixedTexture* CloneTexture(const TFixedTexture* texture);
void DisposeTexture(TFixedTexture* texture);

// fraction is 2.30 below 1.0: gradient stops' alphas are scaled by it, a
// bitmap's opacity becomes it. At 1.0 or above, or for null, nothing.
void ScaleTextureOpacity(TFixedTexture* texture, Fract fraction);

// Turns the hue by turn (16.16, in thirds of the circle: 1.0 takes red to
// green); outside -1.5 to +1.5 the colour comes back unchanged. Alpha stays.
TPackedColor HueRotateColor(TPackedColor color, Fixed turn);
// Every gradient stop's colour turned; bitmaps and a turn of 0 untouched.
void HueRotateTexture(TFixedTexture* texture, Fixed turn);

// A bitmap texture that follows the path's transform takes the inverse of
// the path's matrix after its own.
void BindBitmapTextureToPath(LPath* path);

ZKT_END_NAMESPACE
