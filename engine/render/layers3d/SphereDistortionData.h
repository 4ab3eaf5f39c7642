// A sphere layer's shape and mapping: the distortion settings it shares with
// the flat renderers, thirty words of sphere settings and its 3D transform.
#pragma once

#include "image/Matrix4.h"
#include "render/resampling/DistortionData.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

enum RenderFace : SInt32 { kRenderFront = 0, kRenderBack = 1, kRenderFrontAndBack = 2 };

// How the texture is laid around the sphere.
enum ShapeWrapping : SInt32 {
    kWrapAround = 0,
    kWrapOneWayRepeat = 1,
    kWrapBackAndForthRepeat = 2,
    kWrapFront = 3,
    kWrapTile = 4
};

struct SphereDistortionData {
    enum {
        kWordCount = 30,
        kWrapFraction = 0, // share of the sphere the texture covers, 0..1
        kWrapping = 1,     // ShapeWrapping
        kCropLeft = 2,     // crop left, top, right, bottom: floats, texture pixels
        kCropTop = 3,
        kCropRight = 4,
        kCropBottom = 5,
        kOpacity = 6, // the sphere supports' own opacity level
        kOuterOpacity = 7,
        kInnerOpacity = 8, // floats on the 0..256 opacity scale
        kFaceMode = 9,
        kCameraDistance = 10, // eye to sphere centre, destination pixels
        kFrameDistance = 11,
        kCameraPosition = 12, // x, y, z
        kCentre = 15,         // x, y, z
        kXAngle = 18,         // degrees: the effect's tilts X, Z and Y, in that order
        kYAngle = 19,
        kZAngle = 20,
        kProjectedCentre = 21, // row, column
        kRadius = 23,
        kDiscRadius = 24, // the outline's radius on the destination
        kColumnsPerRadian = 26,
        kRowsPerRadian = 27,
        kPolarOffset = 28, // radians
        kLongitudeOffset = 29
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
    ShapeWrapping GetWrapping() const { return ShapeWrapping(settings[kWrapping]); }
    void SetWrapping(ShapeWrapping wrapping) { settings[kWrapping] = UInt32(wrapping); }
    Vector3 GetVector(int word) const {
        return Vector3(GetFloat(word), GetFloat(word + 1), GetFloat(word + 2));
    }
    void SetVector(int word, const Vector3& v) {
        SetFloat(word, v.x);
        SetFloat(word + 1, v.y);
        SetFloat(word + 2, v.z);
    }
};

ZKT_END_NAMESPACE
