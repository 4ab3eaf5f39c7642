// A point tracker: finds a small target region of a reference luma map in
// a larger search region of the current one, to a fraction of a pixel,
// through summed-area tables, candidate lists on ever finer cell grids and
// a bilinear grid refinement; and keeps one record per frame of what it
// found. The records and settings are depth-free state (TrackerState.h),
// owned here or borrowed from a tracker set; the regions, tables and
// scores are this build's working state of the latest set-up.
//
// Luma maps hold values on the 0..255 scale in both builds (the 16-bit
// build keeps the finer fractions), so that every score threshold means
// the same thing at either depth.
#pragma once

#include "TrackerState.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/Float32Map.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class MotionTrackerAE;
class PixWorld;
class Stream;

// Fills map (of the image's size) with the image's luma on the 0..255
// scale, in both builds.
void ExtractTrackingLuma(Float32Map& map, const PixWorld& image);

// One of a tracker's two regions with its section of the source map and
// the section's summed-area table. Region coordinate (0, 0) is the nominal
// top-left corner; the section starts two pixels above and to the left
// and ends four below and to the right.
class TrackerRegion {
public:
    void SetRect(ShortPoint topLeft, ShortPoint bottomRight);
    void ComputeRect();
    // False when the table or the section could not be had.
    bool Allocate();
    // False when the region could not be prepared. Columns and rows of the
    // section outside the source map are 0.
    bool Prepare(Float32Map* source, bool blur);
    // The sum over the inclusive rectangle p1..p2 in region coordinates,
    // truncated; 0 outside the table.
    float BoxSum(SInt32 v1, SInt32 h1, SInt32 v2, SInt32 h2) const {
        if (v1 < -1 || h1 < -1 || v2 + 2 >= fExpandedHeight || h2 + 2 >= fExpandedWidth ||
            fTable.empty())
            return 0.0f;
        const float* t = fTable.data();
        const std::ptrdiff_t r1 = std::ptrdiff_t(v1 + 1) * fStride,
                             r2 = std::ptrdiff_t(v2 + 2) * fStride;
        const SInt32 c1 = h1 + 1, c2 = h2 + 2;
        return std::trunc(t[r2 + c2] - t[r1 + c2] - t[r2 + c1] + t[r1 + c1]);
    }

    void SetSource(Float32Map* source) { fSource = source; }
    SInt16 Width() const { return fWidth; }
    SInt16 Height() const { return fHeight; }
    float Top() const { return fCopy[0]; }
    float Left() const { return fCopy[1]; }
    float Bottom() const { return fCopy[2]; }
    float Right() const { return fCopy[3]; }
    const Float32Map* Section() const { return fSection.get(); }
    // Section value, 0 outside the section.
    float SectionValue(SInt32 row, SInt32 col) const;
    // Bilinear sample of the section as the scores take it: 0 outside
    // (row, col) < (rows, columns) - 0.004, and taps past the section 0.
    float Sample(float row, float col) const;
    bool IsReady() const { return fReady; }

    // Where one row or column of samples falls in the section.
    struct Tap {
        SInt32 index;
        float fraction;
        bool inside;     // within the section's sample range
        bool nextInside; // index + 1 lies in the section too
    };

private:
    std::unique_ptr<Float32Map> fSection;
    std::vector<float> fTable;
    SInt32 fStride = 0;
    SInt32 fRows = 0;
    float fRect[4] = {};     // top, left, bottom, right as set
    float fCopy[4] = {};     // the same, copied by ComputeRect
    float fExpanded[4] = {}; // top - 2, left - 2, bottom + 4, right + 4
    Float32Map* fSource = nullptr;
    SInt16 fWidth = 0;
    SInt16 fHeight = 0;
    SInt16 fExpandedWidth = 0;
    SInt16 fExpandedHeight = 0;
    bool fReady = false;
    ShortRect fExpandedRect;
};

// The candidates of one search, best (lowest score) first.
struct CandidateList {
    static constexpr SInt32 kSize = 25;
    struct Entry {
        float score;
        float v;
        float h;
        SInt32 stability;
    };
    SInt32 count = 0;
    Entry entries[kSize] = {};

    void Insert(float score, float v, float h);
    void ReorderPass();
    void Trim(float limit, SInt32 depth);
};

class PointTracker {
public:
    // A tracker of its own state: frames + 1 records, one {0, 0} group.
    PointTracker(SInt32 frames, MotionTrackerAE* owner, SInt16 index, UInt8 flag);
    // A tracker over state kept elsewhere (a tracker set's slot).
    PointTracker(PointTrackerState& state, MotionTrackerAE* owner);
    // A duplicate of other's settings, records and groups, of its own
    // state, with no owner.
    PointTracker(const PointTracker& other);
    PointTracker& operator=(const PointTracker&) = delete;
    virtual ~PointTracker();

