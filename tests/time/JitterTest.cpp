// The jitter effect's generator, its mode tables and its renderer's paths
// that the rendered frames do not show.
#include "JitterFilter.h"
#include "TestHost.h"

#include "render/time/TemporalNoise.h"
#include "image/Matrix4.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zkt;
using namespace zkt::JitterFilterNS;

// A generator with one set of targets, set up once as the render does.
JitterGenerator Generator(JitterSettings s, std::initializer_list<JitterDestination> targets) {
    // Slots without a target keep their default destination, and Setup gets the whole array
    // whatever the count. The array has three slots and the loop has no bound, so a caller must
    // pass at most three targets.
    JitterDestination t[3];
    int k = 0;
    for (const JitterDestination& d : targets)
        t[k++] = d;
    JitterGenerator g;
    g.Setup(s, t, 3, nullptr, 0, false);
    return g;
}

// Master and timing are assigned after the decode, so nothing the decode writes can replace them.
JitterSettings Shape(long choice, float master = 1.0f) {
    JitterSettings s;
    DecodeJitterShape(choice, &s);
    s.master = master;
    s.timing = 2;
    return s;
}

// These are choices for DecodeJitterShape. At master 1 the constant shape evaluates to 1, so a
// target's amount can be read straight from the expected results.
constexpr long kConstant = 5, kNoiseJumps = 1, kSmoothNoise = 3;

// With source and destination of the same size these values make the identity transform, which
// lets tests spot any change a generator makes.
JitterValues Centred() {
    JitterValues v;
    v.position = Vector2(0.5f, 0.5f);
    v.pivot = Vector2(0.5f, 0.5f);
    return v;
}

// Compares exactly, not within a tolerance, since a generator that contributes nothing must leave
// the values untouched. Opacity is not compared.
void ExpectSameGeometry(const JitterValues& a, const JitterValues& b) {
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.pivot, b.pivot);
    EXPECT_EQ(a.scaleX, b.scaleX);
    EXPECT_EQ(a.scaleY, b.scaleY);
    EXPECT_EQ(a.rotate, b.rotate);
    EXPECT_EQ(a.tumble, b.tumble);
    EXPECT_EQ(a.spin, b.spin);
    EXPECT_EQ(a.positionZ, b.positionZ);
    EXPECT_EQ(a.pivotZ, b.pivotZ);
}

// Two ways to be silent are held to the same result: shape choice 0, and a working shape whose
// master is 0.
TEST(JitterGenerator, DisabledOrZeroContributesNothing) {
    const JitterMotion motion{0.1f, 0.2f, 0.3f, 4, 5, 6};
    const JitterDestination all[] = {{kJitterToPositionX, 0.5f}, {7, 1.0f}, {kJitterToScale, 2}};
    JitterGenerator off = Generator(Shape(0), {all[0], all[1], all[2]});
    off.Evaluate(3, 0.1f);
    // Master 0: the value is exactly 0, "Motion" included.
    JitterGenerator still = Generator(Shape(kConstant, 0), {all[0], all[1], all[2]});
    still.Evaluate(3, 0.1f);
    EXPECT_EQ(0.0f, still.GetValue());
    for (const JitterGenerator* g : {&off, &still}) {
        EXPECT_EQ(0.0f, g->GetDestinationValue(kJitterToPositionX));
        EXPECT_FALSE(g->UsesMotion());
        JitterValues v = Centred();
        // The motion is nonzero and switched on here, and code 7 is a target that would use it, so
        // unchanged values show that the generator itself held it back.
        g->ApplyToValues(v, motion, true);
        ExpectSameGeometry(Centred(), v);
    }
}

