// The directional blur: thinned kernels against the spacing rule worked out
// here, the image against the line convolution of its kernel, the
// threshold mix, and bands against the serial run.
#include "DirectConvolution.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "render/filters/DirectionalBlur.h"
#include "render/filters/FindEdges.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/TwoDConvolution.h"
#include "render/filters/UnSharpMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <type_traits>

using namespace zkt;
using namespace pixtest;

namespace {

// Checks the directional blur by building the expected result from simpler parts. The expected
// kernels come from zeroing and mixing the taps of an unthinned kernel, and the expected image
// from passing the blur's own taps through TwoDConvolution, then through MixPixMapsThreshold where
// a threshold is set. A run on the host's queue must match a run without a host byte for byte.
// This adapter fixes the arguments that the cases leave alone, so they differ only in length,
// angle, sides, spacing, threshold and deviation.
struct Blur : DirectionalBlur {
    Blur(Host* host, const PixWorld& s, const PixWorld& d, float length, float angle, bool oneSided,
         float spacing, float threshold = 0.0f, float deviation = 255.0f)
        : DirectionalBlur(host, s, d, length, angle, 0.0f, false, ePixelApplyNormal, 0, oneSided,
                          s.Box(), spacing, threshold, eAlphaWeighted, deviation) {}
};

// Keeps tap i of every g-th (from start, or from the centre both ways),
// the last one too when one-sided.
Taps Thinned(const Taps& k, int g, bool oneSided) {
    // Dropped taps become zero and keep their place, so two thinnings can be mixed index by index.
    // g must be at least 1. With 7 taps and g = 4, one-sided keeps 0, 4 and the last tap 6;
    // two-sided keeps only the centre, 3.
    const int n = int(k.size()), centre = n / 2;
    Taps t(k.size(), 0);
    for (int i = 0; i < n; ++i) {
        const bool keep = oneSided ? (i % g == 0 || i == n - 1) : (std::abs(i - centre) % g == 0);
        if (keep)
            t[size_t(i)] = k[size_t(i)];
    }
    return t;
}

// f is the share of b. Each tap is cut toward zero after the mix, so 7 and 0 at f = 0.5 give 3.
// Both kernels must have the same length.
Taps Mixed(const Taps& a, const Taps& b, float f) {
    Taps t(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        t[i] = int(std::trunc(f * float(b[i]) + (1.0f - f) * float(a[i])));
    return t;
}

} // namespace

TEST(DirectionalBlur, SpacingThinsTheKernel) {
    PixWorld src(200, 200), dst(200, 200);
    const Taps full = TapsOf(Blur(nullptr, src, dst, 12, 0, false, 0).HorizontalKernel());
    // At least 31 taps puts 15 on each side of the centre, enough for the pattern of period 6
    // checked below; an odd count gives one true centre tap.
    ASSERT_GT(full.size(), 30u);
    ASSERT_EQ(1u, full.size() % 2);
    // The worked case: 2.5 two-sided.
    const Taps two = TapsOf(Blur(nullptr, src, dst, 12, 0, false, 2.5f).HorizontalKernel());
    const int centre = int(full.size() / 2);
    for (int i = 0; i < int(full.size()); ++i) {
        const int d = std::abs(i - centre), w = full[size_t(i)];
        // Spacing 2.5 is half of gap 2 and half of gap 3. Distance 6 is kept by both and stays
        // whole, 2, 3 and 4 are kept by one and halve, 1 and 5 by neither.
        const int want = d % 6 == 0                   ? w
                         : (d % 2 == 0 || d % 3 == 0) ? int(std::trunc(0.5f * w))
                                                      : 0;
        EXPECT_EQ(want, two[size_t(i)]) << i;
    }
    struct Case {
        float spacing;
        bool oneSided;
    };
    for (const Case c : {Case{2.5f, true}, Case{1.5f, false}, Case{3.25f, true}, Case{4.0f, false},
                         Case{1000.0f, true}, Case{1000.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.spacing << " " << c.oneSided);
        // Caps the spacing at the kernel's reach: 1000 leaves the two end taps when one-sided, and
        // the ends and the centre when two-sided.
        float s = std::min(c.spacing, float(full.size() - 1));
        if (!c.oneSided)
            s = std::min(s, float(centre)); // extent - 1
        // The whole part picks the gap and the fraction weighs the next one: 3.25 is three
        // quarters of gap 3 and one quarter of gap 4.
        const int g = int(s);
        const Taps want =
            Mixed(Thinned(full, g, c.oneSided), Thinned(full, g + 1, c.oneSided), s - float(g));
        EXPECT_EQ(want,
                  TapsOf(Blur(nullptr, src, dst, 12, 0, c.oneSided, c.spacing).HorizontalKernel()));
    }
    EXPECT_EQ(full, TapsOf(Blur(nullptr, src, dst, 12, 0, false, 1.0f).HorizontalKernel()));
}

TEST(DirectionalBlur, OneTapOrNoneIsNotValid) {
    PixWorld src(50, 50), dst(50, 50);
    EXPECT_FALSE(Blur(nullptr, src, dst, 0, 30, false, 0).IsValid());
    EXPECT_TRUE(Blur(nullptr, src, dst, 3, 30, false, 0).IsValid());
    // Starting at -1 makes the checks fail if the constructor leaves either extent unset.
    SInt32 h = -1, v = -1;
    DirectionalBlur extents(nullptr, src, dst, 4, 0, false, h, v);
    EXPECT_GT(h, 0);
    EXPECT_EQ(h, v);
}

TEST(DirectionalBlur, RendersItsLineKernelAndMixesByThreshold) {
    PixWorld src(61, 43), dst(61, 43), line(61, 43), mixed(61, 43);
    AnyNoise(src, 9u);
    for (float angle : {0.0f, 30.0f, 90.0f, 135.0f})
        for (bool oneSided : {false, true}) {
            SCOPED_TRACE(testing::Message() << angle << " " << oneSided);
            Blur blur(nullptr, src, dst, 5, angle, oneSided, 2.5f);
            ASSERT_TRUE(blur.IsValid());
            EXPECT_FALSE(blur.Render());
            ConvolutionKernel k;
            const Taps t = TapsOf(blur.HorizontalKernel());
            std::copy(t.begin(), t.end(), k.elements);
            k.length = SInt32(t.size());
            // The extent counts the centre and one side, so 31 taps give 16. Elements, length and
            // extent are set before the derived values are computed.
            k.extent = SInt32(t.size() / 2 + 1);
            k.ComputeDerivedValues();
            // The blur takes its angle in degrees, this convolution in radians.
            TwoDConvolution conv(nullptr, &k, float(angle * 3.14159265358979323846 / 180.0), false,
                                 src, oneSided, true, src.Box(), eAlphaWeighted);
            ASSERT_TRUE(conv.IsValid());
            EXPECT_FALSE(conv.ConvolveImage(src, line));
            EXPECT_TRUE(SameBytes(line, dst));
            // A threshold pulls the blur back toward the source.
            Blur thresholded(nullptr, src, mixed, 5, angle, oneSided, 2.5f, 40.0f, 200.0f);
            EXPECT_FALSE(thresholded.Render());
            // Overwrites line with the mix, so the plain comparison has to come first. The levels
            // are given on a 0 to 255 scale and stretched to the engine's full channel.
            MixPixMapsThreshold(src, line, 40.0f * float(kFull) / 255.0f,
                                200.0f * float(kFull) / 255.0f);
            EXPECT_TRUE(SameBytes(line, mixed));
        }
}

TEST(DirectionalBlur, BandsOnTheQueueEqualTheSerialRun) {
    PixWorld src(257, 199), serial(257, 199), banded(257, 199);
    AnyNoise(src, 21u);
    {
        Blur blur(nullptr, src, serial, 9, 20, false, 0);
        EXPECT_FALSE(blur.Render());
    }
    // Declared before the host and the blur, so the pinned count outlasts both.
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    Blur blur(&host, src, banded, 9, 20, false, 0);
    EXPECT_FALSE(blur.Render());
    EXPECT_TRUE(SameBytes(serial, banded));
}

// Copies would share the kernels, passes and convolutions they own.
template <class T>
constexpr bool kNoCopies = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>;
static_assert(kNoCopies<DirectionalBlur> && kNoCopies<GaussianBlur> && kNoCopies<UnSharpMask> &&
              kNoCopies<FindEdges>);
