// The glint's own code, as its plug-in compiles it: the threshold byte and
// cell sizes, the cell scan against a scan written here, the rays' sizes
// and colours against the runtime's generator, what a render adds and
// where, and the effect's table, dictionary and control IDs.
#include "GlintFilter.h"
#include "GlintRenderer.h"
#include "OpenGLLightClassTest.h"

#include "../engine/rs3d/GLRendererTestSupport.h"

#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"
#include "rs3d/GlareRenderer.h"
#include "platform/HostKinds.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

ZKT_BEGIN_NAMESPACE

class GlintRendererTestAccess {
public:
    // Forwards to the renderer's own Render for the tests. The caller sets up the renderer first,
    // including SetUseBackGoundMap.
    static void Render(GlintRenderer& r, const PixWorld& src, const PixWorld& dest,
                       const PixWorld& background) {
        r.Render(src, dest, background);
    }
};

ZKT_END_NAMESPACE

using namespace zkt;
using namespace zkt::glint;
using gltest::GLRendererTest;
using gltest::Lcg;

namespace {

// Pix32 takes alpha first, then red, green and blue, so both colours are opaque.
const Pix32 kBlack(255, 0, 0, 0);
const Pix32 kWhite(255, 255, 255, 255);

TEST(GlintCells, ThresholdBytesAndCellSizes) {
    // 50 x 0.01f x 255 + 0.5 stays below 128.
    EXPECT_EQ(127, ThresholdByte(50));
    // 100 x 0.01f x 255 + 0.5 is cut to 255, the highest value a pixel can reach, so under the
    // scan's strict comparison nothing is bright at threshold 100.
    EXPECT_EQ(255, ThresholdByte(100));
    EXPECT_EQ(0, ThresholdByte(0));
    // Widths 7 and 0 still give a cell of 10, so a tiny or empty frame does not lead to a division
    // by a zero cell size. At frequency 0, width 137 gives 10 and 138 gives 11.
    const struct {
        SInt32 width;
        float frequency;
        SInt32 cell;
    } cases[] = {{1000, 100, 10}, {7, 100, 10}, {1000, 0, 79}, {1000, 50, 39},
                 {137, 0, 10},    {138, 0, 11}, {0, 50, 10},   {1920, 50, 76}};
    for (const auto& c : cases)
        EXPECT_EQ(c.cell, CellWidth(c.width, c.frequency)) << c.width << " " << c.frequency;
}

// The scan as the glint describes it, in 64 bits.
std::vector<GlareCell> ReferenceScan(const PixWorld& src, int threshold, int cx, int cy) {
    std::vector<GlareCell> out;
    const int W = src.Width(), H = src.Height();
    // One jitter value for each whole cell area that fits in the frame, at most 500: 1000 x 40
    // with cells of 79 gives 40000 / 6241 = 6.
    const long n = std::min<long>(long(W) * H / (long(cx) * cy), 500);
    // A frame smaller than one cell ends here, as 7 x 5 with cells of 10 gives 35 / 100 = 0. Going
    // on would take an index modulo zero.
    if (n == 0)
        return out;
    // The seed is 1 for each scan, so equal frame and cell sizes give equal jitter. For cx = 10
    // the values run from -5 to 4, and the rows use this same range even when cy is half of cx.
    Lcg lcg(1);
    std::vector<int> jitter;
    for (long k = 0; k < n; ++k)
        jitter.push_back(lcg.Next() % cx - (cx >> 1));
    auto clamp = [](int v, int most) { return std::max(0, std::min(v, most)); };
    long index = 0;
    for (int i = 0; i < H; i += cy)
        for (int j = 0; j < W; j += cx) {
            // Each edge has its own jitter, so neighbouring cells can overlap or leave gaps. With
            // cx 10 and cy 5, a top jitter of 4 and a bottom one of -5 start the first cell at row
            // 4 and end it at row 0, so the loops below visit nothing.
            const int x0 = clamp(j + jitter[size_t(index % n)], W);
            const int x1 = clamp(j + jitter[size_t((index + 1) % n)] + cx, W);
            const int y0 = clamp(i + jitter[size_t((index + 2) % n)], H);
            const int y1 = clamp(i + jitter[size_t((index + 3) % n)] + cy, H);
            // A cell uses four jitters and the index wraps at n: with n = 6 the second cell takes
            // jitters 4, 5, 0 and 1.
            index += 4;
            GlareCell c;
            for (int k = y0; k < y1; ++k)
                for (int l = x0; l < x1; ++l) {
                    const Pix32 p = *src.PixelPtr(k, l);
                    // The weights add up to 256, so white has luma 255. The next line scales by
                    // alpha / 255: an opaque grey of 127 stays 127, and a transparent white pixel
                    // counts as 0.
                    const int luma = (77 * p.red + 150 * p.green + 29 * p.blue) >> 8;
                    const int v = int(float(luma * p.alpha) * 0.003921568859368563f);
                    if (v > threshold) {
                        ++c.count;
                        c.sumX += l;
                        c.sumY += k;
                        c.sumV += v;
                    }
                }
            // Eleven bright pixels are the least a cell needs. A kept cell therefore has a nonzero
            // count, by which sumX and sumY can be divided to get its centroid.
            if (c.count > 10)
                out.push_back(c);
        }
    return out;
}

TEST(GlintCells, TheScanMatchesAReferenceScan) {
    Lcg noise(99);
    for (const auto& size : {std::pair<int, int>{200, 120}, {61, 33}, {1000, 40}}) {
        std::vector<Pix32> memory(size_t(size.first * size.second));
        PixWorld src(size.first, size.second, size.first * 4, memory.data());
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x) {
                // Odd values make the pixel opaque and even ones give it a varied alpha, so the
                // scan's alpha scaling is tested together with its luma.
                const int v = noise.Next();
                *src.PixelPtr(y, x) =
                    Pix32(UInt8(v & 1 ? 255 : v >> 7), UInt8(v >> 3), UInt8(v >> 5), UInt8(v >> 6));
            }
        for (float frequency : {0.0f, 50.0f, 100.0f})
            for (bool fields : {false, true}) {
                const int cx = CellWidth(size.first, frequency);
                // Cells for fields keep their width and take half the height in whole numbers, so
                // 79 becomes 39.
                const int cy = fields ? cx / 2 : cx;
                for (float t : {0.0f, 50.0f, 80.0f}) {
                    const int threshold = ThresholdByte(t);
                    const auto got = GlareRenderer::BrightCells(src, threshold, cx, cy);
                    const auto want = ReferenceScan(src, threshold, cx, cy);
                    // Stops the test when the counts differ, as the loop below reads got up to
                    // want's size.
                    ASSERT_EQ(want.size(), got.size()) << size.first << " " << frequency;
                    for (size_t i = 0; i < want.size(); ++i) {
                        EXPECT_EQ(want[i].count, got[i].count);
                        EXPECT_EQ(want[i].sumX, got[i].sumX);
                        EXPECT_EQ(want[i].sumY, got[i].sumY);
                        EXPECT_EQ(want[i].sumV, got[i].sumV);
                    }
                }
            }
    }
}

