// What the standalone entry frame (StandaloneMain.cpp) asks of a plug-in:
// InstantiateFilter (PluginEntry.h) making its SFilterShell effect. The
// frame pushes the one filter ID every such plug-in uses.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

constexpr SInt32 kStandaloneFilterID = 1;

ZKT_END_NAMESPACE