// The constant shape gives 1, so two targets on one destination simply sum: 36 + 72 = 108 degrees.
TEST(JitterGenerator, DestinationsAddUpAndMotionMovesAlongAndAcross) {
    const JitterMotion motion{0.1f, 0.2f, 0.3f, 4, 5, 6};
    JitterGenerator g =
        Generator(Shape(kConstant), {{kJitterToRotation, 36}, {kJitterToRotation, 72}, {8, 0.5f}});
    g.Evaluate(0, 0);
    EXPECT_TRUE(g.UsesMotion());
    JitterValues v = Centred();
    g.ApplyToValues(v, motion, true);
    EXPECT_FLOAT_EQ(108.0f, v.rotate);
    // "XY Wobble" runs across the motion: x by its y, y against its x.
    EXPECT_FLOAT_EQ(0.5f + 0.5f * 0.2f, v.position.x);
    EXPECT_FLOAT_EQ(0.5f - 0.5f * 0.1f, v.position.y);
    // The same generator with the last argument false must ignore the motion, so the position
    // stays at 0.5 although code 8 is still a target.
    JitterValues without = Centred();
    g.ApplyToValues(without, motion, false);
    EXPECT_EQ(Vector2(0.5f, 0.5f), without.position);

    // Code 7 follows the motion: x gains 2 * 0.1 and z becomes 2 * 0.3. Code 12 takes over the
    // motion's angles at amount 1, giving tumble 4 and rotate 6. The scale target takes X from 1
    // to 2 and leaves Y at 1.
    JitterGenerator m = Generator(Shape(kConstant), {{7, 2}, {12, 1}, {kJitterToScaleX, 1}});
    m.Evaluate(0, 0);
    JitterValues w = Centred();
    m.ApplyToValues(w, motion, true);
    EXPECT_FLOAT_EQ(0.5f + 2 * 0.1f, w.position.x);
    EXPECT_FLOAT_EQ(0.3f * 2, w.positionZ);
    EXPECT_FLOAT_EQ(4, w.tumble);
    EXPECT_FLOAT_EQ(6, w.rotate);
    EXPECT_FLOAT_EQ(2, w.scaleX);
    EXPECT_FLOAT_EQ(1, w.scaleY);
}

TEST(JitterGenerator, DestinationFactors) {
    // Rows pair a destination code with its factor. The comparison is exact, so a factor has to be
    // the very float written here.
    const struct {
        UInt8 code;
        float factor;
    } kTable[] = {{0, 1.0f},   {1, 0.01f},  {6, 0.02f},  {7, 0.1f},   {8, 0.1f},
                  {11, 3.6f},  {12, 3.0f},  {15, 0.01f}, {16, 1.0f},  {17, 2.56f},
                  {19, 2.55f}, {23, 2.56f}, {31, 2.55f}, {32, 0.01f}, {35, 0.01f}};
    for (const auto& row : kTable)
        EXPECT_EQ(row.factor, JitterGenerator::DestinationFactor(row.code)) << int(row.code);
}

TEST(JitterGenerator, NoiseBetweenFramesInterpolates) {
    // The expected values are rebuilt from a separate TemporalNoise with the same seed. Frames 3
    // and 4 less the offset of 2 read the noise at 1 and 2, and the master halves both; at 3.3
    // frames the result is 0.7 of the first plus 0.3 of the second.
    JitterSettings s = Shape(kSmoothNoise, 0.5f);
    s.seed = 7;
    s.frameOffset = 2;
    JitterGenerator g = Generator(s, {{kJitterToPositionX, 1}});
    TemporalNoise noise;
    noise.Setup(7, kNoiseSmooth, 2, 1);
    // 30 frames a second: 0.1 s is frame 3; 0.11 s is 3.3 frames.
    const float a = noise.Value(3 - 2) * 0.5f, b = noise.Value(4 - 2) * 0.5f;
    const float f = 0.11f * 30.0f, w = f - 3;
    EXPECT_FLOAT_EQ((1 - w) * a + w * b, g.ValueAtTime(0.11f, 30));
    EXPECT_FLOAT_EQ(a, g.ValueAtTime(0.1f, 30));
    // On a whole frame, asking by time must agree exactly with evaluating that frame: 0.1 s at 30
    // frames a second is frame 3.
    JitterGenerator jumps = Generator(Shape(kNoiseJumps), {{kJitterToPositionX, 1}});
    EXPECT_EQ(jumps.Evaluate(3, 0.1f), jumps.ValueAtTime(0.1f, 30));
}