class GlintTest : public GLRendererTest {
protected:
    // The base class is set up first, then the parameters get their starting values, and a test
    // changes only those it is about. A Set stays in force for later renders in the same test.
    void SetUp() override {
        GLRendererTest::SetUp();
        const struct {
            UInt32 id;
            float value;
        } defaults[] = {
            {kThreshhold, 50}, {kBrightness, 100},  {kScale, 1},           {kScaleAspect, 1},
            {kAngle, 45},      {kShape, 0},         {kRayWidth, 1},        {kRayHeight, 1},
            {kCounts, 4},      {kScaleVariance, 0}, {kScaleSeed, 300},     {kColorVariance, 0},
            {kColorSeed, 300}, {kFrequency, 50},    {kPreserveAlpha, 100}, {kMixWithOriginal, 0}};
        for (const auto& d : defaults)
            Set(d.id, d.value);
        SetColor(kColor, kWhite);
    }
    PixWorld Render(const PixWorld& source, bool background = false,
                    const PixWorld* under = nullptr) {
        // The output starts as a transparent dark grey, so a pixel the render leaves unwritten
        // stands out against an expected frame. When under is null, the source also serves as the
        // background.
        PixWorld out = Frame(source.Width(), source.Height(), Pix32(0, 9, 9, 9));
        GlintRenderer renderer(&fHost, fKeys, out);
        renderer.SetUseBackGoundMap(background);
        GlintRendererTestAccess::Render(renderer, source, out, under ? *under : source);
        return out;
    }
    // A black frame with n white pixels down the columns from (x, y).
    PixWorld WithPixels(int w, int h, int n, int x, int y, Pix32 colour = kWhite) {
        PixWorld source = Frame(w, h, kBlack);
        // Columns are filled four pixels at a time: the eleventh, i = 10, lands at column x + 2
        // and row y + 2. The caller must keep the block inside the frame.
        for (int i = 0; i < n; ++i)
            *source.PixelPtr(y + i % 4, x + i / 4) = colour;
        return source;
    }
    static PixWorld Opaque(PixWorld w) {
        w.SetAlpha(255);
        return w;
    }
};

