// Drawing a sphere support's texture through its distortion map: the
// destination rows in bands, each row by nearest texel or, at high
// quality, filtered with the outline smoothed; then the support's light,
// and either written straight into the destination or blended over it.
#pragma once

#include "foundation/PixTypes.h"
#include "jobs/LineGroup.h"

ZKT_BEGIN_NAMESPACE

class CommonSphereSupport;
class PixWorld;
class WrappedDistortionResample;

class SphereResampleProcess : public LineGroup {
public:
    enum { kPollRows = 64 };

    SphereResampleProcess(Host* host, PixWorld& destination, CommonSphereSupport& support);
    ~SphereResampleProcess() override = default;

    void Process();

    // Rows first .. last into the destination; line is the band's own
    // row buffer when compositing. With pollHost the host is asked about
    // cancelling before rows 0, 64, 128...
    void DrawRows(SInt32 first, SInt32 last, EnginePixel* line,
                  WrappedDistortionResample* resampler, Host* pollHost) const;
    // One pixel blended over another by the support's opacity.
    static void BlendPixel(const EnginePixel& s, EnginePixel& d, long opacity);

private:
    PixWorld& fDestination;
    CommonSphereSupport& fSupport;
};

ZKT_END_NAMESPACE
