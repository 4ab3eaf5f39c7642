#include "render/BaseShapeRenderer.h"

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
    void ShiftShadow(Vector2* points, SInt16 count) override {
        for (SInt16 i = 0; i < count; ++i)
            points[i] += Vector2(3.0f, -2.5f);
    }
};

class ShadowHost : public TestHost {
public:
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
    EXPECT_EQ(-3, shape.GetShadowPixMapOffset().h);
    EXPECT_EQ(0, shape.GetShadowPixMapOffset().v);

    FixedShadow copy(shape);
    EXPECT_EQ(3.0f, copy.GetShadowOffset().x);
    EXPECT_EQ(-3, copy.GetShadowPixMapOffset().h);
    EXPECT_EQ(&dest, &copy.GetDestPixMap());

    // The base moves only the points it is given.
    ShadowProbe plain(&host, key, Matrix4(&host), dest);
    Vector2 points[3] = {Vector2(1, 1), Vector2(2, 2), Vector2(9, 9)};
    plain.ShiftShadow(points, 2);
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
    EXPECT_EQ(-2147483647, shape.GetShadowPixMapOffset().h);
}
