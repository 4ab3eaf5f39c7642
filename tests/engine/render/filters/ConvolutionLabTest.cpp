// The convolution lab: kernels made from value lists, the mode choices of
// the general constructor, and Render's passes and blends against
// convolutions and blends worked out here.
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "render/filters/ConvolutionLab.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/TwoDConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

// Fills the image with repeatable noise: unsigned wraparound drives the generator, so one seed
// gives the same pixels on every run. The colours come from bits 4, 12 and 20 upwards, and alpha
// stays full so that the reference in Pass can ignore alpha weighting.
void Noise(const PixWorld& w, UInt32 seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            Put(w, y, x,
                Pixel({kFull, int((seed >> 4) % (kFull + 1)), int((seed >> 12) % (kFull + 1)),
                       int((seed >> 20) % (kFull + 1))}));
        }
}

// Compares row by row over the visible width, so bytes beyond a row's last pixel never count. The
// loop takes its size from the first image; the second must be at least as large.
bool SameBytes(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

std::vector<int> Taps(const ConvolutionKernel& k) {
    return std::vector<int>(k.elements, k.elements + k.length);
}

// A lab of the general constructor in the common settings.
struct LabArgs {
    // With symmetric set, the list starts at the centre tap and runs outwards, and the lab mirrors
    // it; without it, the list is the whole kernel from left to right.
    std::vector<SInt32> values;
    ConvolutionMode mode = eConvolveRows;
    bool symmetric = true;
    bool nearest = false;
    bool scaleWithWidth = false;
    float size = 1.0f;
    float offset = 0.0f;
    SInt32 referenceWidth = 0;
    SInt32 passCount = 1;
    float angle = 0.0f;
    ConvolutionApplyWhen applyWhen = eApplyOnceAgainstSource;
    // Weight of the convolved image out of 256: 256 keeps it whole, 0 gives back the image it is
    // blended with.
    SInt32 applyMix = 256;
    bool fieldRendering = false;
};

class Lab : public ConvolutionLab {
public:
    // The count is taken from the vector, so an empty list reaches the constructor as count 0 and
    // can be tested as a set-up failure. The blend mode and the first 256 are fixed; tests vary
    // the mix through applyMix.
    Lab(Host* host, const PixWorld& source, const PixWorld& dest, const LabArgs& a)
        : ConvolutionLab(host, source, dest, SInt32(a.values.size()), a.values.data(), a.size,
                         a.offset, a.passCount, a.mode, a.referenceWidth, ePixelApplyNormal,
                         a.nearest, a.scaleWithWidth, a.symmetric, a.angle, a.applyWhen, 256,
                         a.fieldRendering, a.applyMix) {}
};

struct KernelCase {
    const char* name;
    LabArgs args;
    SInt32 sourceWidth;
    std::vector<int> taps;
    SInt32 extent, offset;
};

std::vector<KernelCase> KernelCases() {
    std::vector<KernelCase> cases;
    LabArgs a;
    // The two zeros go first, leaving 4, 2, 1, which mirror to 1, 2, 4, 2, 1. The extent counts
    // the centre tap and one side: 3.
    a.values = {4, 2, 1, 0, 0};
    cases.push_back({"trailing zeros dropped", a, 50, {1, 2, 4, 2, 1}, 3, 0});
    a = LabArgs();
    a.values = {1, 2, 3, 4};
    // Four values have no middle, so a zero is added at the end to make the length five.
    a.symmetric = false;
    cases.push_back({"even length padded", a, 50, {1, 2, 3, 4, 0}, 3, 0});
    a = LabArgs();
    a.values = {8, 4, 2, 2};
    // At scale 0.5, tap i reads the list at position 2i: tap 0 reads 8 and tap 1 reads entry 2,
    // which is 2. Tap 2 would read position 4, past the list, so each side has one tap.
    a.scaleWithWidth = true;
    a.referenceWidth = 400; // scale 100 x 1 x 2 / 400 = 0.5
    cases.push_back({"half scale", a, 100, {2, 8, 2}, 2, 0});
    a = LabArgs();
    a.values = {10, 20};
    // At scale 2, tap i reads position i / 2: 10, then 15 halfway between the entries, then 20.
    // Tap 3 at position 1.5 still gives 20, as the last entry is held rather than faded out.
    a.scaleWithWidth = true;
    a.referenceWidth = 100; // scale 2
    a.offset = 1.3f;        // 2.6 rounds to 3
    cases.push_back({"double scale, linear", a, 100, {20, 20, 15, 10, 15, 20, 20}, 4, 3});
    // The list and scale carry over from the case above. Position 0.5 now takes entry 0, giving 10
    // instead of 15. The offset becomes -9 x 2 = -18, and is held to -3 because the kernel has
    // three taps on each side.
    a.nearest = true;
    a.offset = -9.0f; // clamped to the reach
    cases.push_back({"double scale, nearest", a, 100, {20, 20, 10, 10, 10, 20, 20}, 4, -3});
    return cases;
}

TEST(ConvolutionLab, KernelsFromValueLists) {
    TestHost host;
    for (const KernelCase& c : KernelCases()) {
        SCOPED_TRACE(c.name);
        PixWorld src(c.sourceWidth, 10), dest(c.sourceWidth, 10);
        Lab lab(&host, src, dest, c.args);
        ASSERT_TRUE(lab.IsValid());
        const ConvolutionKernel& k = lab.HorizontalKernel();
        EXPECT_EQ(c.taps, Taps(k));
        EXPECT_EQ(c.extent, k.extent);
        EXPECT_EQ((k.length - 1) / 2, k.centre);
        EXPECT_EQ(c.offset, k.offset);
        // No case here renders fields, so one kernel serves both directions.
        EXPECT_FALSE(lab.SeparateVertical());
    }
}

TEST(ConvolutionLab, AnglesOfTheLineModeAndSetUpFailures) {
    TestHost host;
    PixWorld src(40, 30), dest(40, 30);
    LabArgs a;
    a.values = {3, 2, 1};
    a.mode = eConvolveAlongAngle;
    const struct {
        float angle;
        ConvolutionMode mode;
    } angles[] = {{0.0f, eConvolveRows},
                  {180.0f, eConvolveRows},
                  {90.0f, eConvolveColumns},
                  {270.0f, eConvolveColumns},
                  {45.0f, eConvolveAlongAngle}};
    // A horizontal or vertical line is turned into the plain row or column mode, with no
    // two-dimensional convolution built. Only 45 degrees keeps the angle mode and owns one.
    for (const auto& c : angles) {
        a.angle = c.angle;
        Lab lab(&host, src, dest, a);
        EXPECT_TRUE(lab.IsValid());
        EXPECT_EQ(c.mode, lab.GetMode()) << c.angle;
        EXPECT_EQ(c.mode == eConvolveAlongAngle, lab.GetTwoDConvolution() != nullptr);
    }
    // The same settings are changed step by step, so each check depends on what the earlier ones
    // left behind. First come lists with nothing to convolve: zeros alone, then no values.
    LabArgs bad;
    bad.values = {0, 0, 0};
    EXPECT_FALSE(Lab(&host, src, dest, bad).IsValid());
    bad.values = {};
    EXPECT_FALSE(Lab(&host, src, dest, bad).IsValid());
    bad.values = {1, 2, 3, 4, 5, 6, 7, 8};
    // Nine values are needed for a three by three kernel; eight must be refused.
    bad.mode = eConvolveThreeByThree;
    EXPECT_FALSE(Lab(&host, src, dest, bad).IsValid());
    bad.values = {1, 2};
    bad.mode = eConvolveRows;
    bad.scaleWithWidth = true;
    // The reference width divides in the scale formula, so zero cannot give a usable scale.
    bad.referenceWidth = 0;
    EXPECT_FALSE(Lab(&host, src, dest, bad).IsValid());
    // The width is made valid again so that the zero size, which makes the scale zero, is the sole
    // reason for this failure.
    bad.referenceWidth = 100;
    bad.size = 0.0f;
    EXPECT_FALSE(Lab(&host, src, dest, bad).IsValid());
}

// The separable convolution of an opaque image worked out in doubles: rows
// then columns (or the reverse), each dividing by the taps inside the image.
std::vector<double> Pass(const std::vector<double>& in, SInt32 w, SInt32 h,
                         const std::vector<int>& k, bool columns) {
    std::vector<double> out(in.size());
    // The middle index of an odd-length kernel; 7 / 2 = 3 leaves three taps on each side.
    const SInt32 c = SInt32(k.size()) / 2;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            double sum = 0, weight = 0;
            for (SInt32 j = 0; j < SInt32(k.size()); ++j) {
                const SInt32 sx = columns ? x : x + j - c, sy = columns ? y + j - c : y;
                // Taps outside the image add to neither sum nor weight. At x = 0 the kernel 1, 2,
                // 3, 4, 3, 2, 1 keeps 4, 3, 2, 1 and divides by 10 instead of 16. The centre tap
                // is inside at every pixel, so positive kernels never divide by zero.
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    continue;
                sum += k[size_t(j)] * in[size_t(sy * w + sx)];
                weight += k[size_t(j)];
            }
            out[size_t(y * w + x)] = sum / weight;
        }
    return out;
}

