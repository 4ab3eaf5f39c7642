#include "RS3dMaterial.h"

ZKT_BEGIN_NAMESPACE

RS3dMaterial::RS3dMaterial() : fSurface("paintedplastic"), fDisplacement("user") {}

RS3dMaterial::~RS3dMaterial() = default;

ZKT_END_NAMESPACE
