// The scatter map's set-up and its list passes: placing, the start motion
// and the move to a frame time.
#include "render/particles/ScatterListJobs.h"

#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr SInt32 kFull = 0x8000;
#else
// Signed here, unlike an unsigned channel, because it is compared with and passed as SInt32.
constexpr SInt32 kFull = 255;
#endif

struct Map {
    TestHost host;
    ScatterMap map;
    Map(SInt32 w, SInt32 h, SInt32 count, SInt32 mode, float density = 1, float ratio = 0)
        : map(&host, ShortRect(SInt16(w), SInt16(h)), count, ratio, 1, 0, density, 1,
              ScatterMode(mode), 0) {}
    // Set up as the entry point does, with a random direction.
    void SetUp(SInt32 seed, float jitter, SInt32 direction = 0) {
        // ConstructMap comes first since it makes the particle list that Initialize fills; a job
        // without a list fails, as AMissingListFailsWithItsCode shows. The 3D settings go in
        // between, before the start motion is drawn.
        map.ConstructMap(seed, jitter);
        if (map.f3D)
            map.Initialize3D(10, 20, 30, 0, 0, 1, ScatterMode3D(2), ScatterMode3D(2), 0, 0,
                             EnginePixel::White, nullptr);
        map.Initialize(seed, 0.5f, 2, PartDirection(direction), 20, 15, 0.3, PartDirection(0), 20,
                       15, 0.01, 0, 1, 0.2f, 0.25f);
    }
    // The element is picked from the list's real type before the cast. The returned pointer is
    // good for that one particle: stepping it would advance by the size of the base, not of the
    // stored type.
    Particle* At(SInt32 i) {
        return map.f3D ? static_cast<Particle*>(&map.fParticles3D[size_t(i)])
                       : static_cast<Particle*>(&map.fParticles[size_t(i)]);
    }
};

EnginePixel Grey(SInt32 v) {
    EnginePixel p;
    p.alpha = EngineChannel(kFull);
    // Equal channels make the brightness depend on v alone.
    p.red = p.green = p.blue = EngineChannel(v);
    return p;
}

TEST(ScatterListJobs, WithoutJitterParticlesSitOnTheirCellsAndNoDrawIsTaken) {
    Map m(40, 30, 12, 0);
    m.map.ConstructMap(9, 0);
    ASSERT_EQ(0, m.map.fFailures);
    const float cw = 40.0f / float(m.map.fColumns), ch = 30.0f / float(m.map.fRows);
    for (SInt32 i = 0; i < m.map.fParticleCount; ++i) {
        const SInt32 r = i / m.map.fColumns, c = i % m.map.fColumns;
        EXPECT_FLOAT_EQ(float(c) * cw, m.At(i)->fOldX);
        // Rows are cut to whole pixels but columns are not. With rows 7.5 high, row 1 would start
        // at 7 and row 2 at 15.
        EXPECT_FLOAT_EQ(std::trunc(float(r) * ch), m.At(i)->fOldY);
    }
    // ConstructMap seeded the generator with 9. If it took no draw, the next number is the first
    // one after that seed, so it must be read before reseeding for the comparison.
    const int next = zkt_rand();
    zkt_srand(9);
    EXPECT_EQ(zkt_rand(), next);
}

TEST(ScatterListJobs, FullJitterStaysWithinHalfACellAndTheBand) {
    Map m(40, 30, 48, 0);
    m.map.ConstructMap(3, 1);
    const float cw = 40.0f / float(m.map.fColumns), ch = 30.0f / float(m.map.fRows);
    bool moved = false;
    for (SInt32 i = 0; i < m.map.fParticleCount; ++i) {
        const SInt32 r = i / m.map.fColumns, c = i % m.map.fColumns;
        const Particle& p = *m.At(i);
        // Jitter may push a particle of the first column or row below 0, so the band has to hold
        // in addition to the half-cell limit.
        EXPECT_GE(p.fOldX, 0);
        EXPECT_GE(p.fOldY, 0);
        EXPECT_LE(p.fOldX, 40);
        EXPECT_LE(p.fOldY, 30);
        EXPECT_LE(std::fabs(p.fOldX - float(c) * cw), cw / 2 + 1e-4f);
        EXPECT_LE(std::fabs(p.fOldY - std::trunc(float(r) * ch)), ch / 2 + 1e-4f);
        moved = moved || p.fOldX != float(c) * cw;
    }
    // Without this check, a jitter that did nothing would pass all the limits above.
    EXPECT_TRUE(moved);
}

