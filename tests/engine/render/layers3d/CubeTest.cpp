// The cube renderer: which faces look towards the camera for cameras and
// turns whose answer the box's geometry gives directly, the mirrored back
// and top faces, the open box that draws the faces turned away, the front's
// opacity over them, and the outline shadow against the per-face ones.
#include "render/layers3d/Cube.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/Matrix4.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zkt;

namespace {

constexpr EngineChannel kFull = kEngineChannelMax;

EnginePixel Px(EngineChannel a, EngineChannel r, EngineChannel g, EngineChannel b) {
    EnginePixel p;
    p.alpha = a;
    p.red = r;
    p.green = g;
    p.blue = b;
    return p;
}

EngineChannel Level(int eight) {
    return EngineChannel(ZKT_IS_16BIT ? (eight * 32768 + 127) / 255 : eight);
}

struct Frame {
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest;
    Matrix4 matrix;
    Frame(SInt32 w, SInt32 h, Matrix4 m) : dest(w, h), matrix(m) {
        host.fAspectX = float(w); // softness and shadow lengths in pixels
        host.fAspectY = 0.75f * float(w);
        host.SetDestination(dest);
        // A camera centred two widths in front; no light, no shadow.
        key.fValues = {{1, 100.0f},  {2, 100.0f}, {3, 100.0f}, {19, 100.0f}, {45, 100.0f},
                       {53, 100.0f}, {40, 0.5f},  {41, 0.5f},  {42, 2.0f}};
    }
    explicit Frame(SInt32 w = 32, SInt32 h = 32)
        : Frame(w, h, Matrix4(nullptr, 0, 0, 0, ShortRect(SInt16(w), SInt16(h)), 0, 0, 0, false)) {}
};

// The faces (in face order, '+' looking towards the camera) of a box in
// front of the whole frame.
std::string Facing(Frame& f) {
    Cube cube(&f.host, f.key, f.matrix, f.dest);
    const ShortRect box = f.dest.Box();
    const Vector2 front[4] = {Vector2(box.left, box.top), Vector2(box.right, box.top),
                              Vector2(box.right, box.bottom), Vector2(box.left, box.bottom)};
    cube.SetCubeGeometry(front, box);
    std::string s;
    for (SInt16 face = Cube::kFront; face <= Cube::kBottom; ++face) {
        Vector2 quad[4];
        Vector3 corners[4];
        s += cube.GetFaceQuad(face, quad, corners) ? '+' : '-';
    }
    return s;
}

} // namespace

TEST(Cube, FacesLookingTowardsTheCamera) {
    // Face order: front, back, left, top, right, bottom. A face looks
    // towards the camera when the camera lies outside the box beyond that
    // face's plane.
    const struct {
        const char* name;
        float x, y, z; // the camera as fractions of the frame, z in front
        const char* facing;
    } cases[] = {
        {"centred in front", 0.5f, 0.5f, 2.0f, "+-----"},
        {"far left", -1.0f, 0.5f, 2.0f, "+-+---"},
        {"far above", 0.5f, -1.0f, 2.0f, "+--+--"},
        {"right and below", 2.0f, 2.0f, 2.0f, "+---++"},
        {"behind the box", 0.5f, 0.5f, -3.0f, "-+----"},
        {"inside the box", 0.5f, 0.5f, -0.5f, "------"},
    };
    for (const auto& c : cases) {
        Frame f;
        f.key.fValues[40] = c.x;
        f.key.fValues[41] = c.y;
        f.key.fValues[42] = c.z;
        EXPECT_EQ(c.facing, Facing(f)) << c.name;
    }
}

TEST(Cube, ATurnedBoxShowsItsBack) {
    // Half a turn about the vertical through the frame's centre, moved one
    // width back: the back face comes to the front plane.
    Frame f(32, 32, Matrix4(nullptr, 0, 180, 0, ShortRect(32, 32), 16, 16, 32, false));
    EXPECT_EQ("-+----", Facing(f));
}

TEST(Cube, AFrameOfNoWidthShowsOnlyTheFront) {
    Frame f(32, 32);
    Cube cube(&f.host, f.key, f.matrix, f.dest);
    const Vector2 front[4] = {Vector2(8, 0), Vector2(8, 0), Vector2(8, 16), Vector2(8, 16)};
    cube.SetCubeGeometry(front, ShortRect(0, 8, 16, 8));
    Vector2 quad[4];
    Vector3 corners[4];
    EXPECT_TRUE(cube.GetFaceQuad(Cube::kFront, quad, corners));
    for (SInt16 face = Cube::kBack; face <= Cube::kBottom; ++face)
        EXPECT_FALSE(cube.GetFaceQuad(face, quad, corners)) << face;
    EXPECT_FALSE(cube.GetFaceQuad(7, quad, corners));
    EXPECT_FALSE(cube.GetFaceQuad(0, quad, corners));
}

