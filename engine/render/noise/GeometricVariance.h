// Variances laid out along a line (n entries) or around a circle (2880
// entries, an eighth of a degree each) as 16.16 tables, so that renderers can
// vary a length, a width or a distance with position using integer
// interpolation only. Every table carries two guard entries, so entry i + 1
// can always be read; entries a kind does not fill hold 0.
#pragma once

#include "FourierNoise.h"
#include "Variance.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;
class KeyFrame;

struct VarianceDataBlock {
    VarianceType type = kVarianceRandom;
    float frequency = 0; // cycles, knots or noise scale
    float amplitude = 0; // 1.0 gives +-65536
    float seed = 0;      // rate of the random and chaotic kinds, noise depth, morph selector
    float phase = 0;
    float evolution = 0; // added to the noise depth divided by 20
    SInt32 startStep = 0;
    SInt32 octaves = 0;
    bool irregular = false; // angular knots at random positions
    FourierNoiseDataBlock fourier;
    UInt8 flag1 = 0;
    UInt8 flag2 = 0;
};

struct LinearVarianceDataBlock : VarianceDataBlock {
    float offset = 0; // shift along the line
};

struct AngularVarianceDataBlock : VarianceDataBlock {
    AngularVarianceDataBlock() { octaves = 1; }
    float rotation = 0; // degrees
};

struct VarianceTableRecord {
    UInt32 count = 0;
    UInt32 allocated = 0;
    UInt8 flag = 0;
    SInt32 reserved = 0;
    SInt32* entries = nullptr;
};

class GeometricVariance : public Variance {
public:
    GeometricVariance(const VarianceDataBlock& block, UInt32 size);
    virtual ~GeometricVariance();
    GeometricVariance(const GeometricVariance&) = delete;
    GeometricVariance& operator=(const GeometricVariance&) = delete;

    // The built table (null before BuildTable) and its entry count.
    const SInt32* GetTable() const { return fTable.empty() ? nullptr : fTable.data(); }
    UInt32 GetTableEntries() const { return UInt32(fTable.size()); }
    const VarianceTableRecord* GetTableRecord() const { return fRecord.get(); }
    UInt32 GetSize() const { return fSize; }
    float GetStepFrequency() const { return fStepFrequency; }

protected:
    // count entries, all 0, recorded as count - 2 used; the engine's memory
    // error when they cannot be had.
    void AllocateTable(uint64_t count, uint64_t recordedAllocation);
    // A blend of two neighbouring waveforms of a cycle of 15, chosen by seed.
    void BuildMorphTable(float phase);

    VarianceDataBlock fBlock;
    std::unique_ptr<VarianceTableRecord> fRecord;
    std::vector<SInt32> fTable;
    std::vector<float> fKnotValues;
    SInt32 fFixedAmplitude;
    UInt32 fSize;
    Variance fMorphA;
    Variance fMorphB;
    float fStepFrequency = 0;
};

class LinearVariance : public GeometricVariance {
public:
    LinearVariance(const LinearVarianceDataBlock& block, UInt32 size, float length);
    ~LinearVariance() override = default;

    virtual void BuildTable(Host* host, KeyFrame* keyFrame);
    virtual void BuildNoiseTable(Host* host, KeyFrame* keyFrame);

protected:
    VarianceDataBlock fLinearBlock;
    float fOffset;
    SInt32 fFixedOffset;
    float fOffsetAgain;
    float fLength;
};

class AngularVariance : public GeometricVariance {
public:
    enum { kEntries = 2880 };

    // profile (borrowed, may be null) scales the table around the circle.
    AngularVariance(const AngularVarianceDataBlock& block, const float* profile,
                    UInt32 profileCount);
    ~AngularVariance() override = default;

    // The noise kinds build only with both a host and a keyframe.
    virtual void BuildTable(Host* host, KeyFrame* keyFrame);
    virtual void BuildNoiseTable(Host* host, KeyFrame* keyFrame);

    SInt32 GetCycles() const { return fCycles; }
    const std::vector<float>& GetKnotPositions() const { return fKnotPositions; }

protected:
    void BuildFourierTable(Host* host);

    SInt32 fAngularFixedAmplitude;
    std::vector<float> fKnotPositions;
    const float* fProfile;
    UInt32 fProfileCount;
    SInt32 fCycles = 0;
    VarianceDataBlock fAngularBlock;
    float fRotation;
};

// The value at x between two knots of a period, across the wrap when posA
// lies above posB.
float InterpolateKnots(float valueA, float valueB, float posA, float posB, float x, float period);

// An output array that the caller fills with values interpolated from a
// variance table.
class VarianceTable {
public:
    explicit VarianceTable(SInt32 n);
    virtual ~VarianceTable();
    VarianceTable(const VarianceTable&) = delete;
    VarianceTable& operator=(const VarianceTable&) = delete;

    void FreeTable();
    SInt32* GetValues() { return fValues.empty() ? nullptr : fValues.data(); }
    UInt32 GetValueCount() const { return UInt32(fValues.size()); }

protected:
    // Interpolates table entry (position >> 8) towards the next one by
    // (position & 255) / 256 into output index; both are held inside.
    void Interpolate(const SInt32* table, UInt32 entries, UInt32 index, SInt64 position);

    std::vector<SInt32> fValues;
};

class LinearVarianceTable : public LinearVariance, public VarianceTable {
public:
    LinearVarianceTable(const LinearVarianceDataBlock& block, UInt32 n, float length, Host* host,
                        KeyFrame* keyFrame);
    ~LinearVarianceTable() override = default;

    // position in entries, 24.8.
    void ComputeValue(UInt32 index, SInt32 position);
};

class AngularVarianceTable : public AngularVariance, public VarianceTable {
public:
    // One value per item of the caller's count, and never fewer than the
    // entries of a turn; each with two guard values after it.
    AngularVarianceTable(UInt32 count, const AngularVarianceDataBlock& block, const float* profile,
                         UInt32 profileCount, Host* host, KeyFrame* keyFrame);
    ~AngularVarianceTable() override = default;

    // angle in radians, 0 <= angle < 2 pi.
    void ComputeValue(UInt32 index, float angle);
};

// The 24.8 table position of an angle in radians: 2880 entries per turn.
SInt64 AngularTablePosition(float angle);
// Entry (position >> 8) towards the next one by (position & 255) / 256; the
// position is held to the entries' range first.
SInt32 InterpolateEntries(const SInt32* table, UInt32 entries, SInt64 position);

ZKT_END_NAMESPACE