TEST_F(GlintTest, TheTopThresholdGivesTheSourceOpaque) {
    Set(kThreshhold, 100.0f);
    // The first three sizes hold less than one 10 x 10 cell, so they have nothing to scan; 720 x
    // 486 has cells, but none of its pixels can exceed 255.
    for (const auto& size : {std::pair<int, int>{7, 5}, {1, 1}, {33, 1}, {720, 486}}) {
        PixWorld source = Frame(size.first, size.second, kBlack);
        for (SInt32 y = 0; y < source.Height(); ++y)
            for (SInt32 x = 0; x < source.Width(); ++x)
                *source.PixelPtr(y, x) = Pix32(255, UInt8(x * 37), UInt8(y * 53), UInt8(x ^ y));
        PixWorld expected = Frame(size.first, size.second, kBlack);
        std::memcpy(expected.BaseAddress(), source.BaseAddress(),
                    size_t(size.first * size.second * 4));
        expected.SetAlpha(255);
        EXPECT_TRUE(Same(expected, Render(source))) << size.first << "x" << size.second;
    }
}

// A 20 x 20 frame at frequency 100 is four cells of 10; the first cell's
// jitter from seed 1 puts it at columns 3 .. 12, rows 0 .. 9.
TEST_F(GlintTest, ElevenPixelsAboveTheThresholdMakeAStar) {
    Set(kFrequency, 100.0f);
    const auto cells = [&](const PixWorld& s) {
        return GlareRenderer::BrightCells(s, ThresholdByte(50), 10, 10);
    };
    const struct {
        const char* name;
        int pixels;
        Pix32 colour;
        bool star;
    } cases[] = {
        // A light grey, which the star's light can still lift: white is
        // where the star's own pixels already are.
        {"eleven", 11, Pix32(255, 200, 200, 200), true},
        {"ten", 10, Pix32(255, 200, 200, 200), false},
        // Luma 127 at full alpha equals the threshold byte.
        {"at the threshold", 11, Pix32(255, 127, 127, 127), false},
        {"one above", 11, Pix32(255, 128, 128, 128), true},
        {"transparent", 11, Pix32(0, 255, 255, 255), false},
    };
    for (const auto& c : cases) {
        // Columns 4 .. 6, rows 2 .. 5: inside the first cell only.
        const PixWorld source = WithPixels(20, 20, c.pixels, 4, 2, c.colour);
        ASSERT_EQ(ReferenceScan(source, 127, 10, 10).size(), cells(source).size()) << c.name;
        const PixWorld out = Render(source);
        // The same source at threshold 100 has no star, so a difference between the two renders is
        // the star's light. The threshold then goes back to 50 for the next case.
        Set(kThreshhold, 100.0f);
        const PixWorld none = Render(source);
        Set(kThreshhold, 50.0f);
        EXPECT_EQ(c.star, !Same(none, out)) << c.name;
    }
}

TEST_F(GlintTest, OneStarOnTheCentroidWithRaysOrGlowAlone) {
    // A block that only one jittered cell holds.
    PixWorld source = Frame(120, 90, kBlack);
    // The block covers columns 61 to 64 and rows 21 to 24, with means 62.5 and 22.5. Counted from
    // pixel centres, half a pixel further, that is the 63 and 23 expected below.
    Fill(source, 61, 21, 65, 25, kWhite);
    const auto cells = GlareRenderer::BrightCells(source, 127, CellWidth(120, 50), 10);
    ASSERT_EQ(1u, cells.size());
    ASSERT_EQ(16, cells[0].count);
    Set(kRayWidth, 10.0f);
    // With 0 rays only the glow is left, so this checks that the glow and the full star share one
    // centre.
    for (int rays : {0, 4}) {
        Set(kCounts, float(rays));
        const auto centre = AddedCentre(source, Render(source));
        EXPECT_NEAR(63.0, centre.first, 1.0) << rays;
        EXPECT_NEAR(23.0, centre.second, 1.0) << rays;
    }
    // Rays of 0.5 star units reach past the glow's 0.1.
    Set(kRayHeight, 5.0f);
    Set(kCounts, 0.0f);
    const Extent glow = LitExtent(Render(source), 30);
    Set(kCounts, 4.0f);
    const Extent star = LitExtent(Render(source), 30);
    EXPECT_GT(star.Width(), glow.Width() + 4);
    EXPECT_GT(star.Height(), glow.Height() + 4);
    // Mix 100 adds nothing: rays and glow are black.
    Set(kMixWithOriginal, 100.0f);
    EXPECT_TRUE(Same(Opaque(source), Render(source)));
}

