/*
 * Exercises the vertex array of Object3DParticle through its life: built by SetUpObject at a third
 * of the particle size, turned by RotateVertices, moved into camera space by TransformToCamera,
 * and written to and read from a big-endian stream. The size has to be set before SetUpObject,
 * since the vertices are scaled when they are made. The count and the pointer must agree at each
 * stage, also after a refused allocation or a bad stream. The Objects fixture supplies the
 * generator and event that the orientation and camera tests need, while several tests use bare
 * particles that have neither.
 */
#include "render/particles/Object3DParticle.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/ParticleRotation.h"

#include "AlertCapture.h"
#include "BigEndianBytes.h"
#include "RefusedAllocations.h"
#include "TestHost.h"
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

class Objects : public ::testing::Test {
protected:
    Objects() {
        // An unturned camera, so a test that needs a tilt has to initialise it again.
        generator.InitializeCamera(ShortRect(0, 0, 48, 64), 0, 0, 0, 1, 1000, 1000,
                                   PointCameraCentersUnchanged, false, 1000, 1000, Vector3(), false,
                                   0);
        particle.generator = &generator;
        particle.event = &event;
        particle.visible = true;
    }
    // Runs before the members are destroyed, so the particle goes with no event attached; the
    // event belongs to the fixture.
    ~Objects() override { particle.event = nullptr; }
    TestHost host;
    ParticleGenerator generator{&host};
    GenerationEvent event;
    Object3DParticle particle;
};

TEST_F(Objects, VertexTables) {
    particle.size = 30;
    ASSERT_TRUE(particle.SetUpObject(Object3DTriangle));
    ASSERT_EQ(3u, particle.vertexCount);
    EXPECT_EQ(3, particle.verticesPerPolygon);
    // Size 30 gives a radius of 10, and each corner lies on it: 8 x 8 + 6 x 6 = 100.
    const float triangle[3][2] = {{0, 10}, {8, -6}, {-8, -6}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(triangle[i][0], particle.vertices[i].x);
        EXPECT_FLOAT_EQ(triangle[i][1], particle.vertices[i].y);
        EXPECT_EQ(0.0f, particle.vertices[i].z);
    }

    Object3DParticle cube;
    cube.size = 3;
    ASSERT_TRUE(cube.SetUpObject(Object3DCube));
    ASSERT_EQ(16u, cube.vertexCount);
    EXPECT_EQ(1, cube.verticesPerPolygon);
    // The closed path runs over all twelve edges of the cube.
    std::set<std::pair<int, int>> edges;
    // Packs the signs of a vertex into three bits, x as 4, y as 2 and z as 1, so that each corner
    // of the cube has its own number from 0 to 7. The modulo closes the path: the last step runs
    // from vertex 15 to vertex 0.
    auto corner = [&](UInt32 i) {
        const Vector3& v = cube.vertices[i % 16];
        EXPECT_EQ(1.0f, std::fabs(v.x));
        EXPECT_EQ(1.0f, std::fabs(v.y));
        EXPECT_EQ(1.0f, std::fabs(v.z));
        return (v.x > 0 ? 4 : 0) + (v.y > 0 ? 2 : 0) + (v.z > 0 ? 1 : 0);
    };
    for (UInt32 i = 0; i < 16; ++i) {
        const int a = corner(i), b = corner(i + 1);
        // Two corners share an edge when exactly one sign differs, which leaves a single bit: 5 ^
        // 7 = 2 is an edge along y, while 5 ^ 6 = 3 would cut across a face.
        const int differ = a ^ b;
        EXPECT_TRUE(differ == 1 || differ == 2 || differ == 4) << "step " << i << " is an edge";
        // Ordering the pair makes an edge count once whichever way it is walked. Sixteen steps
        // over twelve edges repeat four of them.
        edges.insert(std::minmax(a, b));
    }
    EXPECT_EQ(12u, edges.size());

    // These type values give the two-point line, at plus and minus size / 3 on y.
    for (int type : {0, 4, 255}) {
        Object3DParticle line;
        line.size = 6;
        ASSERT_TRUE(line.SetUpObject(Object3DParticleType(type)));
        ASSERT_EQ(2u, line.vertexCount) << type;
        EXPECT_EQ(2.0f, line.vertices[0].y);
        EXPECT_EQ(-2.0f, line.vertices[1].y);
    }
}

