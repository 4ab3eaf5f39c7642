// The jitter maker: fade weights over trails, modulation between jitters,
// destination values and what they add to geometry, opacity and inserts.
#include "time/common/JitterMaker.h"

#include "time/common/TrailGeometry.h"
#include "render/time/TrailInsert.h"

#include <gtest/gtest.h>

#include <vector>

// Drives JitterMaker through its working cycle: Setup takes settings, destinations and an owner,
// Evaluate re-reads the settings from the owner and computes the value, and the Apply calls add
// that value to geometry, opacity or inserts. Trail weights need only Setup. When one jitter
// modulates another, modulation is reset first and the later jitter is evaluated before the one it
// changes. The constant waveform yields 1, so expected results reduce to master times amount times
// weight.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt8 kConstantShape = '.';

// Answers a fixed time ratio and, at every re-read, the master it holds.
struct Owner : JitterOwner {
    // Makers reach this object through a pointer, so a test must keep it alive for as long as it
    // evaluates them.
    float ratio = 1;
    // One master for each jitter index, so an index used with this owner must be 0 or 1.
    float master[2] = {1, 1};
    std::vector<std::pair<long, long>> reads;
    float GetTimeRatio() override { return ratio; }
    void GetJitterAtFrame(long index, long frame, JitterSettings& s, JitterDestination*,
                          long) override {
        // The log lets a test check how often and at which index and frame the maker asked.
        reads.emplace_back(index, frame);
        // Only the master is replaced; the other settings stay as Setup received them. A master
        // meant to count in Evaluate must therefore be set here as well as in the settings.
        s.master = master[index];
    }
};

JitterSettings Constant(float master = 1) {
    JitterSettings s;
    s.enabled = true;
    s.waveform = kConstantShape;
    s.master = master;
    return s;
}

// A null owner is passed only by tests that ask for weights and do not call Evaluate.
JitterMaker Made(const JitterSettings& s, std::vector<JitterDestination> d, Owner* owner,
                 long index = 0) {
    JitterMaker maker;
    maker.Setup(s, d.data(), long(d.size()), owner, index, false);
    return maker;
}