// A frame 8300 wide at frequency 0 has cells of 663; a grey block that
// only one jittered cell holds sums its columns past 2^31, and its small
// star lands on its centroid.
TEST_F(GlintTest, AWideBrightCellStarsOnItsCentroid) {
    Set(kFrequency, 0.0f);
    Set(kScale, 0.01f);
    const int W = 8300, H = 663;
    ASSERT_EQ(663, CellWidth(W, 0.0f));
    const Pix32 grey(255, 200, 200, 200);
    PixWorld source = Frame(W, H, kBlack);
    // 834 columns by 589 rows are 491226 pixels with a mean column of 6325.5, so sumX is
    // 3107250063, above 2^31 = 2147483648.
    Fill(source, 5909, 10, 6743, 599, grey);
    const auto cells = GlareRenderer::BrightCells(source, 127, 663, 663);
    const auto want = ReferenceScan(source, 127, 663, 663);
    ASSERT_EQ(1u, want.size());
    ASSERT_EQ(1u, cells.size());
    EXPECT_EQ(want[0].sumX, cells[0].sumX);
    EXPECT_EQ(want[0].sumY, cells[0].sumY);
    // Guards the test's own setup: with a smaller block, or one further left, the sum could fit in
    // 32 signed bits and the match above would no longer cover the wide case.
    EXPECT_GT(cells[0].sumX, int64_t(1) << 31);
    const auto centre = AddedCentre(source, Render(source));
    EXPECT_NEAR(6326.0, centre.first, 1.0);
    EXPECT_NEAR(305.0, centre.second, 1.0);
}

TEST_F(GlintTest, FieldsHalveTheCellsAndTheStars) {
    // Inside one cell of frames and one of fields.
    PixWorld source = Frame(120, 90, kBlack);
    Fill(source, 55, 41, 59, 45, kWhite);
    // The block must lie whole in one cell at both heights; otherwise the two renders below could
    // differ in their number of stars and not just in star height.
    for (int cellHeight : {10, 5}) {
        const auto cells = GlareRenderer::BrightCells(source, 127, 10, cellHeight);
        ASSERT_EQ(1u, cells.size()) << cellHeight;
        ASSERT_EQ(16, cells[0].count) << cellHeight;
    }
    Set(kRayWidth, 10.0f);
    // The frame render comes first because fFieldRendering, once set, stays on for the rest of the
    // test.
    const auto frame = LitExtent(Render(source), 30);
    fHost.fFieldRendering = true;
    const auto field = LitExtent(Render(source), 30);
    EXPECT_NEAR(frame.Width(), field.Width(), 2);
    EXPECT_NEAR(frame.Height() * 0.5, field.Height(), 3);
}

TEST_F(GlintTest, BackgroundMapAtPreserveAlphaHundredAndBelow) {
    // A transparent source over an opaque map: nothing is bright.
    PixWorld source = Frame(40, 30, Pix32(0, 0, 0, 0));
    const PixWorld under = Frame(40, 30, Pix32(255, 40, 50, 60));
    // At 100 the whole frame must equal the map. At 99 one pixel inside the frame is compared, and
    // it must still have the map's colour at full alpha.
    Set(kPreserveAlpha, 100.0f);
    EXPECT_TRUE(Same(Opaque(Frame(40, 30, Pix32(255, 40, 50, 60))), Render(source, true, &under)));
    Set(kPreserveAlpha, 99.0f);
    EXPECT_EQ(Pix32(255, 40, 50, 60), *Render(source, true, &under).PixelPtr(10, 10));
}

