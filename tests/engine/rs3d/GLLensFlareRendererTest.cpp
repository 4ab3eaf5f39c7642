// The advanced lens flare: the flare axis and the frame factors, the
// seeded element lists, which elements reach the frame and where, the
// element textures the cache keeps, and a render left by an exception.
#include "rs3d/GLLensFlareRenderer.h"
#include "rs3d/RS3dHardwareManager.h"

#include "GLRendererTestSupport.h"

#include <cmath>
#include <new>

using namespace zkt;
using gltest::GLRendererTest;
using gltest::Lcg;

namespace {

// Ids that tie the tests to the renderer: the tests store a value under an id in fKeys.fValues,
// and the renderer asks for it by the same number through GetParamValue. The numbers are therefore
// fixed, and they are not listed in numeric order.
enum : uint32_t {
    kFlareColor = 0x004F0002,
    kFlareScale = 0x004F0003,
    kFlarePosition = 0x004F0004,
    kRingRadius = 0x004F0005,
    kRingColor = 0x004F0006,
    kPolygonCounts = 0x004F0009,
    kPivotX = 0x004F000A,
    kPivotY = 0x004F000B,
    kGlobalIntensity = 0x004F000D,
    kGlobalScale = 0x004F000E,
    kLightX = 0x004F000F,
    kLightY = 0x004F0010,
    kRayColor = 0x004F001C,
    kPolygonColor = 0x004F0052,
    kPolygonIntensity = 0x004F0026,
    kPolygonScale = 0x004F0029,
    kPolygonShape = 0x004F002A,
    kRayRotation = 0x004F002F,
    kRingIntensity = 0x004F004B,
    kRayIntensity = 0x004F004D,
    kPolygonIntensityVariance = 0x004F0063,
    kRayPosition = 0x004F008A,
    kRayScale = 0x004F008B,
    kFlareIntensity = 0x004F0093,
    kDiscCounts = 0x004F00D4,
    kDiscIntensity = 0x004F00D6,
    kDiscIntensityVariance = 0x004F00DA,
    kHollowScale = 0x004F00E0,
    kHollowCounts = 0x004F00E2,
    kHollowPosition = 0x004F00E3,
    kHollowIntensity = 0x004F00E4,
    kHollowScaleVariance = 0x004F00E6,
    kHollowIntensityVariance = 0x004F00E8,
    kFogScale = 0x004F00FC,
    kFogIntensity = 0x004F00FD,
    kStripeLength = 0x004F00FF,
    kStripePosition = 0x004F0100,
    kStripeIntensity = 0x004F0101,
    kStripeAngle = 0x004F0102,
    kStripeColor = 0x004F0103,
    kStripeSoftness = 0x004F0105,
    kRayWidth = 0x004F0106,
    kRayShape = 0x004F0107,
    kRayCounts = 0x004F0108,
    kMix = 0x004F010D,
    k16x9 = 0x004F010E,
    kFlareOn = 0x004F010F,
    kRayOn = 0x004F0110,
    kPolygonOn = 0x004F0111,
    kDiscsOn = 0x004F0113,
    kDrawRing = 0x004F0114,
    kStripeOn = 0x004F0115,
    kHollowOn = 0x004F0117,
    kFogOn = 0x004F0119
};

// The first component is alpha, so this is opaque black and (0, 9, 9, 9) is a fully transparent
// dark grey.
const Pix32 kBlack(255, 0, 0, 0);
const Pix32 kWhite(255, 255, 255, 255);

// Fixture that renders one parameter set at a time. A test fills fKeys, calls Render, then
// inspects either the returned pixels or the renderer kept in fRenderer.
class LensFlareTest : public GLRendererTest {
protected:
    // Establishes a neutral base: full intensity, pivot and light both at the frame centre, white
    // colours. No element is switched on here, so each test lights only the elements it turns on
    // itself.
    void SetUp() override {
        GLRendererTest::SetUp();
        Set(kGlobalIntensity, 100.0f);
        Set(kGlobalScale, 1.0f);
        Set(kPivotX, 0.5f);
        Set(kPivotY, 0.5f);
        Set(kLightX, 0.5f);
        Set(kLightY, 0.5f);
        SetColor(kFlareColor, kWhite);
        SetColor(kRayColor, kWhite);
        SetColor(kRingColor, kWhite);
        SetColor(kStripeColor, kWhite);
        SetColor(kPolygonColor, kWhite);
    }
    // Stores an unsigned 1, while other tests pass 1.0f to Set for switches such as kDrawRing and
    // k16x9. Erasing the key turns an element off again.
    void On(uint32_t id) { fKeys.fValues[id] = ParameterValue(1u); }
    // Renders onto a black opaque source; the renderer stays for a look.
    PixWorld Render(SInt32 w = 96, SInt32 h = 64) {
        const PixWorld source = Frame(w, h, kBlack);
        // Starts from a value that differs from the source, so pixels the render fails to write
        // keep their 9s instead of passing for black background.
        PixWorld out = Frame(w, h, Pix32(0, 9, 9, 9));
        // Element counts are already fixed when the constructor returns, so parameters must be set
        // before this call. That is why each render gets a new renderer.
        fRenderer.reset(new GLLensFlareRenderer(&fHost, fKeys, out));
        fRenderer->SetUseBackGroundMap(false);
        fRenderer->Render(source, out, source);
        return out;
    }
    // Null until the first Render and replaced by each later one, so results have to be read
    // before rendering again.
    std::unique_ptr<GLLensFlareRenderer> fRenderer;
};

// A point maps to (x - 0.5, (0.5 - y) * H / W), which flips y to point up. The axis is the mapped
// light minus the mapped pivot, with z fixed at 1. In the last case the pivot is (-0.5, 1/3) and
// the light (0.5, -1/3), giving (1, -2/3, 1). The z of 1 keeps the axis from being a zero vector
// when light and pivot coincide, as in the first two cases.
TEST_F(LensFlareTest, PointsMapOntoTheFlareAxis) {
    struct Case {
        float pivotX, pivotY, lightX, lightY;
        p3f pivot, axis;
    };
    // 96 x 64: a point's y is scaled by H / W = 2 / 3.
    const Case cases[] = {
        {0.3f, 0.7f, 0.3f, 0.7f, p3f(-0.2f, -0.2f * 2 / 3.0f, 0.0f), p3f(0.0f, 0.0f, 1.0f)},
        {0.5f, 0.5f, 0.5f, 0.5f, p3f(0.0f, 0.0f, 0.0f), p3f(0.0f, 0.0f, 1.0f)},
        {0.5f, 0.5f, 0.0f, 0.0f, p3f(0.0f, 0.0f, 0.0f), p3f(-0.5f, 0.5f * 2 / 3.0f, 1.0f)},
        {0.0f, 0.0f, 1.0f, 1.0f, p3f(-0.5f, 1 / 3.0f, 0.0f), p3f(1.0f, -2 / 3.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        Set(kPivotX, c.pivotX);
        Set(kPivotY, c.pivotY);
        Set(kLightX, c.lightX);
        Set(kLightY, c.lightY);
        Render();
        const p3f& p = fRenderer->Pivot();
        const p3f& a = fRenderer->FlareAxis();
        EXPECT_NEAR(c.pivot.x, p.x, 1e-6) << c.lightX << "," << c.lightY;
        EXPECT_NEAR(c.pivot.y, p.y, 1e-6) << c.lightX << "," << c.lightY;
        EXPECT_EQ(0.0f, p.z);
        EXPECT_NEAR(c.axis.x, a.x, 1e-6) << c.lightX << "," << c.lightY;
        EXPECT_NEAR(c.axis.y, a.y, 1e-6) << c.lightX << "," << c.lightY;
        EXPECT_EQ(1.0f, a.z);
    }
}

TEST_F(LensFlareTest, FrameFactors) {
    struct Case {
        bool wide, fields;
        float pixelAspect, intensity, mix;
        float aspectScale, fieldScale, intensityFactor;
    };
    // The rows follow three formulas: aspect scale is 2 for wide or 1 otherwise, divided by the
    // pixel aspect; field scale is 0.5 with field rendering; the intensity factor is intensity /
    // 100 * (1 - mix / 100). The third row gives 2 / 2 = 1, then 0.5, then 0.5 * 0.5 = 0.25.
    const Case cases[] = {
        {false, false, 1.0f, 100, 0, 1.0f, 1.0f, 1.0f},
        {true, false, 1.0f, 100, 100, 2.0f, 1.0f, 0.0f},
        {true, true, 2.0f, 50, 50, 1.0f, 0.5f, 0.25f},
        {false, false, 0.9f, 80, 0, 1.0f / 0.9f, 1.0f, 0.8f},
    };
    for (const Case& c : cases) {
        Set(k16x9, c.wide ? 1.0f : 0.0f);
        fHost.fFieldRendering = c.fields;
        fHost.fPixelAspect = c.pixelAspect;
        Set(kGlobalIntensity, c.intensity);
        Set(kMix, c.mix);
        Set(kFlareIntensity, 50.0f);
        Set(kStripeIntensity, 30.0f);
        Render();
        EXPECT_FLOAT_EQ(c.aspectScale, fRenderer->AspectScale());
        EXPECT_FLOAT_EQ(c.fieldScale, fRenderer->FieldScale());
        EXPECT_FLOAT_EQ(c.intensityFactor, fRenderer->IntensityFactor());
        // Each element's percentage is multiplied by the frame's factor: in the third row a flare
        // intensity of 50 becomes 0.25 * 0.5 = 0.125.
        EXPECT_FLOAT_EQ(c.intensityFactor * 0.5f, fRenderer->GetFlareInfo().fFlareIntensity);
        EXPECT_FLOAT_EQ(0.3f * c.intensityFactor, fRenderer->GetFlareInfo().fStripeIntensity);
    }
}

// Counts are clamped at zero and cut to whole numbers, so 5.7 polygons become 5. They are checked
// straight after construction, without a render.
TEST_F(LensFlareTest, CountsFollowTheirSwitches) {
    Set(kPolygonCounts, 5.7f);
    Set(kDiscCounts, -4.0f);
    Set(kHollowCounts, 3.0f);
    Set(kRayCounts, 6.0f);
    On(kPolygonOn);
    On(kDiscsOn);
    On(kRayOn);
    PixWorld out = Frame(8, 8, kBlack);
    {
        GLLensFlareRenderer r(&fHost, fKeys, out);
        EXPECT_EQ(5, r.PolygonCount());
        EXPECT_EQ(0, r.DiscCount());   // a corrupt negative count
        EXPECT_EQ(0, r.HollowCount()); // switched off
        EXPECT_EQ(0, r.RayCount());    // the rays need the flare too
        // The maximum over the kinds, not their sum: one set of lists, here 5 entries long, serves
        // every kind in turn.
        EXPECT_EQ(5, r.MaxElementCount());
        EXPECT_EQ(5u, r.Sizes().size());
    }
    // With the flare on, the 6 rays count and overtake the 5 polygons as the largest kind, so the
    // maximum rises to 6.
    On(kFlareOn);
    GLLensFlareRenderer r(&fHost, fKeys, out);
    EXPECT_EQ(6, r.RayCount());
    EXPECT_EQ(6, r.MaxElementCount());
}

// Hollow discs seed 6000 for intensities, 6120 for sizes and positions.
TEST_F(LensFlareTest, HollowDiscListsComeFromTheirSeeds) {
    On(kHollowOn);
    Set(kHollowCounts, 3.0f);
    Set(kHollowIntensity, 80.0f);
    Set(kHollowIntensityVariance, 50.0f);
    Set(kHollowScale, 2.0f);
    Set(kHollowScaleVariance, 40.0f);
    Set(kHollowPosition, 0.25f);
    Set(kGlobalScale, 1.5f);
    Render();
    // Two independent generators: one draw per disc for the intensity, two per disc from the
    // other, size first and then position. Changing the number or order of draws in the renderer
    // would shift every later value.
    Lcg intensity(6000), scale(6120);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(std::fabs((intensity.Signed() * 0.5f + 1.0f) * (1.0f * 80.0f * 0.01f)),
                        fRenderer->Intensities()[size_t(i)]);
        // Variance is a percentage around the base size: 40 gives the 0.4 swing, and the base is
        // 1.5 * 2.0 * 0.2 = 0.6. A draw of 0.5 would give 0.6 * 1.2 = 0.72.
        EXPECT_FLOAT_EQ((scale.Signed() * 0.4f + 1.0f) * (1.5f * 2.0f * 0.2f),
                        fRenderer->Sizes()[size_t(i)]);
        // The second draw of the pair is added to the position parameter unscaled, because no
        // position variance applies here.
        EXPECT_FLOAT_EQ(scale.Signed() + 0.25f, fRenderer->Positions()[size_t(i)]);
    }
}

// A variance above 100 turns some intensities negative: polygons keep the
// sign, discs take the absolute value.
TEST_F(LensFlareTest, PolygonsKeepTheSignOfTheirIntensities) {
    // With a variance of 300 an intensity is draw * 3 + 1, which is negative for draws below -1/3.
    Set(kPolygonCounts, 20.0f);
    Set(kPolygonIntensity, 100.0f);
    Set(kPolygonIntensityVariance, 300.0f);
    Set(kDiscCounts, 20.0f);
    Set(kDiscIntensity, 100.0f);
    Set(kDiscIntensityVariance, 300.0f);
    On(kPolygonOn);
    Render();
    Lcg polygons(0);
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(polygons.Signed() * 3.0f + 1.0f, fRenderer->Intensities()[size_t(i)]);
    // Makes sure the seed really yields a negative value among the 20; without one, the loop above
    // could not tell a kept sign from an absolute value.
    EXPECT_LT(*std::min_element(fRenderer->Intensities().begin(), fRenderer->Intensities().end()),
              0.0f);

    // The intensity list is shared between the kinds, so polygons must be off for it to hold the
    // discs' values after the render.
    fKeys.fValues.erase(kPolygonOn);
    On(kDiscsOn);
    Render();
    Lcg discs(4000);
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(std::fabs(discs.Signed() * 3.0f + 1.0f),
                        fRenderer->Intensities()[size_t(i)]);
}

TEST_F(LensFlareTest, PolygonShapePicksTheTexture) {
    On(kPolygonOn);
    Set(kPolygonCounts, 1.0f);
    Set(kPolygonIntensity, 100.0f);
    Set(kPolygonScale, 2.0f);
    for (const auto& shape : {std::pair<float, uint32_t>{0.0f, 13}, {1.0f, 12}}) {
        Set(kPolygonShape, shape.first);
        const PixWorld out = Render();
        // Stops the test before the dereferences below if the render left no texture in the
        // material.
        ASSERT_TRUE(FlareMaterial().fPreviewTexture.valid());
        EXPECT_EQ(shape.second, FlareMaterial().fPreviewTexture->ID());
        EXPECT_EQ(0u, FlareMaterial().fPreviewTexture->TimeID());
        EXPECT_GT(TotalLight(out), 0) << shape.first;
    }
}

// Four straight rays from the centre point up, left, down and right, then
// turned by the rotation.
TEST_F(LensFlareTest, FourRaysAtRightAngles) {
    // Four rays lie 90 degrees apart, the first pointing up. Each is sampled 12 pixels from the
    // centre, and the direction halfway to the next ray must be completely black. The square frame
    // keeps angles undistorted.
    On(kFlareOn);
    On(kRayOn);
    Set(kRayCounts, 4.0f);
    Set(kRayIntensity, 400.0f);
    Set(kRayScale, 2.0f);
    Set(kRayWidth, 6.0f);
    Set(kRayPosition, 1.0f);
    const double pi = 3.14159265358979;
    for (float rotation : {0.0f, 30.0f}) {
        Set(kRayRotation, rotation);
        const PixWorld out = Render(96, 96);
        auto light = [&](double degrees, double r) {
            const double a = degrees * pi / 180.0;
            // Counter-clockwise in the bottom-up frame: up is -y here.
            const int x = int(48 + r * std::cos(a)), y = int(48 - r * std::sin(a));
            // PixelPtr takes the row first. For 90 degrees and r = 12 the sample is column 48, row
            // 36.
            return Light(*out.PixelPtr(y, x));
        };
        for (int k = 0; k < 4; ++k) {
            // The rotation turns clockwise, as the matrices of m33f::angle do.
            const double on = 90.0 * k + 90.0 - rotation, off = on + 45.0;
            EXPECT_GT(light(on, 12), 30) << rotation << " " << on;
            EXPECT_EQ(0, light(off, 12)) << rotation << " " << off;
        }
    }
}

// A tapered ray starts at its centre, where its picture is brightest.
TEST_F(LensFlareTest, TaperRayDarkensAwayFromItsCentre) {
    // Samples 6, 20 and 40 pixels above the centre, on rows 42, 28 and 8, must get strictly
    // darker.
    On(kFlareOn);
    On(kRayOn);
    Set(kRayShape, 1.0f);
    Set(kRayCounts, 1.0f);
    Set(kRayIntensity, 400.0f);
    Set(kRayScale, 2.0f);
    Set(kRayWidth, 1.0f);
    Set(kRayPosition, 1.0f);
    const PixWorld out = Render(96, 96);
    // The ray points up from the centre (48, 48); its picture's bottom row
    // is at the centre.
    const int nearLight = Light(*out.PixelPtr(48 - 6, 48));
    EXPECT_GT(nearLight, 30);
    EXPECT_GT(nearLight, Light(*out.PixelPtr(48 - 20, 48)));
    EXPECT_GT(Light(*out.PixelPtr(48 - 20, 48)), Light(*out.PixelPtr(48 - 40, 48)));
    // Nothing may be lit behind the ray's start. The check begins 12 rows below the centre,
    // leaving the rows right around it untested.
    for (SInt32 y = 60; y < 96; ++y)
        EXPECT_EQ(0, Light(*out.PixelPtr(y, 48))) << y;
}

TEST_F(LensFlareTest, RingAndFogFollowTheirOwnSwitches) {
    On(kFlareOn);
    Set(kRingIntensity, 100.0f);
    Set(kRingRadius, 3.0f);
    Set(kFogIntensity, 30.0f);
    Set(kFogScale, 2.0f);
    Set(kFlarePosition, 1.0f);
    // No flare intensity: the main flare has size 0.
    for (int ring = 0; ring < 2; ++ring)
        for (int fog = 0; fog < 2; ++fog) {
            // A switch stored as 0 must count as off, just like a missing one. The pass with both
            // at 0 also proves that the flare switch alone draws nothing.
            Set(kDrawRing, float(ring));
            Set(kFogOn, float(fog));
            EXPECT_EQ(ring || fog, TotalLight(Render()) > 0) << ring << fog;
        }
}

TEST_F(LensFlareTest, StripeBrightensAndGrowsWithItsIntensity) {
    On(kStripeOn);
    Set(kStripeLength, 0.15f);
    Set(kStripeSoftness, 0.05f);
    Set(kStripeAngle, 90.0f);
    Set(kStripePosition, 1.0f);
    Set(kStripeIntensity, 0.0f);
    EXPECT_EQ(0, TotalLight(Render(128, 64)));
    Set(kStripeIntensity, 60.0f);
    const auto short_ = LitExtent(Render(128, 64), 30);
    Set(kStripeIntensity, 100.0f);
    const auto long_ = LitExtent(Render(128, 64), 30);
    // A width of 0 would let the next check pass for any lit stripe at all.
    ASSERT_GT(short_.Width(), 0);
    // The lit width has to more than double although the intensity rises only by a factor of 100 /
    // 60, about 1.67.
    EXPECT_GT(long_.Width(), 2 * short_.Width());
}

TEST_F(LensFlareTest, MainFlareSitsOnTheLight) {
    On(kFlareOn);
    Set(kFlareIntensity, 100.0f);
    Set(kFlareScale, 0.2f);
    Set(kLightX, 0.8f);
    Set(kLightY, 0.2f);
    const PixWorld out = Render(96, 64);
    int best = 0;
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 96; ++x)
            best = std::max(best, Light(*out.PixelPtr(y, x)));
    // On an all-black frame every pixel would tie at 0, and the average below would merely yield
    // the frame centre.
    ASSERT_GT(best, 0);
    // The brightest pixels may saturate: their middle.
    double sx = 0, sy = 0, n = 0;
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 96; ++x)
            if (Light(*out.PixelPtr(y, x)) == best) {
                // Sums pixel centres, hence the 0.5, so the mean compares directly with the light
                // at 0.8 * 96 = 76.8 across and 0.2 * 64 = 12.8 down from the top.
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    EXPECT_NEAR(0.8 * 96, sx / n, 2.0);
    EXPECT_NEAR(0.2 * 64, sy / n, 2.0);
}

// Element textures are found again by kind and key: a second identical
// render uploads none, a new stripe intensity only the stripe.
TEST_F(LensFlareTest, CachedElementTexturesAreUploadedOnce) {
    On(kFlareOn);
    On(kRayOn);
    On(kStripeOn);
    On(kPolygonOn);
    Set(kDrawRing, 1.0f);
    Set(kRayCounts, 3.0f);
    Set(kPolygonCounts, 2.0f);
    Set(kStripeIntensity, 50.0f);
    Render(32, 32);
    // The counter is shared by all renderers, so the test compares against this snapshot rather
    // than an absolute number. The first render has filled the cache by now.
    const unsigned long first = RS3dHardwareManager::CacheUploads();
    Render(32, 32);
    // The second render used a new renderer object, so the textures must outlive the one that
    // uploaded them.
    EXPECT_EQ(first, RS3dHardwareManager::CacheUploads());
    Set(kStripeIntensity, 70.0f);
    Render(32, 32);
    EXPECT_EQ(first + 1, RS3dHardwareManager::CacheUploads());
    // The stripe's key has two entries, the second being its intensity as a fraction, 70 / 100. A
    // changed intensity therefore misses the cache and costs exactly one upload.
    EXPECT_EQ(2, fRenderer->ElementKey(16).size());
    EXPECT_FLOAT_EQ(0.7f, fRenderer->ElementKey(16)[1].GetFloat());
}

// A keyframe that fails while the render level is open.
class FailingKeyFrame : public StoredKeyFrame {
public:
    // Throws only for the ring intensity and forwards every other id, so the failure strikes only
    // when the ring's values are read.
    ParameterValue GetParamValue(uint32_t id) override {
        if (id == kRingIntensity)
            throw std::bad_alloc();
        return StoredKeyFrame::GetParamValue(id);
    }
};

TEST_F(LensFlareTest, AFailedRenderLeavesNoLevelOpen) {
    FailingKeyFrame keys;
    keys.fValues = fKeys.fValues;
    // The flare and the ring must both be on, or the render might never ask for the throwing id.
    keys.fValues[kFlareOn] = ParameterValue(1u);
    keys.fValues[kDrawRing] = ParameterValue(1u);
    const PixWorld source = Frame(16, 16, kBlack);
    PixWorld out = Frame(16, 16, kBlack);
    // Construction stands outside EXPECT_THROW, so the ring intensity must not be read until
    // Render runs.
    GLLensFlareRenderer renderer(&fHost, keys, out);
    renderer.SetUseBackGroundMap(false);
    EXPECT_THROW(renderer.Render(source, out, source), std::bad_alloc);
    // The off-screen state is queried on the class, not on a renderer, so a level left open would
    // carry over into later renders.
    EXPECT_FALSE(RenderSystem3d::RenderingOffScreen());
    // The next render works.
    Render(16, 16);
    EXPECT_FALSE(RenderSystem3d::RenderingOffScreen());
}

} // namespace
