// Where every destination point of a distortion comes from: a 24.8 source
// position per map point, the valid span of each line, optional alpha and
// light levels, and the pinning that pulls points back towards the
// positions they would have without distortion.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/FilterUtil.h"

#include <atomic>
#include <cstring>

ZKT_BEGIN_NAMESPACE

class Host;
class LightMap;
class PixelChooser;
class ProcessMap;

// Diffuse and specular levels of one map point, on the line lighter's scale.
struct PointLightLevels {
    SInt32 diffuse = 0;
    SInt32 specular = 0;
};

// A polar position: radius in 24.8, angle in degrees × 256 (92160 a turn).
struct Fixed24PPoint {
    SInt32 radius = 0;
    SInt32 angle = 0;
};

// Which image edges a distortion is pinned to.
enum PinMode : SInt32 {
    kPinNone = 0,
    kPinAllEdges = 1,
    kPinCentreLines = 2,
    kPinLeftEdge = 4,
    kPinTopEdge = 5,
    kPinRightEdge = 6,
    kPinBottomEdge = 7,
    kPinLeftAndRight = 9,
    kPinTopAndBottom = 10
};

// The pin of one axis.
enum OneDPinMode : UInt8 {
    kOneDPinNone = 0,
    kOneDPinBothEnds = 1,
    kOneDPinCentre = 2,
    kOneDPinStart = 3,
    kOneDPinEnd = 4
};

// Per-axis pin weights, 0 (pinned to the identity position) .. 65535 (free).
// Modes without an axis table (3, 8, above 10) pin nothing.
class DistortionEdgePin {
public:
    DistortionEdgePin(PinMode mode, long height, long width, float fraction);
    virtual ~DistortionEdgePin();
    DistortionEdgePin(const DistortionEdgePin&) = delete;
    DistortionEdgePin& operator=(const DistortionEdgePin&) = delete;

    // Writes weights[0 .. count].
    static void MakeFixedPinArray(OneDPinMode mode, long count, SInt32* weights, float fraction);

    void FixedPin(long line, long column, Fixed24Point& p) const;
    // Also scales *level by the point's weight (out of 4096).
    void FixedPin(long line, long column, Fixed24Point& p, long* level) const;

    // The point's weight out of 4096.
    UInt32 Weight(long line, long column) const;
    const SInt32* RowWeights() const { return fRowWeights; }
    const SInt32* ColumnWeights() const { return fColumnWeights; }

private:
    SInt32* fRowWeights = nullptr;    // height + 1
    SInt32* fColumnWeights = nullptr; // width + 1
    long fRowCount = 0;
    long fColumnCount = 0;
};

// Pulls a point towards its identity position by amount / 4096.
void PinPoint(long line, long column, Fixed24Point& point, long amount);

class FixedDistortionMap {
public:
    FixedDistortionMap(bool fieldRendered, long width, long height, bool withLineGroupA,
                       bool withLineGroupB, FilterQuality quality, bool hasAlpha,
                       bool allocatePoints);
    virtual ~FixedDistortionMap();
    // For a map made without its points: the points, cleared to 0 in bands
    // on the host's queue (on this thread without one) on pages that may
    // have held an earlier block, so no thread clears or first touches the
    // whole table alone. Throws the assertion's LException without memory.
    void AllocatePointsInBands(Host* host);
    // The arrays belong to one map.
    FixedDistortionMap(const FixedDistortionMap&) = delete;
    FixedDistortionMap& operator=(const FixedDistortionMap&) = delete;

    SInt32 MapWidth() const { return fWidth; }
    SInt32 MapHeight() const { return fHeight; }
    bool IsValid() const { return fValid; }
    bool IsCanceled() const { return fCanceled.load(std::memory_order_relaxed); }
    void Cancel() { fCanceled.store(true, std::memory_order_relaxed); }
    FilterQuality Quality() const { return fQuality; }
    bool HasAlpha() const { return fHasAlpha; }
    bool FieldsPending() const { return fFieldsPending; }
    bool FieldRendered() const { return fFieldRendered; }

    Fixed24Point* MapPoint(long line, long column) const { return fRowPoints[line] + column; }
    Fixed24Point* MapPoint(unsigned long line, unsigned long column) const {
        return fRowPoints[line] + column;
    }
    Fixed24Point* MapPoint(long line, long column, PointLightLevels*& levels) const {
        const long index = line * fWidth + column;
        levels = fLightLevels ? fLightLevels + index : nullptr;
        return fPoints + index;
    }
    Fixed24Point* LineStart(long line) const { return fPoints + line * fWidth; }
    Fixed24Point* MapLineStart(long line) const { return LineStart(line); }
    EngineChannel* AlphaStart(long line) const { return fAlpha + line * fWidth; }