TEST(JitterGenerator, AHigherJitterModulatesALowerOne) {
    // As the driver runs them: reset, then jitter 3, 2, 1, each modulating
    // after its own value.
    JitterGenerator makers[3];
    JitterDestination none[3];
    makers[0].Setup(Shape(kConstant), none, 3, nullptr, 0, false);
    JitterDestination scale1[3] = {{kJitterToJitter1Scale, 0.5f}};
    makers[1].Setup(Shape(kConstant), scale1, 3, nullptr, 1, false);
    JitterDestination add2[3] = {{kJitterToJitter2Add, 0.25f}};
    makers[2].Setup(Shape(kConstant), add2, 3, nullptr, 2, false);
    for (JitterGenerator& m : makers)
        m.ResetModulation();
    // Counting down matters: a generator must receive its modulation before it evaluates. The
    // third adds 0.25 to the second, making it 1.25, and that modulated value, not the plain 1,
    // then scales the first by 0.5 to 0.625.
    for (int j = 2; j >= 0; --j) {
        makers[j].Evaluate(0, 0);
        makers[j].ModulateJitters(makers);
    }
    EXPECT_FLOAT_EQ(1.25f, makers[1].GetValue());
    EXPECT_FLOAT_EQ(1.25f * 0.5f, makers[0].GetValue());
}

TEST(JitterGenerator, ColourOffsetsStayInTheChannel) {
    // The offsets push a full red further up and a green of 10 far below zero, so both ends of the
    // clamp are met. Code 21 has no target, so blue must stay as it was, and alpha is left alone.
    JitterGenerator g = Generator(Shape(kConstant, 1), {{19, 2.55f * 50}, {20, -2.55f * 50}});
    g.Evaluate(0, 0);
    EnginePixel colour;
    colour.alpha = 7;
    colour.red = kEngineChannelMax;
    colour.green = 10;
    colour.blue = 10;
    g.AddToColor(colour, 19, 20, 21);
    EXPECT_EQ(kEngineChannelMax, colour.red);
    EXPECT_EQ(0, colour.green);
    EXPECT_EQ(10, colour.blue);
    EXPECT_EQ(7, colour.alpha);
}

TEST(JitterModes, CurveViewAndInsertChoices) {
    // Choices 1 to 3 show their curve at quality 1 but give 0 at quality 2, while 4 and 5 give
    // modes 1 and 2 even there. Choices outside the list, such as 7 and -1, give 0.
    const struct {
        long choice;
        RenderQuality quality;
        UInt8 mode;
    } kCurves[] = {{0, 1, 0}, {1, 2, 0}, {3, 2, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3},
                   {4, 2, 1}, {5, 2, 2}, {6, 1, 3}, {7, 1, 0}, {-1, 1, 0}};
    for (const auto& row : kCurves)
        EXPECT_EQ(row.mode, CurveViewMode(row.choice, row.quality))
            << row.choice << " at quality " << int(row.quality);
    // Indexed by choice; the modes skip 1, 3 and 8. Choices 0 and 1 both give mode 0 and differ
    // only in the enabled flag. Choices 14 and 15 lie past the table and must come back disabled
    // with mode 0.
    const UInt8 kModes[] = {0, 0, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    for (UInt8 choice = 0; choice < 16; ++choice) {
        // Starting at 99, which no row expects, exposes an output that was never written.
        UInt8 mode = 99, enabled = 99;
        InsertChoiceToOperation(choice, &mode, &enabled);
        EXPECT_EQ(choice > 0 && choice < 14 ? 1 : 0, enabled) << int(choice);
        EXPECT_EQ(choice < 14 ? kModes[choice] : 0, mode) << int(choice);
    }
}

TEST(JitterModes, AdaptiveSampleCounts) {
    // The count shrinks with the distance against a limit of 50: 16 samples over 10 give 3.2, cut
    // to 3, and 8 over 49 give 7.84, cut to 7. It does not fall below 2, as 4 samples over 1 show.
    // At the limit or beyond, the full count stays.
    const struct {
        long samples;
        float distance;
        long count;
        bool adaptive;
    } kRows[] = {{16, 10, 3, true}, {16, 60, 16, false}, {16, 50, 16, false},
                 {4, 1, 2, true},   {2, 40, 2, false},   {8, 49, 7, true}};
    for (const auto& row : kRows) {
        // Starts true so that the rows expecting false show the function clearing it.
        bool adaptive = true;
        EXPECT_EQ(row.count, AdaptiveSampleCount(row.samples, row.distance, 50, adaptive))
            << row.samples << " samples over " << row.distance;
        EXPECT_EQ(row.adaptive, adaptive);
    }
}

// Both worlds are 4 rows by 6 columns, and pixels are addressed row first.
class JitterRendererTest : public ::testing::Test {
protected:
    TestHost host;
    PixWorld source{ShortRect(0, 0, 4, 6)};
    PixWorld destination{ShortRect(0, 0, 4, 6)};

    void SetUp() override {
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 6; ++x) {
                EnginePixel* p = &pixtest::WritablePixel(source, y, x);
                p->alpha = kEngineChannelMax;
                // Red differs between all pixels, so a copy shifted by a row or column would be
                // noticed.
                p->red = EngineChannel(10 * x + y);
                p->green = EngineChannel(3 * y);
                p->blue = EngineChannel(x);
            }
    }
};

