/*
 * Tests where the shadow of a shape falls, when there is one, and what it paints. SetShadowOffset
 * gets the displacement through the virtual ShiftShadow, stores it, and derives a whole-pixel
 * image offset from it, so a subclass that overrides ShiftShadow changes both; until that call the
 * offset is zero. ShadowHost supplies the full-size frame against which distances are scaled, and
 * the probe classes make the members under test callable from here.
 */
#include "render/BaseShapeRenderer.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

class ShadowProbe : public BaseShapeRenderer {
public:
    using BaseShapeRenderer::BaseShapeRenderer;
    using BaseShapeRenderer::GetDestPixMap;
    using BaseShapeRenderer::GetShadowOffset;
    using BaseShapeRenderer::GetShadowPixMapOffset;
    using BaseShapeRenderer::SetShadowOffset;
    using BaseShapeRenderer::ShiftShadow;
};

// A shape whose shadow always falls by (3, -2.5).
class FixedShadow : public ShadowProbe {
public:
    using ShadowProbe::ShadowProbe;
    // Distance and angle in the key have no effect on this override. Like the base, it moves only
    // the first count points.
    void ShiftShadow(Vector2* points, SInt16 count) override {
        for (SInt16 i = 0; i < count; ++i)
            points[i] += Vector2(3.0f, -2.5f);
    }
};

class ShadowHost : public TestHost {
public:
    // Distances scale by width / 720, so a destination 360 wide halves them.
    ShadowHost(SInt32 width, bool fields) : fFrame(width, 486) {
        SetDestination(fFrame);
        fAspectX = 720.0f; // the full-size frame
        fAspectY = 540.0f; // square pixels
        fFieldRendering = fields;
    }

private:
    PixWorld fFrame;
};

} // namespace

TEST(BaseShapeRenderer, ShadowOffsetFollowsAngleAndDistance) {
    // The horizontal part follows the cosine of the angle and the vertical part the sine. Only a
    // positive part moves the image: it is rounded up and negated, so 10.25 gives -11 while -10
    // gives 0. Rounding up also turns a tiny positive remainder into a whole pixel.
    const struct {
        float angle, distance;
        SInt32 destWidth;
        bool fields;
        float h, v;
        SInt32 imageH, imageV;
    } cases[] = {
        {0, 10, 720, false, 10, 0, -10, 0},
        {180, 10, 720, false, -10, 0, 0, 0}, // sin of the float pi is just below 0
        {90, 10, 720, false, 0, 10, 0, -10},
        {90, 10, 720, true, 0, 5, 0, -5},           // fields halve the vertical part
        {0, 10.25f, 720, false, 10.25f, 0, -11, 0}, // rounded up
        {0, 10, 360, false, 5, 0, -5, 0},           // half-size destination
        // cos of 270 degrees through the float pi is just above 0: a pixel.
        {270, 7, 720, false, 0, -7, -1, 0},
    };
    for (const auto& c : cases) {
        ShadowHost host(c.destWidth, c.fields);
        KeyFrame key(&host);
        key.SetParam(16, c.angle);
        key.SetParam(15, c.distance);
        PixWorld dest(16, 16);
        ShadowProbe shape(&host, key, Matrix4(&host), dest);
        EXPECT_EQ(&dest, &shape.GetDestPixMap());
        EXPECT_EQ(0.0f, shape.GetShadowOffset().x);
        EXPECT_EQ(0.0f, shape.GetShadowOffset().y);
        shape.SetShadowOffset();
        EXPECT_NEAR(c.h, shape.GetShadowOffset().x, 1e-5) << c.angle;
        EXPECT_NEAR(c.v, shape.GetShadowOffset().y, 1e-5) << c.angle;
        EXPECT_EQ(c.imageH, shape.GetShadowPixMapOffset().h) << c.angle;
        EXPECT_EQ(c.imageV, shape.GetShadowPixMapOffset().v) << c.angle;
    }
}

