/*
 * Exercises the particle records on small hand-made inputs: what their constructors leave behind,
 * how arrays are walked and trails freed, the big-endian record, depth sorting, floor clipping,
 * and the transfer of a generation event's mixer. RecordingStream captures written bytes or
 * refuses them, and Fill supplies one known record for the stream tests. The clipping tests share
 * a fixture whose single particle is repositioned between checks. Clipping turns points in place,
 * so positions must be set again before a second call.
 */
#include "render/particles/Object3DParticle.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"

#include "BigEndianBytes.h"
#include "TestHost.h"
#include "params/StreamInPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zkt;

namespace {

// A full channel is 0x8000 in 16-bit builds, not 0xFFFF, so expectations use this constant instead
// of a literal 255.
constexpr UInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

// The colour channels are summed as UInt32, and a sum of zero stands for all three being zero.
void ExpectOpaqueBlack(const EnginePixel& p) {
    EXPECT_EQ(kFull, p.alpha);
    EXPECT_EQ(0u, UInt32(p.red) + p.green + p.blue);
}

// Collects what is written; fails every write once full.
class RecordingStream : public Stream {
public:
    // The room is in bytes. The default of 1000 is far more than one 36-byte record needs.
    explicit RecordingStream(size_t room = 1000) : fRoom(room) {}
    // Skipping and reading fail outright, because the tests use this stream for output.
    int16_t Skip(int32_t) override { return -1; }
    int16_t ReadBytes(void*, int32_t) override { return -39; }
    int16_t WriteBytes(const void* source, int32_t n) override {
        // Counted before the room check, so refused writes are included; the count of nine in the
        // write test depends on this.
        ++fWrites;
        // A write is taken whole or not at all: one that would cross the limit stores no bytes.
        if (bytes.size() + size_t(n) > fRoom)
            return -36;
        const auto* b = static_cast<const uint8_t*>(source);
        bytes.insert(bytes.end(), b, b + n);
        return 0;
    }
    BaseEndian& GetEndian() override { return fEndian; }
    std::vector<uint8_t> bytes;
    int fWrites = 0;

private:
    size_t fRoom;
    BigEndian fEndian;
};

// Sets the nine floats of the stream record. Most have short exact binary forms; 1e-30 and 1e20
// are there because a conversion through fixed point or integers would lose them.
void Fill(GenerationParticle& p) {
    p.position = Vector3(1, 2, 3);
    p.orientation = Vector3(-0.5f, 0.25f, 1e-30f);
    p.speed = 7.75f;
    p.birthFraction = 0.125f;
    p.age = 1e20f;
}

TEST(PixelParticle, ConstructionDefaults) {
    PixelParticle p;
    EXPECT_EQ(0.0f, p.position.x + p.position.y + p.position.z);
    EXPECT_EQ(0.0f, p.orientation.x + p.orientation.y + p.orientation.z);
    ExpectOpaqueBlack(p.color);
    ExpectOpaqueBlack(p.startColor);
    ExpectOpaqueBlack(p.midColor);
    ExpectOpaqueBlack(p.endColor);
    EXPECT_EQ(nullptr, p.trail);
    Object3DParticle o;
    EXPECT_EQ(nullptr, o.vertices);
    EXPECT_EQ(0u, o.vertexCount);
    EXPECT_EQ(1, o.verticesPerPolygon);
    ExpectOpaqueBlack(o.endColor);
}

// Steps through an array with a base-class pointer. Plain pointer arithmetic would advance by the
// size of the base class, so Next() has to know the size of the real one. Each element's z holds
// its index, which exposes a wrong stride.
template <class Particle> void WalkArray() {
    Particle* array = new Particle[5];
    for (int i = 0; i < 5; ++i)
        array[i].position.z = float(i);
    GenerationParticle* p = &array[0];
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<GenerationParticle*>(&array[i]), p) << i;
        EXPECT_EQ(float(i), p->position.z);
        p = p->Next();
    }
    // After five steps the pointer is one past the end: it may be compared but not dereferenced.
    EXPECT_EQ(static_cast<GenerationParticle*>(array + 5), p);
    delete[] array;
}