TEST(ScatterListJobs, GridShapedFirstSetTakesCellsAndTheirCornersTheJitter) {
    Map m(40, 30, 20, 4);
    m.map.ConstructMap(5, 0.5f);
    ASSERT_TRUE(m.map.fGridShaped);
    const SInt32 cols = m.map.fColumns, rows = m.map.fRows;
    ASSERT_EQ(size_t((cols + 1) * (rows + 1)), m.map.fGridPoints.size());
    for (SInt32 i = 0; i < m.map.fParticleCount; ++i) {
        EXPECT_EQ(i % cols, m.At(i)->fColumn);
        EXPECT_EQ(i / cols, m.At(i)->fRow);
        // In the first set the cell indices carry the place, and -1 marks fOldX as unused. The
        // jitter goes to the shared corners instead, so neighbouring cells keep fitting together.
        EXPECT_EQ(-1.0f, m.At(i)->fOldX);
    }
    // The far row and column lie on the box's edges.
    EXPECT_FLOAT_EQ(30.0f, m.map.fGridPoints[size_t(rows * (cols + 1))].y);
    EXPECT_FLOAT_EQ(40.0f, m.map.fGridPoints[size_t(cols)].x);

    Map four(40, 30, 64, 3);
    four.map.ConstructMap(5, 0.5f);
    const SInt32 n = four.map.fParticleCount;
    // Sets two to four follow the first in the same list. They have no cell, hence column -1, and
    // carry a real position.
    for (SInt32 i = n; i < 4 * n; ++i) {
        EXPECT_EQ(-1, four.At(i)->fColumn);
        EXPECT_GE(four.At(i)->fOldX, 0);
    }
}

TEST(ScatterListJobs, EmptyStretchReseedsAndSkipsItsDraws) {
    Map m(20, 20, 4, 0);
    m.map.ConstructMap(1, 0);
    InitScatterList job;
    // The stretch from 3 to 3 holds no particle. Its start still matters: 3 particles x 9 draws =
    // 27 draws are skipped after seeding with 77, which is where a pass starting at particle 0
    // would have arrived.
    job.Initialize(3, 3, &m.map, 77, PartDirection(0), PartDirection(0));
    EXPECT_EQ(9, job.fDrawsPerParticle);
    const ScatterParticle before = m.map.fParticles[3];
    job.Process();
    EXPECT_FALSE(job.fFailed);
    const int next = zkt_rand();
    zkt_srand(77);
    for (int i = 0; i < 27; ++i)
        zkt_rand();
    EXPECT_EQ(zkt_rand(), next);
    EXPECT_EQ(before.fVelocityX, m.map.fParticles[3].fVelocityX);
}

TEST(ScatterListJobs, AMissingListFailsWithItsCode) {
    Map m(20, 20, 4, 2);
    InitScatterList job;
    // ConstructMap is deliberately not called, so the map has no list. The number of draws is
    // known from the settings alone, before Process finds the list missing.
    job.Initialize(0, 4, &m.map, 1, PartDirection(1), PartDirection(1));
    EXPECT_EQ(5 + 1 + 8, job.fDrawsPerParticle);
    job.Process();
    EXPECT_TRUE(job.fFailed);
    // The job notes the failure for itself and the map keeps the code, so the cause can still be
    // read from the map after the job is gone.
    EXPECT_EQ(1000000, m.map.fErrorCode);
}

TEST(ScatterListJobs, SweptOrdersStartLateParticlesLater) {
    for (SInt32 orientation : {1, 2, 3}) {
        Map m(30, 30, 36, 0);
        m.SetUp(4, 0);
        // A job run by itself expects its order to be there already; MoveParticles otherwise
        // provides it. Note the arguments: RandomOrder takes rows first, LineOrder columns first.
        if (orientation == 3)
            m.map.fRandomOrder = std::make_unique<RandomOrder>(m.map.fRows, m.map.fColumns, 4);
        else
            m.map.fLineOrder = std::make_unique<LineOrder>(m.map.fColumns, m.map.fRows, 0.0f);
        MoveScatterList job;
        job.Initialize(0, m.map.fParticleCount, 0, &m.map, PartOrientation(orientation), 36,
                       nullptr, 10);
        job.Process();
        float least = 1e9f;
        for (SInt32 i = 0; i < m.map.fParticleCount; ++i)
            least = std::min(least, m.map.fParticles[size_t(i)].fTime);
        SCOPED_TRACE(orientation);
        // The last of 36 starts 35 steps of one time unit late.
        if (orientation == 2)
            EXPECT_FLOAT_EQ(10.0f - 35.0f, least);
        else
            EXPECT_EQ(0.0f, least);
    }
}

