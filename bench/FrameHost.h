// The test host over a destination frame of the benchmark's size, whose
// full-resolution width is the frame's.
#pragma once

#include "TestHost.h"
#include "image/PixWorld.h"

namespace benchframes {

class FrameHost : public TestHost {
public:
    FrameHost(SInt32 width, SInt32 height) : fFrame(width, height) {
        SetDestination(fFrame);
        fAspectX = float(width);
    }

private:
    zkt::PixWorld fFrame;
};

} // namespace benchframes
