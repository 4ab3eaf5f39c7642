/*
 * Checks how SampleLayerColors replaces a particle's start, midpoint and end colours with pixels
 * from three layers. The layers are painted so that a sampled colour reveals its column, row and
 * layer. Random choices are made predictable by running the generator backwards to a seed that
 * yields wanted draws, so the tests depend on the order and number of draws. The fixture ties
 * together the generator, event, properties and particle; sampling overwrites the particle's
 * colours, so tests set them again where the old values matter.
 */
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"

#include "AlertCapture.h"
#include "FailingFieldsHost.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

// The runtime generator written out: state x 1103515245 + 12345, bits 16-30.
constexpr uint32_t kA = 1103515245u, kC = 12345u;
// Bit 31 and the low 16 bits of the state do not show in a draw, which leaves SeedFor free to
// choose them.
int Bits(uint32_t state) {
    return int((state >> 16) & 0x7FFF);
}
// Inverse of kA modulo 2^32 by Newton's method, which works because kA is odd. An odd number is
// its own inverse in the lowest 3 bits, and each round doubles the correct bits: 6, 12, 24, 48.
// Four rounds would cover 32 bits, so five are enough.
uint32_t Inverse() {
    uint32_t inverse = kA;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - kA * inverse;
    return inverse;
}
// The seed whose draws number first .. first + values - 1 (from 1) are the
// values given (at most two).
uint32_t SeedFor(int first, int v1, int v2 = -1) {
    // Tries the 2^17 states that would yield v1 until the following draw is v2 as well. Without a
    // v2 the first candidate is taken. A pair that no state yields ends in the failure below.
    for (uint32_t high = 0; high < 2; ++high)
        for (uint32_t low = 0; low < 0x10000; ++low) {
            const uint32_t s = high << 31 | uint32_t(v1) << 16 | low;
            if (v2 >= 0 && Bits(s * kA + kC) != v2)
                continue;
            // The state found is the one after draw number first, so that many steps are undone:
            // subtract kC, then multiply by the inverse of kA.
            uint32_t seed = s;
            for (int i = 0; i < first; ++i)
                seed = (seed - kC) * Inverse();
            return seed;
        }
    ADD_FAILURE() << "no seed";
    return 0;
}

EnginePixel Colour(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    return EnginePixel(EngineChannel(a), EngineChannel(r), EngineChannel(g), EngineChannel(b));
}

struct Where {
    SInt32 x, y, tag;
};
// Undoes Paint. Blue holds bits 8 and 9 of x, then those of y, then the tag. For x = 638, y = 478,
// tag 2: red is 126, green 222 and blue 2 + 4 + 32 = 38. With tags up to 3, blue stays below 64
// and fits an 8-bit channel.
Where From(const EnginePixel& p) {
    return {SInt32(p.red) | (SInt32(p.blue) & 3) << 8,
            SInt32(p.green) | (SInt32(p.blue) >> 2 & 3) << 8, SInt32(p.blue) >> 4};
}

// Layers whose pixels tell their place (From); the start, midpoint and end
// layers tell themselves apart by a tag.
class ColorPick : public ::testing::Test {
protected:
    // The rectangles read top, left, bottom, right, so the layers have 480 rows and 640 columns,
    // the same as the camera's view.
    ColorPick()
        : generator(&host), start(ShortRect(0, 0, 480, 640)), mid(ShortRect(0, 0, 480, 640)),
          end(ShortRect(0, 0, 480, 640)) {
        Paint(start, 1);
        Paint(mid, 2);
        Paint(end, 3);
        generator.startColorSource = &start;
        generator.midColorSource = &mid;
        generator.endColorSource = &end;
        generator.properties = &properties;
        generator.InitializeCamera(ShortRect(0, 0, 480, 640), 0, 0, 0, 1, 1000, 1000,
                                   PointCameraThroughCamera, false, 1000, 1000, Vector3(), false,
                                   0);
        particle.generator = &generator;
        particle.event = &event;
        Keys(Colour(kFull, 10, 20, 30), Colour(kFull, 40, 50, 60), Colour(kFull, 70, 80, 90));
    }
    // Red and green hold the low bytes of x and y, blue their high bits and
    // the layer's tag, so that each pixel tells where it came from.
    static void Paint(PixWorld& w, SInt32 tag) {
        for (SInt32 y = 0; y < w.Height(); ++y)
            for (SInt32 x = 0; x < w.Width(); ++x)
                *w.PixelPtr(y, x) =
                    Colour(kFull, x & 255, y & 255, (x >> 8) | (y >> 8) << 2 | tag << 4);
    }
    // Sets the colours that sampling starts from. They also act as weights, since their alpha
    // scales the sampled alpha.
    void Keys(EnginePixel s, EnginePixel m, EnginePixel e) {
        particle.startColor = s;
        particle.midColor = m;
        particle.endColor = e;
    }
    // Takes plain numbers so that values outside the enum can be tried too. 0 is the source point,
    // 1 the update point, 2 the place within the system, 3 and 4 the random points, 5 the custom
    // colour, 6 unused, 7 and 8 the gradients.
    void Uses(int s, int m, int e) {
        event.startColorUse = ParticleColorUse(s);
        event.midColorUse = ParticleColorUse(m);
        event.endColorUse = ParticleColorUse(e);
    }
    // How many draws one call made.
    int Draws() {
        // Seeds, samples, then takes one more draw and looks for it in the same sequence computed
        // by hand. If it is the seventh value, the call used six. The search covers up to 19 draws
        // and gives -1 beyond that.
        const uint32_t seed = 99;
        zkt_srand(seed);
        particle.SampleLayerColors(320, 240, 0);
        const int next = zkt_rand();
        uint32_t s = seed;
        for (int n = 0; n < 20; ++n) {
            s = s * kA + kC;
            if (Bits(s) == next)
                return n;
        }
        return -1;
    }

