// The sphere layer renderer: the mapping record it fills from a layer's key
// frame and transform, worked out again here in double precision from the
// transform's own answers; when it adds the sphere to the scene and with
// which faces; its motion-blur snapshots; and small scenes drawn whole.
#include "render/layers3d/SphereRenderer.h"

#include "PixelNear.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "params/KeyFrame.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/ZSpaceSphereLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

typedef SphereDistortionData D;

constexpr double kPi = 3.14159265358979323846;
// Tolerances and test colours are written as shares of this full channel value, so the comparisons
// scale with the engine's pixel depth.
constexpr SInt32 kMax = kEngineChannelMax;

using scenetest::Colour;
using scenetest::PixelNear;

// The four colours differ pairwise by more than half the channel range in some channel, so a
// tolerance as small as kMax / 64 cannot mistake one for another.
const EnginePixel kMarker = Colour(kMax, kMax / 7, kMax / 3, kMax / 5);
const EnginePixel kFrontColour = Colour(kMax, kMax, kMax / 2, 0);
const EnginePixel kFrontCentre = Colour(kMax, 0, kMax, kMax / 2);
const EnginePixel kBackColour = Colour(kMax, 0, kMax / 4, kMax);

// A 64 x 48 destination, a 40 x 20 layer (a block of its own colour
// round its centre) and its back picture; the scene unlit.
struct Rig {
    // Members are destroyed in reverse order: the renderers go first, then the scene, then the
    // pictures and the host whose addresses they were given. Keep the host at the top and the
    // renderers at the bottom.
    TestHost host;
    StoredKeyFrame sceneKey;
    PixWorld dest;
    PixWorld front;
    PixWorld back;
    KeyFrame key;
    std::unique_ptr<MultiPlane> scene;
    std::vector<std::unique_ptr<SphereRenderer>> renderers;

    // The back picture has the front's size unless a test asks otherwise. Another size sends the
    // renderer down its resampling path whenever the back is drawn.
    explicit Rig(bool fields = false, SInt32 backWidth = 40, SInt32 backHeight = 20)
        : dest(64, 48), front(40, 20), back(backWidth, backHeight), key(&host) {
        // The field flag and the destination are set before the scene is built and before any
        // transform is made from the key frame.
        host.fFieldRendering = fields;
        host.SetDestination(dest);
        dest.Fill(kMarker);
        front.Fill(kFrontColour);
        // The rectangle is given as top, left, bottom, right: rows 5 to 14 and columns 10 to 29,
        // centred on the 40 x 20 layer.
        front.Fill(ShortRect(5, 10, 15, 30), kFrontCentre);
        back.Fill(kBackColour);
        sceneKey.fValues[53] = ParameterValue(100.0f); // full ambient, no light on
        // The scene is built from the scene key as it stands here. A test that changes light
        // values afterwards has to build the scene again.
        scene = std::make_unique<MultiPlane>(&host, &dest, sceneKey);
    }
    // Numbers are stored as floats and popup choices as unsigned integers. ParameterValue takes
    // its kind from the argument's type, which is why SetOption is a separate helper.
    void Set(uint32_t id, float v) { key.SetParamValue(id, ParameterValue(v)); }
    void SetOption(uint32_t id, UInt32 v) { key.SetParamValue(id, ParameterValue(v)); }
    // The layer's transform from its key frame, then moved by d.
    Matrix4 Place(Vector3 d = Vector3()) {
        Matrix4 m(&host);
        m.PostGeometry(key, 0.0f, dest.Box());
        // The shift sits in the last row, the translation of a row-vector matrix, and is applied
        // after the key frame's own geometry. It therefore moves the layer in world units and
        // leaves the camera where it was, which the tests placing a sphere at cam.z + 3 depend on.
        const float shift[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {d.x, d.y, d.z, 1}};
        m.CancatenateMatrixToWorld(shift);
        return m;
    }
    // Asks a fresh, unshifted placement made from the current key frame, so the answer reflects
    // whatever was set before the call.
    Vector3 Camera() {
        Vector3 c;
        Place().GetCamera(c);
        return c;
    }
    // A main pass; the renderer stays until the rig goes, as the driver
    // keeps it until the scene is drawn.
    SphereRenderer& Add(long faces, Matrix4 m) {
        // Each renderer is held by pointer, so the reference handed back stays valid when a later
        // Add makes the vector grow.
        renderers.push_back(std::make_unique<SphereRenderer>(&host, key, m, dest, faces));
        renderers.back()->AddSphereToMultiPlane(*scene, front, back, dest);
        return *renderers.back();
    }
    SphereRenderer& Add(long faces = SphereRenderer::kFront) { return Add(faces, Place()); }
    // Tests add nothing but spheres to this scene, which is what makes the downcast valid. The
    // index must be below GetLayerCount().
    ZSpaceSphereLayer* Layer(SInt32 i) {
        return static_cast<ZSpaceSphereLayer*>(scene->GetAddedLayer(i));
    }
    // Takes column first, then row, the opposite of PixWorld::Pixel, which takes the row first.
    const EnginePixel& At(SInt32 x, SInt32 y) const { return dest.LineStart(y)[x]; }
};

// The record's figures from the formulas, in double, over what the
// transform answers.
struct Figures {
    double k = 0, radius = 0, cameraDistance = 0, frameDistance = 0;
    double tiltX = 0, tiltZ = 0, tiltY = 0, row = 0, column = 0;
    double heightRadius = 0, wrapRadius = 0, startAngle = 0, verticalAngle = 0, apparent = 0;
    double crop[4] = {};
    Vector3 centre, camera;
    int viewCase = 0;
};