TEST_F(Objects, OrientationDrawsThreeWhateverTheAmount) {
    particle.size = 3;
    event.objectOrientation = Vector3(1, 0, 0);
    event.objectSpin = Vector3(0.5f, 0, 0);
    // The same seed is replayed below with three draws thrown away. If SetUpObject took more or
    // fewer, the fourth value would not match and later random values of a render would shift.
    zkt_srand(99);
    ASSERT_TRUE(particle.SetUpObject(Object3DSquare));
    const int next = zkt_rand();
    zkt_srand(99);
    zkt_rand();
    zkt_rand();
    zkt_rand();
    EXPECT_EQ(zkt_rand(), next);
    // No random amount: the orientation is not applied either.
    EXPECT_EQ(1.0f, particle.vertices[0].x);
    EXPECT_EQ(1.0f, particle.vertices[0].y);
    // The spin is taken over from the event although the orientation was not.
    EXPECT_EQ(0.5f, particle.spin.x);
}

TEST_F(Objects, TurnsAboutXThenYThenZAndAccumulate) {
    particle.size = 3;
    ASSERT_TRUE(particle.SetUpObject(Object3DLine)); // (0, 1, 0), (0, -1, 0)
    const Vector3 angles(0.3f, 0.2f, 0);
    // Each angle is multiplied by the first argument and negated: 2 x 0.3 becomes -0.6 about x,
    // and 2 x 0.2 becomes -0.4 about y.
    particle.RotateVertices(2.0f, 0, angles);
    // About x by -0.6: y' = cos, z' = sin(-0.6); then about y by -0.4.
    const double ax = -0.6, ay = -0.4;
    // The start vertex is (0, 1, 0), so terms with x or z drop out. The result is about (-0.220,
    // 0.825, -0.520).
    const double y1 = std::cos(ax), z1 = std::sin(ax);
    const double x2 = -z1 * std::sin(ay), z2 = z1 * std::cos(ay);
    EXPECT_NEAR(x2, particle.vertices[0].x, 1e-6);
    EXPECT_NEAR(y1, particle.vertices[0].y, 1e-6);
    EXPECT_NEAR(z2, particle.vertices[0].z, 1e-6);

    // t1 then t2 is not one turn by t1 + t2 with two axes turning.
    Object3DParticle once;
    once.size = 3;
    once.SetUpObject(Object3DLine);
    once.RotateVertices(1.0f, 0, Vector3(1, 1, 0));
    once.RotateVertices(1.0f, 0, Vector3(1, 1, 0));
    Object3DParticle whole;
    whole.size = 3;
    whole.SetUpObject(Object3DLine);
    whole.RotateVertices(2.0f, 0, Vector3(1, 1, 0));
    // By the formulas above, x ends near -0.97 after two turns of 1 and near -0.83 after one turn
    // of 2. A caller may therefore not merge two time steps into one.
    EXPECT_GT(std::fabs(once.vertices[0].x - whole.vertices[0].x), 1e-3);

    // A turn below 1e-17 leaves the vertices bit for bit.
    const Vector3 before = whole.vertices[0];
    whole.RotateVertices(0.0f, 0, Vector3(1, 1, 1));
    EXPECT_EQ(0, std::memcmp(&before, &whole.vertices[0], sizeof before));
}

TEST_F(Objects, ARefusedVertexArrayIsAlertedPerParticle) {
    AlertCapture alerts;
    particle.size = 3;
    {
        // The refusal ends with this block, so the checks that follow can allocate again.
        ScopedNothrowNewRefusal refused;
        EXPECT_FALSE(particle.SetUpObject(Object3DCube));
        EXPECT_FALSE(particle.SetUpObject(Object3DCube));
    }
    // No stale count may stay behind, because loops over the vertices would then run through a
    // null pointer.
    EXPECT_EQ(0u, particle.vertexCount);
    EXPECT_EQ(nullptr, particle.vertices);
    // Two refusals give two alerts: the message is not held back after the first.
    ASSERT_EQ(2u, alerts.alerts().size());
    EXPECT_EQ("3D Particle Memory Allocation Error", alerts.alerts()[0].text);
}

