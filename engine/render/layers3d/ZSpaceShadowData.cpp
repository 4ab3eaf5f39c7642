/*
 * Fills the per-light records of a scene with black, zero-strength defaults and compares two scene
 * shadows setting by setting. Each motion-blur snapshot runs the first over its own arrays while
 * it is being built.
 */
#include "ZSpaceShadowData.h"

ZKT_BEGIN_NAMESPACE

void DefaultLightSlots(SpotLightDataBlock* spots, LightApplyDataBlock* applies,
                       FindEdgesDataBlock* edges) {
    // No length is passed and no pointer is tested, so all three arrays must hold
    // kZSpaceLightCount entries.
    for (int i = 0; i < kZSpaceLightCount; ++i) {
        SpotLightDataBlock& s = spots[i];
        s.targetRow = s.targetCol = s.sourceRow = s.sourceCol = 0;
        s.lightType = 1;
        s.deferredSetup = 0;
        s.layerValue = 0;
        s.layerFlag = 1;
        applies[i].color = EnginePixel::Black;
        applies[i].lightIntensity = 0;
        applies[i].specularIntensity = 0;
        edges[i].edgeColor = Pix32::Black;
        edges[i].edgeIntensity = 0;
    }
}

ZSpaceShadowData::ZSpaceShadowData() : colour(EnginePixel::Black) {}

// The samples member is left out, so two shadows that differ only there count as equal.
bool ZSpaceShadowData::Differs(const ZSpaceShadowData& o) const {
    // != on floats: a NaN on either side differs.
    return on != o.on || intensity != o.intensity || colour.alpha != o.colour.alpha ||
           colour.red != o.colour.red || colour.green != o.colour.green ||
           colour.blue != o.colour.blue || !(softness == o.softness) ||
           !(lightPoint.spherical.x == o.lightPoint.spherical.x) ||
           !(lightPoint.spherical.y == o.lightPoint.spherical.y) || shape != o.shape;
}

ZKT_END_NAMESPACE
