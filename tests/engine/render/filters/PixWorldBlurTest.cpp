/*
 * Checks the pixel blurs against slow reference blurs that apply each kernel tap by tap to one row
 * or column. A picture line is premultiplied into a Line, IntReference or FloatReference blurs it,
 * and the result is compared with what the blur wrote for the same line. The integer reference
 * must agree bit for bit, while the float reference allows a small tolerance. Other tests compare
 * the blur with itself: on a job queue against the calling thread, in place against a separate
 * destination, and at 16 bits against 8-bit references.
 */
#include "render/filters/PixWorldBlur.h"

#include "ScopedProcessorCount.h"
#include "BlurTestPixels.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "image/PixelBuffer.h"
#include "jobs/ProgressReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
// Full scale is a power of two here, so dividing a product by it is a plain shift by 15.
constexpr int64_t kFull = 0x8000;
#else
constexpr int64_t kFull = 255;
#endif

using blurtest::Px;
using blurtest::Same;

// The scale is a parameter because the references also run at 255 in a 16-bit build, where the
// constant kFull would be the wrong limit.
int64_t Clamp(int64_t full, int64_t v) {
    return std::clamp<int64_t>(v, 0, full);
}

enum Shape { kBox, kTriangle };

// A line blurred straight from the kernel of each pass (edges repeated).
struct Line {
    std::vector<int64_t> p[4]; // premultiplied, alpha first
    // full: the scale of the pixels (255 or 0x8000).
    explicit Line(const std::vector<EnginePixel>& px, int64_t full = kFull) {
        // Both branches are rounded divisions by full. For 255 the shifts stand in for the
        // division: c = 255 and a = 128 give t = 32768, then (32768 + 128) >> 8 = 128. The 0x8000
        // formula would be wrong for 8-bit values, so the scale has to match the pixels that were
        // passed in.
        auto premultiply = [full](int64_t c, int64_t a) {
            if (full != 255)
                return (c * a + 0x4000) >> 15;
            const int64_t t = c * a + 128;
            return (t + (t >> 8)) >> 8;
        };
        for (const EnginePixel& q : px) {
            p[0].push_back(q.alpha);
            p[1].push_back(premultiply(q.red, q.alpha));
            p[2].push_back(premultiply(q.green, q.alpha));
            p[3].push_back(premultiply(q.blue, q.alpha));
        }
    }
    // Indexes outside the line read its first or last pixel, so a kernel wider than the line still
    // gets a value for each tap. The line must hold at least one pixel, since with n = 0 the clamp
    // would have its bounds reversed.
    int64_t At(int c, int64_t i) const {
        const int64_t n = int64_t(p[c].size());
        return p[c][size_t(std::clamp<int64_t>(i, 0, n - 1))];
    }
};

