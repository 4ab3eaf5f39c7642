// Host kinds of the running process, set by the effect shell as it finds
// its host; they only ever go from false to true. The Avid and Final Cut
// flags are set only by a host wrapper outside the system. Here, below the
// shell, so that the render system can read them too.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

extern bool xIsRunningAE5;
extern bool xIsRunningCombustion;
extern bool xIsRunningPRM;
extern bool xIsRunningVKF;
extern bool xIsRunningAVX;
extern bool xIsRunningFCP;

ZKT_END_NAMESPACE