// W and H are the destination's size, with H the height of a single field when fields is set; Wl
// and Hl are the layer's. The wrapping must be 0 to 4, because the formulas below do not describe
// the defaults kept for other modes.
Figures Expected(const Matrix4& m, bool fields, double W, double H, double Wl, double Hl,
                 double percent, int wrapping, const double (&crop)[4]) {
    Figures f;
    // Maps 0 to 100 % onto 0.0099 to 1, so k is never zero where it divides below. For 37 % it is
    // 0.38 / 1.01 = 0.376.
    const double k = (percent / 100 + 0.01) / 1.01;
    f.k = k;
    Vector3 cam;
    m.GetCamera(cam);
    // With fields the full frame has twice the rows of the destination, so its middle row is H
    // itself: 48 rather than 24.
    Vector3 c = m.TransformPoint3(Vector3(float(W / 2), float(fields ? H : H / 2), 0));
    // A centre within 0.1 of the camera plane is put on its far side whichever side it was on, so
    // dz cannot be zero in the projection below.
    if (std::fabs(double(c.z) - cam.z) < 0.1)
        c.z = cam.z + 0.1f;
    f.centre = c;
    f.camera = cam;
    const double dx = c.x - double(cam.x), dy = c.y - double(cam.y), dz = c.z - double(cam.z);
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Only the stored distance is raised to 1. The tilts further down divide by the true d, which
    // keeps the arguments of asin within -1 to 1.
    f.cameraDistance = std::max(1.0, d);
    // Row and column are where the line from the camera to the centre crosses the plane z = 0.
    // With the camera at (32, 24, -128) and the centre at (42, 24, 128), the column is 32 + 10 *
    // 128 / 256 = 37.
    f.row = cam.y - (-dy) * cam.z / (-dz);
    f.column = cam.x - (-dx) * cam.z / (-dz);
    // The vector from the camera to the frame's middle on the plane z = 0, its row stretched by
    // the field aspect.
    const double gx = W / 2 - cam.x, gy = H / 2 * m.GetFieldAspect() - cam.y, gz = -cam.z;
    f.frameDistance = std::max(1.0, std::sqrt(gx * gx + gy * gy + gz * gz));
    // A scale of exactly 0 stays 0, so the radius becomes 0 as well. Anything else is at least
    // 0.01, negative scales included.
    double s = m.GetScaleX() / 100.0;
    if (s != 0)
        s = std::max(s, 0.01);
    const double mf = fields ? 2 : 1;
    // At full wrap the layer's height covers half the circumference: 20 / pi = 6.37. A smaller
    // share needs a larger sphere for the same picture, less up to 2.5 %. At 50 %, k = 0.505 gives
    // 12.61 * 0.988 = 12.45.
    f.radius = Hl * mf * s / (kPi * k) * (k + 0.975 * (1 - k));
    // The direction from the camera to the centre is added to the layer's rotation, in degrees,
    // for X and Y. Its sign is opposite on the two axes, and Z has no such term.
    f.tiltX = -m.GetRotateX() - std::asin(dy / d) * 180 / kPi;
    f.tiltZ = m.GetRotateZ();
    f.tiltY = -m.GetRotateY() + std::asin(dx / d) * 180 / kPi;
    // 1 is a camera inside the sphere, 2 a centre behind the camera and 0 the ordinary view.
    // Inside is tested first, so a camera within the sphere counts as inside even when the centre
    // lies behind it.
    f.viewCase = f.radius > f.cameraDistance ? 1 : cam.z > c.z ? 2 : 0;
    // In layer pixels, as left, top, right, bottom. The near edges are rounded, the far ones
    // rounded up, and all are held to the layer. A crop of 0.0625 on both sides of 40 columns
    // gives 2.5 and 37.5, stored as 3 and 38.
    f.crop[0] = std::round(std::max(0.0, crop[0] * Wl));
    f.crop[1] = std::round(std::max(0.0, crop[1] * Hl));
    f.crop[2] = std::ceil(std::min(Wl, (1 - crop[2]) * Wl));
    f.crop[3] = std::ceil(std::min(Hl, (1 - crop[3]) * Hl));
    // Layer rows per radian from pole to pole. It uses the layer's own height, so neither the
    // scale nor the fields enter.
    f.heightRadius = Hl / kPi / k;
    const double t = (wrapping == 0 ? 1.0025 : 0.996) * Hl / (kPi * k) * mf;
    // Around spreads the width over the whole circle, the other modes over half of it. The start
    // angle then centres the layer by taking half its angular width from pi or pi / 2. Around at
    // 50 % has a radius of 6.37 + 0.495 * 12.64 = 12.62 and starts at pi - 40 / 25.25 = 1.56.
    if (wrapping == 0) {
        f.wrapRadius = Wl / (2 * kPi) + (1 - k) * t;
        f.startAngle = kPi - Wl / (2 * f.wrapRadius);
    } else {
        f.wrapRadius = Wl / kPi + (1 - k) * t;
        f.startAngle = kPi / 2 - Wl / (2 * f.wrapRadius);
    }
    // The layer's height covers k * pi radians, and what is left of the half circle is split
    // evenly between the two poles: 0.78 at 50 %, 0 at full wrap.
    f.verticalAngle = (1 - k) * kPi / 2;
    // The outline is where the cone of view touches the sphere, so it is a little larger than the
    // plain ratio of radius to distance would give. From inside, or exactly on the surface, there
    // is no such cone and a huge radius stands in.
    f.apparent = f.radius < f.cameraDistance
                     ? std::tan(std::asin(f.radius / f.cameraDistance)) * f.frameDistance
                     : 1e20;
    return f;
}