    TestHost host;
    ParticleGenerator generator;
    PixWorld start, mid, end;
    ParticleSystemProperties properties;
    GenerationEvent event;
    PixelParticle particle;
};

TEST_F(ColorPick, DrawCountsOnEveryRoute) {
    const struct {
        int s, m, e;
        SInt32 shapes;
    } routes[] = {{7, 5, 5, 0}, {8, 6, 3, 0}, {5, 5, 5, 0}, {5, 6, 5, 0},
                  {0, 1, 2, 0}, {3, 4, 0, 0}, {0, 0, 0, 2}};
    // The number of draws must not depend on the colour choices, or changing one would shift the
    // random values used after it. It depends on whether the colours share one brightness
    // variation: six draws if they do, seven if not.
    for (const auto& r : routes) {
        for (bool linked : {true, false}) {
            Keys(Colour(kFull, 10, 20, 30), Colour(kFull, 40, 50, 60), Colour(kFull, 70, 80, 90));
            Uses(r.s, r.m, r.e);
            generator.customShapeFrameCount = r.shapes;
            properties.sameBrightnessVariation = linked;
            properties.startBrightnessVariance = 0; // a variance of 0 still draws
            EXPECT_EQ(linked ? 6 : 7, Draws()) << r.s << r.m << r.e << " shapes " << r.shapes;
        }
    }
    // Without pixels in the start layer every draw is still made.
    PixWorld empty;
    generator.startColorSource = &empty;
    generator.customShapeFrameCount = 0;
    Uses(0, 3, 4);
    Keys(Colour(kFull, 10, 20, 30), Colour(kFull, 40, 50, 60), Colour(kFull, 70, 80, 90));
    EXPECT_EQ(7, Draws());
    EXPECT_EQ(10, particle.startColor.red);
    EXPECT_EQ(20, particle.startColor.green);
}

TEST_F(ColorPick, RandomPointsShareTheDraws) {
    Uses(3, 4, 4);
    // Draws 3 and 4 pick random point 2, x before y. The top value gives 32767 * 639 / 32768 =
    // 638.98, cut to 638, and likewise 478 for y. Midpoint and end both use this point, each in
    // its own layer.
    zkt_srand(SeedFor(3, 32767, 32767));
    particle.SampleLayerColors(0, 0, 0);
    EXPECT_EQ(638, From(particle.midColor).x);
    EXPECT_EQ(478, From(particle.midColor).y);
    EXPECT_EQ(2, From(particle.midColor).tag);
    EXPECT_EQ(638, From(particle.endColor).x);
    EXPECT_EQ(478, From(particle.endColor).y);
    EXPECT_EQ(3, From(particle.endColor).tag);
    // Random point 1 came from the first two draws.
    uint32_t s = SeedFor(3, 32767, 32767);
    s = s * kA + kC;
    const SInt32 x1 = Bits(s) * 639 / 32768;
    s = s * kA + kC;
    EXPECT_EQ(x1, From(particle.startColor).x);
    EXPECT_EQ(Bits(s) * 479 / 32768, From(particle.startColor).y);
    EXPECT_EQ(1, From(particle.startColor).tag);
}

