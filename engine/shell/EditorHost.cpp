#include "EditorHost.h"

ZKT_BEGIN_NAMESPACE

ShortRect EditorHost::GetDestinationBox() {
    const XGWorld& dest = GetDestFrame();
    return ShortRect(0, 0, static_cast<SInt16>(dest.Height()), static_cast<SInt16>(dest.Width()));
}

ZKT_END_NAMESPACE