// Repeats the integer passes' fixed-point arithmetic, so each rounding step is part of the
// expected result. Reordering or merging the roundings can change the last bit and fail the exact
// comparison. The kFull parameter hides the constant of the same name, which lets a caller ask for
// 8-bit results in a 16-bit build.
std::vector<EnginePixel> IntReference(const Line& line, Shape shape, float radius,
                                      int64_t kFull = ::kFull) {
    // g is the reach of the kernel in whole pixels and f is how much the radius falls short of it.
    // Radius 2.5 gives g = 3 and f = 0.5; a whole radius gives f = 0.
    const int64_t g = int64_t(std::ceil(radius));
    const float f = float(double(g) - radius);
    const int64_t one = int64_t(1) << 30, half = int64_t(1) << 29;
    // f with 30 fraction bits. The box truncates it and the triangle rounds it, a difference that
    // has to stay for the results to match exactly.
    const int64_t F = shape == kBox ? int64_t(double(f) * one) : int64_t(double(f) * one + 0.5);
    // The triangle takes its fraction off the sum of its 2g + 1 taps once,
    // and its total is what a full-scale pixel gets, as the box's is.
    const int64_t T = shape == kBox
                          ? kFull * (2 * g + 1) - 2 * ((kFull * F + half) >> 30)
                          : kFull * (g + 1) * (g + 1) - ((kFull * (2 * g + 1) * F + half) >> 30);
    // Rounded reciprocal that maps a sum of T back to kFull. For a box of radius 0.5 at 255, each
    // edge tap loses (255 * F + half) >> 30 = 128, so T = 765 - 256 = 509 and not the ideal 510. A
    // line of full-scale pixels sums to the same 509, and so returns to exactly 255.
    const int64_t N = (kFull * one + std::llabs(T) / 2) / T;
    // The same factor cut from 30 to 16 fraction bits, used below to work out M.
    const int64_t N16 = (N + (1 << 13)) >> 14;
    std::vector<EnginePixel> out;
    for (int64_t x = 0; x < int64_t(line.p[0].size()); ++x) {
        int64_t S[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4; ++c) {
            int64_t window = 0;
            // The triangle adds whole weights g + 1 - |k| and keeps the plain sum in window for
            // one correction later. The box lowers just its two outermost taps, rounding each on
            // its own.
            for (int64_t k = -g; k <= g; ++k) {
                const int64_t v = line.At(c, x + k);
                window += v;
                if (shape == kTriangle)
                    S[c] += (g + 1 - std::llabs(k)) * v;
                else
                    S[c] += std::llabs(k) == g ? v - ((v * F + half) >> 30) : v;
            }
            // Taking F times the plain sum lowers each tap's weight by f. At radius 0.5 the
            // weights 1, 2, 1 become 0.5, 1.5, 0.5. A single rounding covers the whole sum, as in
            // T.
            if (shape == kTriangle)
                S[c] -= (window * F + half) >> 30;
        }
        const int64_t alpha = std::min<int64_t>((S[0] * N + half) >> 30, kFull);
        int64_t col[3];
        // With no alpha left the pixel becomes all zero, which also keeps the division by alpha
        // below away from zero.
        if (alpha <= 0) {
            out.push_back(Px(0, 0, 0, 0));
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // An opaque result needs no division by alpha, so the colour sums take the same factor
            // as the alpha sum.
            if (alpha == kFull) {
                col[c] = Clamp(kFull, (S[1 + c] * N + half) >> 30);
                continue;
            }
            // U is kFull / alpha with 16 fraction bits, undoing the premultiplication. At 255 an
            // alpha of 128 gives 130560, about 1.99.
            const int64_t U = (kFull * 65536 + alpha / 2) / alpha;
            const int64_t M = (U * N16 + 32768) >> 16;
            // M joins both factors in 16 fraction bits. Above 1.0 (65536) it is used as it is;
            // otherwise the product is formed again from the 30-bit N, since a small factor would
            // lose too much precision in 16 bits. The two paths can round differently, so the
            // choice affects the expected bytes.
            col[c] = M > 65536 ? Clamp(kFull, (S[1 + c] * M + 32768) >> 16)
                               : Clamp(kFull, (S[1 + c] * ((N * U + 32768) >> 16) + half) >> 30);
        }
        out.push_back(Px(alpha, col[0], col[1], col[2]));
    }
    return out;
}

// The float passes in double precision, from the kernel weights.
std::vector<EnginePixel> FloatReference(const Line& line, Shape shape, double radius,
                                        int64_t kFull = ::kFull) {
    // The same split of the radius as in the integer reference, but the edge weights stay real
    // numbers and W collects their sum, so no fixed-point total is needed.
    const int64_t g = int64_t(std::ceil(radius));
    const double f = double(g) - radius;
    // The conversion to integer truncates, so adding 0.5 makes the triangle round to nearest while
    // the box rounds down: 63.75 becomes 63 for the box and would become 64 for the triangle.
    const double round = shape == kBox ? 0.0 : 0.5;
    std::vector<EnginePixel> out;
    for (int64_t x = 0; x < int64_t(line.p[0].size()); ++x) {
        double S[4] = {0, 0, 0, 0}, W = 0;
        for (int64_t k = -g; k <= g; ++k) {
            // At radius 2.5 the box weighs its taps 0.5, 1, 1, 1, 1, 0.5 and so on only at the
            // ends, with sum 6, while the triangle's weights run 0.5, 1.5, 2.5, 3.5, 2.5, 1.5,
            // 0.5.
            const double w = shape == kBox ? (std::llabs(k) == g ? 1.0 - f : 1.0)
                                           : radius + 1.0 - double(std::llabs(k));
            W += w;
            for (int c = 0; c < 4; ++c)
                S[c] += w * double(line.At(c, x + k));
        }
        const int64_t alpha = Clamp(kFull, int64_t(S[0] / W + round));
        if (alpha == 0) {
            out.push_back(Px(0, 0, 0, 0));
            continue;
        }
        // A translucent colour is divided by the unrounded alpha sum S[0], so W cancels out and
        // the rounding of alpha doesn't reach the colour. S[0] can't be zero here, because a zero
        // alpha has already been handled.
        auto colour = [&](double v) {
            return Clamp(kFull,
                         int64_t((alpha < kFull ? v * double(kFull) / S[0] : v / W) + round));
        };
        out.push_back(Px(alpha, colour(S[1]), colour(S[2]), colour(S[3])));
    }
    return out;
}

