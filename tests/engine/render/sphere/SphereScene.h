// A sphere layer's data and images for the sphere support tests, and the
// sphere geometry worked out again in double precision: sight lines,
// intersections and angles, sharing nothing with the supports.
#pragma once

#include "TestHost.h"
#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "image/Matrix4.h"
#include "render/layers3d/SphereDistortionData.h"

#include <cmath>
#include <memory>

namespace spheretest {

using zkt::SphereDistortionData;
using zkt::Vector3;

constexpr double kPi = 3.14159265358979323846;

struct D3 {
    double x = 0, y = 0, z = 0;
};
inline D3 Sub(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline D3 Add(D3 a, D3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline D3 Mul(D3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline D3 FromV(const Vector3& v) {
    return {v.x, v.y, v.z};
}

// Distance of c from the line through a and b.
inline double LineDistance(D3 a, D3 b, D3 c) {
    const D3 d = Sub(b, a), w = Sub(c, a);
    const double t = Dot(w, d) / Dot(d, d);
    const D3 f = Sub(w, Mul(d, t));
    return std::sqrt(Dot(f, f));
}

// Where the ray from e through q meets the sphere: the parameters of the
// two points along e + s (q - e), smaller first; false when it misses.
inline bool RaySphere(D3 e, D3 q, D3 c, double r, double& s1, double& s2) {
    const D3 d = Sub(q, e), m = Sub(e, c);
    const double a = Dot(d, d), b = 2 * Dot(m, d), k = Dot(m, m) - r * r;
    const double disc = b * b - 4 * a * k;
    if (disc < 0)
        return false;
    s1 = (-b - std::sqrt(disc)) / (2 * a);
    s2 = (-b + std::sqrt(disc)) / (2 * a);
    return true;
}

// The layer's figures: a texture of 360 x 180 pixels, so that with one
// texture pixel per degree on both axes a 24.8 angle is its own 24.8
// position.
struct Scene {
    int width = 64, height = 48;
    int textureWidth = 360, textureHeight = 180;
    Vector3 camera{32, 24, -200};
    Vector3 centre{32, 24, 0};
    float radius = 16;
    float wrapFraction = 1;
    zkt::ShapeWrapping wrapping = zkt::kWrapAround;
    float crop[4] = {0, 0, 360, 180}; // left, top, right, bottom
    zkt::RenderFace face = zkt::kRenderFront;
    float rowsPerRadian = zkt::k180Pi;
    float columnsPerRadian = zkt::k180Pi;
    float polarOffset = 0, longitudeOffset = 0; // radians
};

// Owns what a support borrows: host, images and data.
struct Layer {
    TestHost host;
    zkt::PixWorld texture;
    zkt::PixWorld destination;
    SphereDistortionData data;

    explicit Layer(const Scene& s)
        : texture(s.textureWidth, s.textureHeight), destination(s.width, s.height) {
        typedef SphereDistortionData D;
        data.SetFloat(D::kWrapFraction, s.wrapFraction);
        data.SetWrapping(s.wrapping);
        for (int i = 0; i < 4; ++i)
            data.SetFloat(D::kCropLeft + i, s.crop[i]);
        data.SetFloat(D::kOpacity, 256);
        data.SetFaceMode(s.face);
        const zkt::Vector3 d(s.centre.x - s.camera.x, s.centre.y - s.camera.y,
                             s.centre.z - s.camera.z);
        data.SetFloat(D::kCameraDistance, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        data.SetVector(D::kCameraPosition, s.camera);
        data.SetVector(D::kCentre, s.centre);
        data.SetFloat(D::kRadius, s.radius);
        data.SetFloat(D::kDiscRadius, s.radius);
        data.SetFloat(D::kRowsPerRadian, s.rowsPerRadian);
        data.SetFloat(D::kColumnsPerRadian, s.columnsPerRadian);
        data.SetFloat(D::kPolarOffset, s.polarOffset);
        data.SetFloat(D::kLongitudeOffset, s.longitudeOffset);
        data.matrix = zkt::Matrix4(&host);
    }
};

} // namespace spheretest