// The tolerance is relative for values above 1 and absolute below, so an expected 0 can still be
// met. For a radius of 6.37 it allows about 0.00013.
void ExpectClose(double expected, float actual, const char* what) {
    EXPECT_NEAR(expected, actual, 2e-5 * std::max(1.0, std::fabs(expected))) << what;
}

// The camera, the centre and the rounded crops must match to the last bit. The other figures pass
// through divisions and trigonometry in different precisions and get a tolerance.
void ExpectRecord(const Figures& f, const SphereDistortionData& r) {
    ExpectClose(f.k, r.GetFloat(D::kWrapFraction), "wrap fraction");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(float(f.crop[i]), r.GetFloat(D::kCropLeft + i)) << "crop " << i;
    ExpectClose(f.cameraDistance, r.GetFloat(D::kCameraDistance), "camera distance");
    ExpectClose(f.frameDistance, r.GetFloat(D::kFrameDistance), "frame distance");
    const Vector3 cam = r.GetVector(D::kCameraPosition), c = r.GetVector(D::kCentre);
    EXPECT_EQ(f.camera.x, cam.x);
    EXPECT_EQ(f.camera.y, cam.y);
    EXPECT_EQ(f.camera.z, cam.z);
    EXPECT_EQ(f.centre.x, c.x);
    EXPECT_EQ(f.centre.y, c.y);
    EXPECT_EQ(f.centre.z, c.z);
    // X, Z and Y in that order.
    ExpectClose(f.tiltX, r.GetFloat(D::kXAngle), "tilt x");
    ExpectClose(f.tiltZ, r.GetFloat(D::kXAngle + 1), "tilt z");
    ExpectClose(f.tiltY, r.GetFloat(D::kXAngle + 2), "tilt y");
    // The row comes first and the column in the next word.
    ExpectClose(f.row, r.GetFloat(D::kProjectedCentre), "projected row");
    ExpectClose(f.column, r.GetFloat(D::kProjectedCentre + 1), "projected column");
    ExpectClose(f.radius, r.GetFloat(D::kRadius), "radius");
    ExpectClose(f.apparent, r.GetFloat(D::kDiscRadius), "apparent radius");
    ExpectClose(f.wrapRadius, r.GetFloat(D::kColumnsPerRadian), "wrap radius");
    ExpectClose(f.heightRadius, r.GetFloat(D::kRowsPerRadian), "height radius");
    ExpectClose(f.verticalAngle, r.GetFloat(D::kPolarOffset), "vertical angle");
    // Compared with a fixed 2e-6, tighter than ExpectClose, which would let an angle near pi drift
    // by about 6e-5.
    EXPECT_NEAR(f.startAngle, r.GetFloat(D::kLongitudeOffset), 2e-6) << "start angle";
    EXPECT_EQ(f.viewCase, r.sphereFlag);
}

} // namespace

TEST(SphereRenderer, TheRecordFollowsTheTransformAndTheKeyFrame) {
    // Together the rows cover the five wrap modes, both ends of the wrap share, crops and turns
    // about the three axes. Mode and percentage change together, so a failure names both in its
    // trace.
    const struct {
        float percent;
        UInt32 wrapping;
        float scale, rx, ry, rz, px, py, pz;
        double crop[4];
    } cases[] = {
        {100, 0, 100, 0, 0, 0, 0.5f, 0.5f, 0, {}},
        {0, 0, 100, 0, 0, 0, 0.5f, 0.5f, 0, {0.25, 0.25, 0.25, 0.25}},
        {37, 1, 80, 20, -30, 15, 0.3f, 0.7f, 0.4f, {0.0625, 0.125, 0.0625, 0.125}},
        {64, 2, 150, -45, 10, 5, 0.6f, 0.2f, -0.2f, {}},
        {5, 3, 60, 5, 60, 90, 0.55f, 0.45f, 1.5f, {0.375, 0.4375, 0.375, 0.4375}},
        {90, 4, 220, 170, 0, -60, 0.1f, 0.9f, 0.1f, {}},
    };
    // The crops are binary fractions, halves among them, so that single
    // and double precision round them alike.
    for (bool fields : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "wrap " << c.percent << "% mode " << c.wrapping
                                              << (fields ? " fields" : ""));
            Rig rig(fields);
            rig.Set(103, c.percent);
            rig.SetOption(2048, c.wrapping);
            rig.Set(1, c.scale);
            rig.Set(2, c.scale);
            rig.Set(7, c.rx);
            rig.Set(8, c.ry);
            rig.Set(6, c.rz);
            rig.Set(4, c.px);
            rig.Set(5, c.py);
            rig.Set(20, c.pz);
            // Parameters 24 to 27 are the crops from the left, top, right and bottom, in the order
            // of the record's words.
            for (int i = 0; i < 4; ++i)
                rig.Set(24 + uint32_t(i), float(c.crop[i]));
            // The renderer and the expected figures get the same matrix, so a mismatch points to
            // the record's formulas and not to the transform.
            const Matrix4 m = rig.Place();
            SphereRenderer& r = rig.Add(SphereRenderer::kFront, m);
            ExpectRecord(Expected(m, fields, 64, 48, 40, 20, c.percent, int(c.wrapping), c.crop),
                         r.GetMapping());
            EXPECT_EQ(c.wrapping, r.GetMapping().settings[D::kWrapping]);
            EXPECT_EQ(SphereRenderer::kFront, r.GetFaces());
        }
}

