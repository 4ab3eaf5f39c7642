/*
 * Checks PolygonBlur, which draws a source image into a quadrilateral of a destination, and the
 * WeightedPixel sums used for mixing pixels. Most tests fill a DistortionData record with corner
 * polygons and flags, build a blur from it and call Render; the record holds plain pointers, so
 * the polygons must outlive the blur. Small images with known colours show how pixels are
 * averaged, and others cover degenerate shapes, ignored flags, the camera and the perspective
 * matrix. One test renders with several processor counts and compares the bytes.
 */
#include "render/resampling/BaseResample.h"
#include "render/resampling/PolygonBlur.h"

#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

// GCC takes rows of small test images for zero-sized regions once it
// inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;

// The corners of an image's bounds, (top, left) first and clockwise.
struct Poly {
    // Corners lie on pixel edges, not centres, so right and bottom are the full width and height:
    // a 2 x 1 image ends at (2, 1).
    Vector2 p[4];
    explicit Poly(const PixWorld& w)
        : p{Vector2(0, 0), Vector2(float(w.Width()), 0),
            Vector2(float(w.Width()), float(w.Height())), Vector2(0, float(w.Height()))} {}
};

// Draws src over the whole of dst as the image resizer asks for it.
bool RenderWhole(Host* host, const PixWorld& src, const PixWorld& dst, UInt8 kind) {
    Poly from(src), to(dst);
    DistortionData data;
    data.shutterOpenPoly = to.p;
    data.sourceRect = from.p;
    data.layerTransparency = kind;
    data.footprintAverage = true;
    PolygonBlur blur(host, dst, nullptr, data, true, false);
    // The result does not tell whether pixels were drawn: the tests below expect false both for
    // finished drawings and for degenerate shapes that draw nothing.
    return blur.Render(src);
}

#if !ZKT_IS_16BIT
// The box-average division of the resampler for a sum over a box area.
int BoxAverage8(UInt32 sum, UInt32 area) {
    // Division by a truncated reciprocal, with f making up part of what r loses. An area of 768 x
    // 768 gives d = 9180 and r = 913; a colour sum of 360 x 65536 then gives 40, the same as 360 /
    // 9. The area must be at least 65, or d would be 0.
    const UInt32 d = (area * 255) >> 14;
    const UInt32 r = 0x800000 / d;
    const UInt32 f = (0x800000 - r * d) * 255;
    return int(std::min<UInt32>(255, ((sum >> 6) * r + f) >> 23));
}
#endif

TEST(WeightedPixel, ResolvesLikeTheSamplesItHolds) {
    // A sample is weighted by its alpha, so one with alpha 0 adds nothing, whatever its colour.
    // The empty sum resolves to zeros in all channels.
    WeightedPixel none;
    none.AddPixel(EnginePixel(0, 200, 100, 50));
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(none.GetPix32()));

    // The 16-bit resolve keeps multiples of 8 (a shift by 3).
    const int s = ZKT_IS_16BIT ? 128 : 1;
    WeightedPixel one;
    one.AddPixel(EnginePixel(kFull, 10 * s, 20 * s, 30 * s));
    EXPECT_EQ((Argb{kFull, 10 * s, 20 * s, 30 * s}), Channels(one.GetPix32()));
#if !ZKT_IS_16BIT
    // 65794 rather than 65792: an opaque 128 comes back one higher.
    WeightedPixel grey;
    grey.AddPixel(EnginePixel(255, 128, 200, 254));
    EXPECT_EQ((Argb{255, 129, 201, 255}), Channels(grey.GetPix32()));
#endif
    // Two weights of 0x8000 add up to a whole pixel of 0x10000. The opaque path ignores the
    // samples' alpha: one of them has alpha 0, yet the result is fully opaque and its colour lies
    // halfway.
    WeightedPixel opaque;
    opaque.AddOpaquePixelWeight16(EnginePixel(0, 0, 0, 0), 0x8000);
    opaque.AddOpaquePixelWeight16(EnginePixel(0, kFull, kFull, kFull), 0x8000);
    const EnginePixel mixed = opaque.GetOpaquePix32();
    EXPECT_EQ(kFull, mixed.alpha);
    EXPECT_NEAR(kFull / 2, mixed.red, kFull / 255 + 1);
}

