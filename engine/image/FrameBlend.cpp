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

// Each weight on 0..256, rounded up to a whole number; ratios outside 0..1
// are taken as the nearer end. Weights beyond 0..256 would let the alpha
// weights cancel to a zero sum.
void Weights(float ratio, SInt32& weightA, SInt32& weightB) {
    const float r = std::isnan(ratio) ? 0.0f : std::clamp(ratio, 0.0f, 1.0f);
    weightA = CeilingOfPositive((1.0 - double(r)) * 256.0);
    weightB = CeilingOfPositive(double(r) * 256.0);
}

} // namespace

FrameBlendRows::FrameBlendRows(float ratio, bool opaque) : fOpaque(opaque) {
    SInt32 weightB = 0;
    Weights(ratio, fWeightA, weightB);
    fTableA.Initialize(float(fWeightA));
    fTableB.Initialize(float(weightB));
}

void FrameBlendRows::Row(const EnginePixel* a, const EnginePixel* b, EnginePixel* out,
                         SInt32 count) const {
    if (fOpaque)
        CompositeFrameBlendOpaquePixels(a, b, out, count, UInt32(fWeightA));
    else
        CompositeFrameBlendPixels(a, b, out, count, fTableA, fTableB);
}

void FrameBlend(Host* host, const PixWorld& a, const PixWorld& b, const PixWorld& out, float ratio,
                bool opaque) {
    if (!a.Valid() || !b.Valid() || !out.Valid())
        return;
    SInt32 weightA = 0, weightB = 0;
    Weights(ratio, weightA, weightB);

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