TEST(BaseShapeRenderer, SubclassesDecideTheDisplacement) {
    ShadowHost host(720, false);
    KeyFrame key(&host);
    key.SetParam(15, 40.0f);
    key.SetParam(16, 0.0f);
    PixWorld dest(16, 16);
    FixedShadow shape(&host, key, Matrix4(&host), dest);
    shape.SetShadowOffset();
    EXPECT_EQ(3.0f, shape.GetShadowOffset().x);
    EXPECT_EQ(-2.5f, shape.GetShadowOffset().y);
    // The same rounding applies to a displacement from a subclass: 3 gives -3, and the negative
    // -2.5 gives 0.
    EXPECT_EQ(-3, shape.GetShadowPixMapOffset().h);
    EXPECT_EQ(0, shape.GetShadowPixMapOffset().v);

    // A copy takes over the offsets already computed and refers to the same destination, not to a
    // duplicate of it.
    FixedShadow copy(shape);
    EXPECT_EQ(3.0f, copy.GetShadowOffset().x);
    EXPECT_EQ(-3, copy.GetShadowPixMapOffset().h);
    EXPECT_EQ(&dest, &copy.GetDestPixMap());

    // The base moves only the points it is given.
    ShadowProbe plain(&host, key, Matrix4(&host), dest);
    Vector2 points[3] = {Vector2(1, 1), Vector2(2, 2), Vector2(9, 9)};
    plain.ShiftShadow(points, 2);
    // SetShadowOffset was not called on this shape, so ShiftShadow works from the key itself: 1 +
    // 40 = 41. The third point lies beyond the count of 2 and keeps its 9.
    EXPECT_NEAR(41.0f, points[0].x, 1e-5);
    EXPECT_NEAR(42.0f, points[1].x, 1e-5);
    EXPECT_EQ(9.0f, points[2].x);
}

TEST(BaseShapeRenderer, HugeShadowsStayWithin32Bits) {
    ShadowHost host(720, false);
    KeyFrame key(&host);
    key.SetParam(15, 1e30f);
    PixWorld dest(16, 16);
    ShadowProbe shape(&host, key, Matrix4(&host), dest);
    shape.SetShadowOffset();
    // The size is limited to 2147483647 and then negated, so the result stops one above the lowest
    // 32-bit value.
    EXPECT_EQ(-2147483647, shape.GetShadowPixMapOffset().h);
}

namespace {

// The fixed displacement of (3, -2.5) is inherited, so the rectangle test below needs no angle or
// distance in its key.
class ShadowParts : public FixedShadow {
public:
    using BaseShapeRenderer::ComputeUnClippedRect;
    using BaseShapeRenderer::GetSoftness;
    using BaseShapeRenderer::HasShadow;
    using FixedShadow::FixedShadow;
};

} // namespace

TEST(BaseShapeRenderer, ShadowOnlyWhenEverySwitchAllowsIt) {
    // The values are read in the order 726, 2094, 2096, 14, 15. A set suppressed option ends the
    // check after one read, and an intensity of 0 ends it after four, before the distance is
    // looked at. Only 0 counts as no intensity, so -5 still gives a shadow.
    const struct {
        uint32_t suppressed, enabled, drop;
        float intensity, distance;
        UInt8 shadow;
        int reads;
    } cases[] = {
        {0, 1, 1, 50, 10, 1, 5}, {1, 1, 1, 50, 10, 0, 1}, {0, 0, 1, 50, 10, 0, 2},
        {0, 1, 0, 50, 10, 0, 3}, {0, 1, 1, 0, 10, 0, 4},  {0, 1, 1, 0, 0, 0, 4},
        {0, 1, 1, 50, 0, 0, 5},  {0, 1, 1, -5, 3, 1, 5},
    };
    for (const auto& c : cases) {
        ShadowHost host(720, false);
        StoredKeyFrame key;
        key.SetOption(726, c.suppressed);
        key.SetOption(2094, c.enabled);
        key.SetOption(2096, c.drop);
        key.SetParam(14, c.intensity);
        key.SetParam(15, c.distance);
        PixWorld dest(16, 16);
        ShadowParts shape(&host, key, Matrix4(&host), dest);
        // The count restarts after construction so that it covers HasShadow alone.
        key.fReads = 0;
        EXPECT_EQ(c.shadow, shape.HasShadow())
            << c.suppressed << c.enabled << c.drop << " " << c.intensity << " " << c.distance;
        EXPECT_EQ(c.reads, key.fReads); // read in order, up to the first that decides
    }
}

