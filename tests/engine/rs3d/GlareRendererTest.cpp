// The glare: which cells are bright, where their stars land, what reaches
// the output, and the keys of its element textures.
#include "rs3d/GlareRenderer.h"

#include "GLRendererTestSupport.h"

using namespace zkt;
using gltest::GLRendererTest;
using gltest::Lcg;

namespace {

// Raw key ids, as the fixture files values in fKeys. The renderer is handed that same store, so
// each number must equal the id under which it looks the value up.
enum : uint32_t {
    kBrightness = 0x00730001,
    kRayColor = 0x00730002,
    kScale = 0x00730003,
    kRayShape = 0x00730005,
    kScaleAspect = 0x00730006,
    kThreshold = 0x00730007,
    kPreserveAlpha = 0x00730009,
    kRayWidth = 0x0073000B,
    kRayHeight = 0x0073000C,
    kRayCounts = 0x0073000D,
    kScaleVariance = 0x0073000E,
    kScaleSeed = 0x0073000F,
    kColorVariance = 0x00730010,
    kColorSeed = 0x00730011,
    kRingSaturation = 0x00730015
};

// Pix32 takes alpha first, so this black is opaque; a transparent one would be Pix32(0, 0, 0, 0).
const Pix32 kBlack(255, 0, 0, 0);
const Pix32 kWhite(255, 255, 255, 255);

// A 10 x 10 frame is one cell, and its one jitter entry, the first draw
// after seed 1 (16838 % 10 - 5 = 3), puts the cell at 3 .. 9 both ways.
TEST(GlareCellsTest, OneCellFrame) {
    // Each case changes one condition for a glare: the pixel count, the alpha, the threshold or
    // the place.
    struct Case {
        const char* name;
        int pixels;
        int column; // first column of the row of lit pixels
        Pix32 colour;
        int threshold;
        bool glare;
    };
    // The cell needs more than ten pixels, each strictly above the threshold after its alpha is
    // taken into account. White at alpha 128 counts as 128, so it passes 127 and fails 128.
    const Case cases[] = {
        {"eleven bright pixels", 11, 3, kWhite, 254, true},
        {"exactly ten", 10, 3, kWhite, 254, false},
        {"transparent white never counts", 11, 3, Pix32(0, 255, 255, 255), 0, false},
        {"white at alpha 128 is 128", 11, 3, Pix32(128, 255, 255, 255), 127, true},
        {"which does not pass 128", 11, 3, Pix32(128, 255, 255, 255), 128, false},
        {"outside the jittered cell", 11, 0, kWhite, 0, false},
    };
    for (const Case& c : cases) {
        PixWorld frame(10, 10);
        for (SInt32 y = 0; y < 10; ++y)
            for (SInt32 x = 0; x < 10; ++x)
                *frame.PixelPtr(y, x) = kBlack;
        // Pixels go down the column first, so that "outside" stays in 0 .. 2.
        for (int i = 0; i < c.pixels; ++i)
            *frame.PixelPtr(3 + i % 7, c.column + i / 7) = c.colour;
        // The last argument chooses field layout over frame layout; FieldRenderingSquashesTheStar
        // passes both.
        const auto cells = GlareRenderer::BrightCells(frame, c.threshold, false);
        // A fatal check, because cells[0] must not be read from an empty result.
        ASSERT_EQ(c.glare ? 1u : 0u, cells.size()) << c.name;
        if (c.glare) {
            EXPECT_EQ(c.pixels, cells[0].count) << c.name;
            // Recomputes the sums from the loop that placed the pixels. Eleven pixels from column
            // 3 fill rows 3 .. 9 of column 3 and rows 3 .. 6 of column 4, so sumX is 7 * 3 + 4 * 4
            // = 37 and sumY is 42 + 18 = 60.
            int64_t sx = 0, sy = 0;
            for (int i = 0; i < c.pixels; ++i) {
                sx += c.column + i / 7;
                sy += 3 + i % 7;
            }
            EXPECT_EQ(sx, cells[0].sumX) << c.name;
            EXPECT_EQ(sy, cells[0].sumY) << c.name;
            // sumV adds the pixel values, which for white equal the alpha: 11 * 255 = 2805 when
            // opaque, 11 * 128 = 1408 at alpha 128.
            EXPECT_EQ(int64_t(c.colour.alpha) * c.pixels, cells[0].sumV) << c.name;
        }
    }
}

// A cell is a tenth of the frame's width, rounded down, but at least 10 pixels: 109 / 10 gives 10,
// 110 / 10 gives 11 and 16383 / 10 gives 1638.
TEST(GlareCellsTest, CellSizes) {
    EXPECT_EQ(10, GlareRenderer::CellWidth(0));
    EXPECT_EQ(10, GlareRenderer::CellWidth(109));
    EXPECT_EQ(11, GlareRenderer::CellWidth(110));
    EXPECT_EQ(1638, GlareRenderer::CellWidth(16383));
}

// Fewer pixels than one cell: an empty jitter table and no glare.
TEST(GlareCellsTest, SourceSmallerThanOneCell) {
    // White against threshold 0 leaves the size as the only reason for finding nothing: both sides
    // are below the smallest cell of 10.
    PixWorld frame(7, 5);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 7; ++x)
            *frame.PixelPtr(y, x) = kWhite;
    EXPECT_TRUE(GlareRenderer::BrightCells(frame, 0, false).empty());
    EXPECT_TRUE(GlareRenderer::BrightCells(PixWorld(), 0, false).empty());
}

