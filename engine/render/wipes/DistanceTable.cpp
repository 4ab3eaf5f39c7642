/*
 * Holds a float profile in two copies, initial and current, and bakes their blend into integers
 * for per-pixel lookups. SetInitialValues has to come before the current values are varied, since
 * the blend runs from the saved copy to the varied one. Baking also writes its result over the
 * current values, which the two RSQ methods then read.
 */
#include "DistanceTable.h"

#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

DistanceTable::DistanceTable(UInt32 count, UInt32 size, float initial)
    : fInitValues(new float[count]()), fValues(new float[count]),
      fLookup(new SInt32[size_t(size) + 2]()), fCount(count), fSize(size) {
    std::fill(fValues.get(), fValues.get() + count, initial);
    fRecord.count = SInt32(size);
    fRecord.size = SInt32(size + 2);
    fRecord.flag = 0;
    fRecord.table = fLookup.get();
}

DistanceTable::~DistanceTable() {
    CleanUp();
}

// fRecord only borrows the lookup memory, so its pointer is cleared too; LookUp must not be called
// afterwards.
void DistanceTable::CleanUp() {
    fInitValues.reset();
    fValues.reset();
    fLookup.reset();
    fRecord.table = nullptr;
}

void DistanceTable::SetInitialValues() {
    std::copy(fValues.get(), fValues.get() + fCount, fInitValues.get());
}

void DistanceTable::RotateScaleAndMakeLookupTable(float rotation, float blend, bool scale,
                                                  float scalePercent, bool squared) {
    const float count = float(fCount);
    // Entries past the float values (only when count < size + 2) are not read.
    const UInt32 last = std::min<UInt32>(fSize + 2, fCount);
    for (UInt32 i = 0; i < last; ++i) {
        const float p = float(i) + rotation;
        // Wraps p into the profile; the 0.01 keeps g below count when a negative p is an exact
        // multiple of it. At rotation 0, g equals i and t is 0, so each entry depends on itself
        // alone.
        const float g = p >= 0 ? std::fmod(p, count) : count - std::fmod(-p, count) - 0.01f;
        const UInt32 k = std::min<UInt32>(UInt32(g), fCount - 1);
        const float t = g - float(k);
        const UInt32 next = k < fCount - 1 ? k + 1 : 0;
        const float a = fInitValues[k] + t * (fInitValues[next] - fInitValues[k]);
        const float c = fValues[k] + t * (fValues[next] - fValues[k]);
        float v = a + (c - a) * blend;
        if (scale) {
            const float f = scalePercent / 100.0f;
            v *= f;
            // A squared distance scales by f twice, which loses the sign of a negative percentage,
            // so it is put back: 16 at -50 percent becomes -4.
            if (squared) {
                v *= f;
                if (scalePercent < 0)
                    v = -v;
            }
        }
        fValues[i] = v;
        fLookup[i] = TruncToSInt32(256.0L * v);
    }
}

namespace {

// The signed square of a value, or a stored square / 256 times 256.
float SignedSquare(float v, bool squared) {
    // Both forms agree: a distance of 20 gives 400, and so does its stored square 1.5625 times
    // 256. The sign is kept so that negative distances order below positive ones.
    return squared ? v * 256.0f : v * std::fabs(v);
}

} // namespace

int64_t DistanceTable::ComputeLargestRSQ(bool squared) const {
    float m = -1.0e8f;
    for (UInt32 i = 0; i < std::min<UInt32>(fSize + 2, fCount); ++i)
        m = std::max(m, SignedSquare(fValues[i], squared));
    return TruncToSInt64(256.0L * (long double)m);
}

int64_t DistanceTable::ComputeSmallestRSQ(bool squared) const {
    float m = 1.0e8f;
    for (UInt32 i = 0; i < std::min<UInt32>(fSize + 2, fCount); ++i)
        m = std::min(m, SignedSquare(fValues[i], squared));
    return TruncToSInt64(256.0L * (long double)m);
}

ZKT_END_NAMESPACE
