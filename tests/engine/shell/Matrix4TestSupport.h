// Reference geometry for the Matrix4 tests, worked out point by point in
// double precision with the textbook rotations, so that it shares nothing
// with the matrices under test.
#pragma once

#include "KeyFrame.h"
#include "Matrix4.h"
#include "PixWorld.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace m4test {

struct P {
    double x = 0, y = 0, z = 0;
};

inline P Add(P a, P b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline P Sub(P a, P b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double Dot(P a, P b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline double Radians(double degrees) {
    return degrees * 3.14159265358979323846 / 180.0;
}
// Right-handed rotations of a point about the axes.
inline P RotX(P p, double deg) {
    double c = std::cos(Radians(deg)), s = std::sin(Radians(deg));
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}
inline P RotY(P p, double deg) {
    double c = std::cos(Radians(deg)), s = std::sin(Radians(deg));
    return {p.x * c + p.z * s, p.y, p.z * c - p.x * s};
}
inline P RotZ(P p, double deg) {
    double c = std::cos(Radians(deg)), s = std::sin(Radians(deg));
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

inline P FromV(const zkt::Vector3& v) {
    return {v.x, v.y, v.z};
}
inline zkt::Vector3 ToV(P p) {
    return zkt::Vector3(float(p.x), float(p.y), float(p.z));
}

inline void ExpectNear(P expected, const zkt::Vector3& actual, double tolerance, const char* what) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what << " x";
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what << " y";
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what << " z";
}

// A host with a 720 x 486 destination; square pixels unless asked.
class FrameHost : public TestHost {
public:
    explicit FrameHost(SInt32 width = 720, SInt32 height = 486) : fFrame(width, height) {
        SetDestination(fFrame);
    }
    // 720 x 480 extents: (480 / 720) / 0.75 = 0.8889.
    void UseNarrowPixels() {
        fAspectX = 720.0f;
        fAspectY = 480.0f;
    }

private:
    zkt::PixWorld fFrame;
};

// Exposes the protected kit.
class Matrix4Probe : public zkt::Matrix4 {
public:
    using zkt::Matrix4::ConvertQuatToMatrix;
    using zkt::Matrix4::fCrossProduct;
    using zkt::Matrix4::fGetInverseMatrix;
    using zkt::Matrix4::Matrix4;
    using zkt::Matrix4::Multiply;
};

} // namespace m4test
