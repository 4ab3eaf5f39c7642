// How a surface is drawn: shader descriptions, the preview texture and
// further images by texture slot.
#pragma once

#include "ShaderInfo.h"
#include "ZktConfig.h"
#include "spRS3dPixWorld.h"
#include "support/TypedMaps.h"

ZKT_BEGIN_NAMESPACE

class RS3dMaterial {
public:
    ShaderInfo fSurface;
    ShaderInfo fDisplacement;
    spRS3dPixWorld fPreviewTexture;
    StringRS3dPixWorldMap fTextures;

    RS3dMaterial();
    // A material's copy keeps some of the target's own fields; until that
    // is written out, materials are not copied.
    RS3dMaterial(const RS3dMaterial&) = delete;
    RS3dMaterial& operator=(const RS3dMaterial&) = delete;
    virtual ~RS3dMaterial();
};

ZKT_END_NAMESPACE