void FillRandom(const PixWorld& image, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int64_t> value(0, kFull);
    for (SInt32 y = 0; y < image.Height(); ++y)
        for (SInt32 x = 0; x < image.Width(); ++x) {
            // Of the six kinds, one is transparent, two are opaque and three get a random alpha.
            // Transparent pixels still receive random colours, so a pass that forgot to
            // premultiply would let them show.
            const int k = kind(rng);
            const int64_t a = k == 0 ? 0 : k < 3 ? kFull : value(rng);
            *image.PixelPtr(y, x) = Px(a, value(rng), value(rng), value(rng));
        }
}

// The destination comes before the source, and a null host is what the tests pass for the run on
// the calling thread.
std::unique_ptr<PixWorldBlur> MakeBlur(Shape shape, ProgressReporter& reporter, const PixWorld& dst,
                                       const PixWorld& src, Host* host) {
    if (shape == kBox)
        return std::make_unique<PixWorldBoxBlur>(reporter, dst, src, host);
    return std::make_unique<PixWorldTriangleBlur>(reporter, dst, src, host);
}

// Rows of src (columns when vertical) as lines.
std::vector<EnginePixel> LineOf(const PixWorld& image, SInt32 i, bool vertical) {
    // Pixel takes the row first and the column second, so a vertical line varies the first
    // argument.
    std::vector<EnginePixel> line;
    const SInt32 n = vertical ? image.Height() : image.Width();
    for (SInt32 j = 0; j < n; ++j)
        line.push_back(vertical ? image.Pixel(j, i) : image.Pixel(i, j));
    return line;
}

// Each kernel's weights, seen on one opaque white pixel between black ones.
TEST(PixWorldBlur, KernelWeightsOnAnImpulse) {
    struct Case {
        Shape shape;
        float radius;
        double weights[3]; // offsets -1, 0, 1
    } cases[] = {
        {kBox, 1.0f, {1, 1, 1}},
        {kBox, 0.5f, {0.5, 1, 0.5}},
        {kTriangle, 1.0f, {1, 2, 1}},
        {kTriangle, 0.5f, {0.5, 1.5, 0.5}},
    };
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    for (const Case& c : cases)
        for (int forceFloat = 0; forceFloat < 2; ++forceFloat) {
            PixWorld src(9, 3), dst(9, 3);
            // The background is black but opaque, so alpha stays full throughout and the red
            // channel shows the kernel weights without any division by alpha.
            src.Fill(Px(kFull, 0, 0, 0));
            *src.PixelPtr(1, 4) = Px(kFull, kFull, kFull, kFull);
            MakeBlur(c.shape, reporter, dst, src, nullptr)->blur(c.radius, 0.0f, true, forceFloat);
            const double sum = c.weights[0] + c.weights[1] + c.weights[2];
            // The same bias as in FloatReference. A box of radius 0.5 puts 255 * 0.5 / 2 = 63.75
            // beside the impulse, which the float pass stores as 63.
            const double round = c.shape == kBox ? 0.0 : 0.5;
            for (int k = -1; k <= 1; ++k) {
                const double exact = double(kFull) * c.weights[k + 1] / sum;
                const int64_t got = dst.Pixel(1, 4 + k).red;
                // The integer passes round their fixed point; the float ones truncate.
                if (forceFloat)
                    EXPECT_EQ(got, int64_t(exact + round))
                        << c.shape << " r" << c.radius << " " << k;
                else
                    EXPECT_NEAR(double(got), exact, 1.0) << c.shape << " r" << c.radius << " " << k;
                EXPECT_EQ(dst.Pixel(1, 4 + k).alpha, kFull);
            }
            // Two columns away is beyond a reach of one, and the row above must stay black because
            // the vertical radius is zero.
            EXPECT_EQ(dst.Pixel(1, 2).red, 0);
            EXPECT_EQ(dst.Pixel(0, 4).red, 0);
        }
}

