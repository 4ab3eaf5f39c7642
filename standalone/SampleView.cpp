#include "SampleView.h"

#include "GrainRect.h"
#include "platform/AlertBox.h"

#include <atomic>

ZKT_BEGIN_NAMESPACE

namespace {
std::atomic<bool> gLowResolutionWarned{false};
} // namespace

void WarnLowResolutionOnce() {
    if (!gLowResolutionWarned.exchange(true))
        PostStringAlert("Warning: This filter's output is not accurate when application is set to "
                        "low resolution. Please set application to full resolution before "
                        "continuing to use this filter.");
}

void DrawSampleView(const PixWorld& destination, const PixWorld& sample, const ShortRect& box,
                    bool cross) {
    destination.Fill(EnginePixel::Black);
    destination.CopyCentered(sample);
    const ShortRect inner = grainrect::Inset(box, -1, -1);
    const ShortRect outer = grainrect::Inset(inner, -1, -1);
    auto frame = [&](const ShortRect& r, EnginePixel colour) {
        const ShortPoint tl(r.top, r.left), tr(r.top, r.right), br(r.bottom, r.right),
            bl(r.bottom, r.left);
        destination.DrawLine(tl, tr, colour);
        destination.DrawLine(tr, br, colour);
        destination.DrawLine(br, bl, colour);
        destination.DrawLine(bl, tl, colour);
    };
    frame(inner, EnginePixel::White);
    frame(outer, EnginePixel::Black);
    if (!cross)
        return;
    const ShortRect& r = box;
    auto at = [](SInt16 v, SInt16 h, int dv, int dh) {
        return ShortPoint(grainrect::Saturate16(int32_t(v) + dv),
                          grainrect::Saturate16(int32_t(h) + dh));
    };
    const EnginePixel red = EnginePixel::Red;
    destination.DrawLine(at(r.top, r.left, 0, 0), at(r.bottom, r.right, 0, 0), red);
    destination.DrawLine(at(r.top, r.left, 1, 0), at(r.bottom, r.right, 0, -1), red);
    destination.DrawLine(at(r.top, r.left, 0, 1), at(r.bottom, r.right, -1, 0), red);
    destination.DrawLine(at(r.bottom, r.left, 0, 0), at(r.top, r.right, 0, 0), red);
    destination.DrawLine(at(r.bottom, r.left, 1, 0), at(r.top, r.right, 0, 1), red);
    destination.DrawLine(at(r.bottom, r.left, 0, -1), at(r.top, r.right, -1, 0), red);
}

ZKT_END_NAMESPACE
