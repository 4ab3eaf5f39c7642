// The outline's settings follow the key frame and the render's downsampling:
// every radius, width and distance is scaled by the source width over the
// host's full-resolution width, a host without one rendering at full size.
#include "EdgeOutline.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"

#include "image/PixWorld.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zkt;

// One render size and the results it must give. The source in the test is 16 pixels wide, so scale
// is 16 / fullWidth, or 1 where fullWidth is zero or negative.
struct Scaling {
    const char* name;
    float fullWidth; // the host's answer
    float distance;  // "Stroke Distance"
    float scale;     // expected factor
    // The scaled distance rounded to a whole number, halves away from zero: 5 * 0.5 = 2.5 gives 3,
    // -2.5 gives -3, and 7 * 0.25 = 1.75 gives 2.
    float offset;    // expected stroke offset
};

const Scaling kScalings[] = {
    {"FullSize", 16.0f, 5.0f, 1.0f, 5.0f},
    {"HalfSizeRoundsHalvesAway", 32.0f, 5.0f, 0.5f, 3.0f},
    {"HalfSizeNegative", 32.0f, -5.0f, 0.5f, -3.0f},
    {"QuarterSize", 64.0f, 7.0f, 0.25f, 2.0f},
    {"NoFullWidthRendersAtFullSize", 0.0f, -5.0f, 1.0f, -5.0f},
    {"NegativeFullWidthRendersAtFullSize", -16.0f, 2.5f, 1.0f, 3.0f},
};

class OutlineScaling : public ::testing::TestWithParam<Scaling> {};

// A key frame shared by the tests below. They call SetParam or SetOption again on the result to
// replace a value; the flicker option is left unset here.
StoredKeyFrame Settings(float distance) {
    StoredKeyFrame keys;
    keys.SetParam(kOutlineDistanceID, distance);
    keys.SetParam(kOutlineMinWidthID, 3.0f);
    keys.SetParam(kOutlineMaxWidthID, 8.0f);
    keys.SetParam(kOutlinePreBlurID, 4.0f);
    keys.SetParam(kOutlinePostBlurID, 6.0f);
    keys.SetParam(kOutlineIntensityID, 50.0f);
    keys.SetParam(kOutlineThresholdID, 127.9f);
    keys.SetParam(kOutlineApplyMixID, 50.0f);
    keys.SetParam(kOutlineAmbientID, 20.0f);
    keys.SetParam(kOutlineFollowID, 30.0f);
    keys.SetOption(kOutlineEdgesFromID, 3);
    keys.SetOption(kOutlineApplyModeID, 12);
    keys.SetOption(kOutlineAlphaID, 5);
    return keys;
}

TEST_P(OutlineScaling, RadiiWidthsAndDistanceFollowTheRenderSize) {
    const Scaling& s = GetParam();
    TestHost host;
    // The test host gives its full-resolution width through this field.
    host.fAspectX = s.fullWidth;
    StoredKeyFrame keys = Settings(s.distance);
    PixWorld source(ShortRect(SInt16(16), SInt16(4)));
    // The settings are worked out on construction, so they can be read below without calling
    // Render.
    EdgeOutline outline(&host, keys, source, source.Box(), 1);
    const BinaryEdgesDataBlock& e = outline.GetEdgeSettings();
    // Only the stroke offset is rounded; the widths and radii below keep their fractions.
    EXPECT_FLOAT_EQ(e.shadowWidth, s.offset);
    // Half of the control's 3, plus 0.001, and only then scaled: at half size 1.501 * 0.5 =
    // 0.7505.
    EXPECT_FLOAT_EQ(e.minWidth, (1.5f + 0.001f) * s.scale);
    EXPECT_FLOAT_EQ(e.maxWidth, (4.0f + 0.001f) * s.scale);
    EXPECT_FLOAT_EQ(e.preBlur, 4.0f * s.scale);
    EXPECT_FLOAT_EQ(outline.GetPostBlurRadius(), 6.0f * s.scale);
    // Dividing by a full width of 0 would make the factor infinite, so that case has to be caught
    // before the division.
    EXPECT_TRUE(std::isfinite(e.minWidth));
}

// The row names become part of the test names, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EdgeOutline, OutlineScaling, ::testing::ValuesIn(kScalings),
                         [](const ::testing::TestParamInfo<Scaling>& info) {
                             return std::string(info.param.name);
                         });

