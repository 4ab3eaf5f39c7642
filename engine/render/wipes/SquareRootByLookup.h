// Square roots of the 24.8 squared distances a radial wipe meets, read from
// an interpolating table over the range the frame covers instead of being
// computed per pixel.
#pragma once

#include "FixedLookupTable.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <vector>

ZKT_BEGIN_NAMESPACE

class SquareRootByLookup {
public:
    // Entries lie 2^(shift + 8) input units apart.
    enum { kShift = 6 };
    // Beyond this many entries no table is built and every value takes the
    // bitwise root.
    static constexpr int64_t kMaxEntries = int64_t(1) << 20;

    // minimum and maximum: the smallest and largest squared distance to
    // cover, in square pixels.
    SquareRootByLookup(float minimum, float maximum);
    virtual ~SquareRootByLookup() = default;
    SquareRootByLookup(const SquareRootByLookup&) = delete;
    SquareRootByLookup& operator=(const SquareRootByLookup&) = delete;

    int64_t Minimum() const { return fMinimum; }
    int64_t Maximum() const { return fMaximum; }
    const wipes::FixedLookupTable& Record() const { return fRecord; }
    bool HasTable() const { return fRecord.table != nullptr; }
    // x within Minimum .. Maximum and a table built.
    bool Covers(int64_t x) const { return HasTable() && x >= fMinimum && x <= fMaximum; }
    // The 24.8 root of a covered 24.8 squared distance.
    SInt32 LookUp(int64_t x) const { return fRecord.LookUp(SInt32((x - fMinimum) >> kShift)); }

private:
    int64_t fMinimum = 0;
    int64_t fMaximum = 0;
    wipes::FixedLookupTable fRecord;
    std::vector<SInt32> fEntries;
};

ZKT_END_NAMESPACE