// Cells of 1638 pixels: a bright block at the right of a 16383-wide frame
// sums its columns past 2^31, and its centroid stays exact.
TEST(GlareCellsTest, WideFrameSumsDoNotWrap) {
    PixWorld frame(16383, 400);
    // Zero bytes are transparent black, which cannot pass the threshold, so only the block below
    // counts.
    std::memset(frame.BaseAddress(), 0, size_t(frame.RowBytes()) * 400);
    for (SInt32 y = 50; y < 350; ++y)
        for (SInt32 x = 15000; x < 15800; ++x)
            *frame.PixelPtr(y, x) = kWhite;
    const auto cells = GlareRenderer::BrightCells(frame, 254, false);
    ASSERT_EQ(1u, cells.size());
    // The block is 800 columns by 300 rows. Its columns average (15000 + 15799) / 2 = 15399.5, so
    // sumX is 3695880000, above 2^31 = 2147483648.
    EXPECT_EQ(240000, cells[0].count);
    EXPECT_GT(cells[0].sumX, int64_t(1) << 31);
    // Widened before multiplying, since 240000 * 30799 overflows 32 bits, and halved last so that
    // the .5 of the average is not lost.
    EXPECT_EQ(int64_t(240000) * 30799 / 2, cells[0].sumX);
    EXPECT_EQ(int64_t(240000) * 399 / 2, cells[0].sumY);
}

// Supplies a plain white star as the starting point; a test then overrides just the keys it is
// about.
class GlareTest : public GLRendererTest {
protected:
    void SetUp() override {
        GLRendererTest::SetUp();
        Set(kBrightness, 100.0f);
        SetColor(kRayColor, kWhite);
        Set(kScale, 1.0f);
        Set(kScaleAspect, 1.0f);
        // Tests that call BrightCells themselves pass 230, which is about 90 percent of 255.
        Set(kThreshold, 90.0f);
        Set(kRayWidth, 10.0f);
        Set(kRayHeight, 1.0f);
    }
    // Draws with a new renderer on each call, so keys set between two calls take effect. The
    // result lies over fMemory, which keeps every frame until the fixture goes, so earlier results
    // can still be compared with later ones.
    PixWorld Render(const PixWorld& source, bool background = false,
                    const PixWorld* under = nullptr) {
        // The odd fill shows up in a comparison if the renderer leaves an output pixel unwritten.
        PixWorld out = Frame(source.Width(), source.Height(), Pix32(0, 9, 9, 9));
        GlareRenderer renderer(&fHost, fKeys, out);
        renderer.SetUseBackGroundMap(background);
        renderer.Render(source, out, under ? *under : source);
        return out;
    }
};

// Blue and alpha are 255 in every pixel and still nothing passes, so the output must equal the
// source byte for byte. Two of the sizes are smaller than a cell, while 64 x 48 holds real cells.
TEST_F(GlareTest, NoPixelPassesTheTopThreshold) {
    Set(kThreshold, 100.0f);
    for (const auto& size : {std::pair<int, int>{7, 5}, {1, 1}, {64, 48}}) {
        PixWorld source = Frame(size.first, size.second, kBlack);
        for (SInt32 y = 0; y < source.Height(); ++y)
            for (SInt32 x = 0; x < source.Width(); ++x)
                *source.PixelPtr(y, x) = Pix32(255, UInt8(x * 37), UInt8(y * 53), 255);
        EXPECT_TRUE(Same(source, Render(source))) << size.first << "x" << size.second;
    }
}