TEST_F(ColorPick, UpdateSystemAndSourcePoints) {
    PixWorld small(ShortRect(0, 0, 100, 200));
    Paint(small, 1);
    generator.startColorSource = generator.midColorSource = generator.endColorSource = &small;
    Uses(1, 5, 1);
    // The offset from the layer's centre (100, 50) is taken at a tenth and cut towards zero: x =
    // 195 gives 9.5, so column 109, and x = 5 gives -9.5, so column 91. Huge positions are held to
    // the layer's edges.
    const struct {
        float x, y;
        SInt32 cx, cy;
    } updates[] = {{195, 20, 109, 47}, {5, 50, 91, 50}, {1e6f, 1e6f, 199, 99}, {-1e12f, 0, 0, 45}};
    for (const auto& u : updates) {
        Keys(Colour(kFull, 0, 0, 0), Colour(kFull, 0, 0, 0), Colour(kFull, 0, 0, 0));
        particle.position = Vector3(u.x, u.y, 0);
        particle.SampleLayerColors(7, 7, 0); // the position before the move plays no part
        EXPECT_EQ(u.cx, From(particle.startColor).x) << u.x;
        EXPECT_EQ(u.cy, From(particle.startColor).y) << u.y;
        EXPECT_EQ(u.cx, From(particle.endColor).x) << u.x;
    }
    // The system point stretches the production area over the layer.
    Uses(2, 5, 2);
    // For a width of 100 the area runs from 50 to 150, so x = 60 is a tenth of the way across 200
    // columns: column 20. Results are rounded (99.5 gives 100) and held to the last column. Widths
    // below 1 count as 1: (100.25 - 99.5) * 200 = 150.
    const struct {
        float width, x0;
        SInt32 column;
    } systems[] = {{200, 99.5f, 100},    {200, 98.5f, 99},   {100, 60, 20},   {100, 120, 140},
                   {0.5f, 100.25f, 150}, {-3, 100.25f, 150}, {100, 1e6f, 199}};
    for (const auto& c : systems) {
        event.productionWidth = c.width;
        event.productionHeight = 100;
        particle.SampleLayerColors(c.x0, 50, 0);
        EXPECT_EQ(c.column, From(particle.startColor).x) << c.width << " " << c.x0;
    }
    // The source point: the camera's view, clamped; behind the eye is the last row.
    Uses(0, 5, 0);
    generator.InitializeCamera(ShortRect(0, 0, 100, 200), 0, 0, 0, 1, 1000, 1000,
                               PointCameraThroughCamera, false, 1000, 1000, Vector3(), false, 0);
    // The view is 200 wide with x = 0 in the middle, so 99.5 lands at 199.5 and is cut to 199,
    // while -100.7 and 103 fall outside and are held to the edges.
    const struct {
        float x, z;
        SInt32 column, row;
    } sources[] = {{-100.7f, 0, 0, 50}, {99.5f, 0, 199, 50}, {103, 0, 199, 50}, {20, 2000, 0, 99}};
    for (const auto& c : sources) {
        particle.SampleLayerColors(c.x, 0, c.z);
        EXPECT_EQ(c.column, From(particle.startColor).x) << c.x;
        EXPECT_EQ(c.row, From(particle.startColor).y) << c.x;
    }
}

TEST_F(ColorPick, GradientSetUp) {
    properties.startBrightnessVariance = 0.5f;
    properties.sameBrightnessVariation = true;
    for (bool useMidpoint : {true, false}) {
        event.useMidpoint = useMidpoint;
        Keys(Colour(200, 1, 2, 3), Colour(100, 4, 5, 6), Colour(50, 7, 8, 9));
        Uses(7, 5, 5);
        // Draw 5 places the gradient. 16384 is half of 32768 and gives row 240, half of the
        // layer's 480.
        zkt_srand(SeedFor(5, 16384));
        particle.SampleLayerColors(0, 0, 0);
        // For a gradient the colour fields are reused as storage: the end colour's bytes hold an
        // integer row or column, the start colour's a float variation. They are copied out with
        // memcpy because reading them through a cast pointer would break the aliasing rules.
        SInt32 row;
        std::memcpy(&row, &particle.endColor, sizeof row);
        EXPECT_EQ(240, row);
        float variation;
        std::memcpy(&variation, &particle.startColor, sizeof variation);
        EXPECT_GE(variation, 0.0f);
        EXPECT_LE(variation, 0.5f);
        // The midpoint colour carries the three opacities: start in red's neighbour alpha,
        // midpoint in red, end in green. Without a midpoint, red gets the mean of the others, (200
        // + 50) / 2 = 125. Blue is left as it was.
        EXPECT_EQ(200, particle.midColor.alpha);
        EXPECT_EQ(useMidpoint ? 100 : 125, particle.midColor.red);
        EXPECT_EQ(50, particle.midColor.green);
        EXPECT_EQ(6, particle.midColor.blue);
    }
    Keys(Colour(200, 1, 2, 3), Colour(100, 4, 5, 6), Colour(50, 7, 8, 9));
    Uses(8, 5, 5);
    zkt_srand(SeedFor(5, 32767));
    particle.SampleLayerColors(0, 0, 0);
    SInt32 column;
    std::memcpy(&column, &particle.endColor, sizeof column);
    // The largest draw gives the full width of 640, one more than the last column index, so this
    // value cannot be taken as a valid column.
    EXPECT_EQ(640, column);
}

