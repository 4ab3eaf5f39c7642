// The DeNoise arithmetic on small frames: the tolerance and mix scales, the
// truncated mean on flat areas by border count, the accept test at T and
// T + 1, transparent centres and a missing next frame; at both depths
// against a plain computation over the 27 samples.
#include "DeNoiseCore.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zkt;
using namespace zkt::DeNoiseNS;

namespace {

// Runs FilterFrames on tiny frames and compares single pixels with hand-worked values, then whole
// noisy frames with a slower second computation. Frames owns the three inputs and the output, and
// its Run passes them in the order previous, current, next. ToleranceFor and MixFixedFor turn
// fractions into the integers the filter takes, so most cases go through them first. Expected
// values depend on the build's channel depth, and the tests scale by kFull or choose between two
// sets of numbers.
constexpr UInt32 kFull = UInt32(kEngineChannelMax);

// The colour is stored as given and not scaled by alpha, so Grey(kFull, 0) is a white pixel that
// is fully transparent.
EnginePixel Grey(UInt32 v, UInt32 a = kFull) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = p.green = p.blue = EngineChannel(v);
    return p;
}

struct Frames {
    Frames(SInt32 w, SInt32 h) : prev(w, h), cur(w, h), next(w, h), dst(w, h) {}
    void FillAll(EnginePixel p) {
        prev.Fill(p);
        cur.Fill(p);
        next.Fill(p);
    }
    void Run(UInt32 tolerance, SInt32 mixFixed, bool withNext = true) {
        // The middle entry is the frame being filtered. Leaving out the next frame is expressed as
        // a null pointer in the last place, not as a shorter array.
        const PixWorld* frames[3] = {&prev, &cur, withNext ? &next : nullptr};
        FilterFrames(frames, dst, dst.Width(), dst.Height(), tolerance, mixFixed, nullptr);
    }
    PixWorld prev, cur, next, dst;
};

// The slider's value as the shell reads a percentage.
float Percent(float value) {
    return value * 0.01f;
}

TEST(DeNoiseCore, ToleranceAndMixScales) {
    // The products are truncated, not rounded: 10 percent of 32768 is 3276.8 and gives 3276, and
    // 50 percent of 255 is 127.5 and gives 127. The mix has 65536 as its whole at both depths.
    struct Case {
        float valueRange;
        UInt32 deep, eight;
    } const cases[] = {{1, 327, 2},      {10, 3276, 25},    {25, 8192, 63},
                       {50, 16384, 127}, {100, 32768, 255}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZKT_IS_16BIT ? c.deep : c.eight, ToleranceFor(Percent(c.valueRange)))
            << c.valueRange;
    EXPECT_EQ(65503, MixFixedFor(Percent(99.95f)));
    EXPECT_EQ(32768, MixFixedFor(Percent(50)));
    EXPECT_EQ(0, MixFixedFor(0.0f));
}

// Even with no tolerance a flat area loses a little to the truncated
// reciprocal: 27 samples inside, 18 on an edge, 12 in a corner.
TEST(DeNoiseCore, FlatAreasByBorderCount) {
    // The loss comes from 65536 / count being cut to an integer. For 27 samples it is 2427, and 27
    // x 2427 = 65529, so 32768 falls by 3.5 to 32764. For 18 it is 3640, which loses 8. For 12 it
    // is 5461, which loses only 2, so a corner stays closer to the input than the inside does.
    struct Case {
        UInt32 in, inside, edge, corner;
    } const cases[] = {
#if ZKT_IS_16BIT
        {32768, 32764, 32760, 32766},
        {16384, 16382, 16380, 16383},
#else
        {255, 254, 254, 254},
        {128, 127, 127, 127},
#endif
    };
    for (const Case& c : cases) {
        Frames f(5, 4);
        f.FillAll(Grey(c.in));
        f.Run(0, 0);
        EXPECT_EQ(c.inside, f.dst.Pixel(1, 2).red) << c.in;
        EXPECT_EQ(c.edge, f.dst.Pixel(0, 2).green) << c.in;
        // Pixel takes the row first, so in this frame 5 wide and 4 high (2, 4) lies on the right
        // edge and (3, 4) is the bottom right corner.
        EXPECT_EQ(c.edge, f.dst.Pixel(2, 4).blue) << c.in;
        EXPECT_EQ(c.corner, f.dst.Pixel(3, 4).red) << c.in;
        EXPECT_EQ(c.corner, f.dst.Pixel(0, 0).red) << c.in;
        EXPECT_EQ(kFull, f.dst.Pixel(1, 2).alpha);
    }
}

