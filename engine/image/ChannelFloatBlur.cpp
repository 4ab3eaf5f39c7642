// The triangle blur's passes on float samples: the same running sums as the
// integer form's, kept in double precision and written unrounded.
#include "ChannelBlurSteps.h"
#include "ChannelTriangleBlur.h"
#include "foundation/LException.h"
#include "jobs/ProgressReporter.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

using Floats = ChannelBuffer<float>;

void CheckFloatPass(const Floats* dst, const Floats* src, float radius, float maxRadius) {
    channelblur::CheckPass(dst, src, radius, maxRadius);
}

// Weights n + 1 - |o| - phi for |o| <= n over the edge-repeating line.
void TriangleLine(const float* row, SInt32 width, SInt32 n, double phi, Floats* out, SInt32 line) {
    // Offsets reach back to i - n - 1, before the line, so the index is clamped to the edge
    // samples; the width must be at least 1.
    auto at = [row, width](SInt64 i) { return double(row[std::clamp<SInt64>(i, 0, width - 1)]); };
    // Sum of the weights: radius 1.5 gives n = 2, phi = 0.5 and 9 - 5 * 0.5 = 6.5.
    const double total = double(n + 1) * (n + 1) - double(2 * n + 1) * phi;
    const double x0 = at(0);
    // The sums start as if every sample were the first one, which holds while the window lies
    // before the line; the loop begins at -n to bring real samples in.
    double rising = (n + 1) * x0, falling = n * x0, s = x0 * total;
    for (SInt32 i = -n; i < width; ++i) {
        const double c = at(SInt64(i) + n), e = at(SInt64(i) - 1), d = at(SInt64(i) - n - 1);
        rising += c - e;
        const double grown = falling + e;
        falling = grown - d;
        // The triangle changes by the n + 1 samples from i on minus the n + 1 before it, and the
        // phi terms slide the flat part taken off each weight.
        s += (rising - grown) - c * phi + d * phi;
        if (i >= 0)
            out->Row(i)[line] = float(s / total);
    }
}

} // namespace

// Unlike the byte form, no limit goes to the work buffer, because these lines are written without
// clamping.
template <> void ChannelTriangleBlur<float>::Blur(float hRadius, float vRadius) {
    channelblur::TwoPasses(fSrc, fDst, &fWork, hRadius, vRadius, kMaxRadius,
                           [this](Floats* dst, Floats* src, float r) { BlurPass(dst, src, r); });
}

template <>
void ChannelTriangleBlur<float>::BlurPassFloat(Floats* dst, Floats* src, float radius, SInt32 first,
                                               SInt32 end) {
    CheckFloatPass(dst, src, radius, kMaxRadius);
    const SInt32 n = SInt32(std::ceil(double(radius)));
    const double phi = double(n) - double(radius);
    const SInt32 width = src->Width(), lines = src->Height();
    // An empty width leaves no lines, so the edge clamp never meets a line without samples.
    end = width > 0 ? std::min(end, lines) : 0;
    for (SInt32 line = std::max<SInt32>(first, 0); line < end; ++line) {
        ReportRow(line, lines);
        TriangleLine(src->Row(line), width, n, phi, dst, line);
    }
}

// Float samples have no fixed-point form.
template <>
void ChannelTriangleBlur<float>::BlurPassInt(Floats* dst, Floats* src, float radius, SInt32 first,
                                             SInt32 end) {
    BlurPassFloat(dst, src, radius, first, end);
}

ZKT_END_NAMESPACE