TEST_F(JitterRendererTest, IdentityCopiesAndOpacityAtOrBelowZeroWritesNothing) {
    JitterValues v = Centred();
    // Above the range on purpose: the renderer must hold it at 100, and the draw must still count
    // as a plain copy.
    v.opacity = 250;
    JitterRenderer copy(&host, v);
    EXPECT_FALSE(copy.TransformNeeded());
    EXPECT_FALSE(copy.Draw(source, destination));
    EXPECT_EQ(100.0f, copy.GetValues().opacity);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            EXPECT_EQ(source.PixelPtr(y, x)->red, destination.PixelPtr(y, x)->red);
    for (float opacity : {0.0f, -5.0f}) {
        // Draw returns false both after a plain copy and after writing nothing, so only these
        // marker values, still in place afterwards, tell the two apart.
        EnginePixel poison;
        poison.alpha = 3;
        poison.red = poison.green = poison.blue = 5;
        destination.Fill(poison);
        v.opacity = opacity;
        JitterRenderer none(&host, v);
        EXPECT_FALSE(none.Draw(source, destination));
        EXPECT_EQ(3, destination.PixelPtr(2, 2)->alpha);
        EXPECT_EQ(5, destination.PixelPtr(2, 2)->red);
    }
}

TEST_F(JitterRendererTest, OneSampleForcesTheTransformWithoutBlur) {
    // The values are the identity, so the sample count alone makes the transform needed. Blur
    // takes more than one sample, and a request for 40 is cut to kMaxSamples.
    JitterRenderer r(&host, Centred());
    r.SetMotionBlur(1, 3, 4);
    EXPECT_TRUE(r.TransformNeeded());
    EXPECT_FALSE(r.MotionBlurOn());
    r.SetMotionBlur(40, 3, 4);
    EXPECT_EQ(JitterRenderer::kMaxSamples, r.GetSampleCount());
    EXPECT_TRUE(r.MotionBlurOn());
}

TEST_F(JitterRendererTest, CornersCentreTheSourceAndFieldsDoubleHeights) {
    JitterRenderer r(&host, Centred());
    // Ten wide and eight high, so the 6 by 4 source sits centred with 2 pixels on each side: x
    // from 2 to 8, y from 2 to 6.
    PixWorld wide(ShortRect(0, 0, 8, 10));
    EXPECT_EQ(0.0f, r.MotionDistance(source, wide, Centred()));
    Matrix4 matrix(&host);
    Vector2 corners[4];
    r.ComputeGeometry(source, wide, Centred(), matrix, corners);
    EXPECT_NEAR(2, corners[0].x, 1e-3);
    EXPECT_NEAR(2, corners[0].y, 1e-3);
    EXPECT_NEAR(8, corners[2].x, 1e-3);
    EXPECT_NEAR(6, corners[2].y, 1e-3);
    // A field render's transform maps frame lines onto field lines: the
    // doubled heights land where a frame render's do.
    host.fFieldRendering = true;
    Matrix4 fieldMatrix(&host);
    r.ComputeGeometry(source, wide, Centred(), fieldMatrix, corners);
    EXPECT_NEAR(2, corners[0].y, 1e-3);
    EXPECT_NEAR(6, corners[2].y, 1e-3);
    JitterValues moved = Centred();
    // Positions are fractions of the destination: 0.1 of its width of 10 is a distance of 1 pixel.
    moved.position.x += 0.1f;
    // The renderer was built on this host, so the field flag has to be off again before a frame
    // render's distance is measured.
    host.fFieldRendering = false;
    EXPECT_NEAR(1.0f, r.MotionDistance(source, wide, moved), 1e-3);
}

} // namespace