#if ZKT_IS_16BIT
// A bright pixel among 26 darker neighbours, 3616 apart.
TEST(DeNoiseCore, OutlierAmongNeighbours) {
    struct Case {
        // At 10 percent the tolerance is 3276, below 3616, so the centre is averaged with nothing
        // and stays 20000. At 12 percent it is 3932 and all 27 samples count: (26 x 16384 + 20000)
        // x 2427 / 65536 gives 16516. A mix of 50 then returns half of the 3484 lost, giving
        // 18258.
        float valueRange, mix;
        UInt32 out;
    } const cases[] = {{10, 0, 20000}, {12, 0, 16516}, {12, 50, 18258}};
    for (const Case& c : cases) {
        Frames f(3, 3);
        f.FillAll(Grey(16384));
        f.cur.PixelPtr(1, 1)[0] = Grey(20000);
        f.Run(ToleranceFor(Percent(c.valueRange)), MixFixedFor(Percent(c.mix)));
        EXPECT_EQ(c.out, f.dst.Pixel(1, 1).red) << c.valueRange << " " << c.mix;
    }
}
#endif

// The only other sample lies exactly T away (accepted) or T + 1 (not).
TEST(DeNoiseCore, AcceptsUpToTheTolerance) {
    const UInt32 base = kFull / 2, t = ToleranceFor(Percent(10));
    for (UInt32 step : {t, t + 1}) {
        Frames f(3, 3);
        // Transparent samples are not counted, so only the centre and the one pixel set in the
        // next frame can enter the mean.
        f.FillAll(EnginePixel::Transparent);
        f.cur.PixelPtr(1, 1)[0] = Grey(base);
        EnginePixel other = Grey(base);
        // Only green differs, so one channel out of tolerance must be enough to reject the whole
        // sample.
        other.green = EngineChannel(base + step);
        f.next.PixelPtr(0, 0)[0] = other;
        f.Run(t, 0);
        const EnginePixel out = f.dst.Pixel(1, 1);
        // Two samples: the mean of the two greens less the reciprocal's loss.
        const UInt32 mean = step == t ? ((2 * base + step) * (65536 / 2)) >> 16 : base;
        EXPECT_EQ(mean, out.green) << step;
        EXPECT_EQ(base, out.red) << step;
    }
}

TEST(DeNoiseCore, TransparentCentreAndMissingNext) {
    const UInt32 grey = kFull / 2;
    Frames f(4, 4);
    f.prev.Fill(Grey(grey));
    f.cur.Fill(Grey(grey));
    f.next.Fill(Grey(kFull));
    // Alpha is 0 but the colour is full, so a red of 0 in the result shows that the hidden colour
    // is cleared as well.
    f.cur.PixelPtr(1, 1)[0] = Grey(kFull, 0);
    f.Run(kFull, 0, false);
    const EnginePixel centre = f.dst.Pixel(1, 1);
    EXPECT_EQ(0, centre.alpha);
    EXPECT_EQ(0, centre.red);
    // The far corner's eight grey samples, none of the white next frame's.
    EXPECT_EQ(grey, f.dst.Pixel(3, 3).red);
    // With the widest tolerance the four white samples of the next frame now join the eight grey
    // ones and must raise the mean.
    f.Run(kFull, 0, true);
    EXPECT_LT(grey, f.dst.Pixel(3, 3).red);
}

