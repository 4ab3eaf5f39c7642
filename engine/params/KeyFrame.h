// The values of an effect's parameters at one time, with interpolation codes,
// locks that tie linked parameters together and the handles of curved keys.
// Unset IDs read their dictionary defaults.
//
// The linked records of an ID are the present records along its walk through
// the dictionary's master parameters; an operation on a locked record is
// repeated on them.
#pragma once

#include "KeyFrameStorage.h"
#include "ZktConfig.h"

#include <cstdint>
#include <map>
#include <vector>

ZKT_BEGIN_NAMESPACE

class KeyFrame : public KeyFrameStorage {
public:
    // The keyframe record format written by this build.
    static constexpr int16_t kVersion = 15;

    // Time 0.5, no records, not selected.
    explicit KeyFrame(Host* host);
    KeyFrame(const KeyFrame& other) = default;
    // The dictionary binding stays this keyframe's.
    KeyFrame& operator=(const KeyFrame& other) = default;
    ~KeyFrame() override = default;

    // Never inserts a record.
    ParameterValue GetParamValue(uint32_t id) override;
    // An absent ID is first given the host's default interpolation; when that
    // stores nothing (code 0), nothing is set.
    void SetParamValue(uint32_t id, ParameterValue v) override;
    bool GetParamLock(uint32_t id) override;
    void ResetParameters(float time) override;
    // Clamped to 0..1 and snapped to a whole frame of the host's duration.
    virtual void SetTime(float t);

    void FlipParamLock(uint32_t id, uint16_t lock);
    void SetAssistParam(uint32_t id, float v);

    // 0 when there is no record.
    uint16_t GetParameterInterpolation(uint32_t id) const;
    // Code 0 removes the record (and its linked records when locked).
    void SetParameterInterpolation(uint32_t id, uint16_t code);
    void ActivateParam(uint32_t id, uint16_t code);
    void FlipParameterUsed(uint32_t id);

    float GetControlAbsolute(uint32_t id, uint16_t k) const;
    float GetXYVelocityControl(uint32_t id, uint16_t k) const;
    // id and id + 1 are the x and y of one point.
    void SetXYVelocityControl(uint32_t id, uint16_t k, float x, float y);
    void ResetControl(uint32_t id, uint16_t k, float v);
    // Places handle k (0 outgoing, 1 incoming) at time t and value p. Mode 0
    // turns the opposite handle to point the other way at its own length,
    // mode 2 mirrors it, other modes leave it.
    void SetParamControl(uint32_t id, uint16_t k, float t, float p, uint16_t mode);
    void SetXYControl(uint16_t k, uint32_t idX, uint32_t idY, float x, float y, uint16_t mode);

    float GetTime() const { return fTime; }
    bool GetSelected() const { return fSelected; }
    void SetSelected(bool selected) { fSelected = selected; }
    // Snaps the time to a whole frame without clamping.
    void ConvertTime();
    void ScaleKeyFrameTime(float s);

    // Takes every record of the other keyframe whole, handles included.
    void MergeKeyFrame(const KeyFrame& other);
    void CloneParameter(uint32_t id, KeyFrame& source);
    // Moves records to new IDs in key order; a new ID of 0 removes the record.
    void ReNumberFilterIDs(const std::map<uint32_t, uint32_t>& ids);

protected:
    void SetControlAbsolute(uint32_t id, uint16_t k, float p);
    void SetControlRelative(uint32_t id, uint16_t k, float v);
    float GetControlRelative(uint32_t id, uint16_t k) const;

private:
    // f on the record of id and, when it is locked, on its linked records.
    template <class F> void ForRecordAndLinks(uint32_t id, F f);
    float SnapToFrame(float t) const;

    float fTime = 0.5f;
    bool fSelected = false;
};

ZKT_END_NAMESPACE