TEST(PolygonBlur, FootprintAverageTakesTheStraightBoxMean) {
    TestHost host;
    PixWorld src(6, 3), dst(2, 1);
    UInt32 left[4] = {0, 0, 0, 0};
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            // The left box holds red values 0 to 80 and a transparent top row; the right box is
            // uniform. The straight mean of the left reds is 360 / 9 = 40, while weighting by
            // alpha would leave out the top row and give 330 / 6 = 55.
            const int v = x < 3 ? 10 * (3 * y + x) : 77;
            const EnginePixel p(x < 3 ? (y == 0 ? 0 : kFull) : kFull, v, 2 * v, 7);
            *src.PixelPtr(y, x) = p;
            if (x < 3) {
                left[0] += p.alpha;
                left[1] += p.red;
                left[2] += p.green;
                left[3] += p.blue;
            }
        }
    EXPECT_FALSE(RenderWhole(&host, src, dst, kLayerFootprintAverage));
    // Boxes of 3 x 3 pixels: [0, 768) and [768, 1536), all rows.
    EXPECT_EQ((Argb{kFull, 77, 154, 7}), Channels(dst.Pixel(0, 1)));
    // Box sides are in 1/256 pixel, so 3 pixels are 768 and one whole pixel weighs 256 x 256 =
    // 0x10000. The area is nine such weights, and sum / area is the mean of nine pixels.
    const UInt32 area = 768 * 768;
    for (int c = 0; c < 4; ++c) {
        // The product needs 64 bits, since a channel sum of 65536 or more times 0x10000 no longer
        // fits 32.
        const uint64_t sum = uint64_t(0x10000) * left[c];
#if ZKT_IS_16BIT
        const int expected = int((sum + area / 2) / area); // rounded
#else
        const int expected = BoxAverage8(UInt32(sum), area);
#endif
        EXPECT_EQ(expected, Channels(dst.Pixel(0, 0))[size_t(c)]) << "channel " << c;
    }
}

TEST(PolygonBlur, AreaSamplingWeighsColoursByAlpha) {
    TestHost host;
    PixWorld src(2, 1), dst(1, 1);
    *src.PixelPtr(0, 0) = EnginePixel(0, 0, 0, 0);
    *src.PixelPtr(0, 1) = EnginePixel(kFull, kFull, kFull, kFull);
    RenderWhole(&host, src, dst, kLayerWithAlpha);
    // The transparent pixel halves the alpha but does not darken the colour, because it has no
    // weight in the colour mean. An unweighted mean would give half grey here.
    EXPECT_EQ((Argb{kFull / 2, kFull, kFull, kFull}), Channels(dst.Pixel(0, 0)));
    // An opaque source mixes the colours instead: half grey, full alpha.
    RenderWhole(&host, src, dst, kLayerOpaque);
    const int half = channelmath::kHalf;
    EXPECT_EQ((Argb{kFull, half, half, half}), Channels(dst.Pixel(0, 0)));
}

TEST(PolygonBlur, LowQualityTakesSourcePixels) {
    TestHost host;
    // At this quality one source pixel is taken for each box, with no mean. Red holds the column
    // and green the row, so the result names the pixel that was picked; a mean over rows 0 to 3
    // could not give green 0.
    host.fQuality = 1;
    PixWorld src(6, 4), dst(2, 1);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            *src.PixelPtr(y, x) = EnginePixel(kFull, x, y, 9);
    for (UInt8 kind : {kLayerWithAlpha, kLayerOpaque, kLayerFootprintAverage}) {
        RenderWhole(&host, src, dst, kind);
        // Centres 1.5 and 4.5 of three-column boxes; the 4-row box stays
        // at row 0 and the last box at column 3 inside the crop.
        EXPECT_EQ(Channels(src.Pixel(0, 1)), Channels(dst.Pixel(0, 0)));
        EXPECT_EQ(Channels(src.Pixel(0, 3)), Channels(dst.Pixel(0, 1)));
    }
}

