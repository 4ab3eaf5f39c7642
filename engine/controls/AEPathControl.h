// The control of a host mask-path parameter: the user picks one of the
// layer's masks, and the effect reads its outline at a time as a group of
// 16.16 paths.
#pragma once

#include "AEControl.h"

ZKT_BEGIN_NAMESPACE

class CPathGroup;

class AEPathControl : public AEControl {
public:
    // Masks with more segments are refused as out of memory.
    static constexpr SInt32 kMaxSegments = 1 << 20;

    AEPathControl(SInt32 index, const char* name, SInt32 paramID);

    // The path is no keyframe value.
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    SInt32 Param_Setup() override;

    // The host offers the path suites and the parameter names a mask.
    bool HasPath() const;
    // The mask outline at the time (seconds) as a new group the caller owns,
    // or null: no mask, or a host call failed. status (when given) gets 0,
    // or the failing call's error.
    CPathGroup* GetPathGroup(float seconds, bool undoDownsampling, SInt32* status = nullptr);

private:
    // The path ID in the host's parameter entry; 0 when there is none.
    UInt32 HostPathID() const;
};

ZKT_END_NAMESPACE
