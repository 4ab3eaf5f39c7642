// A distance profile of a wipe edge, one value per angle step (or a single
// value), kept as first built and as varied; once per frame it is blended,
// scaled and turned into an interpolating 24.8 table for the pixel code.
#pragma once

#include "FixedLookupTable.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

class DistanceTable {
public:
    // count float values (size + 2 by every creator), size lookup steps;
    // every current value = initial.
    DistanceTable(UInt32 count, UInt32 size, float initial);
    virtual ~DistanceTable();
    DistanceTable(const DistanceTable&) = delete;
    DistanceTable& operator=(const DistanceTable&) = delete;

    void CleanUp();

    float InitValue(int i) const { return fInitValues[i]; }
    float Value(int i) const { return fValues[i]; }
    void AddValue(int i, float x) { fValues[i] += x; }
    void ScaleValue(int i, float x) { fValues[i] *= x; }
    void ScaleChangedValue(int i, float x) {
        fValues[i] = fInitValues[i] + (fValues[i] - fInitValues[i]) * x;
    }
    void SetInitialValues();

    void RotateScaleAndMakeLookupTable(float rotation, float blend, bool scale, float scalePercent,
                                       bool squared);
    // The largest and smallest squared distance in 24.8 (256 x the square
    // of a 24.8 distance): 64 bits, as frames reach past 2^31.
    int64_t ComputeLargestRSQ(bool squared) const;
    int64_t ComputeSmallestRSQ(bool squared) const;

    SInt32 LookUp(SInt32 position) const { return fRecord.LookUp(position); }
    const wipes::FixedLookupTable& Record() const { return fRecord; }
    UInt32 Count() const { return fCount; }
    UInt32 Size() const { return fSize; }

private:
    std::unique_ptr<float[]> fInitValues;
    std::unique_ptr<float[]> fValues;
    std::unique_ptr<SInt32[]> fLookup;
    wipes::FixedLookupTable fRecord;
    UInt32 fCount = 0;
    UInt32 fSize = 0;
};

ZKT_END_NAMESPACE
