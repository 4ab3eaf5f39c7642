// A sphere layer's shape and mapping: the distortion settings it shares with
// the flat renderers, thirty words of sphere settings and its 3D transform.
#pragma once

#include "image/Matrix4.h"
#include "render/resampling/DistortionData.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

enum RenderFace : SInt32 { kRenderFront = 0, kRenderBack = 1, kRenderFrontAndBack = 2 };

struct SphereDistortionData {
    enum {
        kWordCount = 30,
        kCropLeft = 2, // crop left, top, right, bottom: floats, texture pixels
        kOuterOpacity = 7,
        kInnerOpacity = 8, // floats on the 0..256 opacity scale
        kFaceMode = 9
    };

    DistortionData distortion;
    UInt32 settings[kWordCount] = {};
    UInt8 sphereFlag = 0;
    Matrix4 matrix;

    float GetFloat(int word) const {
        float f;
        std::memcpy(&f, &settings[word], sizeof f);
        return f;
    }
    void SetFloat(int word, float f) { std::memcpy(&settings[word], &f, sizeof f); }
    SInt32 GetFaceMode() const { return SInt32(settings[kFaceMode]); }
    void SetFaceMode(RenderFace face) { settings[kFaceMode] = UInt32(face); }
};

ZKT_END_NAMESPACE