// Both passes, both shapes and both arithmetics against the kernels applied
// directly, on images with transparent and translucent pixels.
TEST(PixWorldBlur, PassesFollowTheKernelsExactly) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    struct Size {
        SInt32 width, height;
    } sizes[] = {{31, 17}, {1, 6}, {5, 1}, {40, 3}};
    // 40.6 reaches 41 pixels, past the end of even the longest line, so the repeated edges carry
    // much of the sum.
    const float radii[] = {0.3f, 1.0f, 2.5f, 7.25f, 40.6f};
    unsigned seed = 1;
    for (const Size& size : sizes)
        for (Shape shape : {kBox, kTriangle})
            for (float radius : radii)
                for (int forceFloat = 0; forceFloat < 2; ++forceFloat)
                    for (int vertical = 0; vertical < 2; ++vertical) {
                        PixWorld src(size.width, size.height), dst(size.width, size.height);
                        // A new seed for each combination gives each its own picture.
                        FillRandom(src, seed++);
                        // One radius is zero, so a single direction is blurred and the
                        // one-dimensional references apply.
                        MakeBlur(shape, reporter, dst, src, nullptr)
                            ->blur(vertical ? 0.0f : radius, vertical ? radius : 0.0f, true,
                                   forceFloat);
                        const SInt32 lines = vertical ? size.width : size.height;
                        for (SInt32 i = 0; i < lines; ++i) {
                            const Line line(LineOf(src, i, vertical != 0));
                            const auto expected = forceFloat ? FloatReference(line, shape, radius)
                                                             : IntReference(line, shape, radius);
                            const auto got = LineOf(dst, i, vertical != 0);
                            for (size_t j = 0; j < got.size(); ++j) {
                                const EnginePixel& e = expected[j];
                                const EnginePixel& g = got[j];
                                const auto where = ::testing::Message()
                                                   << size.width << "x" << size.height << " shape "
                                                   << shape << " r" << radius << " float "
                                                   << forceFloat << " vertical " << vertical
                                                   << " line " << i << " at " << j;
                                if (!forceFloat) {
                                    ASSERT_TRUE(Same(e, g)) << where;
                                    continue;
                                }
                                // Single-precision running sums against double sums.
                                ASSERT_NEAR(e.alpha, g.alpha, 1) << where;
                                // Dividing by an alpha of 1 or 2 magnifies a tiny difference in
                                // the sums into a large colour difference, so colours are compared
                                // only above that.
                                if (e.alpha > 2 && g.alpha > 2) {
                                    // The tolerance follows the scale: 2 steps at 255, and 129 at
                                    // 0x8000, which is about one 8-bit step.
                                    ASSERT_NEAR(e.red, g.red, 1 + kFull / 255) << where;
                                    ASSERT_NEAR(e.green, g.green, 1 + kFull / 255) << where;
                                    ASSERT_NEAR(e.blue, g.blue, 1 + kFull / 255) << where;
                                }
                            }
                        }
                    }
}

TEST(PixWorldBlur, SmallRadiiCopyTransparentStaysEmptyConstantStaysConstant) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    for (Shape shape : {kBox, kTriangle}) {
        PixWorld src(23, 11), dst(23, 11);
        FillRandom(src, 42);
        // Both radii are too small to blur, so the source must arrive unchanged.
        MakeBlur(shape, reporter, dst, src, nullptr)->blur(0.04f, 0.0f, true, false);
        EXPECT_TRUE(Same(src, dst));

        PixWorld clear(23, 11);
        // Colour without alpha must not survive the blur; the expected pixels are zero in the
        // colour channels too.
        clear.Fill(Px(0, kFull, kFull / 2, 7));
        for (int forceFloat = 0; forceFloat < 2; ++forceFloat) {
            MakeBlur(shape, reporter, dst, clear, nullptr)->blur(3.5f, 6.0f, true, forceFloat);
            EXPECT_TRUE(Same(dst.Pixel(5, 5), Px(0, 0, 0, 0)));
            EXPECT_TRUE(Same(dst.Pixel(0, 22), Px(0, 0, 0, 0)));
        }

        PixWorld flat(23, 11);
        // The step is 1 at 255 and 128 at 0x8000, so both scales run from zero to full in about
        // 256 steps.
        for (int64_t value = 0; value <= kFull; value += kFull / 255) {
            const EnginePixel colour = Px(kFull, value, kFull - value, (value * 7) % (kFull + 1));
            flat.Fill(colour);
            // The largest radii far exceed the 23 by 11 picture. A flat colour must still come
            // back exactly, which fails if the normalising factor and the sum of weights drift
            // apart.
            for (float radius : {0.5f, 1.0f, 2.3f, 4.7f, 9.9f, 30.0f, 77.7f, 250.0f})
                for (int forceFloat = 0; forceFloat < 2; ++forceFloat) {
                    MakeBlur(shape, reporter, dst, flat, nullptr)
                        ->blur(radius, radius, true, forceFloat);
                    ASSERT_TRUE(Same(dst, flat))
                        << shape << " r" << radius << " float " << forceFloat << " value " << value
                        << ": " << int64_t(dst.Pixel(3, 3).red) << " "
                        << int64_t(dst.Pixel(3, 3).green) << " " << int64_t(dst.Pixel(3, 3).blue);
                }
        }
    }
}