TEST_F(ColorPick, AlphaWeighting) {
    Uses(0, 5, 0);
    event.useMidpoint = true;
    // The sampled alpha is scaled by the particle's own: entry * sampled / full, cut down. In 16
    // bits, 0x7fff * 1 / 0x8000 gives 0.
    const struct {
        SInt32 entry, sampled, result;
    } cases[] = {
#if ZKT_IS_16BIT
        {0x8000, 0x8000, 0x8000},
        {0x4000, 0x8000, 0x4000},
        {0x7fff, 1, 0},
        {0, 0x8000, 0},
        {0x8000, 1234, 1234},
#else
        {255, 128, 128},
        {127, 255, 127},
        {0, 255, 0},
        {255, 255, 255},
#endif
    };
    for (const auto& c : cases) {
        // Painting resets alpha to full, so it has to come before the loop that lowers it.
        Paint(start, 1);
        for (SInt32 y = 0; y < 480; ++y)
            for (SInt32 x = 0; x < 640; ++x)
                start.PixelPtr(y, x)->alpha = EngineChannel(c.sampled);
        generator.endColorSource = &start;
        Keys(Colour(c.entry, 0, 0, 0), Colour(kFull, 0, 0, 0), Colour(c.entry, 0, 0, 0));
        particle.SampleLayerColors(0, 0, 0);
        EXPECT_EQ(c.result, particle.startColor.alpha) << c.entry << " " << c.sampled;
        EXPECT_EQ(c.result, particle.endColor.alpha) << c.entry << " " << c.sampled;
        // The origin projects to the centre of the view, which shows that the colour came from the
        // layer and that only alpha was weighted.
        EXPECT_EQ(320, From(particle.startColor).x);
        EXPECT_EQ(240, From(particle.startColor).y);
    }
}

TEST_F(ColorPick, MidpointOpacity) {
    event.useMidpoint = true;
    // The midpoint's opacity is applied to itself: 200 * 200 / 255 = 156.86. With sampled start
    // and end colours the result is 156, with custom ones 157; full opacity likewise gives one
    // step below full, or full. Use 9 is no listed choice and acts like the custom colour.
    const struct {
        int s, m, e;
        SInt32 entry, result;
    } cases[] = {
#if ZKT_IS_16BIT
        {0, 5, 0, 0x8000, 0x7fff},
        {5, 5, 5, 0x8000, 0x8000},
        {0, 9, 0, 0x8000, 0x7fff},
#else
        {0, 5, 0, 255, 254},
        {5, 5, 5, 255, 255},
        {0, 5, 0, 200, 156},
        {5, 5, 5, 200, 157},
        {0, 9, 0, 200, 156},
#endif
    };
    for (const auto& c : cases) {
        Uses(c.s, c.m, c.e);
        Keys(Colour(kFull, 0, 0, 0), Colour(c.entry, 0, 0, 0), Colour(kFull, 0, 0, 0));
        particle.SampleLayerColors(320, 240, 0);
        EXPECT_EQ(c.result, particle.midColor.alpha) << c.s << c.m << c.e << " " << c.entry;
    }
    // Without the midpoint, the mean of start and end.
    event.useMidpoint = false;
    Uses(5, 0, 5);
    // The midpoint's alpha of 9 plays no part here; the mean of full and 0 is half of full.
    Keys(Colour(kFull, 0, 0, 0), Colour(9, 0, 0, 0), Colour(0, 0, 0, 0));
    particle.SampleLayerColors(320, 240, 0);
    EXPECT_EQ(kFull >> 1, particle.midColor.alpha);
}