TEST(Cube, TheBackAndTopFacesAreMirrored) {
    Frame f;
    Cube cube(&f.host, f.key, f.matrix, f.dest);
    const Vector2 front[4] = {Vector2(0, 0), Vector2(32, 0), Vector2(32, 32), Vector2(0, 32)};
    cube.SetCubeGeometry(front, f.dest.Box());
    Vector2 quad[4];
    Vector3 corners[4];
    // The back face, two thirds the size behind the front: its first point
    // lies right of its second.
    cube.GetFaceQuad(Cube::kBack, quad, corners);
    EXPECT_GT(quad[0].x, quad[1].x);
    EXPECT_NEAR(16.0f + 16.0f * 2.0f / 3.0f, quad[0].x, 0.01f);
    EXPECT_GT(quad[3].x, quad[2].x);
    // The top face's first point is the front's top right corner.
    cube.GetFaceQuad(Cube::kTop, quad, corners);
    EXPECT_FLOAT_EQ(32.0f, quad[0].x);
    EXPECT_FLOAT_EQ(0.0f, quad[0].y);
    EXPECT_FLOAT_EQ(0.0f, quad[1].x);
    // The front is as it came.
    cube.GetFaceQuad(Cube::kFront, quad, corners);
    EXPECT_FLOAT_EQ(0.0f, quad[0].x);
    EXPECT_FLOAT_EQ(32.0f, quad[1].x);
}

namespace {

// Six 8 x 8 pictures on a 32 x 32 frame: a red front with a transparent
// hole in its middle, a blue back, green sides.
struct Faces {
    PixWorld front{8, 8}, back{8, 8}, side{8, 8};
    Faces() {
        front.Fill(Px(kFull, kFull, 0, 0));
        for (SInt32 r = 3; r < 5; ++r)
            for (SInt32 c = 3; c < 5; ++c)
                pixtest::WritablePixel(front, r, c) = Px(0, 0, 0, 0);
        back.Fill(Px(kFull, 0, 0, kFull));
        side.Fill(Px(kFull, 0, kFull, 0));
    }
    void Draw(Frame& f, bool useAlpha) {
        Cube cube(&f.host, f.key, f.matrix, f.dest);
        auto face = [useAlpha](const PixWorld& w) {
            return Cube::Face{&w, useAlpha, eFaceFlipNone};
        };
        EXPECT_EQ(1, cube.DrawCube(face(front), face(back), face(side), face(side), face(side),
                                   face(side), nullptr));
    }
};

} // namespace

TEST(Cube, AFaceShapedByItsAlphaOpensTheBox) {
    // The front (12..20) looks towards the camera; the back, two thirds
    // its size, lies behind the front's hole. Shaped by their alpha the
    // faces make an open box, whose faces turned away are drawn first and
    // show through the hole; otherwise they are never drawn.
    for (bool useAlpha : {true, false}) {
        SCOPED_TRACE(useAlpha ? "open" : "closed");
        Frame f;
        Faces faces;
        faces.Draw(f, useAlpha);
        const EnginePixel hole = f.dest.Pixel(16, 16), face = f.dest.Pixel(13, 13);
        EXPECT_EQ(kFull, face.red);
        if (useAlpha) {
            EXPECT_NEAR(long(kFull), long(hole.alpha), long(Level(1)));
            EXPECT_NEAR(long(kFull), long(hole.blue), long(Level(1)));
            EXPECT_EQ(0, hole.red);
        } else {
            EXPECT_EQ(0, hole.alpha);
        }
        EXPECT_EQ(0, f.dest.Pixel(4, 4).alpha);
    }
}

TEST(Cube, TheFrontsOpacityIsLaidOverTheFacesTurnedAway) {
    // "Front Opacity" 50: the back at full opacity, the front at half over
    // it (opacity x 2.56 of 256).
    Frame f;
    f.key.fValues[45] = 50.0f;
    Faces faces;
    faces.Draw(f, false);
    const EnginePixel p = f.dest.Pixel(14, 14);
    EXPECT_EQ(kFull, p.alpha);
    EXPECT_NEAR(long(kFull) / 2, long(p.red), long(Level(2)));
    EXPECT_NEAR(long(kFull) / 2, long(p.blue), long(Level(2)));
}

TEST(Cube, AClosedBoxCastsOneOutlineShadow) {
    // Opacity 50 and intensity 50 give the outline's level
    // trunc(50 x 50 x full / 10000): 8192 of 32768, 63 of 255 (which the
    // 8-bit blob lays down a level lower). The shadow falls 10 pixels
    // right; right of the box it is the shadow alone. The open box shadows
    // each face instead, shaped by its alpha: one over another right of the
    // box, and behind the front's hole the back's alone.
    const long level = ZKT_IS_16BIT ? 8192 : 63, step = ZKT_IS_16BIT ? 0 : 1;
    for (bool useAlpha : {false, true}) {
        SCOPED_TRACE(useAlpha ? "open" : "closed");
        Frame f;
        f.key.fValues[3] = 50.0f;
        f.key.fValues[14] = 50.0f;
        f.key.fValues[15] = 10.0f;
        f.key.fValues[2094] = 1u;
        f.key.fValues[2096] = 1u;
        f.key.fValues[17] = ParameterValue(Pix32(255, 0, 0, 0));
        Faces faces;
        faces.Draw(f, useAlpha);
        const EnginePixel overlap = f.dest.Pixel(16, 23), hole = f.dest.Pixel(16, 25);
        EXPECT_EQ(0, overlap.red);
        if (useAlpha) {
            EXPECT_GT(long(overlap.alpha), level);
            EXPECT_LT(hole.alpha, overlap.alpha);
        } else {
            EXPECT_NEAR(level, long(overlap.alpha), step);
            EXPECT_NEAR(level, long(hole.alpha), step);
        }
        EXPECT_EQ(0, f.dest.Pixel(16, 31).alpha);
    }
}
