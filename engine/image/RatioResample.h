// The fast separable resampler for the common resizes: the same height at
// another width (a change of pixel aspect), or half the height.
#pragma once

#include "PixWorld.h"
#include "jobs/HostDependent.h"
#include "jobs/LineGroup.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class AspectResample : public HostDependent {
public:
    enum Mode : UInt8 { kSameHeight = 0, kHalveBoth = 1, kHalveHeight = 2, kNotUsable = 3 };

    // Chooses the mode from the two sizes and builds the column tables.
    AspectResample(Host* host, const PixWorld& source, const PixWorld& destination, bool opaque);
    ~AspectResample() override;
    AspectResample(const AspectResample&) = delete;
    AspectResample& operator=(const AspectResample&) = delete;

    bool Usable() const { return fUsable != 0; }
    Mode GetMode() const { return Mode(fMode); }
    SInt32 GetTaps() const { return fTaps; }
    SInt32 GetDestinationRows() const;

    // Every destination row, in bands on the host's queue when there is one.
    void Resample();

    // The row routines of the three modes.
    void ResampleLine(SInt32 row) const;
    void ResampleLineHalf(SInt32 row) const;
    void ResampleLineHalfHeight(SInt32 row) const;
    // The mode's row routine.
    void ResampleRow(SInt32 row) const;

    // The column tables: first source column and its four weights (1/256).
    SInt32 FirstColumn(SInt32 i) const { return fColumns[i].first; }
    SInt32 Weight(SInt32 tap, SInt32 i) const { return fColumns[i].weight[tap]; }

private:
    void BuildColumnTables(SInt32 sourceWidth);

    const PixWorld* fSource;
    const PixWorld* fDestination;
    SInt32 fDestWidth = 0;
    SInt32 fLastSourceColumn = 0;
    UInt8 fUsable = 0;
    UInt8 fUpsampling = 0;
    // Per destination column, side by side for the row loops: the first
    // source column, the taps up to the last nonzero weight (no pixel is
    // read for a weight of 0) and the four weights.
    struct ColumnTaps {
        SInt32 first;
        SInt32 count;
        SInt32 weight[4];
    };
    std::unique_ptr<ColumnTaps[]> fColumns;
    SInt32 fTaps = 2;
    UInt8 fOpaque = 0;
    UInt8 fMode = kNotUsable;
    // The host's quality asks for the nearest source pixels (read once, on
    // the calling thread).
    bool fNearest = false;
};

// Cuts the destination rows into bands and runs one job per band.
class AspectResampleProcess : public LineGroup {
public:
    // groupCount 0: with a queue, as many bands as its workers and the
    // calling thread take in whole rounds, else 1; on a tall image those
    // band jobs take short runs of rows until none is left.
    AspectResampleProcess(Host* host, const AspectResample& resampler, SInt32 rowCount,
                          SInt32 groupCount);
    ~AspectResampleProcess() override = default;

    // What a band throws is rethrown once every band has ended.
    void Run();

protected:
    // Destination rows first .. last (both included) of one band.
    virtual void ResampleRows(SInt32 first, SInt32 last) const;

private:
    const AspectResample& fResampler;
    BankQueue* fQueue = nullptr;
    // Band jobs take runs of this many rows; 0: a band's worth.
    SInt32 fRunRows = 0;
};

ZKT_END_NAMESPACE
