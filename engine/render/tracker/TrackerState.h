// What the motion trackers keep between host calls: the trackers of an
// instance, their per-frame records, the point parameters they drive and the
// clip timing. This state is the instance's live sequence data, which a
// 16-bit plug-in hands to its 8-bit twin as it is, so both engine builds
// must see one layout: it is defined once, outside the per-build
// namespaces, holds no pixel-typed member and no pointer into either
// build, and its layout is pinned below. Working images, matching buffers,
// the owner and the host belong to the build that runs and are remade or
// rebound on every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zkt {

// A (v, h) pair: v vertical (down the layer), h horizontal.
struct TrackPair {
    float v;
    float h;
};

// A point parameter pair that a tracker drives: X at the lower ID, Y next.
struct MTParamGroup {
    uint32_t x;
    uint32_t y;
};

constexpr float kTrackUnsetTime = -999.999f;

// One tracker's result at one frame; positions and rectangles in fractions
// of the layer.
struct MotionTrackData {
    TrackPair delta{0.0f, 0.0f};
    TrackPair motion{0.0f, 0.0f};
    TrackPair position{-1.0f, -1.0f};
    float referenceTime = kTrackUnsetTime;
    float frameTime = kTrackUnsetTime;
    TrackPair searchTopLeft{-1.0f, -1.0f};
    TrackPair searchBottomRight{0.0f, 0.0f};
    TrackPair targetTopLeft{0.0f, 0.0f};
    TrackPair targetBottomRight{0.0f, 0.0f};
    bool inRange = true;
    bool unprocessed = true;
    bool tracked = false;
    bool spare = false;
    bool noKey = false;
    uint8_t reserved[3] = {0, 0, 0}; // keeps the layout free of padding
    TrackPair userPosition{-1.0f, -1.0f};
};

// What a point tracker keeps; the records run from frame 0 on, one array.
struct PointTrackerState {
    float precision = 0.5f;     // displacements below it are dropped
    int32_t precisionLevel = 4; // precision = 1 / 2^level
    int32_t storedValue = 1;    // streamed, otherwise unused
    int16_t index = 0;          // the tracker's slot in its set
    uint8_t flag = 0;           // given at construction, only kept
    bool dirty = true;          // needs tracking
    std::vector<MotionTrackData> records;
    std::vector<MTParamGroup> applyList;
};

// One instance's tracker set; a slot may be empty.
struct MotionTrackerState {
    int16_t version = 2;
    bool isTracking = false;
    bool fieldRenderingInTime = false;
    uint32_t firstFrame = 1;
    uint32_t frameReserved = 0;
    float trackerFPS = 0.0f;
    uint32_t mtPart = 0;  // current frame
    uint32_t mtTotal = 0; // frame count of the clip
    std::vector<std::unique_ptr<PointTrackerState>> trackers;
};

static_assert(sizeof(TrackPair) == 8 && sizeof(MTParamGroup) == 8, "pairs of 32-bit values");
static_assert(sizeof(MotionTrackData) == 80, "the per-frame record crosses engine builds");
static_assert(offsetof(MotionTrackData, referenceTime) == 24 &&
                  offsetof(MotionTrackData, searchTopLeft) == 32 &&
                  offsetof(MotionTrackData, inRange) == 64 &&
                  offsetof(MotionTrackData, noKey) == 68 &&
                  offsetof(MotionTrackData, userPosition) == 72,
              "the per-frame record crosses engine builds");
static_assert(offsetof(PointTrackerState, precisionLevel) == 4 &&
                  offsetof(PointTrackerState, storedValue) == 8 &&
                  offsetof(PointTrackerState, index) == 12 &&
                  offsetof(PointTrackerState, flag) == 14 &&
                  offsetof(PointTrackerState, dirty) == 15 &&
                  offsetof(PointTrackerState, records) == 16 &&
                  offsetof(PointTrackerState, applyList) == 16 + sizeof(std::vector<int>) &&
                  sizeof(PointTrackerState) == 16 + 2 * sizeof(std::vector<int>),
              "the tracker state crosses engine builds");
static_assert(offsetof(MotionTrackerState, isTracking) == 2 &&
                  offsetof(MotionTrackerState, fieldRenderingInTime) == 3 &&
                  offsetof(MotionTrackerState, firstFrame) == 4 &&
                  offsetof(MotionTrackerState, frameReserved) == 8 &&
                  offsetof(MotionTrackerState, trackerFPS) == 12 &&
                  offsetof(MotionTrackerState, mtPart) == 16 &&
                  offsetof(MotionTrackerState, mtTotal) == 20 &&
                  offsetof(MotionTrackerState, trackers) == 24 &&
                  sizeof(MotionTrackerState) == 24 + sizeof(std::vector<int>),
              "the tracker set state crosses engine builds");

} // namespace zkt
