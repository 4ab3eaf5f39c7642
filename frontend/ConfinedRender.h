// The render of an 8-bit chooser effect whose whole result the pixel
// choosers confine at the end: the choosers' set-up, error status and view,
// their selection map, the work between two checks for the user's abort.
#pragma once

#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "params/KeyFrame.h"
#include "render/chooser/PixelChooserSetup.h"
#include "shell/AEPixelChooserFilter.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

constexpr SInt32 kUserAbortStatus = 517;

// The product of the selections of the choosers that limit the effect, at
// height x width; null when none does.
std::unique_ptr<ChannelProcessMap> ActiveChooserMap(FilterPixelChoosers& choosers, SInt32 height,
                                                    SInt32 width, bool fieldRendering);

// The choosers' set-up from a key frame of their own; an error status once
// they are built is returned and leaves dst untouched; the view answers the
// effect's status. Otherwise, unless the user has aborted, work(setup, map)
// with the selection map of mapSize's size (null when no chooser limits the
// effect); 517 when the user aborted before or during the work.
template <class Work>
SInt32 ConfinedRender(AEPixelChooserFilter& effect, const PixWorld& src, const PixWorld& dst,
                      const PixWorld& mapSize, bool mapFields, Work work) {
    Host* host = effect.GetHost();
    KeyFrame keyFrame(host);
    effect.StuffPixelChooserParmsInKeyframe(keyFrame);
    PixelChooserSetup setup(host, keyFrame, dst, effect.GetMaskPaths());
    FilterPixelChoosers choosers(host, effect.GetPixelChooserWorld(src), setup);
    if (const SInt32 status = effect.GetErrorStatus())
        return status;
    if (setup.GetViewPixelChoosers()) {
        choosers.MaskPixelChooser(dst);
        return effect.GetErrorStatus();
    }
    std::unique_ptr<ChannelProcessMap> map =
        ActiveChooserMap(choosers, mapSize.Height(), mapSize.Width(), mapFields);
    if (!host->ProgressReport(0, 0))
        work(setup, static_cast<const ChannelProcessMap*>(map.get()));
    map.reset();
    return host->ProgressReport(0, 0) ? kUserAbortStatus : 0;
}

} // namespace effectframe

ZKT_END_NAMESPACE