// Without blurAlpha the source's alpha comes back exactly, also when the
// destination is the source itself.
TEST(PixWorldBlur, KeptAlphaIsTheSourcesAlsoInPlace) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    for (Shape shape : {kBox, kTriangle}) {
        PixWorld src(19, 13), dst(19, 13), copy(19, 13), blurred(19, 13);
        FillRandom(src, 9);
        src.CopyTo(copy, nullptr);
        MakeBlur(shape, reporter, blurred, src, nullptr)->blur(2.5f, 1.5f, true, false);
        MakeBlur(shape, reporter, dst, src, nullptr)->blur(2.5f, 1.5f, false, false);
        // Source and destination are the same image here, so the original alpha has to outlast the
        // writing of the blurred pixels. src stays untouched to supply the expected alpha.
        MakeBlur(shape, reporter, copy, copy, nullptr)->blur(2.5f, 1.5f, false, false);
        for (SInt32 y = 0; y < 13; ++y)
            for (SInt32 x = 0; x < 19; ++x) {
                // Keeping alpha must change nothing but alpha: the colours are those of the run
                // that blurs it as well.
                EnginePixel expected = blurred.Pixel(y, x);
                expected.alpha = src.Pixel(y, x).alpha;
                ASSERT_TRUE(Same(dst.Pixel(y, x), expected)) << y << " " << x;
                ASSERT_TRUE(Same(copy.Pixel(y, x), expected)) << y << " " << x;
            }
        // A direction below the threshold keeps the alpha the same way.
        MakeBlur(shape, reporter, dst, src, nullptr)->blur(3.0f, 0.0f, false, false);
        EXPECT_EQ(dst.Pixel(4, 4).alpha, src.Pixel(4, 4).alpha);
    }
}

// Four workers give the bytes of the calling thread, for each radius range.
TEST(PixWorldBlur, BandsEqualSerial) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    PixWorld src(97, 61);
    FillRandom(src, 5);
    ScopedProcessorCount pin(4);
    TestHost host;
    // Without a queue the banded run could fall back to the calling thread and match trivially.
    // This check and UsesJobQueue below rule that out.
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (Shape shape : {kBox, kTriangle})
        for (float radius : {2.0f, 8.3f, 32.0f, 200.0f, 500.0f})
            for (int forceFloat = 0; forceFloat < 2; ++forceFloat) {
                PixWorld serial(97, 61), banded(97, 61);
                // The vertical radius is 0.7 times the horizontal one, so the two passes work with
                // different kernels, such as 500 and 350.
                MakeBlur(shape, reporter, serial, src, nullptr)
                    ->blur(radius, radius * 0.7f, true, forceFloat);
                auto blur = MakeBlur(shape, reporter, banded, src, &host);
                EXPECT_TRUE(blur->UsesJobQueue());
                blur->blur(radius, radius * 0.7f, true, forceFloat);
                EXPECT_TRUE(Same(serial, banded)) << shape << " r" << radius << " " << forceFloat;
            }
    EXPECT_TRUE(host.fProgressCalls.empty());
}

