// Reference geometry for the Matrix4 tests, worked out point by point in
// double precision with the textbook rotations, so that it shares nothing
// with the matrices under test.
#pragma once

#include "TestHost.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "image/Matrix4.h"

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

struct Geometry {
    const char* name;
    float sx, sy, sz; // percent
    float px, py, pz; // fractions of W, H, W
    float rx, ry, rz; // degrees
    float ax, ay, az; // fractions of W, H, W
};

inline const Geometry kGeometries[] = {
    {"defaults", 100, 100, 100, 0.5f, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0},
    {"scale", 50, 200, 100, 0.5f, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0},
    {"position", 100, 100, 100, 0.25f, 0.75f, 0.1f, 0, 0, 0, 0.5f, 0.5f, 0},
    {"rotation", 100, 100, 100, 0.5f, 0.5f, 0, 30, -45, 60, 0.5f, 0.5f, 0},
    {"everything", 80, 120, 150, 0.4f, 0.6f, 0.2f, 10, 20, 30, 0.3f, 0.7f, 0.1f},
};

inline void SetGeometry(zkt::KeyFrame& k, const Geometry& g) {
    const struct {
        uint32_t id;
        float v;
    } values[] = {{1, g.sx}, {2, g.sy}, {19, g.sz}, {4, g.px}, {5, g.py},  {20, g.pz},
                  {7, g.rx}, {8, g.ry}, {6, g.rz},  {9, g.ax}, {10, g.ay}, {18, g.az}};
    for (const auto& v : values)
        k.SetParam(v.id, v.v);
}

// What PostGeometry does to a layer point, step by step: the pixel-aspect
// scaling of Identity, frame centre to the origin, scale, position, anchor
// to the origin, rotation about x, y, z, anchor back.
inline P ExpectedPlacement(const Geometry& g, P p, double W, double H, double pa, double az) {
    p.x *= pa;
    p.z *= pa;
    p = Sub(p, {W / 2, H / 2, 0});
    p = {p.x * g.sx / 100, p.y * g.sy / 100, p.z * g.sz / 100};
    p = Add(p, {W * g.px, H * g.py, W * g.pz});
    const P anchor{W * g.ax, H * g.ay, az};
    p = Sub(p, anchor);
    p = RotZ(RotY(RotX(p, g.rx), g.ry), g.rz);
    return Add(p, anchor);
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