// A plain computation over the 27 samples at this build's depth.
UInt32 Weigh(UInt32 c, UInt32 a) {
    // Full scale is 32768 here, so a shift by 15 divides by it exactly and full alpha leaves the
    // colour unchanged.
    if (ZKT_IS_16BIT)
        return (c * a) >> 15;
    // Divides by 255 with rounding and without a division: 255 x 255 + 128 = 65153, plus 254 is
    // 65407, and the shift gives 255 again.
    const UInt32 t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

EnginePixel Reference(const PixWorld* const frames[3], SInt32 x, SInt32 y, SInt32 w, SInt32 h,
                      int64_t t, SInt32 mixFixed) {
    const EnginePixel c = frames[1]->Pixel(y, x);
    // Besides giving the expected result, the early return keeps the divisions by alpha at the end
    // from dividing by 0.
    if (c.alpha == 0)
        return EnginePixel::Transparent;
    const UInt32 a = c.alpha;
    EngineChannel EnginePixel::*const channels[3] = {&EnginePixel::red, &EnginePixel::green,
                                                     &EnginePixel::blue};
    int64_t p0[3], sum[3];
    // The centre goes into the sum untested and count starts at 1 for it. The loop must therefore
    // skip it in the middle frame, or it would weigh twice.
    for (int i = 0; i < 3; ++i)
        sum[i] = p0[i] = Weigh(c.*channels[i], a);
    int64_t count = 1;
    for (int k = 0; k < 3; ++k)
        for (SInt32 yy = y - 1; yy <= y + 1; ++yy)
            for (SInt32 xx = x - 1; xx <= x + 1; ++xx) {
                // Positions off the frame and a missing frame add nothing to the sum or the count,
                // so the mean is taken over the samples that exist.
                if (!frames[k] || yy < 0 || xx < 0 || yy >= h || xx >= w ||
                    (k == 1 && xx == x && yy == y))
                    continue;
                const EnginePixel q = frames[k]->Pixel(yy, xx);
                bool near = q.alpha != 0;
                for (int i = 0; i < 3 && near; ++i)
                    near = std::llabs(int64_t(Weigh(q.*channels[i], a)) - p0[i]) <= t;
                // Neighbours are weighed by the centre's alpha, not their own, so two pixels of
                // equal colour compare as equal even when their alphas differ. A neighbour's own
                // alpha matters only when it is 0.
                if (!near)
                    continue;
                for (int i = 0; i < 3; ++i)
                    sum[i] += Weigh(q.*channels[i], a);
                ++count;
            }
    EnginePixel out = c;
    for (int i = 0; i < 3; ++i) {
        // The inner division must stay an integer one and come first. Dividing the sum by count
        // directly would miss the small loss that the flat-area test expects.
        int64_t m = (sum[i] * (65536 / count)) / 65536;
        if (mixFixed > 0) {
            const int64_t back = p0[i] - m;
            // At 16 bits the mix is halved as an integer first, which drops its lowest bit: 65503
            // becomes 32751 of 32768.
            const double f = ZKT_IS_16BIT ? double(mixFixed / 2) / 32768.0 : mixFixed / 65536.0;
            // The difference is negative when the mean lies above the centre, and floor then
            // rounds down where a plain cast would round towards zero: -1.5 becomes -2.
            m += int64_t(std::floor(double(back) * f));
        }
        // Undoes the weighting by alpha. At full 16-bit alpha, 2^31 / 32768 is 65536 and m comes
        // back unchanged. Since the weighed samples don't exceed the centre's alpha, the result
        // stays within the channel's range.
        out.*channels[i] =
            EngineChannel(ZKT_IS_16BIT ? (m * ((int64_t(1) << 31) / a)) >> 16 : m * 255 / a);
    }
    return out;
}

TEST(DeNoiseCore, NoisyFramesMatchAPlainComputation) {
    const SInt32 w = 7, h = 5;
    // A fixed seed makes the frames repeat from run to run with the same C library, so a mismatch
    // can be reproduced.
    std::srand(139);
    Frames f(w, h);
    for (PixWorld* p : {&f.prev, &f.cur, &f.next})
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                EnginePixel& q = p->PixelPtr(y, x)[0];
                // About a quarter of the pixels draw an alpha of 0, one third, two thirds or
                // nearly full, so transparent and partly transparent centres and neighbours both
                // occur.
                const UInt32 a = (std::rand() % 4 == 0) ? kFull / 3 * (std::rand() % 4) : kFull;
                q.alpha = EngineChannel(a);
                // Red and green vary over an eighth of the range while the tolerance below is 8
                // percent, so their differences fall on both sides of it. Blue spans the whole
                // range and rejects many samples by itself.
                q.red = EngineChannel(kFull / 2 + std::rand() % (kFull / 8));
                q.green = EngineChannel(kFull / 4 + std::rand() % (kFull / 8));
                q.blue = EngineChannel(std::rand() % (kFull + 1));
            }
    for (bool withNext : {true, false})
        for (float mix : {0.0f, 0.25f, 0.9f}) {
            const UInt32 t = ToleranceFor(0.08f);
            f.Run(t, MixFixedFor(mix), withNext);
            const PixWorld* frames[3] = {&f.prev, &f.cur, withNext ? &f.next : nullptr};
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x) {
                    const EnginePixel want = Reference(frames, x, y, w, h, t, MixFixedFor(mix));
                    const EnginePixel got = f.dst.Pixel(y, x);
                    ASSERT_EQ(want.alpha, got.alpha) << x << "," << y;
                    ASSERT_EQ(want.red, got.red) << x << "," << y << " mix " << mix;
                    ASSERT_EQ(want.green, got.green) << x << "," << y << " mix " << mix;
                    ASSERT_EQ(want.blue, got.blue) << x << "," << y << " mix " << mix;
                }
        }
}

} // namespace
