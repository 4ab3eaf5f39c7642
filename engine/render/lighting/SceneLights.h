// The scene lights of an effect's key frame as light records: three
// parallel arrays (spot, apply, edges), optionally with the shadow
// softening of every light, and the packing of the lights in use.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "params/ParameterValue.h"
#include "render/edges/LightDataBlocks.h"
#include "render/filters/FindEdgesDataBlock.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class Host;

// What the 3D layer compositor hands to the alpha process to soften one
// light's shadow matte.
struct LightShadowSettings {
    float softness = 0;
    ParameterValue param397;
    ParameterValue param399;
    ParameterValue param724;
    ParameterValue param725;
    UInt8 enabled = 0;
    SInt32 mode = 0;
    UInt8 flag2132 = 0;
};

constexpr int kSceneLightCount = 3;

// Fills the three records of each of the three lights from the key frame;
// fields it does not name keep what the caller put there. shadows may be
// null; quality is the host's render quality (2 high).
void ExtractSpotLightDataBlocks(ShortRect bounds, BaseKeyFrame* keyFrame, SpotLightDataBlock* spots,
                                LightApplyDataBlock* applies, FindEdgesDataBlock* edges,
                                LightShadowSettings* shadows, long quality, Host* host);

// Packs the lights that contribute to the front of the arrays and answers
// how many there are; originalIndex (may be null) receives every packed
// slot's index before packing.
long RemoveUnusedLights(SpotLightDataBlock* spots, LightApplyDataBlock* applies,
                        FindEdgesDataBlock* edges, long* originalIndex);

ZKT_END_NAMESPACE