TEST(PixWorldBlur, BadInputIsRefused) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    PixWorld src(8, 8), dst(8, 8), other(8, 9), empty;
    // Turns a thrown LException into its error code and a normal return into 0. Other exception
    // types pass through and fail the test.
    auto code = [](auto&& f) {
        try {
            f();
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return SInt32(0);
    };
    // Only the constructor runs here, so an empty destination must be refused before any blur is
    // asked for.
    EXPECT_EQ(PixWorldBlur::kAllocationFailed,
              code([&] { PixWorldBoxBlur blur(reporter, empty, src, nullptr); }));
    EXPECT_EQ(paramErr, code([&] {
                  PixWorldBoxBlur(reporter, other, src, nullptr).blur(1, 1, true, false);
              }));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a simple upper or lower limit test can let it
    // through; it needs its own case beside the huge radius.
    for (float bad : {nan, 1e9f})
        EXPECT_EQ(paramErr, code([&] {
                      PixWorldTriangleBlur(reporter, dst, src, nullptr).blur(bad, 1, true, false);
                  }));
    EXPECT_EQ(paramErr, code([&] {
                  PixWorldTriangleBlur blur(reporter, dst, src, nullptr);
                  // Calls a single pass directly, so the negative radius has to be refused by the
                  // pass itself and not just by blur.
                  blur.blurPass(blur.WorkingImage(), src, -1.0f, nullptr);
              }));
}

// Four floats per pixel: the same box, premultiplied by alpha, unclamped.
TEST(PixFloatBufferBoxBlur, BoxOfFloatPixels) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    PixelBuffer<PixFloat> src, dst;
    src.Init(7, 5);
    dst.Init(7, 5);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 7; ++x)
            src.Value(x, y) = {0.0f, 0.0f, 0.0f, 0.0f};
    // Channels are listed alpha, red, green, blue, and Value takes x before y, the opposite of
    // PixWorld's Pixel. The two lit pixels are far enough apart that their blurred areas don't
    // overlap.
    src.Value(3, 2) = {1.0f, 0.5f, 1.0f, 0.25f};
    src.Value(0, 0) = {0.5f, 1.0f, 1.0f, 1.0f};
    PixFloatBufferBoxBlur blur(reporter, dst, src);
    // Horizontal radius 0.5 (weights 0.5, 1, 0.5 over 2), vertical 1 (1, 1, 1 over 3).
    blur.blur(0.5f, 1.0f);
    // Each entry is a horizontal weight times a vertical one: 0.5 / 2 * 1 / 3 = 1 / 12 at the
    // sides and 1 / 2 * 1 / 3 = 1 / 6 in the middle column.
    const double w[3][3] = {{1.0 / 12, 1.0 / 6, 1.0 / 12},
                            {1.0 / 12, 1.0 / 6, 1.0 / 12},
                            {1.0 / 12, 1.0 / 6, 1.0 / 12}};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const PixFloat& p = dst.Value(3 + dx, 2 + dy);
            EXPECT_NEAR(p.alpha, w[dy + 1][dx + 1], 1e-6) << dx << " " << dy;
            // Alone in its run, the pixel's colour comes back whole.
            EXPECT_NEAR(p.red, 0.5, 1e-5);
            EXPECT_NEAR(p.blue, 0.25, 1e-5);
        }
    // Neither lit pixel reaches this corner, so its alpha sum is zero and the colour must be a
    // plain 0, not the NaN of 0 / 0.
    const PixFloat& empty = dst.Value(6, 4);
    EXPECT_EQ(empty.alpha, 0.0f);
    EXPECT_EQ(empty.red, 0.0f);
    // The corner repeats outward: alpha (0.5 x 1.5 / 2) x (0.5 x 2 / 3).
    EXPECT_NEAR(dst.Value(0, 0).alpha, 0.5 * 0.75 * (2.0 / 3.0), 1e-6);
    EXPECT_NEAR(dst.Value(0, 0).green, 1.0, 1e-5);

    PixelBuffer<PixFloat> other;
    other.Init(7, 4);
    EXPECT_THROW(PixFloatBufferBoxBlur(reporter, other, src).blur(1, 1), LException);
}