TEST_F(Objects, StreamRoundTrip) {
    for (Object3DParticleType type : {Object3DTriangle, Object3DCube}) {
        Object3DParticle a;
        a.size = 9;
        a.SetUpObject(type);
        // Turning first makes the vertices differ from the table, so b can match only by reading
        // them from the stream.
        a.RotateVertices(1, 0, Vector3(0.1f, 0.2f, 0.3f));
        a.position = Vector3(1, 2, 3);
        a.orientation = Vector3(4, 5, 6);
        a.speed = 7;
        a.birthFraction = 0.5f;
        a.age = 9;
        const std::vector<uint8_t> bytes = betest::Written([&](Stream& out) { a.Write(out); });
        // Nine floats and two 32-bit counts make 36 + 8 = 44 bytes, and each vertex adds three
        // floats. A triangle takes 80 bytes, a cube 236.
        ASSERT_EQ(44u + 12u * a.vertexCount, bytes.size());
        // A triangle is one polygon of three; a cube sixteen of one.
        const uint8_t polygons = bytes[39];
        EXPECT_EQ(type == Object3DTriangle ? 1 : 16, polygons);

        StreamInPointer<BigEndian> in(bytes.data(), int32_t(bytes.size()));
        Object3DParticle b;
        b.Read(in);
        EXPECT_EQ(0, in.GetError());
        ASSERT_EQ(a.vertexCount, b.vertexCount);
        EXPECT_EQ(a.verticesPerPolygon, b.verticesPerPolygon);
        EXPECT_EQ(0, std::memcmp(a.vertices, b.vertices, sizeof(Vector3) * a.vertexCount));
        EXPECT_EQ(3.0f, b.position.z);
        EXPECT_EQ(9.0f, b.age);
    }
}

TEST_F(Objects, HostileVertexCounts) {
    const struct {
        int32_t polygons, perPolygon;
        int16_t error;
        UInt32 vertices;
    } cases[] = {
        {65536, 65536, -50, 0}, // 2^32 in 32 bits would be 0
        {-1, 3, -50, 0},        {4097, 1, -50, 0}, {0x40000000, -4, -50, 0},
        {7, 0, 0, 0}, // no vertices to read
        {1, 2, 0, 2},
    };
    for (const auto& c : cases) {
        betest::Bytes record;
        for (int i = 0; i < 9; ++i)
            record.F32(0);
        record.I32(c.polygons).I32(c.perPolygon);
        // Six floats are two vertices, just what the last case reads.
        for (int i = 0; i < 6; ++i)
            record.F32(1);
        StreamInPointer<BigEndian> in(record.b.data(), int32_t(record.b.size()));
        Object3DParticle p;
        p.size = 3;
        // Starts with 16 vertices, so a refused or empty record must also clear what was there.
        p.SetUpObject(Object3DCube);
        p.Read(in);
        EXPECT_EQ(c.vertices, p.vertexCount) << c.polygons << " x " << c.perPolygon;
        EXPECT_EQ(c.error, in.GetError()) << c.polygons << " x " << c.perPolygon;
        if (c.error == -50) {
            EXPECT_EQ(nullptr, p.vertices);
        }
    }
}

TEST_F(Objects, ErrorOnEntryLeavesTheParticle) {
    particle.size = 3;
    particle.SetUpObject(Object3DSquare);
    // The stream has length 0; the array has one element only because C++ has no empty arrays.
    const uint8_t none[1] = {0};
    StreamInPointer<BigEndian> in(none, 0);
    in.SetError(-39);
    particle.Read(in);
    EXPECT_EQ(4u, particle.vertexCount);
}

TEST_F(Objects, CameraStepScalesMovesAndTurns) {
    generator.InitializeCamera(ShortRect(0, 0, 48, 64), 0.5f, 0, 0, 1, 1000, 1000,
                               PointCameraCentersUnchanged, false, 1000, 1000, Vector3(), false, 0);
    generator.objectScale = 2;
    particle.size = 3;
    particle.SetUpObject(Object3DLine);
    particle.position = Vector3(10, 20, 30);
    ASSERT_TRUE(particle.TransformToCamera());
    // The line's top vertex (0, 1, 0) is scaled by 2 and moved by the position to (10, 22, 30)
    // before the camera turns it. Turning before moving would give another point.
    const Vector3 top = generator.camera.Rotate(Vector3(10, 22, 30));
    EXPECT_EQ(top.y, particle.vertices[0].y);
    EXPECT_EQ(top.z, particle.vertices[0].z);
    EXPECT_EQ(generator.camera.Rotate(Vector3(10, 20, 30)).z, particle.position.z);

    // Below an "Above Floor" floor it is hidden and stays where it was.
    generator.InitializeFloor(0, 0, FloorRenderAbove, 0, Vector3(), 1, EnginePixel(), FloorMoveNone,
                              0);
    // y grows downwards, so 5 is below the floor at 0. The camera is still tilted, and the
    // unchanged y shows that the turn was skipped.
    particle.position = Vector3(0, 5, 0);
    EXPECT_FALSE(particle.TransformToCamera());
    EXPECT_FALSE(particle.visible);
    EXPECT_EQ(5.0f, particle.position.y);
    // TransformToCamera cleared the flag in the step before, so it is set again. A comparison with
    // NaN is false, which lets the particle pass the floor test.
    particle.visible = true;
    particle.position.y = std::nanf("");
    EXPECT_TRUE(particle.TransformToCamera()) << "a y that is no number is not clipped";
}

} // namespace
