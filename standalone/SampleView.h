// What the effects that sample a box of a layer share: row access to a
// world and the view of the sample layer with its box.
#pragma once

#include "FFT2D.h"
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

// Channel j of a pixel: 1 red, 2 green, 3 blue, else alpha.
inline EngineChannel& ColourChannel(EnginePixel& p, SInt32 j) {
    switch (j) {
    case 1:
        return p.red;
    case 2:
        return p.green;
    case 3:
        return p.blue;
    default:
        return p.alpha;
    }
}

// Channel j of the box of a sample layer whose top left is (top, left), in
// fractions of full scale, into a plane of the box's size; pixels outside
// the layer read 0.
void LoadBoxChannel(const FFT2D::RealBuffer2D& plane, const WorldRows& sample, int32_t top,
                    int32_t left, SInt32 j);

// Black, the sample layer centred, a white frame one pixel outside the box
// and a black one two pixels outside; with cross, a red cross over the box.
void DrawSampleView(const PixWorld& destination, const PixWorld& sample, const ShortRect& box,
                    bool cross);

// Posts the warning that the output is not accurate below full resolution,
// at most once per loaded plug-in.
void WarnLowResolutionOnce();

ZKT_END_NAMESPACE
