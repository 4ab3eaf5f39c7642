/*
 * Stores and loads one tracker record field by field. The readers are chains of typed reads joined
 * by &&, so the order of the operands is the byte order and has to match the writer. The stream's
 * error state carries a failure forward: once a read fails, the rest of the chain is not tried and
 * the remaining fields keep their values. ReadMotionTrackData branches on a leading version, while
 * the old format has none and must be chosen by the caller.
 */
#include "MotionTrackData.h"

#include "params/Stream.h"

ZKT_BEGIN_NAMESPACE

namespace {

template <class T> bool ReadTyped(Stream& s, T& v) {
    if (s.GetError() != 0)
        return false;
    // Reads into a copy, so v changes just when the value has arrived whole.
    T read = v;
    s >> read;
    if (s.GetError() != 0)
        return false;
    v = read;
    return true;
}

void WritePair(Stream& s, const TrackPair& p) {
    s << p.v << p.h;
}

bool ReadPair(Stream& s, TrackPair& p) {
    return ReadValue(s, p.v) && ReadValue(s, p.h);
}

// The 15 floats and 5 flags that every current record carries.
bool ReadCoreFields(Stream& s, MotionTrackData& d) {
    // Seven pairs and one time, v before h in a pair as in WritePair: 15 * 4 = 60 bytes.
    return ReadPair(s, d.delta) && ReadPair(s, d.motion) && ReadPair(s, d.position) &&
           ReadValue(s, d.referenceTime) && ReadPair(s, d.searchTopLeft) &&
           ReadPair(s, d.searchBottomRight) && ReadPair(s, d.targetTopLeft) &&
           ReadPair(s, d.targetBottomRight);
}

bool ReadFlags(Stream& s, MotionTrackData& d) {
    return ReadFlag(s, d.inRange) && ReadFlag(s, d.unprocessed) && ReadFlag(s, d.tracked) &&
           ReadFlag(s, d.spare) && ReadFlag(s, d.noKey);
}

} // namespace

bool ReadValue(Stream& s, int16_t& v) {
    return ReadTyped(s, v);
}
bool ReadValue(Stream& s, int32_t& v) {
    return ReadTyped(s, v);
}
bool ReadValue(Stream& s, uint32_t& v) {
    return ReadTyped(s, v);
}
bool ReadValue(Stream& s, float& v) {
    return ReadTyped(s, v);
}

bool ReadFlag(Stream& s, bool& v) {
    uint8_t byte = 0;
    if (!ReadTyped(s, byte))
        return false;
    v = byte != 0;
    return true;
}

bool SkipBytes(Stream& s, int32_t n) {
    if (s.GetError() != 0)
        return false;
    return s.NoteResult(s.Skip(n)) == 0;
}

bool IsUnsetPair(const TrackPair& p) {
    // Both halves must be -1; a pair with one coordinate at -1 counts as set.
    return p.v == -1.0f && p.h == -1.0f;
}

void ClearMotionTrackData(MotionTrackData& d) {
    d.delta = {0.0f, 0.0f};
    // Motion goes to 0 and not to the unset pair, so it is the unset times below that mark a
    // cleared record as having no data.
    d.motion = {0.0f, 0.0f};
    d.position = {-1.0f, -1.0f};
    d.searchTopLeft = d.searchBottomRight = {-1.0f, -1.0f};
    d.targetTopLeft = d.targetBottomRight = {-1.0f, -1.0f};
    d.unprocessed = true;
    d.tracked = false;
    d.spare = false;
    d.noKey = false;
    d.referenceTime = kTrackUnsetTime;
    d.frameTime = kTrackUnsetTime;
}

void WriteMotionTrackData(Stream& s, const MotionTrackData& d) {
    // The size is 2 bytes of version, 60 of core fields, 5 flags, 8 of user position and 4 of
    // frame time: 79. A change here must go with kMotionTrackDataBytes and the reader.
    s << kMotionTrackDataVersion;
    WritePair(s, d.delta);
    WritePair(s, d.motion);
    WritePair(s, d.position);
    s << d.referenceTime;
    WritePair(s, d.searchTopLeft);
    WritePair(s, d.searchBottomRight);
    WritePair(s, d.targetTopLeft);
    WritePair(s, d.targetBottomRight);
    for (bool flag : {d.inRange, d.unprocessed, d.tracked, d.spare, d.noKey})
        s << uint8_t(flag ? 1 : 0);
    WritePair(s, d.userPosition);
    s << d.frameTime;
}

bool ReadMotionTrackData(Stream& s, MotionTrackData& d) {
    int16_t version = 0;
    if (!ReadValue(s, version))
        return false;
    if (version < 3 || version > 10) {
        // A legacy record: an int16 and three floats, none of them kept.
        return SkipBytes(s, 2 + 3 * 4);
    }
    // Version 10 counts as current but carries no fields: no writer makes
    // it, and the fields stop at 9.
    if (version > 9)
        return true;
    if (!ReadCoreFields(s, d) || !ReadFlags(s, d))
        return false;
    // A version 3 record ends after the flags, at 67 bytes; its user position and frame time stay
    // as the caller had them.
    if (version >= 4)
        return ReadPair(s, d.userPosition) && ReadValue(s, d.frameTime);
    return true;
}

bool ReadOldFormatMotionTrackData(Stream& s, MotionTrackData& d) {
    // The layout adds up to 16 skipped bytes, 60 of core fields, 9 skipped and 5 flags, which is
    // kMotionTrackDataOldBytes.
    return SkipBytes(s, 4 * 4) && ReadPair(s, d.delta) && ReadPair(s, d.motion) &&
           ReadPair(s, d.position) && ReadValue(s, d.referenceTime) &&
           ReadPair(s, d.searchTopLeft) && ReadPair(s, d.searchBottomRight) &&
           ReadPair(s, d.targetTopLeft) && ReadPair(s, d.targetBottomRight) &&
           SkipBytes(s, 2 * 4 + 1) && ReadFlags(s, d);
}

ZKT_END_NAMESPACE