TEST(PixelParticle, NextWalksArraysOfEitherClass) {
    // With equal sizes, a Next() using one fixed stride would pass for both classes.
    static_assert(sizeof(Object3DParticle) > sizeof(PixelParticle), "the walk must differ");
    WalkArray<PixelParticle>();
    WalkArray<Object3DParticle>();
}

TEST(PixelParticle, TrailsAreFreedWithTheParticle) {
    // A long trail: freeing it must not recurse once per point.
    {
        PixelParticle p;
        // Holds the address of the link to fill next, so appending needs no special case for the
        // first point and no walk to the end of the list.
        ParticleTrailPoint** tail = &p.trail;
        for (int i = 0; i < 200000; ++i) {
            *tail = new ParticleTrailPoint;
            tail = &(*tail)->next;
        }
    }
    // The first element keeps its null pointers while the second holds a trail and vertices, so
    // delete[] meets both states. There is no expectation here: the test passes by not crashing.
    Object3DParticle* o = new Object3DParticle[2];
    o[1].trail = new ParticleTrailPoint;
    o[1].trail->next = new ParticleTrailPoint;
    o[1].vertices = new Vector3[16];
    delete[] o;
}

TEST(GenerationParticle, WriteGivesTheBigEndianRecord) {
    PixelParticle p;
    Fill(p);
    RecordingStream out;
    EXPECT_EQ(&out, &p.Write(out));
    // The position is given as raw bits (0x3F800000 is 1.0f), which checks the byte layout without
    // relying on the F32 helper.
    const auto expected = betest::Bytes()
                              .I32(0x3F800000)
                              .I32(0x40000000)
                              .I32(0x40400000)
                              .F32(-0.5f)
                              .F32(0.25f)
                              .F32(1e-30f)
                              .F32(7.75f)
                              .F32(0.125f)
                              .F32(1e20f)
                              .b;
    EXPECT_EQ(expected, out.bytes);
    EXPECT_EQ(0, out.GetError());

    // A stream already in error gets nothing.
    RecordingStream failed;
    failed.SetError(-36);
    p.Write(failed);
    EXPECT_EQ(0, failed.fWrites);

    // Every write is made; the error is the refused write's.
    RecordingStream small(10);
    // Two four-byte fields fit in ten bytes; the third would make twelve and is refused. The
    // remaining fields are still attempted, one write per field, which gives nine.
    p.Write(small);
    EXPECT_EQ(9, small.fWrites);
    EXPECT_EQ(-36, small.GetError());
}

TEST(GenerationParticle, ReadRestoresTheRecord) {
    PixelParticle source;
    Fill(source);
    // NaN is unequal to itself, so the vectors are compared below with memcmp, which also shows
    // that the bits survive the round trip.
    source.orientation.z = std::nanf("");
    RecordingStream out;
    source.Write(out);

    PixelParticle p;
    // These differ from what a Read that reset the particle would be likely to leave, so such a
    // reset would show.
    p.visible = true;
    p.size = 4;
    p.color.red = 9;
    StreamInPointer<BigEndian> in(out.bytes.data(), int32_t(out.bytes.size()));
    EXPECT_EQ(&in, &p.Read(in));
    EXPECT_EQ(0, in.GetError());
    EXPECT_EQ(0, std::memcmp(&source.position, &p.position, sizeof p.position));
    EXPECT_EQ(0, std::memcmp(&source.orientation, &p.orientation, sizeof p.orientation));
    EXPECT_EQ(source.speed, p.speed);
    EXPECT_EQ(source.birthFraction, p.birthFraction);
    EXPECT_EQ(source.age, p.age);
    // Nothing outside the record changes.
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(4.0f, p.size);
    EXPECT_EQ(9u, p.color.red);
}