TEST(PolygonBlur, DegenerateShapesDrawNothing) {
    TestHost host;
    PixWorld src(4, 4), dst(4, 4);
    src.Fill(EnginePixel::White);
    dst.Fill(EnginePixel::Blue);
    Poly from(src);
    // This shape is only 0.001 of a line high.
    const Vector2 flat[4] = {Vector2(0, 1), Vector2(4, 1), Vector2(4, 1.001f), Vector2(0, 1.001f)};
    // Three corners on one line: the projective mapping has no inverse.
    const Vector2 collinear[4] = {Vector2(0, 0), Vector2(2, 2), Vector2(4, 4), Vector2(0, 4)};
    for (const Vector2* shape : {flat, collinear}) {
        DistortionData data;
        // The record takes a pointer to non-const corners, hence the cast for these constant
        // arrays.
        data.shutterOpenPoly = const_cast<Vector2*>(shape);
        data.sourceRect = from.p;
        PolygonBlur blur(&host, dst, nullptr, data, true, false);
        if (shape == collinear) {
            // Even without an inverse the matrix object exists and marks itself as degenerate, so
            // code using it has to ask before mapping points.
            EXPECT_TRUE(blur.GetShutterOpenPolyMatrix()->IsDegenerate());
        }
        EXPECT_FALSE(blur.Render(src));
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 4; ++x)
                ASSERT_EQ(Channels(EnginePixel::Blue), Channels(dst.Pixel(y, x)));
    }
}

// Footprint averaging is for rectangles: any other quadrilateral is drawn
// as it would be without the flag, never dropped.
TEST(PolygonBlur, FootprintAverageOnOtherQuadsIsIgnored) {
    TestHost host;
    PixWorld src(16, 16);
    src.Fill(EnginePixel::White);
    Poly from(src);
    const Vector2 trapezoid[4] = {Vector2(4, 0), Vector2(12, 0), Vector2(16, 16), Vector2(0, 16)};
    const Vector2 skewed[4] = {Vector2(2, 1), Vector2(15, 3), Vector2(13, 15), Vector2(1, 12)};
    for (const Vector2* shape : {trapezoid, skewed}) {
        PixWorld plain(16, 16), flagged(16, 16);
        for (PixWorld* dst : {&plain, &flagged}) {
            dst->Fill(EnginePixel::Blue);
            DistortionData data;
            data.shutterOpenPoly = const_cast<Vector2*>(shape);
            data.sourceRect = from.p;
            // The flag is the only difference between the two drawings, so any pixel that differs
            // must come from it.
            data.footprintAverage = dst == &flagged;
            PolygonBlur blur(&host, *dst, nullptr, data, true, false);
            EXPECT_FALSE(blur.Is2D());
            EXPECT_FALSE(blur.Render(src));
        }
        // The middle of either shape is covered, its outside corner is not.
        EXPECT_EQ(Channels(EnginePixel::White), Channels(flagged.Pixel(8, 8)));
        EXPECT_EQ(Channels(EnginePixel::Blue), Channels(flagged.Pixel(0, 0)));
        // The whole image is compared, so partly covered pixels along the slanted edges have to
        // match as well.
        for (SInt32 y = 0; y < 16; ++y)
            for (SInt32 x = 0; x < 16; ++x)
                ASSERT_EQ(Channels(plain.Pixel(y, x)), Channels(flagged.Pixel(y, x)))
                    << y << "," << x;
    }
}