TEST_F(GlintTest, RaySizesAndColoursPerSeedAndVariance) {
    PixWorld source = Frame(16, 16, kBlack);
    struct Case {
        float rays, shape, variance, colourVariance;
        float step;
    };
    // The step is 360 / rays, so 4, 3 and 5 rays give 90, 120 and 72 degrees. With no rays it must
    // be 0, where the division has no result.
    for (const Case& c : {Case{4, 0, 0, 0, 90.0f}, Case{0, 0, 0, 0, 0.0f},
                          Case{3, 1, 50, 0, 120.0f}, Case{5, 0, 100, 150, 72.0f}}) {
        Set(kCounts, c.rays);
        Set(kShape, c.shape);
        Set(kScaleVariance, c.variance);
        Set(kScaleSeed, 7.0f);
        Set(kColorVariance, c.colourVariance);
        Set(kColorSeed, 11.0f);
        Set(kRayWidth, 2.0f);
        Set(kRayHeight, 3.0f);
        SetColor(kColor, Pix32(255, 255, 0, 51));
        PixWorld out = Frame(16, 16, kBlack);
        // The renderer is made here, not through the fixture's Render, because its rays are read
        // afterwards. The black source has no bright cell, yet the rays must still be filled in.
        GlintRenderer renderer(&fHost, fKeys, out);
        renderer.SetUseBackGoundMap(false);
        GlintRendererTestAccess::Render(renderer, source, out, source);
        ASSERT_EQ(int(c.rays), renderer.RayCount());
        EXPECT_FLOAT_EQ(c.step, renderer.RayAngleStep());
        // Sizes and colours come from separate generators, so one variance does not disturb the
        // other's sequence. Draw order matters: width before height, and red, green, blue, ray
        // after ray.
        Lcg sizes(7), colours(11);
        const float vary = c.variance * 0.01f;
        // About 0.3, so the base colour of 1, 0 and 0.2 gives 0.3, 0 and 0.06 when there is no
        // variance.
        const float k = 100.0f * 100.0f * 2.9999999242136255e-05f;
        const float base[3] = {1.0f, 0.0f, 0.2f};
        for (int i = 0; i < renderer.RayCount(); ++i) {
            float w = 1.0f, h = 1.0f;
            // No number is drawn at variance 0. Otherwise the draw is mapped to -1 .. 1, so at
            // variance 50 both factors stay between 0.5 and 1.5.
            if (vary != 0.0f) {
                w = 1.0f + vary * (2.0f * float(sizes.Next()) * 3.0518509447574615e-05f - 1.0f);
                h = 1.0f + vary * (2.0f * float(sizes.Next()) * 3.0518509447574615e-05f - 1.0f);
            }
            // At factors of 1, shape 0 turns the width 2 and height 3 set above into 0.008 and
            // 0.15, while shape 1 expects 2 for both.
            if (c.shape == 0) {
                EXPECT_FLOAT_EQ(w * 2.0f * 0.004f, renderer.RayWidth(i)) << i;
                EXPECT_FLOAT_EQ(h * 3.0f * 0.05f, renderer.RayHeight(i)) << i;
            } else {
                EXPECT_FLOAT_EQ(w * 2.0f, renderer.RayWidth(i)) << i;
                EXPECT_FLOAT_EQ(h + 1.0f, renderer.RayHeight(i)) << i;
            }
            const col4f& got = renderer.RayColor(i);
            const float channels[3] = {got.r, got.g, got.b};
            for (int ch = 0; ch < 3; ++ch) {
                float v = base[ch] * k;
                if (c.colourVariance != 0.0f) {
                    const float u = 2.0f * float(colours.Next()) * 3.0518509447574615e-05f - 1.0f;
                    // A variance of 150 can push a channel below zero: red with u = -1 gives (-1.5
                    // + 1) x 0.3 = -0.15, which is held at 0.
                    v = std::max(0.0f, (u * c.colourVariance * 0.01f + base[ch]) * k);
                }
                EXPECT_NEAR(v, channels[ch], 1e-6f) << i << " " << ch;
            }
            EXPECT_EQ(1.0f, got.o);
        }
    }
}

// The effect on records made by hand, as the shell holds it.
class GlintEffect : public ::testing::Test {
protected:
    void SetUp() override {
        xIsRunningPRM = false;
        // Pushed before the effect is constructed, as the constructor fills the dictionary of the
        // current filter ID. TearDown goes the other way: effect first, then the ID.
        PushFilterIDforParameters(108);
        fIn.version = PF_SpecVersion{13, 0};
        fIn.width = 16;
        fIn.height = 16;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        // One record for each of the 59 controls. The vector gets its full size before addresses
        // are taken, since growing it later could leave fParams pointing at freed memory.
        fDefs.resize(59);
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        for (PF_ParamDef& d : fDefs)
            fParams.push_back(&d);
        fParams.push_back(nullptr);
        fEffect.reset(new GlintFilterNS::GlintFilter);
        fEffect->Initialize(PF_Cmd_FRAME_SETUP, &fIn, &fOut, fParams.data(), nullptr, nullptr);
    }
    void TearDown() override {
        fEffect.reset();
        PopFilterIDforParameters();
    }
    PF_InData fIn = {};
    PF_OutData fOut = {};
    std::vector<PF_ParamDef> fDefs;
    std::vector<PF_ParamDef*> fParams;
    std::unique_ptr<GlintFilterNS::GlintFilter> fEffect;
};