TEST(GenerationParticle, ShortAndFailedStreams) {
    // Eighteen bytes: four whole floats and half of the fifth, so the data runs out in the middle
    // of orientation.y.
    const auto bytes = betest::Bytes().F32(10).F32(20).F32(30).F32(40).I16(0).b;
    {
        PixelParticle p;
        Fill(p);
        StreamInPointer<BigEndian> in(bytes.data(), int32_t(bytes.size()));
        p.Read(in);
        EXPECT_EQ(-39, in.GetError());
        EXPECT_EQ(10.0f, p.position.x);
        EXPECT_EQ(30.0f, p.position.z);
        EXPECT_EQ(40.0f, p.orientation.x);
        // The missing fields keep their values.
        EXPECT_EQ(0.25f, p.orientation.y);
        EXPECT_EQ(7.75f, p.speed);
        EXPECT_EQ(1e20f, p.age);
    }
    {
        PixelParticle p;
        Fill(p);
        StreamInPointer<BigEndian> in(bytes.data(), int32_t(bytes.size()));
        // With an error already set, Read takes no bytes, and the earlier code is kept rather than
        // replaced.
        in.SetError(-1);
        EXPECT_EQ(&in, &p.Read(in));
        EXPECT_EQ(-1, in.GetError());
        EXPECT_EQ(1.0f, p.position.x);
        EXPECT_EQ(0, in.GetPosition());
    }
}

TEST(GenerationParticle, DepthComparators) {
    PixelParticle a[3];
    a[0].position.z = 5;
    a[1].position.z = 1;
    a[2].position.z = 3;
    std::qsort(a, 3, sizeof a[0], CompareDepthAscending);
    EXPECT_EQ(1.0f, a[0].position.z);
    EXPECT_EQ(3.0f, a[1].position.z);
    EXPECT_EQ(5.0f, a[2].position.z);
    std::qsort(a, 3, sizeof a[0], CompareDepthDescending);
    EXPECT_EQ(5.0f, a[0].position.z);
    EXPECT_EQ(3.0f, a[1].position.z);
    EXPECT_EQ(1.0f, a[2].position.z);

    PixelParticle x, y;
    const float nan = std::nanf("");
    // The results are exactly 1, -1 or 0. NaN ties with a number because neither is less than the
    // other, and the two zeros tie because they compare equal.
    const struct {
        float a, b;
        int ascending, descending;
    } cases[] = {{2, 1, 1, -1},  {1, 2, -1, 1},  {2, 2, 0, 0},
                 {nan, 1, 0, 0}, {1, nan, 0, 0}, {-0.0f, 0.0f, 0, 0}};
    for (const auto& c : cases) {
        x.position.z = c.a;
        y.position.z = c.b;
        EXPECT_EQ(c.ascending, CompareDepthAscending(&x, &y)) << c.a << " " << c.b;
        EXPECT_EQ(c.descending, CompareDepthDescending(&x, &y)) << c.a << " " << c.b;
    }
}

// The floor at y = 100; the camera turns a quarter about z, so a turned
// point is told apart from one left as it was.
class FloorClip : public ::testing::Test {
protected:
    FloorClip() : generator(&host) {}
    // Kept out of the constructor because two tests first check a generator that has no camera.
    void SetCamera() {
        generator.InitializeCamera(ShortRect(0, 0, 480, 640), 0, 0, 1.5707963f, 1, 1000, 1000,
                                   PointCameraThroughCamera, false, 1000, 1000, Vector3(), false,
                                   0);
    }
    void SetFloor(ParticleFloorRender render) {
        generator.InitializeFloor(100, 0, render, 0, Vector3(), 1, EnginePixel(), FloorMoveNone, 0);
    }
    // Repositions the shared particle and shows it again, but leaves its trail alone. Callers that
    // clip a second time must rewrite the trail points themselves.
    PixelParticle& At(float x, float y, float z) {
        particle.generator = &generator;
        particle.visible = true;
        particle.position = Vector3(x, y, z);
        return particle;
    }
    Vector3 Turned(Vector3 p) { return generator.camera.Rotate(p); }

    // The generator is built with the host's address and the particle points at the generator, so
    // this order makes each outlive its user.
    TestHost host;
    ParticleGenerator generator;
    PixelParticle particle;
};