    // Streams (big-endian).
    virtual Stream& Read(Stream& s);
    virtual Stream& Write(Stream& s);
    virtual Stream& WriteAllFrames(Stream& s);

    // Matching of one frame: SetRegions, MatchTrackerRegion, TrackStep.
    void SetRegions(ShortPoint searchTopLeft, ShortPoint searchBottomRight,
                    ShortPoint targetTopLeft, ShortPoint targetBottomRight, float previousV,
                    float previousH, float referenceV, float referenceH);
    // False when a region could not be allocated or prepared; a set-up that
    // ends early (an empty region) makes the next step give (0, 0).
    bool MatchTrackerRegion(Float32Map* current, SInt32 currentFrame, Float32Map* reference,
                            SInt32 referenceFrame, bool blur, bool secondPass);
    void TrackStep();
    float ScoreOffset(float dv, float dh) const;
    float GetBestScore() const { return fBestScore; }
    bool SetBestScore(float s);
    TrackPair LastDisplacement() const { return fLastDisplacement; }
    TrackPair PositionEstimate() const { return fEstimate; }
    float InitialScore() const { return fInitialScore; }
    float ContrastTerm() const { return fContrast; }

    // Settings.
    float GetPrecision() const { return fState->precision; }
    void SetPrecision(float r) { fState->precision = r; }
    SInt32 GetPrecisionLevel() const { return fState->precisionLevel; }
    void SetPrecisionLevel(SInt32 n) { fState->precisionLevel = n; }
    SInt16 GetIndex() const { return fState->index; }
    bool GetDirty() const { return fState->dirty; }
    void SetDirty(bool dirty) { fState->dirty = dirty; }
    SInt32 GetStoredValue() const { return fState->storedValue; }
    MotionTrackerAE* GetOwner() const { return fOwner; }
    void SetOwner(MotionTrackerAE* owner) { fOwner = owner; }
    PointTrackerState& State() { return *fState; }
    const PointTrackerState& State() const { return *fState; }

    // Records.
    SInt32 RecordCount() const { return SInt32(fState->records.size()); }
    MotionTrackData* GetRecord(SInt32 frame);
    std::vector<MTParamGroup>& ApplyParamList() { return fState->applyList; }
    // At least frames + 1 records; growing the list clears them all. False
    // when the records could not be had (the list is then unchanged).
    bool SetFrameCount(SInt32 frames);
    void CopyFrameData(const std::vector<MotionTrackData>& other);
    void ClearAllFrames();
    void ClearFrame(SInt32 frame);
    void SetPositionAtFrame(SInt32 frame, TrackPair position);
    TrackPair GetMotionAtFrame(SInt32 frame) const;

    // Most records a stream may ask a tracker for.
    static constexpr SInt32 kMaxRecords = 1 << 18;

private:
    TrackPair SearchBestMatch();
    void FindCandidateWindow(SInt32& tlV, SInt32& tlH, SInt32& brV, SInt32& brH) const;
    void CollectCandidates(CandidateList& list, SInt32 tlV, SInt32 tlH, SInt32 brV,
                           SInt32 brH) const;
    void RefineCandidates(SInt32 depth, CandidateList& list) const;
    TrackPair WeightedCandidate(const CandidateList& list) const;
    TrackPair RefineSubPixel(SInt32 level, float v, float h);
    bool ReadCurrentFormat(Stream& s);
    bool ReadOldFormat(Stream& s);
    bool ReadRecordCount(Stream& s, SInt32 bytesPerRecord, SInt32& n);

    std::unique_ptr<PointTrackerState> fOwnState;
    PointTrackerState* fState;
    TrackerRegion fSearch;
    TrackerRegion fTarget;
    SInt16 fPlacementsDown = 0;
    SInt16 fPlacementsAcross = 0;
    TrackPair fZeroOffset{0.0f, 0.0f};
    TrackPair fBaseOffset{0.0f, 0.0f};
    TrackPair fEstimate{0.0f, 0.0f};
    TrackPair fFrameOffset{0.0f, 0.0f};
    TrackPair fLastDisplacement{0.0f, 0.0f};
    float fContrast = 1.0f;
    float fBestScore = 1e10f;
    float fBudget = 256.0f;
    float fHalfBudget = 128.0f;
    MotionTrackerAE* fOwner = nullptr;
    float fInitialScore = 0.0f;
    bool fSetUp = false; // the latest set-up reached the scores
    mutable std::vector<TrackerRegion::Tap> fRowTaps;
    mutable std::vector<TrackerRegion::Tap> fColumnTaps;
};

ZKT_END_NAMESPACE
