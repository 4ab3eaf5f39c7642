// The input layer at the size of the frame being rendered. The host
// interface lets a host hand the input at another size than the output; an
// effect without a frame set-up renders its output at its input's size and
// reads the input pixel for pixel over it, so it takes such an input scaled
// to the output, as its layers checked out at a size come.
#pragma once

#include "ShellLayer.h"
#include "ZktConfig.h"
#include "image/PixWorld.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class FilterShell;

// The status of an input the host cannot give at the frame's size.
constexpr SInt16 kFrameSizeRefused = -50;

// The input checked out at the current time at frame's size, which layer
// then holds. When the host cannot give it, the shell's status is set with
// words naming both sizes and the answer is null.
PixWorld* SourceAtFrameSize(FilterShell& shell, const PixWorld& source, const PixWorld& frame,
                            std::unique_ptr<ShellLayer>& layer);

ZKT_END_NAMESPACE
