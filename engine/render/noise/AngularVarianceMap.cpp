/*
 * Fills a map with the variance found in each pixel's direction from a centre, then uses it to
 * scale another map or to draw a grey preview. ComputeMap has to run first: it builds the
 * inherited angular table and samples it once per pixel, and ApplyVariance and ViewMap only read
 * the stored 16.16 values.
 */
#include "AngularVarianceMap.h"

#include "foundation/LookupTables.h"
#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kPi = 3.1415927f;

#if ZKT_IS_16BIT
// 0x8000 is full scale.
inline EnginePixel Grey(SInt64 average) {
    // Adding 1.0 moves -1..1 to 0..0x20000, and the shift by 2 brings that to 0..0x8000; variances
    // beyond that range are clamped.
    const SInt64 g = std::clamp<SInt64>((average + 0x10000) >> 2, 0, 0x8000);
    EnginePixel p = EnginePixel::Black;
    p.red = p.green = p.blue = UInt16(g);
    return p;
}
#else
inline EnginePixel Grey(SInt64 average) {
    // A variance of 0 gives 65536 >> 9 = 128; +1 gives 256, which the clamp holds to 255.
    const SInt64 g = std::clamp<SInt64>((average + 0x10000) >> 9, 0, 255);
    EnginePixel p = EnginePixel::Black;
    p.red = p.green = p.blue = UInt8(g);
    return p;
}
#endif

} // namespace

AngularVarianceMap::AngularVarianceMap(SInt32 height, SInt32 width,
                                       const AngularVarianceDataBlock& block, const Vector2& centre,
                                       const float* profile, UInt32 profileCount)
    : ProcessMap(height, width, kProcessMapFixed), AngularVariance(block, profile, profileCount),
      fCentreRow(centre.y), fCentreColumn(centre.x) {}

void AngularVarianceMap::ComputeMap() {
    const SInt32 rows = Height(), columns = Width();
    fColumnOffsets.assign(size_t(std::max<SInt32>(columns, 0)), 0.0f);
    gArcTan.Initialize();
    // The table pointer and entry count are fetched only after this call, which builds what they
    // describe.
    BuildTable(nullptr, nullptr);
    if (!IsValid())
        return;
    for (SInt32 c = 0; c < columns; ++c)
        fColumnOffsets[size_t(c)] = float(c) - fCentreColumn;
    const SInt32* T = GetTable();
    const UInt32 entries = GetTableEntries();
    for (SInt32 r = 0; r < rows; ++r) {
        // Row offsets lose their fraction while column offsets keep it: with the centre at 10.5 in
        // both, row 8 gives -2 and column 8 gives -2.5.
        const float rowOffset = std::trunc(float(r) - fCentreRow);
        SInt32* out = MapLineStart(r);
        for (SInt32 c = 0; c < columns; ++c) {
            // Adding pi moves an arctangent in -pi..pi up to 0..2 pi before it becomes a table
            // position.
            const float angle = ArcTan2(rowOffset, fColumnOffsets[size_t(c)]) + kPi;
            out[c] = InterpolateEntries(T, entries, AngularTablePosition(angle));
        }
    }
}

void AngularVarianceMap::ApplyVariance(ProcessMap* target) const {
    if (target == nullptr || !IsValid() || !target->IsValid())
        return;
    const SInt32 rows = std::min(Height(), target->Height());
    const SInt32 columns = std::min(Width(), target->Width());
    for (SInt32 r = 0; r < rows; ++r) {
        const SInt32* v = MapLineStart(r);
        SInt32* t = target->MapLineStart(r);
        for (SInt32 c = 0; c < columns; ++c) {
            const SInt64 level = std::max<SInt64>(SInt64(v[c]) + 65536, 0);
            // 32-bit arithmetic, as the maps are.
            const uint32_t product = uint32_t(SInt32(level >> 4)) * uint32_t(t[c]);
            // The 16 fraction bits are dropped in two parts, 4 before the product and 12 after, to
            // leave it more room. Variance 0.5 gives 98304 >> 4 = 6144, and an entry of 200
            // becomes 6144 * 200 >> 12 = 300. At variance 0 the factor is 4096, so entries from
            // -524288 to 524287 fit.
            t[c] = SInt32(product) >> 12;
        }
    }
}

void AngularVarianceMap::ViewMap(const PixWorld& world) const {
    if (!IsValid() || Height() <= 0 || Width() <= 0)
        return;
    const SInt32 lastRow = Height() - 1, lastColumn = Width() - 1;
    for (SInt32 r = 0; r < world.Height(); ++r) {
        // The last row and column read themselves where the next would lie
        // outside the map.
        const SInt32 r0 = std::min(r, lastRow), r1 = std::min(r + 1, lastRow);
        const SInt32* a = MapLineStart(r0);
        const SInt32* b = MapLineStart(r1);
        PixLine line = world.Line(r);
        for (SInt32 c = 0; c < world.Width(); ++c) {
            const SInt32 c0 = std::min(c, lastColumn), c1 = std::min(c + 1, lastColumn);
            // Each grey is the mean of a 2 x 2 block, summed in 64 bits so that four large entries
            // cannot overflow.
            const SInt64 sum = SInt64(a[c0]) + a[c1] + b[c0] + b[c1];
            line[c] = Grey(sum >> 2);
        }
    }
}

ZKT_END_NAMESPACE