TEST_F(FloorClip, PointsByFloorRender) {
    SetFloor(FloorRenderComplete);
    EXPECT_FALSE(At(5, 200, 0).FloorClipAndRotate()) << "no camera yet";
    EXPECT_EQ(5.0f, particle.position.x);
    EXPECT_TRUE(particle.visible);
    SetCamera();
    // Larger y lies beneath the floor. A point exactly at 100 belongs to the upper side: drawn by
    // FloorRenderAbove, hidden by FloorRenderBelow. The unknown value 7 hides nothing here.
    const struct {
        ParticleFloorRender render;
        float y;
        bool drawn;
    } cases[] = {
        {FloorRenderComplete, 200, true},    {FloorRenderComplete, 0, true},
        {FloorRenderAbove, 200, false},      {FloorRenderAbove, 100, true},
        {FloorRenderAbove, 0, true},         {FloorRenderBelow, 200, true},
        {FloorRenderBelow, 100, false},      {FloorRenderBelow, 0, false},
        {ParticleFloorRender(7), 200, true},
    };
    for (const auto& c : cases) {
        SetFloor(c.render);
        const Vector3 expected = Turned(Vector3(5, c.y, 2));
        EXPECT_EQ(c.drawn, At(5, c.y, 2).FloorClipAndRotate()) << int(c.render) << " " << c.y;
        EXPECT_EQ(c.drawn, particle.visible);
        // A hidden point keeps its unturned coordinates; the turn is applied to drawn ones.
        EXPECT_EQ(c.drawn ? expected.x : 5.0f, particle.position.x);
        EXPECT_EQ(c.drawn ? expected.y : c.y, particle.position.y);
    }
}

TEST_F(FloorClip, LinesAreCutAtTheFloor) {
    SetFloor(FloorRenderAbove);
    PixelParticle& p = At(0, 150, 0);
    p.trail = new ParticleTrailPoint;
    p.trail->position = Vector3(10, 50, 20);
    p.trail->next = new ParticleTrailPoint;
    p.trail->next->position = Vector3(1, 300, 1);
    EXPECT_FALSE(p.FloorClipAndRotateLine()) << "no camera yet";
    EXPECT_EQ(150.0f, p.position.y);

    SetCamera();
    // The head is below the floor: it moves halfway to the tail end.
    EXPECT_TRUE(p.FloorClipAndRotateLine());
    // The cut lies (150 - 100) / (150 - 50) = 0.5 of the way from head to tail, so x goes from 0
    // to 5 and z from 0 to 10, with y on the floor. The turn comes after the cut, as the floor
    // height is in unturned coordinates.
    const Vector3 head = Turned(Vector3(5, 100, 10));
    EXPECT_NEAR(head.x, p.position.x, 1e-4);
    EXPECT_NEAR(head.y, p.position.y, 1e-4);
    EXPECT_NEAR(head.z, p.position.z, 1e-4);
    const Vector3 tail = Turned(Vector3(10, 50, 20));
    EXPECT_NEAR(tail.x, p.trail->position.x, 1e-4);
    // Further points are turned, never cut.
    const Vector3 older = Turned(Vector3(1, 300, 1));
    EXPECT_NEAR(older.y, p.trail->next->position.y, 1e-4);

    // Only the tail below: the tail end moves.
    SetFloor(FloorRenderBelow);
    At(0, 150, 0);
    // The previous call turned this point in place, so it is put back before the second cut. The
    // geometry is the same, but now the head is the visible end.
    p.trail->position = Vector3(10, 50, 20);
    EXPECT_TRUE(p.FloorClipAndRotateLine());
    const Vector3 cut = Turned(Vector3(5, 100, 10));
    EXPECT_NEAR(cut.x, p.trail->position.x, 1e-4);
    EXPECT_NEAR(cut.y, p.trail->position.y, 1e-4);

    // Both ends hidden.
    At(0, 20, 0);
    // Both heights are under 100, which this floor mode hides. The line is rejected as a whole and
    // its head stays unturned.
    p.trail->position = Vector3(10, 50, 20);
    EXPECT_FALSE(p.FloorClipAndRotateLine());
    EXPECT_FALSE(p.visible);
    EXPECT_EQ(20.0f, p.position.y);
}