TEST(PolygonBlur, MotionBlurWithoutSamplesRendersPlainly) {
    TestHost host;
    PixWorld src(2, 2), dst(1, 1);
    const int s = ZKT_IS_16BIT ? 128 : 1; // 16-bit sums keep 1/128 steps
    src.Fill(EnginePixel(kFull, 40 * s, 50 * s, 60 * s));
    Poly from(src), to(dst);
    DistortionData data;
    data.shutterOpenPoly = to.p;
    data.sourceRect = from.p;
    QuadriLateral snapshot;
    // The snapshot has the same corners as the destination, and the record keeps only a pointer to
    // it, so it must live until Render is done.
    snapshot.SetCornersFromPoly(to.p);
    data.snapshotPolygons = &snapshot;
    data.motionBlur = true; // type 0 with binary split 0
    PolygonBlur blur(&host, dst, nullptr, data, true, false);
    EXPECT_FALSE(blur.Render(src));
    // The record asked for motion blur, but the blur reports it as off and draws a plain
    // rectangle. The source colour comes through unchanged, so the missing samples have not
    // darkened it.
    EXPECT_FALSE(blur.GetDoMotionBlur());
    EXPECT_TRUE(blur.Is2D());
    EXPECT_EQ((Argb{kFull, 40 * s, 50 * s, 60 * s}), Channels(dst.Pixel(0, 0)));
}

TEST(PolygonBlur, DefaultSourceRectangleIsTheDestination) {
    TestHost host;
    PixWorld dst(7, 5);
    Poly to(dst);
    DistortionData data;
    // No source rectangle is set. The blur then takes the destination's bounds, in the same
    // clockwise corner order as Poly, and the crop rectangle follows them.
    data.shutterOpenPoly = to.p;
    PolygonBlur blur(&host, dst, nullptr, data, true, false);
    const Vector2* s = blur.GetSourceRect();
    EXPECT_EQ(Vector2(0, 0), s[0]);
    EXPECT_EQ(Vector2(7, 0), s[1]);
    EXPECT_EQ(Vector2(7, 5), s[2]);
    EXPECT_EQ(Vector2(0, 5), s[3]);
    EXPECT_FLOAT_EQ(7.0f, blur.GetCropRect().right);
    EXPECT_FLOAT_EQ(5.0f, blur.GetCropRect().bottom);
}

TEST(PolygonBlur, BandsEqualSerialLines) {
    PixWorld src(211, 97);
    UInt32 seed = 99;
    for (SInt32 y = 0; y < 97; ++y)
        for (SInt32 x = 0; x < 211; ++x) {
            // Each channel takes its value from a different part of the generator's state, so the
            // four vary separately, and alpha covers the whole range down to transparent.
            seed = seed * 1103515245u + 12345u;
            *src.PixelPtr(y, x) = EnginePixel((seed >> 9) % (kFull + 1), (seed >> 13) % 256,
                                              (seed >> 17) % (kFull + 1), (seed >> 21) % 256);
        }
    for (UInt8 kind : {kLayerWithAlpha, kLayerOpaque, kLayerFootprintAverage}) {
        std::vector<std::vector<EnginePixel>> results;
        // One processor comes first and gives the reference in results[0]. The 131 lines divide
        // evenly by neither 2 nor 7, so the bands cannot all have the same height.
        for (int cpus : {1, 2, 7}) {
            ScopedProcessorCount pin(cpus);
            TestHost host;
            PixWorld dst(67, 131);
            RenderWhole(&host, src, dst, kind);
            std::vector<EnginePixel> pixels;
            // Lines are copied one at a time into a packed vector, so the byte comparison below
            // never sees padding at the end of a line.
            for (SInt32 y = 0; y < 131; ++y)
                pixels.insert(pixels.end(), dst.LineStart(y), dst.LineStart(y) + 67);
            results.push_back(pixels);
        }
        for (size_t k = 1; k < results.size(); ++k)
            EXPECT_EQ(0, std::memcmp(results[0].data(), results[k].data(),
                                     results[0].size() * sizeof(EnginePixel)))
                << int(kind);
    }
}

