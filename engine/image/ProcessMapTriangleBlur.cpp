// The triangle blur of process maps, through channel-buffer views of their
// value blocks.
#include "ProcessMap.h"

#include "ChannelBuffer.h"
#include "ChannelTriangleBlur.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/ProgressReporter.h"
#include "platform/ProcessTimer.h"

#include <optional>

ZKT_BEGIN_NAMESPACE

void ProcessMap::BlurMapToMap(float hRadius, float vRadius, Host* host, ProcessMap* dst,
                              SInt32 maxValue) {
    if (dst == nullptr)
        return;
    if (hRadius == 0.0f && vRadius == 0.0f) {
        CopyTo(*dst);
        return;
    }
    if (host != nullptr)
        fContext = host;
    std::optional<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == kTimeBlurMaps)
        timer.emplace(gLensFlareTestParms[0] == 0 ? " ProcessMap::BlurMap MP on"
                                                  : " ProcessMap::BlurMap MP off");
    if (fMap == nullptr || dst->fMap == nullptr || ValueCount() == 0)
        return;
    // The triangle's radius for a blur of the box-like size the callers ask.
    const float aspect = host != nullptr ? host->GetPixelAspect() : 1.0f;
    const float h = float(double(hRadius) * 1.54 / double(aspect));
    float v = float(double(vRadius) * 1.54);
    if (fFieldRendering)
        v *= 0.5f;
    // A far pixel aspect stretches a radius past the blur's reach; the blur
    // then goes as far as it can (a NaN still throws).
    constexpr float kReach = ChannelTriangleBlur<SInt32>::kMaxRadius;
    const float hr = h > kReach ? kReach : h;
    if (v > kReach)
        v = kReach;
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    // Views of the value blocks: rows width values apart.
    ChannelBuffer<SInt32> source(fWidth, fHeight, reinterpret_cast<char*>(fMap),
                                 fWidth * SInt32(sizeof(SInt32)));
    ChannelBuffer<SInt32> destination(dst->fWidth, dst->fHeight, reinterpret_cast<char*>(dst->fMap),
                                      dst->fWidth * SInt32(sizeof(SInt32)));
    source.SetMaxValue(maxValue);
    destination.SetMaxValue(maxValue);
    ChannelTriangleBlur<SInt32> blur(progress, destination, source, host);
    blur.Blur(hr, v);
}

ZKT_END_NAMESPACE
