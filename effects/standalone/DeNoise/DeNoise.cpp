// "ZKT DeNoise": a thresholded mean over the previous, current and next
// frame of its source layer (DeNoiseCore), on the standalone shell.
#include "DeNoiseCore.h"
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneRows.h"
#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <new>

ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT DeNoise", 2, 5250};

namespace DeNoiseNS {

namespace {

enum : SInt32 { kSourceLayerID = 851, kValueRangeID = 801, kMixID = 520 };
// Compared with Mix as a fraction: above 99.95 % the source is copied before any layer is checked
// out.
constexpr float kCopyThrough = 0.9995f;

AEParamInfo gRows[] = {
    ZKT_SROW(0, "Source Layer", 2, 0x20),
    ZKT_SROW(1, "DeNoise", 2, 0x20),
    ZKT_SROW(kSourceLayerID, "Source Layer", 2, 0x20),
    ZKT_SROW(kValueRangeID, "Value Range", 2, 0x20),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20),
    ZKT_MOTION_TRACKER_ROWS,
    ZKT_PIXEL_CHOOSER_ROWS,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
static_assert(kRowCount == 44, "the DeNoise table has 44 rows");

class DeNoise : public SFilterShell {
public:
    DeNoise() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    void HasAVXGeometrics(bool& geometrics, bool& other) override {
        geometrics = false;
        other = false;
    }
    bool HasAVXDropShadow() override { return false; }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    virtual SInt32 GetEffectNumber() const { return 117; }

private:
    // Adds a descriptor only where its id is absent, so entries already in the map keep their
    // values.
    void InitParameterMap(ParamDescription& d) {
        if (!d.exists(kSourceLayerID))
            d[kSourceLayerID] = ParamDescriptor(0xFFFFFFFFu, 33, false);
        if (!d.exists(kValueRangeID))
            d[kValueRangeID] = ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 10.0f, 0, 0);
        if (!d.exists(kMixID))
            d[kMixID] = ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0, 0);
        InitShellParameters(d);
        AEPixelChooserFilter::InitParameterMap(d, 0x40);
    }
    // Turns a host error left by the last checkout into an exception, so it is called after each
    // layer and before that layer is looked at.
    void ThrowOnError() {
        if (const SInt16 status = GetErrorStatus())
            throw long(status);
    }
};

// Gathers three frames of the source layer, works out the area they share with the destination and
// hands it to FilterFrames. The previous frame is required: without its pixels the output is
// black. The current one falls back to src, and the next one may be missing.
void DeNoise::RenderCore(const PixWorld& src, PixWorld& dst) {
    const float vr = GetPercentParam(kValueRangeID);
    const float mix = GetPercentParam(kMixID);
    if (mix > kCopyThrough) {
        dst.Duplicate(src);
        return;
    }
    const SInt32 mixFixed = MixFixedFor(mix);
    const UInt32 tolerance = ToleranceFor(vr);
    // Integer division gives the frame number: tick 250 with a step of 100 is frame 2, so frames
    // 1, 2 and 3 are checked out.
    const SInt32 frame = GetTickCount() / GetTimeStep();
    const SInt32 control = xIsRunningVKF ? GetControlNumber(kSourceLayerID) : 0;
    const SInt16 h = SInt16(src.Height());
    const SInt16 w = SInt16(src.Width());

    ShellLayer previous(this, control, h, w, float(frame - 1), false);
    ThrowOnError();
    if (!previous.IsCheckedOut()) {
        dst.Fill(EnginePixel::Black);
        return;
    }
    ShellLayer current(this, control, h, w, float(frame), false);
    ThrowOnError();
    ShellLayer next(this, control, h, w, float(frame + 1), false);
    ThrowOnError();

    // A current frame without pixels is the shell's source; a next one
    // without pixels (the clip's last frame) is left out.
    const PixWorld& centre = current.IsCheckedOut() ? current.GetPixWorldParam() : src;
    // These pointers borrow from the three layers above, which must stay alive until FilterFrames
    // returns. The order counts too: FilterFrames takes entry 1 as the centre.
    const PixWorld* frames[3] = {&previous.GetPixWorldParam(), &centre,
                                 next.IsCheckedOut() ? &next.GetPixWorldParam() : nullptr};
    // FilterFrames does no size check of its own, so the area is cut to the smallest image that
    // takes part.
    SInt32 width = std::min({mDestWidth, dst.Width(), centre.Width(), frames[0]->Width()});
    SInt32 height = std::min({mDestHeight, dst.Height(), centre.Height(), frames[0]->Height()});
    if (frames[2]) {
        width = std::min(width, frames[2]->Width());
        height = std::min(height, frames[2]->Height());
    }
    // FilterFrames leaves pixels outside the shared area alone; the source is laid down first so
    // that they hold a picture.
    if (width < dst.Width() || height < dst.Height())
        dst.Duplicate(src);
    FilterFrames(frames, dst, width, height, tolerance, mixFixed, &mProgress, GetHost());
}

} // namespace

} // namespace DeNoiseNS

FilterShell* InstantiateFilter() {
    // A failed allocation gives null here instead of std::bad_alloc.
    return new (std::nothrow) DeNoiseNS::DeNoise;
}

ZKT_END_NAMESPACE
