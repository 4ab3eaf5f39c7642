#include "FrameBlend.h"

#include "ImageCompositing.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// trunc, then one up for a positive value with a fraction.
SInt32 CeilingOfPositive(double value) {
    const float f = float(value);
    SInt32 w = pixdetail::TruncToInt32(f);
    if (f > 0.0f && float(w) != f)
        ++w;
    return w;
}

} // namespace

void FrameBlend(Host* host, const PixWorld& a, const PixWorld& b, const PixWorld& out, float ratio,
                bool opaque) {
    if (!a.Valid() || !b.Valid() || !out.Valid())
        return;
    // Weights beyond 0..256 would let the alpha weights cancel to a zero sum.
    const float r = std::isnan(ratio) ? 0.0f : std::clamp(ratio, 0.0f, 1.0f);
    // Each weight on 0..256, rounded up to a whole number.
    const SInt32 weightA = CeilingOfPositive((1.0 - double(r)) * 256.0);
    const SInt32 weightB = CeilingOfPositive(double(r) * 256.0);

    CompositePixMapInfo info;
    info.left = 0;
    info.top = 0;
    info.right = std::min({out.Width(), a.Width(), b.Width()});
    info.bottom = std::min({out.Height(), a.Height(), b.Height()});
    if (info.right <= 0 || info.bottom <= 0)
        return;
    info.width = info.right;
    info.kind = opaque ? 10 : 9;
    info.opacityTable.Initialize(float(weightA));
    info.secondTable.Initialize(float(weightB));
    info.opacity = weightA;
    CompositePixMapProcess(host, &a, &out, nullptr, &info, 0, &b).Process();
}

ZKT_END_NAMESPACE
