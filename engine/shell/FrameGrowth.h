// An output frame grown by margins around the layer, kept within what the
// engine's images and the host's 16-bit origin can hold.
#pragma once

#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

// The answer of a grown frame that would not fit: refused as memory the
// host lacks.
constexpr SInt32 kFrameTooLarge = -108;

// Grows data by the margins on each side and puts the layer's origin at
// (left, top). Sums are formed wide: a frame or an origin beyond 32767, or a
// negative margin, leaves data unchanged, shows advice and answers
// kFrameTooLarge.
SInt32 GrowFrame(FilterShell& shell, FrameSetupData& data, double left, double top, double right,
                 double bottom, const char* advice);

ZKT_END_NAMESPACE
