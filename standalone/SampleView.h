// What the effects that sample a box of a layer share: row access to a
// world and the view of the sample layer with its box.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

// Row view of a world: row 0 is the top row whatever the storage order.
struct WorldRows {
    explicit WorldRows(const PixWorld& world)
        : width(world.Width()), height(world.Height()), world(&world) {}
    EnginePixel* Row(int32_t y) const { return world->LineStart(y); }
    int32_t width;
    int32_t height;
    const PixWorld* world;
};

// Black, the sample layer centred, a white frame one pixel outside the box
// and a black one two pixels outside; with cross, a red cross over the box.
void DrawSampleView(const PixWorld& destination, const PixWorld& sample, const ShortRect& box,
                    bool cross);

// Posts the warning that the output is not accurate below full resolution,
// at most once per loaded plug-in.
void WarnLowResolutionOnce();

ZKT_END_NAMESPACE
