/*
 * Mixes frame b into frame a in place, with a's weight deciding between keeping a, copying b and a
 * true mix. A true mix builds one FrameBlend and hands its Row to the bands, so the weights are
 * shared read-only while each row writes only its own pixels.
 */
#include "BlendFrames.h"

#include "jobs/BandedRows.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

void BlendFrames(const PixWorld& a, const PixWorld& b, float weightA) {
    BlendFrames(a, b, weightA, nullptr);
}

void BlendFrames(const PixWorld& a, const PixWorld& b, float weightA, Host* host) {
    // Not a number leaves a too.
    if (!(weightA < 0.999f))
        return;
    if (weightA <= 0.001f) {
        a.Duplicate(b);
        return;
    }
    if (!a.Valid() || !b.Valid())
        return;
    const FrameBlend blend(weightA);
    const SInt32 rows = std::min(a.Height(), b.Height());
    const SInt32 columns = std::min(a.Width(), b.Width());
    BandedRows(host, rows, 0,
               [&](SInt32 y) { blend.Row(a.LineStart(y), b.LineStart(y), columns); });
}

void FrameBlend::Row(EnginePixel* pa, const EnginePixel* pb, SInt32 columns) const {
    using Value = decltype(EnginePixel::alpha);
    // The divider may remember its last divisor, so each row has its own and bands share nothing
    // that changes.
    Divider divide;
    for (SInt32 x = 0; x < columns; ++x) {
        const EnginePixel p = pa[x], q = pb[x];
        // Alpha is mixed first because every colour channel is divided back by it.
        const UInt32 alpha = Alpha(p.alpha, q.alpha);
        auto channel = [&](UInt32 ca, UInt32 cb) {
            return Value(Channel(ca, p.alpha, cb, q.alpha, alpha, divide));
        };
        pa[x] = EnginePixel(Value(alpha), channel(p.red, q.red), channel(p.green, q.green),
                            channel(p.blue, q.blue));
    }
}

ZKT_END_NAMESPACE
