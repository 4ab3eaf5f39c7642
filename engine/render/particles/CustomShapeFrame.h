// One frame of a custom particle shape: the frame image as a pyramid of
// levels, the smallest first. The generator owns a table of them.
#pragma once

#include "ZktConfig.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct CustomShapeFrame {
    bool valid = false;
    PixWorld* levels = nullptr;    // owned, levelCount entries
    SInt32* levelWidths = nullptr; // owned, levelCount entries
    SInt32 levelCount = 0;
    Host* host = nullptr;

    CustomShapeFrame() = default;
    CustomShapeFrame(const CustomShapeFrame&) = delete;
    CustomShapeFrame& operator=(const CustomShapeFrame&) = delete;
    ~CustomShapeFrame() {
        delete[] levels;
        delete[] levelWidths;
    }
};

ZKT_END_NAMESPACE