TEST_F(ColorPick, MeanOfStartAndEnd) {
    Uses(5, 6, 5);
    // Use 6 takes the mean even with the midpoint switched on, ignoring the 99s. Halves are cut:
    // (10 + 11) / 2 gives 10 and (31 + 30) / 2 gives 30.
    Keys(Colour(kFull, 10, 20, 31), Colour(kFull, 99, 99, 99), Colour(0, 11, 21, 30));
    event.useMidpoint = true;
    particle.SampleLayerColors(320, 240, 0);
    EXPECT_EQ(10, particle.midColor.red);
    EXPECT_EQ(20, particle.midColor.green);
    EXPECT_EQ(30, particle.midColor.blue);
    EXPECT_EQ(ZKT_IS_16BIT ? 0x4000 : 127, particle.midColor.alpha);
}

TEST_F(ColorPick, BrightnessVariation) {
    Uses(5, 5, 5);
    properties.sameBrightnessVariation = true;
    // A negative variance scales a channel towards 0, a positive one closes part of the gap to
    // full: in 8 bits, 100 + 155 * 0.5 = 177.5, expected as 177. Variances beyond 1 or -1 end at
    // full or 0 and do not wrap.
    const struct {
        float variance;
        SInt32 from, to;
    } cases[] = {{-0.5f, 100, 50},     {-0.5f, 101, 51},
                 {-0.5f, 0, 0},        {0.5f, 100, ZKT_IS_16BIT ? 100 + (0x8000 - 100) / 2 : 177},
                 {0.5f, kFull, kFull}, {1, 100, kFull},
                 {-1, 100, 0},         {0, 100, 100},
                 {3, 100, kFull},      {-3, 100, 0}};
    for (const auto& c : cases) {
        properties.startBrightnessVariance = c.variance;
        Keys(Colour(kFull, c.from, c.from, c.from), Colour(kFull, c.from, 0, 0),
             Colour(kFull, 0, 0, c.from));
        // The sixth draw sets the brightness; its top value brings the change close to the whole
        // variance. With the shared variation on, the three colours change alike, and alpha is
        // untouched.
        zkt_srand(SeedFor(6, 32767));
        particle.SampleLayerColors(0, 0, 0);
        EXPECT_EQ(c.to, particle.startColor.red) << c.variance << " " << c.from;
        EXPECT_EQ(c.to, particle.startColor.blue) << c.variance << " " << c.from;
        EXPECT_EQ(c.to, particle.midColor.red) << c.variance << " " << c.from;
        EXPECT_EQ(c.to, particle.endColor.blue) << c.variance << " " << c.from;
        EXPECT_EQ(kFull, particle.startColor.alpha);
    }
}

TEST_F(ColorPick, CustomShapesKeepTheirOwnColours) {
    Uses(0, 3, 4);
    // Custom shapes that do not use particle colours skip the layers, so the colours set in the
    // fixture remain. Once the flag is on, the start colour is sampled again.
    generator.customShapeFrameCount = 1;
    generator.customShapeUsesColor = false;
    particle.SampleLayerColors(320, 240, 0);
    EXPECT_EQ(10, particle.startColor.red);
    EXPECT_EQ(40, particle.midColor.red);
    generator.customShapeUsesColor = true;
    particle.SampleLayerColors(0, 0, 0);
    EXPECT_EQ(320, From(particle.startColor).x);
}

TEST(ColorPickFailure, AlertsCancelsAndReturns) {
    FailingFieldsHost host;
    ParticleGenerator generator(&host);
    PixWorld layer(ShortRect(0, 0, 4, 4));
    generator.startColorSource = generator.midColorSource = generator.endColorSource = &layer;
    generator.InitializeCamera(ShortRect(0, 0, 4, 4), 0, 0, 0, 1, 1000, 1000,
                               PointCameraThroughCamera, false, 1000, 1000, Vector3(), false, 0);
    GenerationEvent event;
    event.startColorUse = ColorUseSourcePoint;
    PixelParticle p;
    p.generator = &generator;
    p.event = &event;
    p.startColor = Colour(kFull, 1, 2, 3);
    // Armed after the layer and camera are set up, so that the failure falls inside
    // SampleLayerColors.
    host.fArmed = true;
    AlertCapture alerts;
    p.SampleLayerColors(1, 1, 0);
    // The failure surfaces as a single alert and a cancelled render, and the start colour keeps
    // its old value.
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("670", alerts.alerts()[0].text);
    EXPECT_TRUE(generator.GetRenderCancelled());
    EXPECT_EQ(1, p.startColor.red);
}

} // namespace