TEST_F(GlintEffect, TableDictionaryAndAnswers) {
    const AEParamInfo* rows = GlintFilterNS::sParamArray();
    EXPECT_EQ(59, fEffect->GetNumberOfParams());
    const struct {
        SInt16 control;
        SInt32 id;
        const char* name;
    } cases[] = {{0, 0, ""},
                 {1, 1, "Glint"},
                 {2, 0x730007, "Glint Threshhold"},
                 {8, 0x730005, "Glint Shape"},
                 {17, 0x730013, "Glint BackGround Map Layer"},
                 {19, 0x73000A, "Mix With Original"},
                 {20, 0x400828, "Motion Tracker"},
                 {29, 0x400829, ""},
                 {30, 0x610021, "Pixel Chooser"},
                 {36, 0x610004, "Shape"},
                 {58, 0x61001C, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, fEffect->MapControlID(c.control)) << c.control;
        EXPECT_EQ(c.id, rows[c.control].fParamID) << c.control;
        EXPECT_STREQ(c.name, rows[c.control].fName) << c.control;
    }
    for (SInt16 i : {59, 60, 1000, -1})
        EXPECT_EQ(0, fEffect->MapControlID(i)) << i;
    EXPECT_STREQ("Straight|Taper", rows[8].fPopupText);
    EXPECT_EQ(10, rows[36].fCount);
    EXPECT_EQ(5001, rows[32].fFlags);

    ParamDescription& d = fEffect->GetParamInfo();
    for (UInt32 id : {0x73000Du, 0x73000Fu, 0x730011u})
        EXPECT_EQ(14, d[id].GetParameterType()) << std::hex << id;
    for (UInt32 id : {0x730001u, 0x730003u, 0x730006u, 0x730007u, 0x730008u, 0x73000Eu})
        EXPECT_EQ(0, d[id].GetParameterType()) << std::hex << id;
    EXPECT_EQ(1, d[0x730004].GetParameterType());
    EXPECT_EQ(-35999.0f, d[0x730004].GetMinValue());
    EXPECT_EQ(-360.0f, d[0x730004].GetMinSliderValue());
    EXPECT_EQ(45.0f, d[0x730004].GetDefaultValue().GetFloat());
    EXPECT_EQ(12, d[0x730002].GetParameterType());
    EXPECT_EQ(19, d[0x730013].GetParameterType());
    EXPECT_EQ(0u, d.count(0x730012));
    // Every construction assigns the entries again.
    d[0x730007] = ParamDescriptor(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0);
    // This second effect is constructed under the same filter ID and writes to the dictionary d
    // refers to, so the default of 50 replaces the 0 assigned just above.
    GlintFilterNS::GlintFilter again;
    EXPECT_EQ(50.0f, d[0x730007].GetDefaultValue().GetFloat());

    openglclass::ExpectOpenGLLightAnswers(*fEffect, "ZKT Glint", 150);
}

// A render that fails with the background map's status, and where it ran.
class FailingGlint : public GlintFilterNS::GlintFilter {
public:
    SInt32 RenderInternal(PixWorld&, PixWorld&) override {
        fThread = std::this_thread::get_id();
        return 512;
    }
    std::thread::id fThread;
};

TEST_F(GlintEffect, TheRenderThreadsStatusReachesTheHost) {
    PixWorld src(4, 4), dest(4, 4);
    for (bool premiere : {false, true}) {
        xIsRunningPRM = premiere;
        FailingGlint effect;
        EXPECT_EQ(512, effect.Render(src, dest)) << premiere;
        // The render must run on another thread exactly when the flag is set. Reading fThread
        // without a lock relies on Render returning only after RenderInternal has finished.
        EXPECT_EQ(premiere, effect.fThread != std::this_thread::get_id()) << premiere;
    }
    // The flag is global and outlives the test, so it is put back for whatever runs next.
    xIsRunningPRM = false;
}

} // namespace
