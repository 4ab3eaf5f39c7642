/*
 * Serves effects that sample a box of a layer: it loads one channel of the box as floats, draws
 * the sample with the box marked, and warns about low resolution. The box may hang over the
 * sample's edge, so loading checks each coordinate before it touches a pixel. Drawing relies on
 * paint order, with later marks covering earlier ones.
 */
#include "SampleView.h"

#include "GrainRect.h"
#include "platform/AlertBox.h"

#include <algorithm>
#include <atomic>

ZKT_BEGIN_NAMESPACE

namespace {
std::atomic<bool> gLowResolutionWarned{false};
} // namespace

// The render goes on after it: a host takes it as a warning.
void WarnLowResolutionOnce() {
    // The exchange sets the flag and returns its old value in one atomic step, so of several
    // threads arriving together just one sees false and posts.
    if (!gLowResolutionWarned.exchange(true))
        PostFallbackAlert(
            "Warning: This filter's output is not accurate when application is set to "
            "low resolution. Please set application to full resolution before "
            "continuing to use this filter.");
}

void LoadBoxChannel(const FFT2D::RealBuffer2D& plane, const WorldRows& sample, int32_t top,
                    int32_t left, SInt32 j) {
    // Full scale becomes 1.0 at either depth: 255 in 8 bits, 32768 in 16 bits, where 16384 reads
    // as 0.5.
    const float scale = ZKT_BPC == 16 ? 1.0f / 32768.0f : 1.0f / 255.0f;
    for (int32_t r = 0; r < plane.rows; ++r) {
        float* values = plane.data + size_t(r) * size_t(plane.columns);
        const int32_t y = top + r;
        // With top at -2, plane rows 0 and 1 are zeroed here and row 2 reads sample row 0. Row is
        // not called for a line outside the sample.
        if (y < 0 || y >= sample.height) {
            std::fill(values, values + plane.columns, 0.0f);
            continue;
        }
        EnginePixel* row = sample.Row(y);
        for (int32_t c = 0; c < plane.columns; ++c) {
            const int32_t x = left + c;
            values[c] = x >= 0 && x < sample.width ? float(ColourChannel(row[x], j)) * scale : 0.0f;
        }
    }
}

void DrawSampleView(const PixWorld& destination, const PixWorld& sample, const ShortRect& box,
                    bool cross) {
    destination.Fill(EnginePixel::Black);
    destination.CopyCentered(sample);
    // A negative inset grows the box: edges 10 and 20 become 9 and 21, then 8 and 22 for the outer
    // frame, so neither covers the box itself.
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
    // The one-pixel shifts could leave the 16-bit range at its ends, so they are added in int and
    // clamped.
    auto at = [](SInt16 v, SInt16 h, int dv, int dh) {
        return ShortPoint(grainrect::Saturate16(int32_t(v) + dv),
                          grainrect::Saturate16(int32_t(h) + dh));
    };
    const EnginePixel red = EnginePixel::Red;
    // Each diagonal is drawn three times, once exact and twice with its ends shifted by one pixel,
    // to thicken it.
    destination.DrawLine(at(r.top, r.left, 0, 0), at(r.bottom, r.right, 0, 0), red);
    destination.DrawLine(at(r.top, r.left, 1, 0), at(r.bottom, r.right, 0, -1), red);
    destination.DrawLine(at(r.top, r.left, 0, 1), at(r.bottom, r.right, -1, 0), red);
    destination.DrawLine(at(r.bottom, r.left, 0, 0), at(r.top, r.right, 0, 0), red);
    destination.DrawLine(at(r.bottom, r.left, 1, 0), at(r.top, r.right, 0, 1), red);
    destination.DrawLine(at(r.bottom, r.left, 0, -1), at(r.top, r.right, -1, 0), red);
}

ZKT_END_NAMESPACE
