/*
 * Checks the sphere renderer's row spans, edge coverage and texture map against sight lines worked
 * out separately in double precision. Each test builds a Scene, wraps it in a Layer and hands the
 * layer's parts to the support under test. Spans can be read straight after construction, while
 * the map has points to compare once MapLine has run over the rows, and MapEdgePixels follows to
 * fill the fringe. Grid points sit on pixel corners, so the row loops run from 0 to height
 * inclusive. The counters checked with EXPECT_GT keep a test from passing because its loops
 * skipped everything.
 */
#include "render/sphere/NewSphereSupport.h"
#include "render/sphere/SphereMatrix.h"
#include "render/sphere/SphereProjector.h"

#include "ScopedProcessorCount.h"
#include "SphereScene.h"
#include "jobs/LineGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace zkt;
using namespace spheretest;

namespace {

class Probe : public NewSphereSupport {
public:
    // The support is given addresses inside the layer, so the layer has to outlive the probe.
    // VectorAngles is republished below so that a test can call it directly.
    explicit Probe(Layer& l)
        : NewSphereSupport(&l.host, &l.data, &l.texture, &l.destination, false, false) {}
    using NewSphereSupport::VectorAngles;
};

// Texture position (24.8) of a sphere-centred vector under the layer's
// texture frame, one texture pixel per degree: the polar angle from +z
// (over the edge radius) and the longitude pi - atan2(y, x).
void ExpectAngles(D3 v, double radius, const Fixed24Point& got, const char* what) {
    // Dividing by 1.002 times the radius keeps the ratio below 1 for points on the sphere. A point
    // at the pole, z = radius, gives acos(0.998), about 3.6 degrees rather than 0.
    const double polar = std::acos(v.z / (radius * 1.002)) * 180 / kPi;
    double longitude = (kPi - std::atan2(v.y, v.x)) * 180 / kPi;
    // The slope of acos grows without bound near the poles, where a tiny error in z becomes a
    // large angle. Elsewhere 40 units of 1/256 allow about 0.16 degrees.
    if (std::fabs(v.z / (radius * 1.002)) < 0.95) {
        EXPECT_NEAR(polar * 256, got.v, 40) << what;
    }
    // Close to the z axis x and y are both small and the longitude is poorly determined, so it is
    // compared only away from the axis.
    if (std::hypot(v.x, v.y) > 0.3 * radius) {
        // A full turn is 360 * 256 = 92160 units, and the difference is taken the short way round.
        // Values of 92150 and 5 differ by 92145 directly but by 15 across the seam.
        double diff = std::fmod(longitude * 256 - got.h, 92160);
        diff = std::fmin(std::fabs(diff), 92160 - std::fabs(diff));
        EXPECT_LT(diff, 40) << what << " longitude " << longitude;
    }
}

// The texture frame the identity orientation gives a sphere at the frame's
// centre: a half turn about x.
D3 TextureFrame(D3 d) {
    return {d.x, -d.y, -d.z};
}

TEST(NewSphereSupport, SpanColumnsFromTheOutline) {
    const struct {
        float left;
        SInt32 first;
    } firsts[] = {{3.0f, 3}, {3.2f, 4}, {-0.5f, 0}, {-2.7f, -2}, {0.0f, 0}, {-1e6f, -1000000}};
    // The first column is the outline rounded up, 3.2 to 4 and -2.7 to -2. It is not clamped at 0,
    // so code that walks a span must clip the left end itself.
    for (const auto& c : firsts)
        EXPECT_EQ(c.first, NewSphereSupport::SpanFirstColumn(c.left)) << c.left;
    const struct {
        float right;
        SInt32 last;
    } lasts[] = {{2.5f, 3}, {2.49f, 2}, {-0.5f, -1}, {-0.4f, 0}, {150.2f, 64}, {1e6f, 64}};
    // The last column is rounded to the nearest, halves away from zero (2.5 to 3, -0.5 to -1), and
    // held to the width, so 150.2 gives 64. A result of -1 is possible when the outline ends left
    // of the grid.
    for (const auto& c : lasts)
        EXPECT_EQ(c.last, NewSphereSupport::SpanLastColumn(c.right, 64)) << c.right;
}

TEST(NewSphereSupport, RowSpansHoldTheGridPointsOnTheSphere) {
    Scene scene;
    scene.camera = {20, 30, -150};
    scene.centre = {36, 22, 40};
    Layer layer(scene);
    const Probe s(layer);
    bool any = false;
    for (long r = 0; r <= scene.height; ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        const SphereRowSpan& span = s.GetRowSpan(r);
        // The sight lines of the row's grid points.
        auto distance = [&](long x) {
            return LineDistance(FromV(scene.camera), {double(x), double(r), 0},
                                FromV(scene.centre));
        };
        // A row without a span may have no grid point clearly on the sphere. The 0.05 lets a point
        // just within the outline go unclaimed.
        if (!span.inside) {
            for (long x = 0; x <= scene.width; ++x)
                EXPECT_GT(distance(x), scene.radius - 0.05);
            continue;
        }
        any = true;
        // The loop stops before span.last because that column is rounded to the nearest and may
        // lie up to half a column beyond the outline. The column after it must be off the sphere,
        // as must the one before span.first.
        for (long x = std::max<long>(span.first, 0); x < span.last; ++x)
            EXPECT_LT(distance(x), scene.radius + 1e-3) << x;
        if (span.first > 0) {
            EXPECT_GT(distance(span.first - 1), scene.radius - 1e-3);
        }
        if (span.last < scene.width) {
            EXPECT_GT(distance(span.last + 1), scene.radius - 1e-3);
        }
    }
    EXPECT_TRUE(any);
}

// From inside the sphere every sight line meets it, so no outline bounds the rows and each span
// has to reach both sides of the frame.
TEST(NewSphereSupport, CameraInsideCoversEveryRow) {
    Scene scene;
    scene.camera = {33, 26, 3};
    Layer layer(scene);
    const Probe s(layer);
    EXPECT_TRUE(s.GetProjector()->IsInside());
    for (long r = 0; r <= scene.height; ++r) {
        const SphereRowSpan& span = s.GetRowSpan(r);
        EXPECT_EQ(1, span.active) << r;
        EXPECT_EQ(1, span.inside) << r;
        EXPECT_LE(span.first, 0) << r;
        EXPECT_EQ(scene.width, span.last) << r;
    }
}

TEST(NewSphereSupport, EdgeCoverageCountsSubSamplesOnTheSphere) {
    Scene scene;
    Layer layer(scene);
    const Probe s(layer);
    int partial = 0, sixtyThree = 0;
    for (long r = 0; r < scene.height; ++r)
        for (long c = 0; c < scene.width; ++c) {
            int count = 0, nearEdge = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    // The 64 samples lie at the centres of an 8 x 8 division of the pixel, hence
                    // the 0.0625, half of an eighth.
                    const double d = LineDistance(FromV(scene.camera),
                                                  {c + i / 8.0 + 0.0625, r + j / 8.0 + 0.0625, 0},
                                                  FromV(scene.centre));
                    count += d < scene.radius;
                    // Samples this close to the outline can fall on either side once computed in
                    // float. Each one widens the tolerance below by one sample's worth.
                    nearEdge += std::fabs(d - scene.radius) < 1e-4;
                }
            const int got = s.EdgeCoverage(r, c);
#if ZKT_IS_16BIT
            const int expected = count * 512;
            const int unit = 512;
#else
            // Each sample is worth 4, but 64 * 4 = 256 does not fit in 8 bits, so a full pixel is
            // 255. The 16-bit value needs no such cap: 64 * 512 = 32768.
            const int expected = count < 64 ? count * 4 : 255;
            const int unit = 4;
#endif
            EXPECT_NEAR(expected, got, nearEdge * unit + (count >= 63 ? 3 : 0)) << r << ", " << c;
            partial += count > 0 && count < 64;
            // The slack of 3 above would accept 255 for 63 samples, so a pixel with no doubtful
            // sample is held to exactly 252 here, or 32256 in 16 bits.
            if (count == 63 && nearEdge == 0) {
                ++sixtyThree;
                EXPECT_EQ(63 * unit, got) << r << ", " << c;
            }
        }
    EXPECT_GT(partial, 20);
    EXPECT_GT(sixtyThree, 0);
    // Well inside and well outside.
    EXPECT_EQ(kEngineChannelMax, s.EdgeCoverage(24, 32));
    EXPECT_EQ(0, s.EdgeCoverage(0, 0));
#if !ZKT_IS_16BIT
    // 63 samples of 64 are 252, and all 64 are 255, not 256.
    EXPECT_EQ(255, s.EdgeCoverage(24, 32));
#endif
}

