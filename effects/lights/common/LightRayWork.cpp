/*
 * Makes the working source for a frame whose bounds differ from the layer's; on null the caller
 * keeps using the source it passed in.
 */
#include "LightRayWork.h"

#include "foundation/LException.h"
#include "image/OffsetPixMaps.h"
#include "platform/Handles.h"

ZKT_BEGIN_NAMESPACE

namespace lightraywork {

std::unique_ptr<PixWorld> GrownSource(FilterShell& shell, const PixWorld& source,
                                      const PixWorld& destination) {
    if (source.Box() == destination.Box())
        return nullptr;
    std::unique_ptr<PixWorld> grown(new PixWorld);
    grown->Size(destination.Box());
    if (!grown->Valid()) {
        // Zero here would hide the failed image, so -108 takes its place.
        const SInt32 error = MemError();
        ThrowOSErr(error != 0 ? error : -108);
    }
    CopyOffsetPixMap(source, *grown, shell.ExtentOriginOffset());
    return grown;
}

} // namespace lightraywork

ZKT_END_NAMESPACE