TEST(JitterMaker, FadeWeightsOverTheTrailRange) {
    struct Case {
        SInt32 first, last;
        UInt8 mode;
        std::vector<float> weights; // for first .. last
    };
    // Fading up gives (n - first + 1) / count, so four trails rise in quarters. The up-down
    // figures fit 1 - d / ((count + 2) / 2), where d is the distance from the middle: for 8 to 12,
    // trail 8 has d = 2 and gets 1 - 2 / 3.5 = 0.4286. A range of two trails has full weight on
    // both, not the 0.75 this would give.
    const Case cases[] = {
        {0, 3, kJitterFadeUp, {0.25f, 0.5f, 0.75f, 1.0f}},
        {0, 3, kJitterFadeDown, {1.0f, 0.75f, 0.5f, 0.25f}},
        {0, 3, kJitterFadeUpDown, {0.5f, 0.8333333f, 0.8333333f, 0.5f}},
        {8, 12, kJitterFadeUpDown, {0.4285714f, 0.7142857f, 1.0f, 0.7142857f, 0.4285714f}},
        {2, 3, kJitterFadeUpDown, {1.0f, 1.0f}},
        {5, 5, kJitterFadeUpDown, {1.0f}},
        {1, 2, kJitterFadeConstant, {1.0f, 1.0f}},
        {1, 2, kJitterFadeOff, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        JitterSettings s = Constant();
        s.firstTrail = c.first;
        s.lastTrail = c.last;
        s.fadeMode = c.mode;
        const JitterMaker maker = Made(s, {}, nullptr);
        for (SInt32 n = c.first; n <= c.last; ++n)
            EXPECT_NEAR(maker.GetTrailWeight(n), c.weights[size_t(n - c.first)], 1e-6)
                << int(c.mode) << " trail " << n;
        // For ranges starting at 0 this asks for trail -1, the index of the source, which must
        // weigh nothing unless the settings include it.
        EXPECT_EQ(maker.GetTrailWeight(c.first - 1), 0.0f);
        EXPECT_EQ(maker.GetTrailWeight(c.last + 1), 0.0f);
        EXPECT_EQ(maker.GetSourceWeight(), 0.0f);
        EXPECT_FALSE(maker.AffectsSource());
    }
    // A range from the source weighs the source as index -1.
    JitterSettings s = Constant();
    // The range -1 to 2 holds four steps, and the source is the first of them, hence 1/4 when
    // fading up.
    s.firstTrail = -1;
    s.lastTrail = 2;
    s.includesSource = true;
    s.fadeMode = kJitterFadeUp;
    JitterMaker maker = Made(s, {}, nullptr);
    EXPECT_TRUE(maker.AffectsSource());
    EXPECT_FLOAT_EQ(maker.GetSourceWeight(), 0.25f);
    // Switching the jitter off overrides the range: trail 1 lies inside it and still weighs 0.
    s.enabled = false;
    maker = Made(s, {}, nullptr);
    EXPECT_EQ(maker.GetSourceWeight(), 0.0f);
    EXPECT_EQ(maker.GetTrailWeight(1), 0.0f);
    EXPECT_FALSE(maker.AffectsSource());
}

TEST(JitterMaker, DestinationScales) {
    const struct {
        unsigned char code;
        float scale;
    } cases[] = {{0, 1.0f},   {1, 0.01f},  {4, 0.01f},  {6, 0.02f},  {9, 3.6f},   {11, 3.6f},
                 {15, 0.01f}, {16, 1.0f},  {17, 2.56f}, {18, 2.56f}, {19, 2.55f}, {21, 2.55f},
                 {22, 2.56f}, {26, 2.55f}, {28, 2.56f}, {31, 2.55f}, {32, 0.01f}, {33, 0.01f}};
    // The factor depends on the destination code alone. With 3.6 an amount of 100 becomes 360,
    // with 2.55 it becomes 255.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(JitterDestinationScale(c.code), c.scale) << int(c.code);
}

TEST(JitterMaker, EvaluateRereadsAtTheFrameAndScalesByMaster) {
    Owner owner;
    // Differs from the master of 1 given to Setup, so a result of 0.5 shows that Evaluate used the
    // owner's answer.
    owner.master[1] = 0.5f;
    JitterMaker maker =
        Made(Constant(), {{kJitterToRotation, 10}, {kJitterToRotation, 20}}, &owner, 1);
    maker.ResetModulation();
    EXPECT_FLOAT_EQ(maker.Evaluate(12, 0.4f), 0.5f);
    ASSERT_EQ(owner.reads.size(), 1u);
    EXPECT_EQ(owner.reads[0], std::make_pair(1L, 12L));
    // Both destinations on one code add up.
    EXPECT_FLOAT_EQ(maker.GetDestinationValue(kJitterToRotation), 15.0f);
    EXPECT_EQ(maker.GetDestinationValue(kJitterToSpin), 0.0f);

    // Noise is read at the frame less the frame offset, with the ratio
    // the owner answers.
    JitterSettings s = Constant(2);
    s.useNoise = true;
    s.noiseKind = kNoiseJumps;
    s.timing = 2;
    s.seed = 99;
    s.frameOffset = 5;
    owner.ratio = 2;
    // Must match the settings' master of 2, because the re-read replaces it.
    owner.master[0] = 2;
    maker = Made(s, {}, &owner, 0);
    TemporalNoise noise;
    noise.Setup(99, kNoiseJumps, 2, 2);
    // Frame 20 less the offset of 5 is 15. The reference noise has the same seed, kind, timing and
    // ratio, so the values can be compared exactly.
    EXPECT_EQ(maker.Evaluate(20, 0), 2 * noise.Value(15));
}

TEST(JitterMaker, SecondJitterModulatesTheFirst) {
    Owner owner;
    JitterMaker makers[2];
    const JitterDestination first[] = {{kJitterToPositionX, 1}};
    makers[0].Setup(Constant(), first, 1, &owner, 0, false);
    const JitterDestination scales[] = {{kJitterToJitter1Scale, 0.5f},
                                        {kJitterToJitter1Add, 0.25f}};
    makers[1].Setup(Constant(), scales, 2, &owner, 1, false);
    for (float secondMaster : {0.8f, 0.0f}) {
        owner.master[1] = secondMaster;
        // Clears what the previous round's second jitter left behind, so the round with master 0
        // starts afresh.
        makers[0].ResetModulation();
        makers[1].ResetModulation();
        // Runs backwards because the second jitter must hand its scale and addition to the first
        // before the first is evaluated.
        for (int j = 1; j >= 0; --j) {
            makers[j].Evaluate(3, 0.1f);
            makers[j].ModulateJitters(makers);
        }
        // 1 x (0.8 x 0.5) + 0.8 x 0.25; a second jitter at 0 leaves 0.
        EXPECT_FLOAT_EQ(makers[0].GetValue(), secondMaster * 0.5f + secondMaster * 0.25f);
    }
    // A disabled jitter gives nothing at any destination.
    JitterSettings off = Constant();
    off.enabled = false;
    JitterMaker disabled = Made(off, {{kJitterToPositionX, 1}}, &owner);
    disabled.Evaluate(1, 0);
    EXPECT_EQ(disabled.GetDestinationValue(kJitterToPositionX), 0.0f);
}

TEST(JitterMaker, AppliesToGeometryOpacityAndInserts) {
    Owner owner;
    JitterMaker maker =
        Made(Constant(),
             {{kJitterToScale, 0.5f}, {kJitterToScaleX, 1}, {kJitterToPositionY, 0.25f}}, &owner);
    maker.Evaluate(0, 0);
    TrailGeometry g;
    g.scaleX = g.scaleY = 2;
    g.position.y = 0.5f;
    // The weight of 0.5 halves each amount. Scales multiply by 1 plus the result, so X takes both
    // 1.25 and 1.5 and ends at 3.75, while Y takes only 1.25. Positions add instead: 0.5 + 0.25 x
    // 0.5 = 0.625.
    maker.ApplyToGeometry(g, 0.5f);
    EXPECT_FLOAT_EQ(g.scaleX, 2 * 1.25f * 1.5f);
    EXPECT_FLOAT_EQ(g.scaleY, 2 * 1.25f);
    EXPECT_FLOAT_EQ(g.position.y, 0.625f);
    EXPECT_FLOAT_EQ(g.position.x, 0.0f);

    // Opacity stays within 0..255 in both builds.
    for (float amount : {400.0f, -400.0f, 10.0f}) {
        JitterMaker o = Made(Constant(), {{kJitterToOpacity, amount}}, &owner);
        o.Evaluate(0, 0);
        float opacity = 200;
        o.ApplyToOpacity(opacity, 1);
        // From 200, an amount of 400 stops at 255, -400 stops at 0 and 10 gives 210.
        EXPECT_FLOAT_EQ(opacity, amount > 0 ? std::min(255.0f, 200 + amount) : 0.0f) << amount;
    }

    // Insert 2's sliders and red; colour offsets are on the 0..255 scale.
    JitterMaker ins = Made(Constant(), {{22, 3}, {24, 1}, {18, 2}}, &owner);
    ins.Evaluate(0, 0);
    TrailInsert inserts[3];
    inserts[1].amount = 10;
    inserts[1].color = EnginePixel(Pix32(0, 0, 0));
    // The insert being changed keeps its starting amount as a base, going from 10 to 16, and the
    // first insert's amount stays at 0.
    ins.ApplyToInserts(inserts, 2);
    EXPECT_FLOAT_EQ(inserts[1].amount, 16);
    EXPECT_FLOAT_EQ(inserts[0].parameter, 4);
    EXPECT_FLOAT_EQ(inserts[0].amount, 0);
#if ZKT_IS_16BIT
    // A 16-bit channel runs to 32768, and 32768 / 255 is about 128.502 for each 8-bit step; the
    // fraction is cut off.
    EXPECT_EQ(inserts[1].color.red, 257); // trunc(2 x 128.50197)
#else
    EXPECT_EQ(inserts[1].color.red, 2);
#endif
    EXPECT_EQ(inserts[1].color.green, 0);
}

TEST(JitterMaker, ColourOffsetsStayWithinTheChannel) {
    EnginePixel c(Pix32(128, 255, 10, 0));
    // Red is already full, so adding 10 leaves it at the maximum. Green at 10 less 20 stops at 0
    // instead of wrapping. Half a step of blue is lost to truncation in 8 bits but survives as 64
    // in 16 bits.
    AddColorOffset(c, 10, -20, 0.5f);
    EXPECT_EQ(int(c.red), int(kEngineChannelMax));
    EXPECT_EQ(c.green, 0);
#if ZKT_IS_16BIT
    EXPECT_EQ(c.blue, 64); // trunc(0.5 x 128.50197)
#else
    EXPECT_EQ(c.blue, 0);
#endif
    // Alpha takes no offset. It is compared with a converted pixel so that the check holds at both
    // channel depths.
    EXPECT_EQ(c.alpha, EnginePixel(Pix32(128, 0, 0, 0)).alpha);
}

} // namespace

ZKT_END_NAMESPACE