TEST(EdgeOutline, SettingsTakeTheFixedPipelineAndTheKeyFrameValues) {
    TestHost host;
    // Equal to the source width, which makes the scale 1.
    host.fAspectX = 16.0f;
    StoredKeyFrame keys = Settings(0.0f);
    PixWorld source(ShortRect(SInt16(16), SInt16(4)));
    EdgeOutline outline(&host, keys, source, source.Box(), 1);
    const BinaryEdgesDataBlock& e = outline.GetEdgeSettings();
    EXPECT_EQ(e.channel, ConvolutionChannel(3));
    EXPECT_EQ(e.edgeKernel, 0);
    EXPECT_EQ(e.edgeLevel, 90);
    EXPECT_EQ(e.strokeKernel, 4);
    EXPECT_FLOAT_EQ(e.initStrokeLevel, 50.0f * 10.24f);
    // Intensity counts 40.96 per unit here, so 50 gives 2048, while the stroke level above takes
    // 10.24 per unit and gives 512.
    EXPECT_EQ(e.strokeClip, 2048);
    EXPECT_EQ(e.channelLevel, 127); // truncated
    EXPECT_EQ(e.extractChannel, 1u);
    EXPECT_EQ(e.preBlurQuality, BlurQuality(5));
    EXPECT_FLOAT_EQ(e.preBlurIterations, 3.0f);
    EXPECT_FLOAT_EQ(e.preBlurGamma, 1.0f);
    EXPECT_FLOAT_EQ(e.preBlurBlack, 75.0f);
    EXPECT_FLOAT_EQ(e.preBlurWhite, 170.0f);
    EXPECT_EQ(e.stopAfterPreBlur, 0u);
    EXPECT_EQ(e.initStrokeFirst, 0);
    EXPECT_EQ(e.initStrokeSecond, 3);
    const LightApplyDataBlock& l = outline.GetLightSettings();
    EXPECT_FLOAT_EQ(l.lightIntensity, 50.0f);
    EXPECT_FLOAT_EQ(l.ambient, 20.0f);
    EXPECT_FLOAT_EQ(l.ambientFollow, 30.0f);
    // The mix of 50 percent arrives as 128, half of 256.
    EXPECT_FLOAT_EQ(l.applyMix, 128.0f);
    // Option 12 from Settings must select the additive mode.
    EXPECT_EQ(l.applyMode, ePixelApplyAdd);
}

TEST(EdgeOutline, StrokeClipTruncatesTowardZero) {
    TestHost host;
    StoredKeyFrame keys = Settings(0.0f);
    // Replaces the 50 stored by Settings; 10.01 * 40.96 = 410.0096.
    keys.SetParam(kOutlineIntensityID, 10.01f); // 410.0096
    PixWorld source(ShortRect(SInt16(16), SInt16(4)));
    EdgeOutline outline(&host, keys, source, source.Box(), 1);
    EXPECT_EQ(outline.GetEdgeSettings().strokeClip, 410);
}

TEST(EdgeOutline, AnAbortAtTheFirstCheckEndsTheRender) {
    TestHost host;
    host.fAspectX = 16.0f;
    // A true answer asks for an abort. Many are queued so that later checks, if made, get the same
    // answer.
    host.fProgressAnswers.assign(64, true);
    StoredKeyFrame keys = Settings(0.0f);
    PixWorld source(ShortRect(SInt16(16), SInt16(4)));
    PixWorld destination(ShortRect(SInt16(16), SInt16(4)));
    EdgeOutline outline(&host, keys, source, source.Box(), 1);
    // Render returns true when it was aborted and false when it ran to the end.
    EXPECT_TRUE(outline.Render(source, destination, nullptr, nullptr));
}

} // namespace

namespace {

// Rows of three greys, lit by nothing under the full ambient light: the
// flicker reduction alone changes the frame, and only when the host
// renders frames.
TEST(EdgeOutline, FieldRenderingSkipsTheFlickerReduction) {
    // Both passes use the same key frame and pixels; only the host's field flag differs.
    for (bool fields : {false, true}) {
        SCOPED_TRACE(fields ? "fields" : "frames");
        TestHost host;
        host.fAspectX = 4.0f;
        host.fFieldRendering = fields;
        StoredKeyFrame keys = Settings(0.0f);
        // With no light and full ambient, the source greys pass through unchanged, so a difference
        // in the output comes from the flicker reduction.
        keys.SetParam(kOutlineIntensityID, 0.0f);
        keys.SetParam(kOutlineAmbientID, 100.0f);
        keys.SetOption(kOutlineAlphaID, kOutlineSourceAlpha);
        keys.SetOption(kOutlineApplyModeID, 0);
        keys.SetOption(kOutlineFlickerID, 1);
        PixWorld source(ShortRect(SInt16(4), SInt16(3)));
        PixWorld destination(ShortRect(SInt16(4), SInt16(3)));
        const UInt8 greys[3] = {40, 200, 120};
        // Each row is one even grey, so only mixing between rows can change a value.
        for (SInt32 row = 0; row < 3; ++row)
            for (SInt32 x = 0; x < 4; ++x)
                pixtest::WritablePixel(source, row, x) =
                    Pix32(255, greys[row], greys[row], greys[row]);
        EdgeOutline outline(&host, keys, source, source.Box(), 1);
        // An aborted render would leave nothing worth comparing, so the test stops here on
        // failure.
        ASSERT_FALSE(outline.Render(source, destination, nullptr, nullptr));
        // (above + 2 row + below) / 4, the edges repeating themselves.
        const int blended[3] = {(40 * 3 + 200) / 4, (40 + 400 + 120) / 4, (200 + 120 * 3) / 4};
        for (SInt32 row = 0; row < 3; ++row) {
            // One column is enough, as the pixels of a row are all alike.
            const Pix32 p = *destination.PixelPtr(row, 1);
            // Fields must keep 40, 200, 120; frames must give 80, 140, 140. For the top row that
            // is (3 * 40 + 200) / 4 = 80.
            EXPECT_EQ(fields ? greys[row] : blended[row], int(p.red)) << "row " << row;
            EXPECT_EQ(255, int(p.alpha));
        }
    }
}

} // namespace