TEST(PolygonBlur, TheShutterOpenPolygonGetsAPerspectiveMatrix) {
    TestHost host;
    PixWorld dst(40, 30);
    Vector2 source[4] = {Vector2(0, 0), Vector2(20, 0), Vector2(20, 10), Vector2(0, 10)};
    // A trapezoid (column, line); its corners map onto the source corners.
    Vector2 quad[4] = {Vector2(5, 2), Vector2(35, 6), Vector2(35, 20), Vector2(5, 26)};
    struct Case {
        bool footprintAverage, skipCameraTest, matrix;
    };
    // Footprint average does not apply to a trapezoid: it gets its matrix.
    for (const Case c : {Case{false, false, true}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "footprint " << c.footprintAverage << ", skip " << c.skipCameraTest);
        DistortionData data;
        data.shutterOpenPoly = quad;
        data.sourceRect = source;
        data.footprintAverage = c.footprintAverage;
        Matrix4 camera(nullptr, 0, 0, 0, ShortRect(0, 0, 30, 40), 20, 15, 0, false);
        data.camera = &camera;
        PolygonBlur blur(&host, dst, nullptr, data, true, c.skipCameraTest);
        EXPECT_FALSE(blur.Is2D());
        EXPECT_FALSE(blur.HasPointsSpans());
        EXPECT_EQ(blur.GetLight(0), nullptr);
        PolygonMatrix* m = blur.GetShutterOpenPolyMatrix();
        ASSERT_EQ(m != nullptr, c.matrix);
        if (m == nullptr)
            continue;
        // The matrix points back to the blur and to the camera the blur hands out, so it must not
        // be used after the blur is gone.
        EXPECT_EQ(m->GetOwner(), &blur);
        EXPECT_EQ(m->GetCamera(), &blur.GetMatrix());
        // A camera facing the layer has every corner in front.
        EXPECT_FALSE(m->AnyCornerBehind());
        EXPECT_EQ(m->GetHorizonMode(), PolygonMatrix::kNoHorizon);
        for (SInt32 i = 0; i < 4; ++i) {
            Vector2 out;
            // The mapping runs from destination to source: the corner (35, 6), for example, must
            // come out as (20, 0).
            m->MapPoint(quad[i], out);
            EXPECT_NEAR(out.x, source[i].x, 1e-3) << i;
            EXPECT_NEAR(out.y, source[i].y, 1e-3) << i;
        }
    }
}

TEST(PolygonBlur, KeepsTheRecordsCameraOrTheIdentity) {
    TestHost host;
    PixWorld dst(40, 30);
    Vector2 quad[4] = {Vector2(0, 0), Vector2(40, 0), Vector2(40, 30), Vector2(0, 30)};
    DistortionData data;
    data.shutterOpenPoly = quad;
    {
        PolygonBlur blur(&host, dst, nullptr, data, true, false);
        // Without a camera in the record the blur falls back to the identity, with ones on the
        // diagonal and zeros elsewhere.
        for (SInt32 r = 0; r < 4; ++r)
            for (SInt32 c = 0; c < 4; ++c)
                EXPECT_EQ(blur.GetMatrix().GetToWorld(r, c), r == c ? 1.0f : 0.0f);
    }
    Matrix4 camera(nullptr, 10, 20, 0, ShortRect(0, 0, 30, 40), 20, 15, 7, false);
    data.camera = &camera;
    PolygonBlur blur(&host, dst, nullptr, data, true, false);
    // With a camera in the record, the blur's matrix must agree with it in the distance and in one
    // entry of its world transform.
    EXPECT_EQ(blur.GetMatrix().GetDistance(), camera.GetDistance());
    EXPECT_EQ(blur.GetMatrix().GetToWorld(0, 2), camera.GetToWorld(0, 2));
    static_assert(!std::is_copy_constructible<PolygonBlur>::value, "owned once");
}

} // namespace