TEST(SphereRenderer, WrapShareEnds) {
    // 0 % gives 0.0099, 100 % gives 1; Around at 100 % starts at angle 0
    // with the width round the whole circumference.
    Rig rig;
    rig.Set(103, 0);
    EXPECT_NEAR(0.01 / 1.01, rig.Add().GetMapping().GetFloat(D::kWrapFraction), 1e-8);
    rig.Set(103, 100);
    const SphereDistortionData& full = rig.Add().GetMapping();
    // Exactly 1, not merely close: each term with a factor of (1 - k) then drops out completely.
    EXPECT_EQ(1.0f, full.GetFloat(D::kWrapFraction));
    EXPECT_NEAR(0.0, full.GetFloat(D::kLongitudeOffset), 1e-6);
    EXPECT_NEAR(40 / (2 * kPi), full.GetFloat(D::kColumnsPerRadian), 1e-5);
    EXPECT_NEAR(0.0, full.GetFloat(D::kPolarOffset), 1e-7);
}

TEST(SphereRenderer, TheRepeatingWrapsShareOneRadiusAndAroundItsOwn) {
    // At 40 %, where the wrap term counts: 0.996 for modes 1 to 4, 1.0025
    // for Around.
    const double k = (0.4 + 0.01) / 1.01;
    const double tRepeat = 0.996 * 20 / (kPi * k), tAround = 1.0025 * 20 / (kPi * k);
    float radius[5] = {}, start[5] = {};
    for (UInt32 mode = 0; mode < 5; ++mode) {
        Rig rig;
        rig.Set(103, 40);
        rig.SetOption(2048, mode);
        const SphereDistortionData& r = rig.Add().GetMapping();
        radius[mode] = r.GetFloat(D::kColumnsPerRadian);
        start[mode] = r.GetFloat(D::kLongitudeOffset);
    }
    // Exact equality holds because modes 1 to 4 go through the same arithmetic, not just through
    // similar constants.
    for (int mode = 2; mode < 5; ++mode) {
        EXPECT_EQ(radius[1], radius[mode]) << mode;
        EXPECT_EQ(start[1], start[mode]) << mode;
    }
    // In numbers: 12.73 + 0.594 * 15.62 = 22.01 for the repeating modes, and 6.37 + 0.594 * 15.72
    // = 15.71 for Around.
    EXPECT_NEAR(40 / kPi + (1 - k) * tRepeat, radius[1], 1e-4);
    EXPECT_NEAR(40 / (2 * kPi) + (1 - k) * tAround, radius[0], 1e-4);
    // A mode the popup never gives keeps the record's defaults.
    Rig rig;
    rig.SetOption(2048, 9);
    const SphereDistortionData& other = rig.Add().GetMapping();
    EXPECT_EQ(0.0f, other.GetFloat(D::kColumnsPerRadian));
    EXPECT_EQ(0.0f, other.GetFloat(D::kLongitudeOffset));
}

TEST(SphereRenderer, FieldsDoubleTheCentreRowTheRadiusAndTheWrapTermOnly) {
    Rig frames(false), fields(true);
    // At full wrap the term with (1 - k) is zero and its doubling would not show, hence a share of
    // 50 %.
    for (Rig* rig : {&frames, &fields})
        rig->Set(103, 50);
    const SphereDistortionData& a = frames.Add().GetMapping();
    const SphereDistortionData& b = fields.Add().GetMapping();
    // The centre is that of the full frame: twice the field's row.
    EXPECT_FLOAT_EQ(24, a.GetVector(D::kCentre).y);
    EXPECT_FLOAT_EQ(48, b.GetVector(D::kCentre).y);
    EXPECT_FLOAT_EQ(2 * a.GetFloat(D::kRadius), b.GetFloat(D::kRadius));
    const double k = (0.5 + 0.01) / 1.01;
    const double t = 1.0025 * 20 / (kPi * k);
    // Only the second term doubles: 6.37 + 6.26 = 12.62 without fields, 6.37 + 12.51 = 18.88 with
    // them.
    EXPECT_NEAR(40 / (2 * kPi) + (1 - k) * t, a.GetFloat(D::kColumnsPerRadian), 1e-4);
    EXPECT_NEAR(40 / (2 * kPi) + (1 - k) * 2 * t, b.GetFloat(D::kColumnsPerRadian), 1e-4);
    // The height radius is the layer's own.
    EXPECT_EQ(a.GetFloat(D::kRowsPerRadian), b.GetFloat(D::kRowsPerRadian));
    // The frame centre's row is the undoubled half height times the field
    // aspect: with the camera on the full frame's centre both distances
    // are the camera's.
    const Vector3 ca = frames.Camera(), cb = fields.Camera();
    EXPECT_FLOAT_EQ(-ca.z, a.GetFloat(D::kFrameDistance));
    EXPECT_FLOAT_EQ(std::sqrt(float((24 * 2 - cb.y) * (24 * 2 - cb.y) + cb.z * cb.z)),
                    b.GetFloat(D::kFrameDistance));
}

TEST(SphereRenderer, ACentreOnTheCameraPlaneIsMovedInFrontOfIt) {
    for (float offset : {-0.05f, 0.0f, 0.05f}) {
        Rig rig;
        const Vector3 cam = rig.Camera();
        // Only the back face is asked for, because the camera ends up inside the sphere, where a
        // front face alone would add nothing and IsVisible() would be false.
        SphereRenderer& r =
            rig.Add(SphereRenderer::kBack, rig.Place(Vector3(0, 0, cam.z + offset)));
        const SphereDistortionData& m = r.GetMapping();
        EXPECT_EQ(cam.z + 0.1f, m.GetVector(D::kCentre).z) << offset;
        // Everything after it is finite: the camera now sits inside.
        EXPECT_EQ(1.0f, m.GetFloat(D::kCameraDistance)) << offset;
        EXPECT_TRUE(std::isfinite(m.GetFloat(D::kProjectedCentre))) << offset;
        EXPECT_TRUE(std::isfinite(m.GetFloat(D::kProjectedCentre + 1))) << offset;
        // The true distance of 0.1 is raised to 1, still less than the radius of 6.37, so the view
        // counts as inside.
        EXPECT_EQ(1, m.sphereFlag) << offset;
        EXPECT_TRUE(r.IsVisible()) << offset;
    }
    // Just past the band the centre stays where it is.
    Rig rig;
    const Vector3 cam = rig.Camera();
    SphereRenderer& r = rig.Add(SphereRenderer::kBack, rig.Place(Vector3(0, 0, cam.z + 0.5f)));
    EXPECT_FLOAT_EQ(cam.z + 0.5f, r.GetMapping().GetVector(D::kCentre).z);
}