TEST(ScatterListJobs, BrightnessDelaysEveryParticleWithinTheSpread) {
    for (SInt32 v : {0, kFull}) {
        Map m(30, 30, 36, 0);
        m.SetUp(4, 1);
        // One column narrower than the box: particles of the far edge read
        // the last column.
        PixWorld bright(29, 29);
        bright.Fill(Grey(v));
        MoveScatterList job;
        job.Initialize(0, m.map.fParticleCount, 0, &m.map, PartOrientation(2), 100, &bright, 200);
        job.Process();
        for (SInt32 i = 0; i < m.map.fParticleCount; ++i) {
            const float t = m.map.fParticles[size_t(i)].fTime;
            if (v == 0) {
                // Black is delayed by at most 100 x 255 / 65535, about 0.39 of the spread of 100,
                // so the time stays above 199.6.
                EXPECT_GE(t, 200 - 100 * 255.0f / 65535.0f - 1e-3f);
            } else {
                // White is delayed by at least 99.61, so the time lies between 100 and about
                // 100.39. The frame time of 200 exceeds the spread, which keeps every time
                // positive.
                EXPECT_LE(
                    t, 200 - 100 * (ZKT_IS_16BIT ? 8388608.0f / 8421376.0f : 65280.0f / 65535.0f) +
                           1e-3f);
                EXPECT_GE(t, 100 - 1e-3f);
            }
        }
    }
}

TEST(ScatterListJobs, DepthSortPaintsTheDeepestFirstAndLeavesFlatListsAlone) {
    Map flat(20, 20, 9, 0);
    flat.SetUp(2, 0.5f);
    const float x = flat.map.fParticles[4].fOldX;
    // A flat map has nothing to sort and still reports success; an unchanged place at index 4
    // shows the order was left alone.
    EXPECT_TRUE(flat.map.ZSort());
    EXPECT_EQ(x, flat.map.fParticles[4].fOldX);

    Map deep(20, 20, 16, 3);
    deep.SetUp(2, 0.5f);
    // All four sets are sorted as one list, hence four times the count.
    const SInt32 n = 4 * deep.map.fParticleCount;
    for (SInt32 i = 0; i < n; ++i)
        deep.map.fParticles3D[size_t(i)].fZ = float((i * 7) % 5);
    EXPECT_TRUE(deep.map.ZSort());
    for (SInt32 i = 1; i < n; ++i) {
        const ScatterParticle3D &a = deep.map.fParticles3D[size_t(i - 1)],
                                &b = deep.map.fParticles3D[size_t(i)];
        // The depths set above repeat as 0, 2, 4, 1, 3, so there are many ties. The comparison
        // must therefore accept equal neighbours, and larger fZ comes first.
        EXPECT_GE(CompareScatterDepth(&b, &a), 0) << i;
        EXPECT_GE(a.fZ, b.fZ);
    }
}

TEST(ScatterListJobs, MovingTheFrameMovesTheFirstSetOnlyAndKeepsTheRandomOrder) {
    Map m(40, 40, 64, 3);
    m.SetUp(8, 0);
    const ShortRect box(40, 40);
    ASSERT_TRUE(m.map.MoveParticles(5, box, box, PartOrientation(3), 0, 0, nullptr, false, 0));
    const SInt32 n = m.map.fParticleCount;
    for (SInt32 i = 0; i < 4 * n; ++i)
        EXPECT_EQ(i < n, m.map.fParticles3D[size_t(i)].fMoved) << i;
    // The map keeps ownership; this pointer serves to check that the second move reuses the same
    // object.
    RandomOrder* order = m.map.fRandomOrder.get();
    ASSERT_NE(nullptr, order);
    // GetElement is called on a temporary built from the pointer, not on the map's own order, both
    // before and after the second move.
    const SInt32 first = RandomOrder(order).GetElement(0);
    ASSERT_TRUE(m.map.MoveParticles(5, box, box, PartOrientation(3), 0, 0, nullptr, true, 0));
    EXPECT_EQ(order, m.map.fRandomOrder.get());
    EXPECT_EQ(first, RandomOrder(order).GetElement(0));
}