TEST(NewSphereSupport, MappedRowsFollowTheSightLines) {
    for (RenderFace face : {kRenderFront, kRenderBack}) {
        SCOPED_TRACE(face == kRenderFront ? "front" : "back");
        Scene scene;
        scene.face = face;
        Layer layer(scene);
        Probe s(layer);
        // The orientation of a sphere at the frame's centre.
        const SphereMatrix& m = *s.GetSphereMatrix();
        // The same half turn that TextureFrame applies. Were the matrix different, the expected
        // angles below would be in the wrong frame, so a mismatch ends the test.
        const double flip[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                ASSERT_NEAR(flip[i][j], m.GetToWorld(i, j), 1e-6);
        int mapped = 0;
        for (long r = 0; r <= scene.height; ++r) {
            s.MapLine(r);
            const SphereRowSpan& span = s.GetRowSpan(r);
            if (!span.inside)
                continue;
            for (long x = std::max<long>(span.first, 0); x < span.last; ++x) {
                double s1, s2;
                const D3 e = FromV(scene.camera), q{double(x), double(r), 0};
                // A line that just grazes the sphere may count as a hit in the span and a miss in
                // double, and then has no point to compare.
                if (!RaySphere(e, q, FromV(scene.centre), scene.radius, s1, s2))
                    continue;
                // The two hits are fractions of the way from the camera to the grid point: the
                // front face takes s1, the back face s2. The vector that gets mapped runs from the
                // hit to the centre, not outwards.
                const D3 p = Add(e, Mul(Sub(q, e), face == kRenderFront ? s1 : s2));
                const D3 d = TextureFrame(Sub(FromV(scene.centre), p));
                ExpectAngles(d, scene.radius, *s.GetDistortionMap()->MapPoint(r, x), "inside");
                ++mapped;
            }
        }
        EXPECT_GT(mapped, 500);
        // The fringe: sight lines that miss are put on the sphere at their
        // closest approach.
        s.MapEdgePixels();
        int fringe = 0;
        for (long r = 0; r <= scene.height; ++r) {
            const SphereRowSpan& span = s.GetRowSpan(r);
            if (!span.active && !span.edge)
                continue;
            for (long x : {long(span.fringeStart), long(span.fringeEnd)}) {
                // Fringe ends off the grid have no map point, and those within the half-open span
                // were compared above.
                if (x < 0 || x > scene.width || (span.inside && x >= span.first && x < span.last))
                    continue;
                const D3 e = FromV(scene.camera), q{double(x), double(r), 0};
                double s1, s2;
                D3 p;
                if (RaySphere(e, q, FromV(scene.centre), scene.radius, s1, s2)) {
                    p = Add(e, Mul(Sub(q, e), face == kRenderFront ? s1 : s2));
                } else {
                    const D3 dir = Sub(q, e);
                    // Projects the centre onto the sight line. With the eye at (0, 0, -10), dir
                    // (0, 0, 10) and the centre at (5, 0, 0), the fraction is 100 / 100 = 1 and
                    // the closest point is the origin.
                    p = Add(e, Mul(dir, Dot(Sub(FromV(scene.centre), e), dir) / Dot(dir, dir)));
                }
                D3 d = Sub(FromV(scene.centre), p);
                // The closest point of a missing line is farther out than the radius, so it is
                // pulled in to the surface. At radius 16 a distance of 20 is scaled by 0.8.
                d = Mul(d, scene.radius / std::sqrt(Dot(d, d)));
                ExpectAngles(TextureFrame(d), scene.radius, *s.GetDistortionMap()->MapPoint(r, x),
                             "fringe");
                ++fringe;
            }
        }
        EXPECT_GT(fringe, 20);
    }
}

TEST(NewSphereSupport, LongitudeOfAFullTurnIsZero) {
    Scene scene;
    Layer layer(scene);
    const Probe s(layer);
    SInt32 angles[2];
    // Angles are in 1/65536 degree. This vector is 0.00001 radians, about 38 units, short of a
    // full turn, and must come out as 0 rather than near 360 * 65536. Its mirror image across y =
    // 0 comes out just above 0.
    s.VectorAngles(-100, -0.001f, 0, angles);
    EXPECT_EQ(0, angles[1]);
    s.VectorAngles(-100, 0.001f, 0, angles);
    EXPECT_LT(angles[1], 100);
    // Half a unit in 100 is about 0.29 degrees, so an angle of 359.71 must stay as it is and not
    // be folded to 0.
    s.VectorAngles(-100, -0.5f, 0, angles);
    EXPECT_NEAR((360 - 0.5 / 100 * 180 / kPi) * 65536, angles[1], 65536 * 0.01);
    s.VectorAngles(0, 0, 16 * 1.002f, angles);
    EXPECT_EQ(0, angles[0]);
}

// Rows mapped as band jobs on worker threads.
class RowBands : public LineGroup {
public:
    RowBands(Host* host, NewSphereSupport& s, long rows) : LineGroup(host), fSupport(s) {
        LineGroupSetup(SInt32(rows), 16, 0);
    }
    void Run() {
        // Bands receive their first and last rows inclusively. They share one support without a
        // lock, which relies on MapLine for different rows being independent.
        RunBands(GetBankQueue(), kNoAbortPolling, [this](SInt32, SInt32 first, SInt32 last) {
            for (SInt32 r = first; r <= last; ++r)
                fSupport.MapLine(r);
        });
    }

private:
    NewSphereSupport& fSupport;
};

TEST(NewSphereSupport, RowsMappedOnFourThreadsEqualTheSerialMap) {
    // Pinned before the layers are built, so that their hosts are created under the count of four.
    ScopedProcessorCount pin(4);
    Scene scene;
    scene.width = 97;
    scene.height = 71;
    scene.centre = {50, 33, 20};
    scene.radius = 30;
    scene.wrapping = kWrapTile;
    // Two layers from one scene give each support a map of its own to fill.
    Layer serialLayer(scene), bandLayer(scene);
    Probe serial(serialLayer), banded(bandLayer);
    ASSERT_NE(nullptr, bandLayer.host.GetBankQueue());
    for (long r = 0; r <= scene.height; ++r)
        serial.MapLine(r);
    RowBands bands(&bandLayer.host, banded, scene.height + 1);
    bands.Run();
    serial.MapEdgePixels();
    banded.MapEdgePixels();
    // The comparison is bit for bit over 98 * 72 points and treats the rows as one contiguous
    // block from row 0.
    const size_t bytes = size_t(scene.width + 1) * (scene.height + 1) * sizeof(Fixed24Point);
    EXPECT_EQ(0, std::memcmp(serial.GetDistortionMap()->LineStart(0),
                             banded.GetDistortionMap()->LineStart(0), bytes));
}

TEST(NewSphereSupport, MapWithoutPointsOfItsOwnIsLeftAlone) {
    Scene scene;
    Layer layer(scene);
    // The last argument, false in Probe, is true here and leaves the map without points. Both
    // mapping calls still have to return normally and must not create any.
    NewSphereSupport s(&layer.host, &layer.data, &layer.texture, &layer.destination, false, true);
    for (long r = 0; r <= scene.height; ++r)
        s.MapLine(r);
    s.MapEdgePixels();
    EXPECT_EQ(nullptr, s.GetDistortionMap()->LineStart(0));
}

} // namespace