TEST_F(GlareTest, OneBlockOneStarOnItsCentroid) {
    PixWorld source = Frame(120, 90, kBlack);
    Fill(source, 65, 24, 69, 28, kWhite);
    // The block lies whole in one cell.
    const auto cells = GlareRenderer::BrightCells(source, 230, false);
    // Checked first because a block split between two jittered cells could give two stars, or none
    // if neither part had more than ten pixels.
    ASSERT_EQ(1u, cells.size());
    ASSERT_EQ(16, cells[0].count);

    for (int rays : {0, 4}) {
        Set(kRayCounts, float(rays));
        const PixWorld out = Render(source);
        // The block covers columns 65 .. 68 and rows 24 .. 27. With pixel centres at + 0.5 its
        // middle is (67, 26). AddedCentre gives (-1, -1) when no light was added, which fails both
        // checks.
        const auto centre = AddedCentre(source, out);
        EXPECT_NEAR(67.0, centre.first, 1.0) << rays;
        EXPECT_NEAR(26.0, centre.second, 1.0) << rays;
    }

    // The same block at alpha 0 draws nothing: the frame stays black.
    Fill(source, 65, 24, 69, 28, Pix32(0, 255, 255, 255));
    EXPECT_EQ(0, TotalLight(Render(source)));
}

// Four rays stand 90 degrees apart, so the star must outgrow the bare glow both across and down.
// The source block is in both extents and cancels out of the comparison.
TEST_F(GlareTest, RaysLengthenTheStarAlongTheirAngles) {
    PixWorld source = Frame(120, 90, kBlack);
    Fill(source, 65, 24, 69, 28, kWhite);
    Set(kRayCounts, 0.0f);
    const auto glow = LitExtent(Render(source));
    Set(kRayCounts, 4.0f);
    const auto star = LitExtent(Render(source));
    EXPECT_GT(star.Width(), glow.Width() + 4);
    EXPECT_GT(star.Height(), glow.Height() + 4);
}

TEST_F(GlareTest, FieldRenderingSquashesTheStar) {
    PixWorld source = Frame(120, 90, kBlack);
    Fill(source, 65, 30, 69, 34, kWhite);
    // Whole in one cell, of frames and of fields.
    for (bool fields : {false, true}) {
        const auto cells = GlareRenderer::BrightCells(source, 230, fields);
        ASSERT_EQ(1u, cells.size()) << fields;
        ASSERT_EQ(16, cells[0].count) << fields;
    }
    Set(kRayCounts, 4.0f);
    const auto frame = LitExtent(Render(source));
    // The flag sits in this test's own host and is set after the frame picture is drawn, so the
    // two renders differ in nothing else. Fields halve the height and leave the width.
    fHost.fFieldRendering = true;
    const auto field = LitExtent(Render(source));
    EXPECT_NEAR(frame.Width(), field.Width(), 2);
    EXPECT_NEAR(frame.Height() * 0.5, field.Height(), 3);
}

TEST_F(GlareTest, CompositeStartsFromBlackWithABackground) {
    PixWorld source = Frame(64, 48, Pix32(0, 0, 0, 0));
    const PixWorld under = Frame(64, 48, Pix32(255, 40, 50, 60));
    // Even with this key at 50, the pixel checked below must come out with the background's full
    // alpha.
    Set(kPreserveAlpha, 50.0f);
    // A transparent source shows the background, nothing is bright.
    const PixWorld out = Render(source, true, &under);
    EXPECT_EQ(Pix32(255, 40, 50, 60), *out.PixelPtr(10, 10));
}

