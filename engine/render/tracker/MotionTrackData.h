// The per-frame tracker record's operations and its big-endian stream
// layouts. The record itself is depth-free state (TrackerState.h).
#pragma once

#include "TrackerState.h"
#include "ZktConfig.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class Stream;

constexpr int16_t kMotionTrackDataVersion = 4;
// Bytes of one record as the writer lays it out, version included.
constexpr int32_t kMotionTrackDataBytes = 79;
// Bytes of one record of the unversioned layout.
constexpr int32_t kMotionTrackDataOldBytes = 90;

// Cleared: no motion, unset position, rectangles and times, not tracked,
// unprocessed; in range and the user position are kept.
void ClearMotionTrackData(MotionTrackData& d);

bool IsUnsetPair(const TrackPair& p);

// Version 4, 79 bytes.
void WriteMotionTrackData(Stream& s, const MotionTrackData& d);
// False once a value could not be read; the fields not read keep their
// values.
bool ReadMotionTrackData(Stream& s, MotionTrackData& d);
bool ReadOldFormatMotionTrackData(Stream& s, MotionTrackData& d);

// Typed reads that answer whether the value arrived; a stream that failed
// before answers false at once, so a reader stops at its first failure.
bool ReadValue(Stream& s, int16_t& v);
bool ReadValue(Stream& s, int32_t& v);
bool ReadValue(Stream& s, uint32_t& v);
bool ReadValue(Stream& s, float& v);
bool ReadFlag(Stream& s, bool& v);
bool SkipBytes(Stream& s, int32_t n);

ZKT_END_NAMESPACE