TEST(ConvolutionLab, SeparableModesConvolve) {
    TestHost host;
    const SInt32 w = 29, h = 21;
    PixWorld src(w, h);
    Noise(src, 5u);
    // The second kernel is the first at half the size: fields.
    const std::vector<int> full = {1, 2, 3, 4, 3, 2, 1}, half = {2, 4, 2};
    const struct {
        ConvolutionMode mode;
        bool fields;
        std::vector<std::pair<bool, std::vector<int>>> passes; // columns?, kernel
    } cases[] = {
        {eConvolveRows, false, {{false, full}}},
        {eConvolveColumns, false, {{true, full}}},
        {eConvolveColumns, true, {{true, half}}},
        {eConvolveRowsThenColumns, false, {{false, full}, {true, full}}},
        {eConvolveRowsThenColumns, true, {{false, full}, {true, half}}},
        {eConvolveColumnsThenRows, true, {{true, half}, {false, full}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.fields);
        PixWorld dest(w, h);
        LabArgs a;
        a.values = {4, 3, 2, 1};
        a.mode = c.mode;
        a.scaleWithWidth = true;
        // 29 x 1 x 2 / 58 = 1, so the list is used unscaled. With fields the vertical scale is
        // 0.5, which reads entries 0 and 2 of 4, 3, 2, 1 and gives 2, 4, 2.
        a.referenceWidth = w * 2; // scale 1
        a.fieldRendering = c.fields;
        Lab lab(&host, src, dest, a);
        ASSERT_TRUE(lab.IsValid());
        // A second kernel is needed only when rows and columns both run with different scales. The
        // columns-only mode halves its single kernel instead.
        EXPECT_EQ(c.fields && c.mode != eConvolveColumns, lab.SeparateVertical());
        lab.Render();
        // Channel 0 is alpha, full throughout the source, so the comparison covers the three
        // colours.
        for (int ch = 1; ch < 4; ++ch) {
            std::vector<double> v(size_t(w * h));
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x)
                    v[size_t(y * w + x)] = At(src, y, x)[ch];
            for (const auto& p : c.passes)
                v = Pass(v, w, h, p.second, p.first);
            // Each pass truncates once: the 8-bit scale's steps, or the
            // 16-bit sums' 10 bits.
            const double step = double(kFull) / (ZKT_IS_16BIT ? 1024.0 : 255.0);
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x)
                    ASSERT_NEAR(v[size_t(y * w + x)], At(dest, y, x)[ch],
                                step * (1.0 + double(c.passes.size())))
                        << y << ", " << x << " channel " << ch;
        }
    }
}