    PointLightLevels* GetLightLevels() const { return fLightLevels; }
    // The producer keeps ownership.
    void SetLightLevels(PointLightLevels* levels) { fLightLevels = levels; }

    SInt32 GetLineStart(long line) const { return fLineStart[line]; }
    SInt32 LineStartOffset(long line) const { return fLineStart[line]; }
    SInt32 GetLineEnd(long line) const { return fLineEnd[line]; }
    SInt32 LineEndOffset(long line) const { return fLineEnd[line]; }
    bool GetLineUsed(long line) const { return fLineUsed[line]; }
    bool LineUsed(long line) const { return fLineUsed[line]; }
    SInt32* GetLineStartArray() const { return fLineStart; }
    SInt32* GetLineEndArray() const { return fLineEnd; }
    bool* GetLineUsedArray() const { return fLineUsed; }
    void SetLineBounds(long line, long start, long end);
    void SetLineUnused(long line) { fLineUsed[line] = false; }
    void LimitLineBounds(long line, long low, long high);
    void CopyBounds(const bool* used, const SInt32* starts, const SInt32* ends, long count);
    void CopyLineAbove(long line);

    void SetComputed(long line, long start, long end);
    void SetNotComputed(long line) { fLineComputed[line] = false; }
    bool GetComputed(long line) const { return fLineComputed[line]; }
    bool LineComputed(long line) const { return fLineComputed[line]; }
    SInt32 GetComputeStart(long line) const { return fComputeStart[line]; }
    SInt32 GetComputeEnd(long line) const { return fComputeEnd[line]; }

    // Silhouette edges of each line, in maps made with line group A: the
    // partly covered edge columns (-1 for none), their coverages, the left
    // edge as a float column and both edges (24.8) from the caller's axis.
    SInt32& LeftEdgeColumn(long line) const { return fLineGroupA[0][line]; }
    SInt32& RightEdgeColumn(long line) const { return fLineGroupA[1][line]; }
    SInt32& LeftEdgeCoverage(long line) const { return fLineGroupA[2][line]; }
    SInt32& RightEdgeCoverage(long line) const { return fLineGroupA[3][line]; }
    float GetLeftEdgePosition(long line) const {
        float v;
        std::memcpy(&v, &fLineGroupA[4][line], sizeof v);
        return v;
    }
    void SetLeftEdgePosition(long line, float v) const {
        std::memcpy(&fLineGroupA[4][line], &v, sizeof v);
    }
    SInt32& LeftEdgeOffset(long line) const { return fLineGroupA[5][line]; }
    SInt32& RightEdgeOffset(long line) const { return fLineGroupA[6][line]; }

    // The mode and light map are already folded into the edge pin.
    void Pin(PinMode mode, const DistortionEdgePin& pin, LightMap* lightMap);
    // The same in bands of rows on the host's queue (the rows are
    // independent): the rows above the first whose span leaves the map.
    void Pin(PinMode mode, const DistortionEdgePin& pin, LightMap* lightMap, Host* host);
    // Blends 0..1024 of image line `line` and the next, one per map column.
    void ApplyPixelChooser(long line, const SInt32* blends, const SInt32* nextBlends,
                           PixelChooser* chooser);
    void ApplyPinMap(long line, const ProcessMap* pinMap);
    void CorrectFields();
    void UncorrectFields();
    void AssertPointValid(const Fixed24Point*) const {}

private:
    void Release();
    template <class Step> void ForEachSpanPoint(Step step);

    Fixed24Point* fPoints = nullptr;
    Fixed24Point** fRowPoints = nullptr;
    bool fPointPages = false; // fPoints from AllocatePointsInBands
    SInt32 fHeight = 0;
    SInt32 fWidth = 0;
    SInt32 fProducerA = -1; // for the producers; no map operation reads them
    SInt32 fProducerB = -1;
    SInt32* fLineStart = nullptr;
    SInt32* fLineEnd = nullptr;
    SInt32* fLineGroupB[2] = {};
    SInt32* fLineGroupA[9] = {};
    bool* fLineUsed = nullptr;
    EngineChannel* fAlpha = nullptr;
    SInt32* fAlphaLineA = nullptr;
    SInt32* fAlphaLineB = nullptr;
    FilterQuality fQuality;
    bool fHasAlpha = false;
    bool fValid = false;
    std::atomic<bool> fCanceled{false};
    bool fFieldsPending = false;
    bool fFieldRendered = false;
    PointLightLevels* fLightLevels = nullptr;
    SInt32* fComputeStart = nullptr;
    SInt32* fComputeEnd = nullptr;
    bool* fLineComputed = nullptr;
};

ZKT_END_NAMESPACE