// With both ends at y = 100 the height difference is zero, so a cut fraction could not be
// computed. The line must be accepted or rejected without one, and it follows the rule for points
// on the floor.
TEST_F(FloorClip, ALineOnTheFloor) {
    SetCamera();
    PixelParticle& p = At(0, 100, 0);
    p.trail = new ParticleTrailPoint;
    p.trail->position = Vector3(10, 100, 0);
    SetFloor(FloorRenderAbove);
    EXPECT_TRUE(p.FloorClipAndRotateLine());
    At(0, 100, 0);
    p.trail->position = Vector3(10, 100, 0);
    SetFloor(FloorRenderBelow);
    EXPECT_FALSE(p.FloorClipAndRotateLine());
    EXPECT_FALSE(p.visible);
}

TEST_F(FloorClip, ALineWithoutTrailIsLeftUnturned) {
    SetCamera();
    SetFloor(FloorRenderAbove);
    // One height is on the hidden side and one on the visible side. The outcome is the same, so
    // the missing trail decides before the floor does, and visible stays set even at 150.
    for (float y : {150.0f, 50.0f}) {
        PixelParticle& p = At(3, y, 7);
        p.visible = true;
        EXPECT_FALSE(p.FloorClipAndRotateLine());
        EXPECT_TRUE(p.visible);
        EXPECT_EQ(3.0f, p.position.x);
        EXPECT_EQ(y, p.position.y);
        EXPECT_EQ(7.0f, p.position.z);
    }
}

// Copying an event takes its plain values but leaves the mixer null. Moving hands the pointer over
// and clears the source. Either way one mixer never ends up in two events.
TEST(GenerationEvent, ConstructionCopyAndMove) {
    GenerationEvent e;
    ExpectOpaqueBlack(e.startColor);
    ExpectOpaqueBlack(e.midColor);
    ExpectOpaqueBlack(e.endColor);
    EXPECT_EQ(0.0f, e.birthRate);
    EXPECT_EQ(nullptr, e.mixer);
    EXPECT_EQ(nullptr, e.followingEvent);
    EXPECT_EQ(nullptr, e.productionLayerTable);
    EXPECT_FALSE(e.fallthruActive);

    CompositeDataBlock block;
    e.compositeMode = 3;
    e.birthRate = 2.5f;
    e.mixer = new RGBMix(block);
    GenerationEvent copy(e);
    EXPECT_EQ(nullptr, copy.mixer);
    EXPECT_EQ(2.5f, copy.birthRate);
    EXPECT_EQ(3, copy.compositeMode);
    GenerationEvent assigned;
    // The target starts with a mixer of its own, so the assignment has to deal with a held one and
    // not just a null.
    assigned.mixer = new RGBMix(block);
    assigned = e;
    EXPECT_EQ(nullptr, assigned.mixer);
    EXPECT_EQ(2.5f, assigned.birthRate);

    RGBMix* mixer = e.mixer;
    GenerationEvent moved(std::move(e));
    EXPECT_EQ(mixer, moved.mixer);
    EXPECT_EQ(nullptr, e.mixer);
    GenerationEvent target;
    target.mixer = new RGBMix(block);
    target = std::move(moved);
    EXPECT_EQ(mixer, target.mixer);
    EXPECT_EQ(nullptr, moved.mixer);
}

} // namespace

// A start-colour popup has no "Unused" item: its two gradient items map
// past it, the others keep their number.
TEST(ParticleColorUse, StartChoicesSkipTheUnusedItem) {
    // Indexed by popup choice: choice 5 is still the custom colour, while choice 6 already means
    // the left-to-right gradient.
    const ParticleColorUse expected[] = {ColorUseSourcePoint,         ColorUseSourceUpdate,
                                         ColorUseSourceWithinSystem,  ColorUseRandomSource,
                                         ColorUseRandomSource2,       ColorUseCustomColor,
                                         ColorUseGradientLeftToRight, ColorUseGradientTopToBottom};
    for (SInt32 choice = 0; choice < 8; ++choice)
        EXPECT_EQ(expected[choice], GetStartColorUseEnum(choice)) << choice;
}