TEST(ConvolutionLab, TwoDimensionalModesRunTheirConvolution) {
    TestHost host;
    PixWorld src(33, 25), dest(33, 25), direct(33, 25);
    Noise(src, 9u);
    LabArgs a;
    a.values = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    a.mode = eConvolveThreeByThree;
    Lab box(&host, src, dest, a);
    ASSERT_TRUE(box.IsValid());
    box.Render();
    // The lab must give exactly what this convolution gives when it is called directly, so the
    // comparison is by bytes, without a tolerance.
    TwoDConvolution(&host, a.values.data(), 0, src, nullptr, 1).ConvolveImage(src, direct);
    EXPECT_TRUE(SameBytes(direct, dest));

    a.values = {5, 4, 3, 2, 1};
    a.mode = eConvolveAlongAngle;
    a.angle = 30.0f;
    Lab line(&host, src, dest, a);
    ASSERT_TRUE(line.IsValid());
    line.Render();
    ConvolutionKernel kernel;
    // The lab's list 5, 4, 3, 2, 1 written out as the mirrored kernel it stands for.
    const int taps[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
    kernel.length = 9;
    std::copy(taps, taps + 9, kernel.elements);
    // Must follow the length and the taps, because the sum and centre are worked out from them.
    kernel.ComputeDerivedValues();
    TwoDConvolution(&host, &kernel, 30.0f * 3.14159265f / 180.0f, false, src, false, false,
                    ShortRect(), eAlphaWeighted)
        .ConvolveImage(src, direct);
    EXPECT_TRUE(SameBytes(direct, dest));
}

// What one plain pass of a mode makes of an image (no blend).
void PlainPass(Host* host, const PixWorld& from, const PixWorld& to, ConvolutionMode mode) {
    // The defaults give one pass and a mix of 256, so the final blend leaves the convolved image
    // as it is. The taps must match those in the blending test, or its step-by-step references
    // would differ.
    LabArgs a;
    a.values = {3, 2, 1};
    a.mode = mode;
    Lab lab(host, from, to, a);
    lab.Render();
}

// The result replaces the destination, which must already hold the convolved image; the mix is
// that image's share.
void BlendOnto(const PixWorld& source, const PixWorld& dest, SInt32 mix) {
    PixMapApply(source, dest, ePixelApplyNormal, BlendWeightFrom256(256), BlendWeightFrom256(mix))
        .Apply(false);
}

TEST(ConvolutionLab, BlendsAndPassesInTheirOrder) {
    TestHost host;
    const SInt32 w = 24, h = 18;
    PixWorld src(w, h);
    Noise(src, 13u);
    LabArgs a;
    a.values = {3, 2, 1};
    a.applyMix = 100;

    // Blend after every pass: rows, blend with the rows' input, columns of
    // that, blend again.
    {
        PixWorld dest(w, h), rows(w, h), cols(w, h);
        a.mode = eConvolveRowsThenColumns;
        a.applyWhen = eApplyAfterEveryPass;
        Lab(&host, src, dest, a).Render();
        PlainPass(&host, src, rows, eConvolveRows);
        BlendOnto(src, rows, 100);
        // The columns read the blended rows, and the last blend is against that same image, not
        // against the original source.
        PlainPass(&host, rows, cols, eConvolveColumns);
        BlendOnto(rows, cols, 100);
        EXPECT_TRUE(SameBytes(cols, dest));
    }
    // Once after both passes, against the image before them: for one pass
    // the same as once against the source.
    {
        PixWorld dest(w, h), once(w, h);
        a.applyWhen = eApplyAfterBothPasses;
        Lab(&host, src, dest, a).Render();
        a.applyWhen = eApplyOnceAgainstSource;
        Lab(&host, src, once, a).Render();
        PixWorld plain(w, h);
        PlainPass(&host, src, plain, eConvolveRowsThenColumns);
        BlendOnto(src, plain, 100);
        EXPECT_TRUE(SameBytes(plain, dest));
        EXPECT_TRUE(SameBytes(plain, once));
    }
    // Two passes are the pass run on its own result.
    {
        // The mix stays at 256 here, so the second pass starts from the untouched output of the
        // first.
        PixWorld twice(w, h), first(w, h), second(w, h);
        LabArgs b;
        b.values = {3, 2, 1};
        b.mode = eConvolveColumnsThenRows;
        b.passCount = 2;
        Lab(&host, src, twice, b).Render();
        PlainPass(&host, src, first, eConvolveColumnsThenRows);
        PlainPass(&host, first, second, eConvolveColumnsThenRows);
        EXPECT_TRUE(SameBytes(second, twice));
    }
    // No pass: only the final blend, or nothing.
    {
        PixWorld dest(w, h);
        // A known colour put in beforehand shows whether Render wrote anything.
        const EnginePixel marker = Pixel({kFull, 1, 2, 3});
        FillWorld(dest, marker);
        LabArgs b;
        b.values = {3, 2, 1};
        b.passCount = 0;
        // With no pass there is nothing to blend after, so the destination keeps the marker.
        b.applyWhen = eApplyAfterEveryPass;
        b.applyMix = 0;
        Lab(&host, src, dest, b).Render();
        EXPECT_EQ(Channels(marker), At(dest, 4, 4));
        // The final blend runs even without a pass. A mix of 0 takes everything from the source,
        // so the marker leaves no trace.
        b.applyWhen = eApplyOnceAgainstSource;
        Lab(&host, src, dest, b).Render();
        EXPECT_TRUE(SameBytes(src, dest));
    }
}

TEST(ConvolutionLab, BandedRenderEqualsSerialRender) {
    PixWorld src(150, 70);
    Noise(src, 21u);
    // Two passes with a blend after each make later stages read earlier results, so a band that
    // ran ahead of its input would change the bytes. The angle matters only to the line mode.
    auto render = [&](int cpus, PixWorld& dest, ConvolutionMode mode) {
        // Declared before the host, so the processor count holds for the host's whole life and is
        // released after it.
        ScopedProcessorCount pin(cpus);
        TestHost host;
        LabArgs a;
        a.values = {9, 7, 5, 3, 1};
        a.mode = mode;
        a.angle = 20.0f;
        a.passCount = 2;
        a.applyMix = 200;
        a.applyWhen = eApplyAfterEveryPass;
        Lab(&host, src, dest, a).Render();
    };
    for (ConvolutionMode mode : {eConvolveRowsThenColumns, eConvolveAlongAngle}) {
        PixWorld serial(150, 70), banded(150, 70);
        render(1, serial, mode);
        render(4, banded, mode);
        EXPECT_TRUE(SameBytes(serial, banded)) << int(mode);
    }
}

} // namespace
