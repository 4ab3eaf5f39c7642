// The trail renderer: each copy's stepped geometry and fade, the frame
// offsets, the blend record, the first-drawn role, the source's roles, and
// copies that reach the eye.
#include "time/common/Trails.h"

#include "TestHost.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "render/resampling/DistortionData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Builds the trail renderer from hand-set settings and checks what its constructor worked out:
// each copy's geometry and opacity, the frame offsets and the blend record. Each test starts from
// Defaults, changes a few fields and constructs a new Trails, because the results are read
// straight after construction. The later tests also run the compositing and distortion calls on a
// tiny output and look at single pixels or corners. FixedReader supplies settings for other frames
// and is needed only by the source-time test.
ZKT_BEGIN_NAMESPACE

namespace {

// The settings of the controls' defaults: identity source and step, scale
// feedback 80, auto fade, intensity 100, three trails a frame apart.
TrailsSettings Defaults() {
    TrailsSettings s;
    for (TrailGeometry* g : {&s.sourceGeometry, &s.trailStep, &s.feedback}) {
        g->scaleX = g->scaleY = 1;
    }
    // Positions and pivots are fractions of the frame, so 0.5 is its centre. With both at 0.5 and
    // a scale of 1 the layer's corners stay where they are, which the eye test at the end relies
    // on.
    s.sourceGeometry.position = Vector2(0.5f, 0.5f);
    s.sourceGeometry.pivot = Vector2(0.5f, 0.5f);
    s.feedback.scaleX = s.feedback.scaleY = 0.8f;
    s.trailIntensity = 100;
    s.autoFade = true;
    s.manualFade = 80;
    s.trailCount = 3;
    s.frameSeparation = 1;
    return s;
}

// The renderer is given pointers to both members, so a Bench must be declared before its Trails in
// order to outlive it. The output is 2 rows by 4 columns, and PixelPtr takes the row first.
struct Bench {
    TestHost host;
    PixWorld output{ShortRect{0, 0, 2, 4}};
};

// Reads that answer fixed settings at every frame, and count them.
struct FixedReader : TrailsSettingsReader {
    std::vector<long> frames;
    float intensity = 100;
    // Only the intensity is overwritten; the rest of s stays as the caller filled it. Frames are
    // kept in call order, so a test can check both which ones were read and in what sequence.
    void GetSettingsAtFrame(long frame, TrailsSettings& s) override {
        frames.push_back(frame);
        s.trailIntensity = intensity;
    }
    void GetInsertValuesAtFrame(long, long, TrailInsert&) override {}
};

TEST(TrailCopyGeometry, DefaultsScaleAndFadeEachCopy) {
    Bench b;
    Trails trails(&b.host, Defaults(), &b.output, true, 10, nullptr);
    const float scales[] = {0.8f, 0.64f, 0.512f};
    // Auto fade falls evenly with the trail count, (3 - n) / 3 of 256, so the last of three copies
    // still keeps a third. Scale feedback compounds instead: copy n has 0.8 to the power n + 1,
    // and even the first copy is already scaled once.
    const float levels[] = {256, 256.0f * 2 / 3, 256.0f / 3};
    for (long n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const TrailCopyRenderer& copy = trails.GetCopy(n);
        EXPECT_NEAR(scales[n], copy.GetCopy().geometry.scaleX, 1e-6);
        EXPECT_NEAR(scales[n], copy.GetCopy().geometry.scaleY, 1e-6);
        EXPECT_NEAR(levels[n], copy.GetOpacity(), 1e-3);
        EXPECT_TRUE(copy.GeometryNeeded());
    }
}

TEST(TrailCopyGeometry, FadesByIntensityAndManualFade) {
    Bench b;
    TrailsSettings s = Defaults();
    s.trailIntensity = 50;
    {
        Trails trails(&b.host, s, &b.output, true, 10, nullptr);
        // The intensity enters twice: 50 x 50 / 100 x 2.56.
        EXPECT_NEAR(64, trails.GetCopy(0).GetOpacity(), 1e-4);
    }
    s = Defaults();
    s.autoFade = false;
    Trails trails(&b.host, s, &b.output, true, 10, nullptr);
    // Manual fade compounds, and the first copy already takes it once: 100 x 0.8 = 80, then 64,
    // then 51.2. These are percentages from the copy's own record, whereas GetOpacity answers on a
    // scale of 256.
    const float opacities[] = {80, 64, 51.2f};
    for (long n = 0; n < 3; ++n)
        EXPECT_NEAR(opacities[n], trails.GetCopy(n).GetCopy().opacity, 1e-4) << n;
}

TEST(TrailCopyGeometry, DepthOrPivotAloneNeedNoResampling) {
    Bench b;
    TrailsSettings s = Defaults();
    // The default feedback of 0.8 would ask for resampling by itself and hide what depth and pivot
    // do.
    s.feedback.scaleX = s.feedback.scaleY = 1;
    s.feedback.positionZ = 0.5f;
    s.feedback.pivot = Vector2(0.1f, 0.2f);
    s.trailStep.pivotZ = 3;
    Trails trails(&b.host, s, &b.output, true, 10, nullptr);
    for (long n = 0; n < 3; ++n)
        EXPECT_FALSE(trails.GetCopy(n).GeometryNeeded()) << n;
    // Any crop turns it on.
    s.sourceGeometry.cropRight = 0.5f;
    Trails cropped(&b.host, s, &b.output, true, 10, nullptr);
    EXPECT_TRUE(cropped.GetCopy(0).GeometryNeeded());
}

TEST(TrailCopyGeometry, AccelerationsGrowWithTheStep) {
    Bench b;
    TrailsSettings s = Defaults();
    s.feedback.scaleX = s.feedback.scaleY = 1;
    s.displacementAcceleration = 0.1f;
    s.displacementAngleAcceleration = 90;
    s.scaleAcceleration = -2; // far below zero: the scale stops at 0
    Trails trails(&b.host, s, &b.output, true, 10, nullptr);
    // Steps 0..n add n x 0.1 to the right: 0, 0.1, 0.3 past the centre.
    const float x[] = {0.5f, 0.6f, 0.8f};
    for (long n = 0; n < 3; ++n) {
        const TrailGeometry& g = trails.GetCopy(n).GetCopy().geometry;
        EXPECT_NEAR(x[n], g.position.x, 1e-5) << n;
        EXPECT_NEAR(0.5f, g.position.y, 1e-5) << n;
        EXPECT_LE(0, g.scaleX);
    }
    // At copy 1 the acceleration would take the scale from 1 to below zero, so the exact 0 shows
    // the clamp at work.
    EXPECT_EQ(0, trails.GetCopy(1).GetCopy().geometry.scaleX);
}

TEST(TrailsRenderer, FrameOffsetsTruncateTowardZero) {
    Bench b;
    TrailsSettings s = Defaults();
    s.trailCount = 5;
    s.frameSeparation = 0.4f;
    Trails a(&b.host, s, &b.output, true, 10, nullptr);
    // The offset is (n + 1) x separation with the fraction dropped: 0.4, 0.8, 1.2, 1.6 and 2.0
    // become 0, 0, 1, 1 and 2, so neighbouring copies can share a frame.
    const long want[] = {0, 0, 1, 1, 2};
    for (long n = 0; n < 5; ++n)
        EXPECT_EQ(want[n], a.CopyFrameOffset(n)) << n;
    s.frameSeparation = -1.5f;
    Trails c(&b.host, s, &b.output, true, 10, nullptr);
    // -1.5, -3 and -4.5 lose their fractions; rounding down would give -2 and -5 at the ends
    // instead.
    const long back[] = {-1, -3, -4};
    for (long n = 0; n < 3; ++n)
        EXPECT_EQ(back[n], c.CopyFrameOffset(n)) << n;
}

TEST(TrailsRenderer, SourceTimeReadsEachTrailsFrame) {
    Bench b;
    TrailsSettings s = Defaults();
    s.animateAtSourceTime = true;
    // The fraction is dropped from the finished frame number, not from the offset: copy 0 gets 10
    // - 1.5 = 8.5 and reads frame 8, where an offset first cut to 1 would read frame 9.
    s.frameSeparation = 1.5f;
    FixedReader reader;
    // The settings passed in still say 100. The level of 64 below shows that both intensity
    // factors come from the reader's 50; one factor of 100 would give 128.
    reader.intensity = 50;
    Trails trails(&b.host, s, &b.output, true, 10, &reader);
    // trunc(10 - (n + 1) x 1.5).
    EXPECT_EQ((std::vector<long>{8, 7, 5}), reader.frames);
    EXPECT_NEAR(64, trails.GetCopy(0).GetOpacity(), 1e-4);
    // A zero separation reads nothing at other frames.
    s.frameSeparation = 0;
    FixedReader none;
    Trails same(&b.host, s, &b.output, true, 10, &none);
    EXPECT_TRUE(none.frames.empty());
}

TEST(TrailsRenderer, MixAmountAndApplyRoles) {
    Bench b;
    TrailsSettings s = Defaults();
    s.applyMode = ePixelApplyScreen;
    s.applyMixFrom = ePixelApplyMultiply;
    const struct {
        unsigned long mix;
        UInt32 amount;
        PixelApplyMode mode;
    } kMixes[] = {
        {100, 256, ePixelApplyScreen}, {50, 128, ePixelApplyScreen}, {0, 0, ePixelApplyMultiply}};
    // At a mix of 0 the record carries the mode being mixed from, Multiply, while 50 and 100 carry
    // the target mode, Screen.
    for (const auto& m : kMixes) {
        s.applyMix = m.mix;
        Trails trails(&b.host, s, &b.output, true, 10, nullptr);
        EXPECT_EQ(m.amount, trails.GetBlend().fCompositeData.fApplyMix) << m.mix;
        EXPECT_EQ(m.mode, trails.GetBlend().fCompositeData.fMixApplyMode) << m.mix;
    }
    // Indexed by useApplySettings: 0 applies to trails and source, 1 to the trails, 2 to the
    // source, 3 to neither.
    const bool trailsRole[] = {true, true, false, false}, sourceRole[] = {true, false, true, false};
    for (UInt8 use = 0; use < 4; ++use) {
        s.useApplySettings = use;
        Trails trails(&b.host, s, &b.output, true, 10, nullptr);
        EXPECT_EQ(trailsRole[use], trails.AppliesToTrails()) << int(use);
        EXPECT_EQ(sourceRole[use], trails.AppliesToSource()) << int(use);
    }
    EXPECT_EQ(256, PercentTo256(100));
    EXPECT_EQ(128, PercentTo256(50));
    // 1 percent is 2.56 and the fraction is dropped; rounding would give 3.
    EXPECT_EQ(2, PercentTo256(1));
    EXPECT_EQ(0, PercentTo256(0));
}

// The first copy drawn goes into the empty output with only its alpha
// scaled, whatever the apply mode.
TEST(TrailsRenderer, FirstCopyGoesStraightIntoTheOutput) {
    Bench b;
    TrailsSettings s = Defaults();
    s.feedback.scaleX = s.feedback.scaleY = 1;
    s.applyMode = ePixelApplyDifference;
    PixWorld frame(b.output.Box());
    frame.Fill(EnginePixel(Pix32(255, 200, 100, 50)));
    // Difference against white would change the colours, so the unchanged red and blue below show
    // that the old pixels were replaced and not blended with.
    b.output.Fill(EnginePixel::White);
    Trails trails(&b.host, s, &b.output, true, 10, nullptr);
    EXPECT_FALSE(trails.CompositeCopy(1, frame));
    EXPECT_FALSE(trails.OutputEmpty());
    const EnginePixel* p = b.output.PixelPtr(1, 2);
    const EnginePixel want(Pix32(255, 200, 100, 50));
    EXPECT_EQ(want.red, p->red);
    EXPECT_EQ(want.blue, p->blue);
    // Two thirds of the alpha.
    EXPECT_NEAR(double(kEngineChannelMax) * 2 / 3, double(p->alpha), kEngineChannelMax / 200.0);
}

TEST(TrailsRenderer, TrailsOnlyLeavesTheSourceOut) {
    Bench b;
    TrailsSettings s = Defaults();
    s.compositeTrails = 2;
    PixWorld source(b.output.Box());
    source.Fill(EnginePixel::White);
    // With the output at alpha 0 and the source opaque, drawing the source would show up in the
    // alpha.
    b.output.Fill(EnginePixel::Transparent);
    Trails trails(&b.host, s, &b.output, true, 10, nullptr);
    trails.CompositeSource(source);
    EXPECT_EQ(0, b.output.PixelPtr(0, 0)->alpha);
}

// Position Z of -20 frame widths puts the layer behind the eye: nothing is
// drawn and no corner reaches the resampler.
TEST(TrailsRenderer, ACopyAtOrBehindTheEyeIsNotDrawn) {
    Bench b;
    TrailsSettings s = Defaults();
    Trails trails(&b.host, s, &b.output, true, 10, nullptr);
    PixWorld source(b.output.Box());
    TrailGeometry g = s.sourceGeometry;
    DistortionData dd;
    Matrix4 matrix(&b.host);
    Vector2 quad[4], polygon[4];
    EXPECT_TRUE(trails.SetupGeometryDistortion(source, b.output, g, dd, matrix, quad, polygon));
    // Unmoved, the corners stay the layer's own.
    EXPECT_NEAR(0, polygon[0].x, 1e-3);
    EXPECT_NEAR(4, polygon[2].x, 1e-3);
    EXPECT_NEAR(2, polygon[2].y, 1e-3);
    g.positionZ = -20;
    EXPECT_FALSE(trails.SetupGeometryDistortion(source, b.output, g, dd, matrix, quad, polygon));
    // A far crop edge on its near one leaves nothing to draw.
    g.positionZ = 0;
    g.cropLeft = g.cropRight = 0.5f;
    EXPECT_FALSE(trails.SetupGeometryDistortion(source, b.output, g, dd, matrix, quad, polygon));

    TrailsSettings far = Defaults();
    // A scale other than 1 makes the copy need its geometry; feedback depth alone does not, as the
    // resampling test above shows.
    far.feedback.scaleX = far.feedback.scaleY = 0.9f;
    far.trailStep.positionZ = -20;
    b.output.Fill(EnginePixel::White);
    PixWorld frame(b.output.Box());
    frame.Fill(EnginePixel::White);
    Trails behind(&b.host, far, &b.output, true, 10, nullptr);
    behind.CompositeCopy(0, frame);
    // The output was white before the call, so alpha 0 shows that a first copy with nothing to
    // draw still clears it.
    EXPECT_EQ(0, b.output.PixelPtr(1, 1)->alpha);
}

} // namespace

ZKT_END_NAMESPACE
