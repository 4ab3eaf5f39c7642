// The unsharp mask's whole-number box kernels: the scalar resolve against
// the quotients worked out in wide integers from the window's pixels, and
// the AVX2 forms against the scalar ones on random rows of odd lengths
// (the tails), with clear, opaque and see-through pixels and the widest
// windows the sums hold.
#include "render/filters/UnSharpBoxAvx2.h"
#include "render/filters/UnSharpBoxKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace zkt;
using namespace zkt::unsharpbox;

namespace {

using Pixels = std::vector<EnginePixel>;

EnginePixel RandomPixel(std::mt19937& rng) {
    std::uniform_int_distribution<int> v(0, kEngineChannelMax), kind(0, 3);
    const int k = kind(rng);
    const int a = k == 0 ? 0 : k == 1 ? kEngineChannelMax : v(rng);
    return EnginePixel(EngineChannel(a), EngineChannel(v(rng)), EngineChannel(v(rng)),
                       EngineChannel(v(rng)));
}

Pixels RandomRow(std::mt19937& rng, SInt32 n) {
    Pixels p(static_cast<size_t>(n));
    for (EnginePixel& x : p)
        x = RandomPixel(rng);
    return p;
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The sums of n copies of p.
std::vector<Sum> Repeated(const EnginePixel& p, Sum n) {
    std::vector<Sum> s(4);
    scalar::Premultiply(p, s.data());
    for (Sum& v : s)
        v *= n;
    return s;
}

TEST(UnSharpBoxKernels, ResolveIsTheRoundedAlphaWeightedMean) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 2000; ++trial) {
        const SInt32 taps = 1 + SInt32(rng() % 9);
        const Pixels p = RandomRow(rng, taps);
        unsigned long long a = 0, c[3] = {0, 0, 0};
        for (const EnginePixel& x : p) {
            a += x.alpha;
            c[0] += 1ull * x.alpha * x.red;
            c[1] += 1ull * x.alpha * x.green;
            c[2] += 1ull * x.alpha * x.blue;
        }
        std::vector<Sum> s(4, 0);
        for (const EnginePixel& x : p)
            scalar::StepRow(s.data(), &x, nullptr, 1);
        const EnginePixel got = scalar::ResolvePixel(s.data(), Sum(taps));
        if (a == 0) {
            EXPECT_TRUE(Same(got, EnginePixel(0, 0, 0, 0)));
            continue;
        }
        // Rounded to nearest, halves up: floor(x + 1/2).
        EXPECT_EQ(got.alpha, (2 * a + taps) / (2ull * taps));
        EXPECT_EQ(got.red, (2 * c[0] + a) / (2 * a));
        EXPECT_EQ(got.green, (2 * c[1] + a) / (2 * a));
        EXPECT_EQ(got.blue, (2 * c[2] + a) / (2 * a));
    }
    // A window of one colour gives it back at any width.
    const EnginePixel q(EngineChannel(kEngineChannelMax / 3), 7, EngineChannel(kEngineChannelMax),
                        0);
    for (Sum taps : {Sum(1), Sum(2), Sum(999), Sum(kMaxTaps)})
        EXPECT_TRUE(Same(scalar::ResolvePixel(Repeated(q, taps).data(), taps), q));
}

#if defined(ZKT_UNSHARP_BOX_AVX2)
TEST(UnSharpBoxKernels, Avx2FormsEqualTheScalarForms) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(9);
    for (SInt32 n : {1, 2, 3, 4, 5, 7, 8, 9, 31, 64, 257}) {
        const Pixels add = RandomRow(rng, n), sub = RandomRow(rng, n);
        std::vector<Sum> a(4 * size_t(n)), b(4 * size_t(n));
        scalar::PremultiplyRow(add.data(), a.data(), n);
        avx2::PremultiplyRow(add.data(), b.data(), n);
        EXPECT_EQ(a, b) << n;
        // Steps with both rows, one and the other; sums start high so the
        // differences stay whole.
        for (int k = 0; k < 3; ++k) {
            const EnginePixel* up = k == 2 ? nullptr : add.data();
            const EnginePixel* down = k == 1 ? nullptr : sub.data();
            std::vector<Sum> s(4 * size_t(n), Sum(1) << 20), t = s;
            scalar::StepRow(s.data(), up, down, n);
            avx2::StepRow(t.data(), up, down, n);
            EXPECT_EQ(s, t) << n << " " << k;
            // The step and the resolve at once, on windows of 300 copies of
            // the pixel that leaves.
            const Sum taps = 300, count = k == 0 ? taps : k == 1 ? taps + 1 : taps - 1;
            std::vector<Sum> u(4 * size_t(n));
            for (SInt32 j = 0; j < n; ++j) {
                const std::vector<Sum> r = Repeated(sub[size_t(j)], taps);
                std::copy(r.begin(), r.end(), u.begin() + 4 * j);
            }
            std::vector<Sum> w = u;
            Pixels x(static_cast<size_t>(n)), y(x.size());
            scalar::StepResolveRow(u.data(), up, down, count, x.data(), n);
            avx2::StepResolveRow(w.data(), up, down, count, y.data(), n);
            EXPECT_EQ(u, w) << n << " " << k;
            for (SInt32 j = 0; j < n; ++j)
                EXPECT_TRUE(Same(x[size_t(j)], y[size_t(j)])) << n << " " << k << " " << j;
        }
        // Windows slid along the line and resolved, from every kind of
        // start, halves narrower and wider than it.
        for (SInt32 half : {0, 1, 3, 40, 300}) {
            for (SInt32 first : {0, 1, n / 2}) {
                const SInt32 end = std::max(first + 1, n - first / 2);
                if (end > n)
                    continue;
                const SInt32 from = std::max(first - half, 0);
                Pixels x(static_cast<size_t>(n)), y(x.size());
                scalar::SlideResolveRow(a.data() + 4 * from, from, n, half, first, end, x.data());
                avx2::SlideResolveRow(a.data() + 4 * from, from, n, half, first, end, y.data());
                for (SInt32 j = first; j < end; ++j)
                    EXPECT_TRUE(Same(x[size_t(j)], y[size_t(j)]))
                        << n << " " << half << " " << first << " " << j;
            }
        }
        // Windows of random pixels, of single colours up to the widest, and
        // clear ones.
        for (Sum taps : {Sum(1), Sum(5), Sum(77), Sum(kMaxTaps)}) {
            std::vector<Sum> s(4 * size_t(n), 0);
            for (SInt32 j = 0; j < n; ++j) {
                const int kind = int(rng() % 3);
                if (kind == 0) {
                    const std::vector<Sum> r = Repeated(add[size_t(j)], taps);
                    std::copy(r.begin(), r.end(), s.begin() + 4 * j);
                } else if (kind == 1) {
                    const Sum m = std::min<Sum>(taps, 16);
                    const Pixels w = RandomRow(rng, SInt32(m));
                    for (const EnginePixel& x : w)
                        scalar::StepRow(s.data() + 4 * j, &x, nullptr, 1);
                    // The rest of the window clear.
                }
            }
            Pixels x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
            scalar::ResolveRow(s.data(), taps, x.data(), n);
            avx2::ResolveRow(s.data(), taps, y.data(), n);
            for (SInt32 j = 0; j < n; ++j)
                EXPECT_TRUE(Same(x[size_t(j)], y[size_t(j)])) << n << " " << taps << " " << j;
        }
    }
}
#endif

} // namespace
