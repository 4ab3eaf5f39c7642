// The plug-in's factory and filter ID.
#include "MotionBlurFilter.h"
#include "PluginEntry.h"

ZKT_BEGIN_NAMESPACE

// A failed allocation throws; the entry frame answers it as out of memory.
FilterShell* InstantiateFilter() {
    return new MotionBlurFilterNS::MotionBlurFilter;
}

const SInt32 gPluginFilterID = MotionBlurFilterNS::kMotionBlurFilterID;

ZKT_END_NAMESPACE
