// Softening an image's alpha channel through a weight map.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

// Blurs the alpha of world in place; colour is untouched. radius and
// vRadius are 24.8 pixel distances; fields is nonzero for field-rendered
// work (vRadius is then halved); expand lets the blur spread past the
// image edge into a margin that vRadius sizes vertically. host may be null.
// Nothing happens when an image of world's size cannot be had.
void BlurAlpha(const PixWorld& world, SInt32 radius, SInt32 vRadius, unsigned char fields,
               bool expand, Host* host);

ZKT_END_NAMESPACE
