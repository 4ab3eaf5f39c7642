// The developer test parameters (group 0x4F) copied from a keyframe into
// the process-wide test switches (jobs/LensFlareTestParms.h) before a
// render.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;

enum : uint32_t {
    kTestParm0ID = 0x4F0075,
    kTestParm1ID = 0x4F0076,
    kTestParm2ID = 0x4F0077,
    kTestPointHID = 0x4F0078, // 0..1 of the width
    kTestPointVID = 0x4F0079, // 0..1 of the height
    kTestTraceID = 0x4F007E,
    kTuningParm0ID = 0x4F0082, // percent
    kTuningParm1ID = 0x4F0083,
    kTuningParm2ID = 0x4F0094,
    kTuningParm3ID = 0x4F0095,
    kTestParm3ID = 0x4F011C,
    kTestParm4ID = 0x4F011D,
    kTestParm5ID = 0x4F011E
};

// Height before width: the output frame's size, in that order.
void InitializeFilterTestParams(BaseKeyFrame& keyFrame, int height, int width);

ZKT_END_NAMESPACE