TEST_F(GlareTest, RaySizesColoursAndKeys) {
    PixWorld source = Frame(32, 32, kBlack);
    PixWorld out = Frame(32, 32, kBlack);
    struct Case {
        float rays;
        float shape;
        float variance;
        float expectedStep;
    };
    // The step is 360 degrees over the clamped count: 3 rays give 120, and 1000 are cut to 100 and
    // give 3.6. Zero and negative counts give no rays and a step of 0 rather than a division by
    // zero.
    for (const Case& c : {Case{4, 0, 0, 90.0f}, Case{0, 0, 0, 0.0f}, Case{3, 1, 50, 120.0f},
                          Case{-5, 0, 0, 0.0f}, Case{1000, 0, 0, 3.6f}}) {
        Set(kRayCounts, c.rays);
        Set(kRayShape, c.shape);
        Set(kScaleVariance, c.variance);
        Set(kScaleSeed, 7.0f);
        // Built here and not through the fixture's Render, because the ray values are read from
        // the renderer after it has drawn.
        GlareRenderer renderer(&fHost, fKeys, out);
        renderer.SetUseBackGroundMap(false);
        renderer.Render(source, out, source);
        const int n = renderer.RayCount();
        EXPECT_EQ(std::min(100, std::max(0, int(c.rays))), n) << c.rays;
        EXPECT_FLOAT_EQ(c.expectedStep, renderer.RayAngleStep()) << c.rays;
        // Must start from kScaleSeed and draw width before height for each ray; any other order
        // shifts all later values.
        Lcg lcg(7);
        for (int i = 0; i < n; ++i) {
            if (c.variance == 0) {
                EXPECT_FLOAT_EQ(10.0f * 0.004f, renderer.RayWidth(i));
                EXPECT_FLOAT_EQ(1.0f * 0.15f, renderer.RayHeight(i));
            } else {
                // A variance of 50 scales the signed draw by 0.5, so w runs from 0.5 to 1.5 and
                // the width from 5 to 15. This is also the one case with shape 1; the shape 0
                // cases expect the 0.004 and 0.15 factors instead.
                const float w = lcg.Signed() * 0.5f + 1.0f;
                const float h = lcg.Signed() * 0.5f + 1.0f;
                EXPECT_FLOAT_EQ(w * 10.0f, renderer.RayWidth(i)) << i;
                EXPECT_FLOAT_EQ(h + 1.0f, renderer.RayHeight(i)) << i;
            }
            // No colour variance: every ray the colour times the brightness.
            EXPECT_FLOAT_EQ(100.0f * 100.0f * 3e-05f, renderer.RayColor(i).g);
        }
    }
}

TEST_F(GlareTest, ColourVariationIsSeededPerRay) {
    PixWorld source = Frame(16, 16, kBlack);
    Set(kRayCounts, 3.0f);
    Set(kColorVariance, 200.0f);
    Set(kColorSeed, 11.0f);
    SetColor(kRayColor, Pix32(255, 255, 0, 51));
    GlareRenderer renderer(&fHost, fKeys, source);
    renderer.SetUseBackGroundMap(false);
    renderer.Render(source, source, source);
    Lcg lcg(11);
    const float k = 100.0f * 100.0f * 3e-05f;
    for (int i = 0; i < 3; ++i) {
        // The ray colour's channels over 255: 51 / 255 is 0.2.
        const float base[3] = {1.0f, 0.0f, 0.2f};
        float got[3] = {renderer.RayColor(i).r, renderer.RayColor(i).g, renderer.RayColor(i).b};
        for (int ch = 0; ch < 3; ++ch) {
            // Each ray takes three draws, in the order red, green, blue. With k = 0.3, a draw of
            // -0.5 takes green to (-1 + 0) * 0.3 = -0.3, which is clamped to 0, while a draw of 1
            // takes red to 0.9.
            const float v = (lcg.Signed() * 2.0f + base[ch]) * k;
            EXPECT_FLOAT_EQ(v < 0 ? 0.0f : v, got[ch]) << i << " " << ch;
        }
        EXPECT_EQ(1.0f, renderer.RayColor(i).o);
    }
}

TEST_F(GlareTest, OnlyTheRingKeyFollowsTheSaturation) {
    PixWorld source = Frame(16, 16, kBlack);
    // Renders once with the given values, checks that the other element kinds have empty keys, and
    // returns the key of kind 15.
    auto keys = [&](float saturation, float brightness) {
        Set(kRingSaturation, saturation);
        Set(kBrightness, brightness);
        GlareRenderer renderer(&fHost, fKeys, source);
        renderer.SetUseBackGroundMap(false);
        renderer.Render(source, source, source);
        for (int kind = 0; kind < 17; ++kind)
            if (kind != 15) {
                // EXPECT and not ASSERT, since a fatal assertion returns void and would not
                // compile in a lambda that returns a key.
                EXPECT_EQ(0, renderer.ElementKey(kind).size()) << kind;
            }
        EXPECT_FLOAT_EQ(saturation * 0.01f, renderer.GetFlareInfo().fRingSaturation);
        // The colours of the info stay opaque black.
        EXPECT_EQ(kBlack, renderer.GetFlareInfo().fFlareColor);
        return renderer.ElementKey(15);
    };
    const RenderKey a = keys(50.0f, 100.0f);
    ASSERT_EQ(1, a.size());
    EXPECT_FLOAT_EQ(0.5f, a[1].GetFloat());
    // Brightness is no part of the key, so changing it from 100 to 20 leaves the key equal;
    // another saturation must change it.
    EXPECT_TRUE(a == keys(50.0f, 20.0f));
    EXPECT_FALSE(a == keys(-120.0f, 100.0f));
}

} // namespace