TEST(BaseShapeRenderer, UnclippedRectAndSoftness) {
    ShadowHost host(720, false);
    StoredKeyFrame key;
    key.SetParam(23, 10.0f);
    key.SetParam(1, 50.0f);
    PixWorld dest(100, 50);
    ShadowParts shape(&host, key, Matrix4(&host), dest);
    // 10 frame pixels at half scale on a frame of 720 drawn 100 wide.
    EXPECT_FLOAT_EQ(10.0f / 720.0f * 0.5f * 100.0f, shape.GetSoftness(23));

    // No shadow yet: the extra thousandth still adds a pixel each way.
    EXPECT_EQ(ShortRect(SInt16(0), SInt16(0), SInt16(51), SInt16(101)),
              shape.ComputeUnClippedRect());
    shape.SetShadowOffset(); // (3, -2.5)
    // The right side is 100 + 3 plus the thousandth, rounded up to 104. The vertical part counts
    // by its size, so -2.5 also extends the bottom: 50 + 2.5 plus the thousandth gives 53. Top and
    // left stay at 0.
    EXPECT_EQ(ShortRect(SInt16(0), SInt16(0), SInt16(53), SInt16(104)),
              shape.ComputeUnClippedRect());
}

TEST(BaseShapeRenderer, AlphaShadowIsTheLayersBlobMovedByTheShadow) {
    ShadowHost host(720, false);
    host.fQuality = 0; // the moved box filled solid
    StoredKeyFrame key;
    key.SetOption(2094, 1);
    key.SetOption(2096, 1);
    key.SetParam(3, 100.0f);
    key.SetParam(14, 100.0f);
    key.SetParam(15, 3.0f); // three pixels right
    key.SetParam(16, 0.0f);
    key.SetParam(1, 100.0f);
    key.fValues[17] = ParameterValue(Pix32(0, 0, 0, 255)); // blue, alpha ignored
    PixWorld dest(8, 4);
    const EnginePixel white(kEngineChannelMax, kEngineChannelMax, kEngineChannelMax,
                            kEngineChannelMax);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 8; ++x)
            dest.Line(y)[x] = white;
    PixWorld source(8, 4);
    ShadowParts shape(&host, key, Matrix4(&host), dest);

    // The shape consults the key at each draw, so changing this option after construction is
    // enough to switch the shadow off and on again.
    key.SetOption(2096, 0); // no drop shadow: nothing drawn
    shape.DrawAlphaShadow(source, nullptr);
    EXPECT_EQ(kEngineChannelMax, dest.Line(1)[5].red);

    key.SetOption(2096, 1);
    shape.DrawAlphaShadow(source, nullptr);
    // One step of an 8-bit channel either way.
    const int step = kEngineChannelMax / 255 + 1;
    // The layer is as wide as the destination, so moving it right by 3 leaves columns 0 to 2 white
    // and covers 3 to 7. Blue over white keeps the blue channel full, so it is the red channel
    // that shows where the shadow lies.
    for (SInt32 x = 0; x < 8; ++x) {
        const EnginePixel p = dest.Line(1)[x];
        EXPECT_NEAR(kEngineChannelMax, p.blue, step) << x;
        EXPECT_NEAR(x < 3 ? kEngineChannelMax : 0, p.red, step) << x;
    }
}