TEST(ScatterMapSetUp, TheSameSeedsGiveTheSameMap) {
    Map a(50, 40, 30, 5), b(50, 40, 30, 5);
    // The second set-up runs after the first has used the thread's generator, so equal values show
    // that each set-up seeds it anew.
    a.SetUp(11, 0.8f);
    b.SetUp(11, 0.8f);
    ASSERT_EQ(a.map.fParticleCount, b.map.fParticleCount);
    for (SInt32 i = 0; i < a.map.fParticleCount; ++i) {
        const ScatterParticle3D &p = a.map.fParticles3D[size_t(i)],
                                &q = b.map.fParticles3D[size_t(i)];
        EXPECT_EQ(p.GetOldX(), q.GetOldX());
        EXPECT_EQ(p.fVelocityX, q.fVelocityX);
        EXPECT_EQ(p.fSpinRateZ, q.fSpinRateZ);
    }
    EXPECT_EQ(a.map.fGridPoints.size(), b.map.fGridPoints.size());
    for (size_t i = 0; i < a.map.fGridPoints.size(); ++i)
        EXPECT_TRUE(a.map.fGridPoints[i] == b.map.fGridPoints[i]);
}

TEST(ScatterMapSetUp, DensityScalesTheGridAndTheDistortionAddsACorner) {
    struct Case {
        float density;
        SInt32 mode;
        SInt32 columns, rows;
    };
    // 64 particles over a square: 8 x 8.
    const Case cases[] = {
        {1, 0, 8, 8}, {0.25f, 0, 2, 2}, {4, 0, 16, 16}, {0.01f, 0, 1, 1}, {4, 1, 41, 31}};
    for (const Case& c : cases) {
        Map m(40, 30, 64, c.mode, c.density, 1);
        m.map.ConstructMap(1, 0);
        SCOPED_TRACE(c.density);
        EXPECT_EQ(c.columns, m.map.fColumns);
        EXPECT_EQ(c.rows, m.map.fRows);
        EXPECT_EQ(c.columns * c.rows, m.map.fParticleCount);
    }
}

TEST(ScatterMapSetUp, FourSetsRunFourJobsWithTheirSetCodes) {
    Map m(40, 40, 64, 3);
    m.SetUp(6, 0);
    // The set code is left at that of the last set, the 5 that ends the table below.
    EXPECT_EQ(5, m.map.fParticleSet);
    const SInt32 n = m.map.fParticleCount;
    // The codes do not rise with the position in the list: the second set has 4 and the third 3.
    // Index k x n is the first particle of set k.
    const SInt32 codes[4] = {2, 4, 3, 5};
    for (SInt32 k = 0; k < 4; ++k)
        EXPECT_EQ(codes[k], m.map.fParticles3D[size_t(k * n)].fDrawMode);
    // The further sets start at their own points of the seed's sequence.
    EXPECT_NE(m.map.fParticles3D[0].fVelocityX, m.map.fParticles3D[size_t(n)].fVelocityX);
}

TEST(ScatterMapSetUp, ABlackLightIsOnWithoutStrength) {
    Map m(20, 20, 4, 2);
    m.map.Initialize3D(0, 0, 0, 0, 0, 1, ScatterMode3D(0), ScatterMode3D(1), 1, 0.5f,
                       EnginePixel::Black, nullptr);
    EXPECT_TRUE(m.map.fLightOn);
    EXPECT_EQ(0.0f, m.map.fLightX);
    EXPECT_EQ(0.0f, m.map.fLightY);
    // Draws run from 0 to 32767, so -1 and 32768 lie outside and fix the sign. Each speed draw is
    // above -1, which gives negative speeds, and each spin draw is below 32768, which gives
    // positive spins.
    EXPECT_EQ(-1, m.map.fSpeedZSignThreshold);
    EXPECT_EQ(32768, m.map.fSpinSignThreshold);
}

TEST(ScatterMapSetUp, OverTheBudgetTheMapFailsWithAnAlert) {
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "1000");
    // 10000 particles against 1000 bytes leave a tenth of a byte for each, so the list cannot fit.
    Map m(200, 200, 10000, 0);
    m.SetUp(1, 0);
    EXPECT_GT(m.map.fFailures, 0);
    EXPECT_TRUE(m.host.GetMemoryAlertStatus());
    // SetUp goes on to Initialize after the list was refused, so the later steps must get by with
    // a null list.
    EXPECT_EQ(nullptr, m.map.fParticles.get());
}

} // namespace