#if ZKT_IS_16BIT
// An 8-bit picture raised to 0x8000 and blurred agrees, brought back down,
// with the 8-bit passes within the depth conversion.
TEST(PixWorldBlur, SixteenBitAgreesWithEightBit) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> value(0, 255);
    const SInt32 w = 29, h = 13;
    std::vector<std::vector<EnginePixel>> rows8(h, std::vector<EnginePixel>(w));
    PixWorld src(w, h), dst(w, h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            // Alpha stays between 128 and 255, so undoing the premultiplication at most doubles a
            // depth-conversion error. That keeps the colour tolerance of 2 below workable.
            const int a = x % 3 == 0 ? 255 : 128 + value(rng) / 2;
            const int c[3] = {value(rng), value(rng), value(rng)};
            rows8[y][x] = Px(a, c[0], c[1], c[2]); // 8-bit values held in 16-bit pixels
            *src.PixelPtr(y, x) = Px(Channel8To16(UInt8(a)), Channel8To16(UInt8(c[0])),
                                     Channel8To16(UInt8(c[1])), Channel8To16(UInt8(c[2])));
        }
    for (Shape shape : {kBox, kTriangle})
        for (float radius : {0.5f, 2.25f, 9.0f})
            for (int forceFloat = 0; forceFloat < 2; ++forceFloat) {
                MakeBlur(shape, reporter, dst, src, nullptr)->blur(radius, 0.0f, true, forceFloat);
                for (SInt32 y = 0; y < h; ++y) {
                    // The 255 has to be given both here and to the reference, since the default
                    // scale in this build is 0x8000.
                    const Line line(rows8[y], 255);
                    const auto expected = forceFloat ? FloatReference(line, shape, radius, 255)
                                                     : IntReference(line, shape, radius, 255);
                    for (SInt32 x = 0; x < w; ++x) {
                        const EnginePixel got = dst.Pixel(y, x);
                        const EnginePixel& e = expected[size_t(x)];
                        const auto where = ::testing::Message()
                                           << shape << " r" << radius << " " << forceFloat << " "
                                           << y << " " << x;
                        ASSERT_NEAR(Channel16To8(got.alpha), e.alpha, 1) << where;
                        ASSERT_NEAR(Channel16To8(got.red), e.red, 2) << where;
                        ASSERT_NEAR(Channel16To8(got.green), e.green, 2) << where;
                        ASSERT_NEAR(Channel16To8(got.blue), e.blue, 2) << where;
                    }
                }
            }
}
#endif

// On a host's queue the float box blur's bands give the calling thread's
// floats, in place too, with either pass below the threshold.
TEST(PixFloatBufferBoxBlur, BandsEqualSerial) {
    ProgressReporter reporter(nullptr, 0.0f, 1.0f, 1);
    const SInt32 w = 83, h = 57;
    PixelBuffer<PixFloat> src;
    src.Init(w, h);
    UInt32 seed = 7;
    // A small generator whose unsigned arithmetic wraps. The top 24 bits fit a float exactly, so
    // the results lie in [0, 1); the first is 4006077 / 2^24, about 0.239.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            src.Value(x, y) = {next(), next(), next(), next()};
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    // The second and third pairs leave out one direction each, so each pass also runs as the only
    // one.
    const std::pair<float, float> radii[] = {{3.5f, 2.0f}, {0.0f, 9.0f}, {40.0f, 0.0f}};
    for (const auto& [horizontal, vertical] : radii) {
        PixelBuffer<PixFloat> serial, banded, inPlace;
        for (auto* b : {&serial, &banded, &inPlace})
            b->Init(w, h);
        PixFloatBufferBoxBlur(reporter, serial, src).blur(horizontal, vertical);
        PixFloatBufferBoxBlur(reporter, banded, src, &host).blur(horizontal, vertical);
        // The in-place run overwrites its input, so it gets a fresh copy of src for each pair of
        // radii.
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                inPlace.Value(x, y) = src.Value(x, y);
        PixFloatBufferBoxBlur(reporter, inPlace, inPlace, &host).blur(horizontal, vertical);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                for (const auto* b : {&banded, &inPlace}) {
                    // Floats are compared with == and no tolerance, so the bands must add in an
                    // order that gives the same rounding as the serial run. A NaN would fail too,
                    // as it never equals itself.
                    const PixFloat &s = serial.Value(x, y), &o = b->Value(x, y);
                    ASSERT_TRUE(s.alpha == o.alpha && s.red == o.red && s.green == o.green &&
                                s.blue == o.blue)
                        << horizontal << " " << vertical << " " << x << "," << y;
                }
    }
    EXPECT_TRUE(host.fProgressCalls.empty());
}

} // namespace
