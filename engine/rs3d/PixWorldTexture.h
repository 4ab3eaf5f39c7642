// Makes an image the current texture: bound from the card's cache when it
// can be, else uploaded into the default texture object, scaled to the
// card's limits.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class RS3dPixWorld;

class PixWorldTexture {
public:
    // The image's hardware ID afterwards; 0 when uploaded directly.
    static unsigned long SetPixMap(const RS3dPixWorld& image);
    static void DisableTexture();
    // Direct uploads since the process started.
    static unsigned long Uploads();
};

ZKT_END_NAMESPACE