TEST(SphereRenderer, WhatLeavesNothingToSeeAddsNothing) {
    // Three kinds of input have to end the same way: geometry of no extent, an opacity that
    // truncates to level 0 (0.3 * 2.565 = 0.77), and figures that are not finite. Comparisons with
    // a NaN are false, so a plain range test would not reliably catch the last kind.
    const struct {
        const char* what;
        uint32_t id;
        float value;
    } cases[] = {
        {"scale 0", 1, 0.0f},
        {"crop left meets right", 24, 0.5f},
        {"crop top crosses bottom", 25, 0.7f},
        {"opacity 0.3 %", 3, 0.3f},
        {"wrap not a number", 103, std::numeric_limits<float>::quiet_NaN()},
        {"opacity infinite", 3, std::numeric_limits<float>::infinity()},
        {"crop not a number", 26, std::numeric_limits<float>::quiet_NaN()},
        {"rotation not a number", 7, std::numeric_limits<float>::quiet_NaN()},
        {"position infinite", 4, std::numeric_limits<float>::infinity()},
        {"scale infinite", 1, std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases)
        for (long faces :
             {SphereRenderer::kFront, SphereRenderer::kBack, SphereRenderer::kFrontAndBack}) {
            Rig rig;
            rig.Set(c.id, c.value);
            // The left and right crops meet only when both are one half: each edge falls on column
            // 20 of 40.
            if (c.id == 24)
                rig.Set(26, 0.5f);
            // The top edge lands on row 14 and the bottom edge near row 12, so the cropped area is
            // turned inside out.
            if (c.id == 25)
                rig.Set(27, 0.4f);
            SphereRenderer& r = rig.Add(faces);
            EXPECT_FALSE(r.IsVisible()) << c.what << " faces " << faces;
            EXPECT_EQ(0, rig.scene->GetLayerCount()) << c.what << " faces " << faces;
        }
    // A front layer without pixels, and a Faces value the popup never gives.
    Rig rig;
    rig.front = PixWorld();
    EXPECT_FALSE(rig.Add().IsVisible());
    // Pixels are put back first, so that the unknown Faces value is the only reason left for
    // adding nothing.
    rig.front = PixWorld(40, 20);
    EXPECT_FALSE(rig.Add(5).IsVisible());
    EXPECT_EQ(0, rig.scene->GetLayerCount());
}

TEST(SphereRenderer, ANegativeScaleCountsAsOnePercent) {
    Rig rig;
    rig.Set(1, -50);
    SphereRenderer& r = rig.Add();
    // The scale is raised to 0.01, which gives a radius of 0.064. So small a sphere is still
    // added; only a scale of exactly 0 removes it.
    EXPECT_NEAR(20 * 0.01 / kPi, r.GetMapping().GetFloat(D::kRadius), 1e-6);
    EXPECT_TRUE(r.IsVisible());
    EXPECT_EQ(1, rig.scene->GetLayerCount());
}

TEST(SphereRenderer, OpacityLevels) {
    // trunc(percent x 2.565): 0.4 % is level 1; the fill level scales by
    // parameter 45 and alone decides nothing unless only the front is
    // drawn.
    const struct {
        float opacity, fill;
        long faces;
        SInt32 layers;
    } cases[] = {
        {0.4f, 100, SphereRenderer::kFront, 1}, {100, 50, SphereRenderer::kFront, 1},
        {100, 0, SphereRenderer::kFront, 0},    {100, 0, SphereRenderer::kFrontAndBack, 2},
        {30, 0, SphereRenderer::kBack, 1},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.Set(3, c.opacity);
        rig.Set(45, c.fill);
        SphereRenderer& r = rig.Add(c.faces);
        // 100 % gives trunc(256.5) = 256, 30 % gives trunc(76.95) = 76, and a fill of 50 % at full
        // opacity gives trunc(128.25) = 128. The inner face uses the plain level, the outer one
        // the level scaled by the fill.
        const float level = float(std::trunc(double(c.opacity) * 2.565));
        const float fill = float(std::trunc(double(c.opacity) * c.fill / 100 * 2.565));
        EXPECT_EQ(level, r.GetMapping().GetFloat(D::kInnerOpacity)) << c.opacity;
        EXPECT_EQ(fill, r.GetMapping().GetFloat(D::kOuterOpacity)) << c.opacity;
        EXPECT_EQ(c.layers, rig.scene->GetLayerCount()) << c.opacity << " " << c.fill;
        EXPECT_EQ(c.layers != 0, r.IsVisible());
        // A failed EXPECT does not end the test, so the layer is fetched only if one was really
        // added.
        if (c.layers != 0 && rig.scene->GetLayerCount() != 0) {
            EXPECT_EQ(SInt32(level), rig.Layer(0)->fCurrentData.fOpacity);
        }
    }
}

TEST(SphereRenderer, FromInsideOnlyTheInnerFaceIsAdded) {
    // Faces as asked for, layers added, and faces the renderer reports afterwards. Both faces
    // shrink to the back alone, while a front by itself is still reported as the front although
    // nothing was added.
    const struct {
        long faces;
        SInt32 layers;
        long effective;
    } cases[] = {
        {SphereRenderer::kFront, 0, SphereRenderer::kFront},
        {SphereRenderer::kBack, 1, SphereRenderer::kBack},
        {SphereRenderer::kFrontAndBack, 1, SphereRenderer::kBack},
    };
    for (const auto& c : cases) {
        Rig rig;
        // Radius 20 / pi, the camera 3 from the centre.
        const Vector3 cam = rig.Camera();
        SphereRenderer& r = rig.Add(c.faces, rig.Place(Vector3(0, 0, cam.z + 3)));
        EXPECT_EQ(1, r.GetMapping().sphereFlag) << c.faces;
        EXPECT_EQ(1e20f, r.GetMapping().GetFloat(D::kDiscRadius)) << c.faces;
        EXPECT_EQ(c.layers, rig.scene->GetLayerCount()) << c.faces;
        EXPECT_EQ(c.layers != 0, r.IsVisible()) << c.faces;
        EXPECT_EQ(c.effective, r.GetFaces()) << c.faces;
        if (c.layers != 0) {
            EXPECT_EQ(&rig.back, rig.Layer(0)->GetSource());
            EXPECT_EQ(kRenderBack, rig.Layer(0)->GetCurrentSphere().GetFaceMode());
        }
    }
}

TEST(SphereRenderer, ACentreBehindTheCameraAddsNothing) {
    for (long faces :
         {SphereRenderer::kFront, SphereRenderer::kBack, SphereRenderer::kFrontAndBack}) {
        Rig rig;
        const Vector3 cam = rig.Camera();
        // 50 units is well beyond the radius of 6.37, so the camera is outside the sphere and the
        // case is 2 rather than 1.
        SphereRenderer& r = rig.Add(faces, rig.Place(Vector3(0, 0, cam.z - 50)));
        EXPECT_EQ(2, r.GetMapping().sphereFlag);
        EXPECT_FALSE(r.IsVisible());
        EXPECT_EQ(0, rig.scene->GetLayerCount());
    }
}

TEST(SphereRenderer, FrontAndBackAddsTwoFacesOverTheirPictures) {
    Rig rig;
    SphereRenderer& r = rig.Add(SphereRenderer::kFrontAndBack);
    // The outer face is layer 0 and the inner face layer 1. The snapshot tests pick layers by
    // these positions.
    ASSERT_EQ(2, rig.scene->GetLayerCount());
    EXPECT_TRUE(r.IsVisible());
    EXPECT_EQ(SphereRenderer::kFrontAndBack, r.GetFaces());
    EXPECT_EQ(&rig.front, rig.Layer(0)->GetSource());
    // Of the front's size, the back picture itself.
    EXPECT_EQ(&rig.back, rig.Layer(1)->GetSource());
}

TEST(SphereRenderer, ABackPictureOfAnotherSizeIsResampledToTheFront) {
    for (long faces : {SphereRenderer::kBack, SphereRenderer::kFrontAndBack}) {
        Rig rig(false, 13, 7);
        // An alpha of one half shows whether resampling keeps transparency, which an opaque
        // picture could not.
        const EnginePixel half = Colour(kMax / 2, kMax / 2, kMax / 4, 0);
        rig.back.Fill(half);
        rig.Add(faces);
        ASSERT_EQ(faces == SphereRenderer::kBack ? 1 : 2, rig.scene->GetLayerCount());
        // The inner face is the last layer in both runs: index 0 when alone, 1 behind the front
        // face.
        const PixWorld* seen = rig.Layer(rig.scene->GetLayerCount() - 1)->GetSource();
        ASSERT_NE(&rig.back, seen);
        EXPECT_EQ(40, seen->Width());
        EXPECT_EQ(20, seen->Height());
        // A uniform picture stays that colour within the resampler's
        // rounding, its alpha kept.
        for (SInt32 y = 0; y < 20; y += 3)
            for (SInt32 x = 0; x < 40; x += 3)
                EXPECT_TRUE(PixelNear(half, seen->Pixel(y, x), kMax / 85)) << x << "," << y;
    }
    // Only the front drawn: the back is not looked at.
    Rig rig(false, 13, 7);
    rig.Add(SphereRenderer::kFront);
    ASSERT_EQ(1, rig.scene->GetLayerCount());
    EXPECT_EQ(&rig.front, rig.Layer(0)->GetSource());
}

TEST(SphereRenderer, ABackPictureThatCannotBeMadeAtTheFrontsSizeAddsNothing) {
    // Images are never allocated wider than 16383 pixels, so a picture of
    // this front's size cannot be made; the front itself is caller memory
    // that nothing reads.
    Rig rig(false, 13, 7);
    std::vector<EnginePixel> memory(size_t(20000) * 4);
    rig.front = PixWorld(20000, 4, SInt32(20000 * sizeof(EnginePixel)), memory.data());
    // Both faces are asked for, so this also shows that the front face is not added alone when the
    // back picture fails.
    SphereRenderer& r = rig.Add(SphereRenderer::kFrontAndBack);
    EXPECT_FALSE(r.IsVisible());
    EXPECT_EQ(0, rig.scene->GetLayerCount());
}

TEST(SphereRenderer, TheLightsInUseComeFirst) {
    // Only the scene's second light is on.
    Rig rig;
    rig.sceneKey.fValues[471 + 7] = ParameterValue(50.0f); // intensity
    rig.sceneKey.fValues[2091 + 1] = ParameterValue(1u);   // on
    // The rig's own scene was built before the light was switched on, so it is replaced by one
    // built from the changed key.
    rig.scene = std::make_unique<MultiPlane>(&rig.host, &rig.dest, rig.sceneKey);
    for (UInt32 i = 0; i < 3; ++i)
        rig.SetOption(2124 + i, 1);
    rig.Add();
    ASSERT_EQ(1, rig.scene->GetLayerCount());
    const ZSpaceLayerData& data = rig.Layer(0)->fCurrentData;
    EXPECT_EQ(1, data.lightCount);
    // The second light, index 1, moves into the first slot. Its 50 % becomes 50 * 2.56 = 128, and
    // the slot after it stays at zero.
    EXPECT_EQ(1, data.lightIndex[0]);
    EXPECT_FLOAT_EQ(128.0f, data.lightApply[0].lightIntensity);
    EXPECT_EQ(0.0f, data.lightApply[1].lightIntensity);
}

TEST(SphereRenderer, SnapshotsAreHandedOverWhateverTheGeometryFinds) {
    Rig rig;
    rig.scene->SetMotionBlur(2);
    ASSERT_EQ(4, rig.scene->GetNumSnapShots());
    for (SInt32 i = 0; i < 4; ++i)
        rig.scene->SetSnapShotData(i, rig.sceneKey);
    // The main pass has to put its layers into the scene first, because the snapshots below are
    // attached to those layers.
    SphereRenderer& main = rig.Add(SphereRenderer::kFrontAndBack);
    ASSERT_TRUE(main.IsVisible());
    ASSERT_EQ(2, rig.scene->GetLayerCount());
    const Vector3 cam = rig.Camera();
    const struct {
        const char* what;
        uint32_t id;
        float value;
        Vector3 shift;
        UInt8 viewCase;
    } cases[] = {
        {"scale 0", 1, 0.0f, Vector3(), 0},
        {"inside", 3, 100.0f, Vector3(0, 0, cam.z + 3), 1},
        {"behind", 3, 100.0f, Vector3(0, 0, cam.z - 50), 2},
        {"opacity 0.3 %", 3, 0.3f, Vector3(), 0},
    };
    SInt32 snapshot = 0;
    for (const auto& c : cases) {
        // One key frame serves all the cases, so scale and opacity go back to 100 before each case
        // changes one of them.
        rig.Set(1, 100);
        rig.Set(3, 100);
        rig.Set(c.id, c.value);
        Matrix4 m = rig.Place(c.shift);
        // The faces come from the main pass, so a snapshot taken from inside the sphere keeps both
        // faces where a main pass would drop the front one. This renderer is gone before the scene
        // is drawn, so the layers must hold what they need themselves.
        SphereRenderer r(&rig.host, rig.key, m, rig.dest, main.GetFaces());
        r.AddSphereSnapShot(rig.front, rig.dest, rig.scene->GetLayer(0), snapshot);
        ZSpaceSphereLayer* outer = rig.Layer(0);
        // Makes the stored snapshot current, because GetCurrentSphere() answers for the current
        // state only.
        outer->RestoreSnapShot(snapshot);
        const SphereDistortionData& kept = outer->GetCurrentSphere();
        EXPECT_EQ(r.GetMapping().GetFloat(D::kRadius), kept.GetFloat(D::kRadius)) << c.what;
        // Behind the camera or of no size the sphere goes without figures.
        EXPECT_EQ(c.viewCase == 2 || c.id == 1, kept.GetFloat(D::kRadius) == 0) << c.what;
        EXPECT_EQ(c.viewCase, kept.sphereFlag) << c.what;
        EXPECT_EQ(kRenderFrontAndBack, kept.GetFaceMode()) << c.what;
        // Only the first layer was passed to AddSphereSnapShot, yet the second layer's snapshot
        // must carry the opacity too.
        EXPECT_EQ(r.GetMapping().GetFloat(D::kInnerOpacity),
                  rig.Layer(1)->fSnapShotData[snapshot].fOpacity)
            << c.what;
        ++snapshot;
    }
    // The scene draws them all, the one behind the camera and the one
    // around it among them.
    rig.scene->Process();
}

TEST(SphereRenderer, ASnapshotWithoutFiguresHandsOverAnEmptySphere) {
    Rig rig;
    rig.scene->SetMotionBlur(1);
    rig.Add();
    ASSERT_EQ(1, rig.scene->GetLayerCount());
    // The rotation is spoiled only after the main pass, which needs valid figures to add the layer
    // that receives the snapshot.
    rig.Set(7, std::numeric_limits<float>::quiet_NaN());
    Matrix4 m = rig.Place();
    SphereRenderer r(&rig.host, rig.key, m, rig.dest, SphereRenderer::kFront);
    r.AddSphereSnapShot(rig.front, rig.dest, rig.scene->GetLayer(0), 1);
    rig.Layer(0)->RestoreSnapShot(1);
    const SphereDistortionData& kept = rig.Layer(0)->GetCurrentSphere();
    // Words are compared as raw bits, so each must be a true zero. The face mode and the two
    // opacities are exempt because they do not come from the geometry.
    for (int word = 0; word < D::kWordCount; ++word)
        if (word != D::kFaceMode && word != D::kInnerOpacity && word != D::kOuterOpacity) {
            EXPECT_EQ(0u, kept.settings[word]) << word;
        }
    EXPECT_EQ(256.0f, kept.GetFloat(D::kInnerOpacity));
}

TEST(SphereRenderer, ASmallSceneDrawsTheLayerOnTheSphere) {
    // Radius 20 / pi = 6.37 at the frame's centre, 128 from the camera:
    // on the frame about 6.38. The front of an Around sphere shows the
    // layer's centre.
    Rig rig;
    rig.Add();
    ASSERT_EQ(1, rig.scene->GetLayerCount());
    rig.scene->Process();
    const SInt32 t = kMax / 64;
    EXPECT_TRUE(PixelNear(kFrontCentre, rig.At(32, 24), t));
    EXPECT_TRUE(PixelNear(kFrontCentre, rig.At(31, 23), t));
    // The four corners and four points just outside the outline: (41, 24) is 9 columns from the
    // centre, against a radius of about 6.4. The tolerance of 0 demands that the destination is
    // left untouched there.
    for (const auto& p : {std::pair<SInt32, SInt32>{0, 0},
                          {63, 0},
                          {0, 47},
                          {63, 47},
                          {41, 24},
                          {22, 24},
                          {32, 15},
                          {32, 33}})
        EXPECT_TRUE(PixelNear(kMarker, rig.At(p.first, p.second), 0)) << p.first << "," << p.second;
    // Well inside the outline the sphere covers the frame.
    for (const auto& p : {std::pair<SInt32, SInt32>{36, 24}, {28, 24}, {32, 20}, {32, 27}})
        EXPECT_EQ(kMax, rig.At(p.first, p.second).alpha) << p.first << "," << p.second;
}

TEST(SphereRenderer, FromInsideTheInnerFaceFillsTheFrame) {
    Rig rig;
    const Vector3 cam = rig.Camera();
    // Both faces are asked for, but from 3 units off the centre only the inner one is added, so
    // the back colour must fill the frame up to its corners.
    rig.Add(SphereRenderer::kFrontAndBack, rig.Place(Vector3(0, 0, cam.z + 3)));
    ASSERT_EQ(1, rig.scene->GetLayerCount());
    rig.scene->Process();
    for (SInt32 y = 0; y < 48; y += 5)
        for (SInt32 x = 0; x < 64; x += 7)
            EXPECT_TRUE(PixelNear(kBackColour, rig.At(x, y), kMax / 64)) << x << "," << y;
}

TEST(SphereRenderer, TheLayerIsSeenTheRightWayRound) {
    // Seen from the front, the layer's left half lies on the sphere's left
    // and its top half on top, at 100 % and at 50 % wrap.
    const EnginePixel quarter[4] = {Colour(kMax, kMax, 0, 0), Colour(kMax, 0, kMax, 0),
                                    Colour(kMax, 0, 0, kMax), Colour(kMax, kMax, kMax, 0)};
    for (float percent : {100.0f, 50.0f}) {
        Rig rig;
        rig.Set(103, percent);
        // The four rectangles cover the whole layer, including the rig's centre block, in the
        // order top left, top right, bottom left, bottom right.
        rig.front.Fill(ShortRect(0, 0, 10, 20), quarter[0]);
        rig.front.Fill(ShortRect(0, 20, 10, 40), quarter[1]);
        rig.front.Fill(ShortRect(10, 0, 20, 20), quarter[2]);
        rig.front.Fill(ShortRect(10, 20, 20, 40), quarter[3]);
        rig.Add();
        rig.scene->Process();
        // The samples lie 3 pixels to either side of the frame's centre, within the radius of 6.37
        // at full wrap and of 12.45 at 50 %. In the loop, i % 2 picks the column and i / 2 the
        // row.
        const SInt32 xs[2] = {29, 35}, ys[2] = {21, 27};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(PixelNear(quarter[i], rig.At(xs[i % 2], ys[i / 2]), kMax / 64))
                << percent << "% quarter " << i;
    }
}

TEST(SphereRenderer, ASnapshotThatCannotBeSeenDrawsNothing) {
    // Of no size, behind the camera or cropped away: both snapshots leave
    // the frame as far from the sphere, where the first keeps the
    // destination and the second the cleared frame. (A sphere of no size
    // would still take a pixel of its outline, one behind the camera
    // would show in front of it through its outline's cone.)
    for (int which = 0; which < 3; ++which) {
        Rig rig;
        rig.scene->SetMotionBlur(1);
        for (SInt32 i = 0; i < 2; ++i)
            rig.scene->SetSnapShotData(i, rig.sceneKey);
        // Added while the key is still good, so that the scene has a layer for the two snapshots.
        // The key is spoiled only afterwards.
        rig.Add();
        const Vector3 cam = rig.Camera();
        if (which == 0)
            rig.Set(1, 0);
        // A left crop of 1 puts the left edge on column 40, the layer's right edge, so no column
        // remains.
        if (which == 2)
            rig.Set(24, 1);
        Matrix4 m = rig.Place(Vector3(0, 0, which == 1 ? cam.z - 50 : 0.0f));
        for (SInt32 i = 0; i < 2; ++i) {
            SphereRenderer r(&rig.host, rig.key, m, rig.dest, SphereRenderer::kFront);
            r.AddSphereSnapShot(rig.front, rig.dest, rig.scene->GetLayer(0), i);
            // Only the sphere behind the camera is marked by its view case. The other two keep 0,
            // so the flag alone does not tell that there is nothing to draw.
            EXPECT_EQ(which == 1 ? 2 : 0, r.GetMapping().sphereFlag);
        }
        rig.scene->Process();
        // The corner serves as the reference instead of kMarker, because blending a kept frame
        // with a cleared one changes the background's colour. Each pixel must then equal it
        // exactly.
        const EnginePixel far = rig.At(0, 0);
        for (SInt32 y = 0; y < 48; ++y)
            for (SInt32 x = 0; x < 64; ++x)
                ASSERT_TRUE(PixelNear(far, rig.At(x, y), 0)) << which << " at " << x << "," << y;
    }
}
