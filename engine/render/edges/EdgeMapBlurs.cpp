#include "EdgeMapBlurs.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/SpreadBlur.h"

ZKT_BEGIN_NAMESPACE

namespace {

bool Aborted(Host* host) {
    return host != nullptr && host->ProgressReport(0, 0);
}

} // namespace

std::unique_ptr<PixWorld> PreBlurForEdges(Host* host, const PixWorld& image, const PixWorld& mask,
                                          float radius, bool fieldRendering) {
    std::unique_ptr<PixWorld> blurred = MakeZeroedWorkImageLike(image, host);
    const long amount = TruncToSInt32(radius * 128.0f);
    BlurSomePixels(host, image, *blurred, mask, amount, amount, PcParms(), 0.0f, fieldRendering,
                   eBlurAllChannels, eAlphaWeighted, false, false);
    return blurred;
}

bool PostBlurEdgeMap(Host* host, ProcessMap* map, float radius, BlurQuality quality,
                     const PixWorld& source, const PixWorld& destination, const ShortRect& rect,
                     SInt32 maximum) {
    if (quality == ePyramid) {
        map->BlurMap(radius * 1.35f, host, false, maximum);
        return Aborted(host);
    }
    if (quality == ePyramidSmoother) {
        for (int pass = 0; pass < 2; ++pass) {
            map->BlurMap(radius * 0.95f, host, false, maximum);
            if (Aborted(host))
                return true;
        }
        return false;
    }
    SpreadBlur blur(host, source, destination, radius, radius, rect, quality, 0.0f,
                    eWeightedSumOrdinary, BlurPixelChooserOption(0), nullptr, nullptr, nullptr,
                    eAlphaWeighted);
    return blur.RenderProcessMap(map, 16);
}

ZKT_END_NAMESPACE
