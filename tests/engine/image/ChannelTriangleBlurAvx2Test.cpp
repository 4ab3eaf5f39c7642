// The four-row AVX2 filter of the triangle blur's fixed-point pass against
// its scalar row filter, bit for bit.
#include "image/ChannelTriangleBlurAvx2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace zkt;

namespace {

#if defined(__GNUC__) && defined(__x86_64__)

// Builds the same four random rows in two layouts, runs the scalar filter row by row and the AVX2
// filter once, and compares the whole output buffers.
TEST(ChannelTriangleBlurAvx2, FourRowsEqualTheRowFilter) {
    // Being compiled in does not mean that the processor has the instructions, so this is asked at
    // run time.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    std::mt19937 gen(17);
    struct Range {
        SInt32 lo, hi;
    };
    // Values past the clamp limits too, of both signs.
    const Range ranges[] = {{0, 255}, {0, 0xFFFF}, {-0xFFFF, 0xFFFF}};
    for (float radius : {0.05f, 0.5f, 1.0f, 2.3f, 7.7f, 31.0f, 128.0f, 179.5f}) {
        const SInt32 n = SInt32(std::ceil(double(radius)));
        // The pass's constants, as it makes them.
        const int64_t fFixed = int64_t((double(n) - double(radius)) * 1073741824.0 + 0.5);
        // The sum of the triangle's weights in 16.16: radius 1 gives 4, and radius 2.3 gives 16 -
        // 7 * 0.7 = 11.1.
        const int64_t dFixed =
            int64_t(65536.0 * (double(n + 1) * (n + 1) -
                               double(2 * n + 1) * double(fFixed) / 1073741824.0) +
                    0.5);
        // The rounded reciprocal of that sum in 2.30, since 2^46 / (D * 2^16) is 2^30 / D. A sum
        // of 4 gives 2^28.
        const int64_t invD = ((int64_t(1) << 46) + dFixed / 2) / dFixed;
        for (SInt32 width : {1, 3, 7, 33, 101}) {
            for (const Range& r : ranges) {
                // The filters look back 2n + 1 values before the row and n past its end, so a row
                // needs width + 3n + 1 places.
                const SInt32 lead = 2 * n + 1, reach = width + 3 * n + 1;
                std::uniform_int_distribution<SInt32> value(r.lo - 100, r.hi + 100);
                std::vector<SInt32> rows(4 * size_t(width));
                for (SInt32& v : rows)
                    v = value(gen);
                const size_t count = static_cast<size_t>(reach);
                std::vector<SInt32> interleaved(4 * count), extended(count);
                std::vector<int64_t> products(4 * count), scaled(count);
                const ptrdiff_t stride = 5; // four outputs and one left alone
                // Both buffers start with the same marker, so the final comparison also catches a
                // write into the fifth, unused place of each stride.
                std::vector<SInt32> got(size_t(width) * stride, 12345), want(got);
                for (int k = 0; k < 4; ++k) {
                    const SInt32* row = rows.data() + size_t(k) * width;
                    for (SInt32 i = -lead; i < width + n; ++i) {
                        const SInt32 v = row[std::clamp(i, 0, width - 1)];
                        extended[size_t(i + lead)] = v;
                        // Values of one column from the four rows lie side by side, with row k in
                        // place k.
                        interleaved[4 * size_t(i + lead) + k] = v;
                    }
                    std::vector<SInt32> out(static_cast<size_t>(width));
                    // Moving the pointers by lead makes index 0 the first column and leaves the
                    // repeated edge values at negative indices.
                    triangleblur::IntegerRow(extended.data() + lead, scaled.data() + lead, width, n,
                                             fFixed, invD, r.lo, r.hi, out.data());
                    for (SInt32 x = 0; x < width; ++x)
                        want[size_t(x) * stride + k] = out[size_t(x)];
                }
                triangleblur::avx2::IntegerRows4(interleaved.data() + 4 * lead,
                                                 products.data() + 4 * lead, width, n, fFixed, invD,
                                                 r.lo, r.hi, got.data(), stride);
                ASSERT_EQ(want, got) << "radius " << radius << " width " << width << " range "
                                     << r.lo << ".." << r.hi;
            }
        }
    }
}

#else
TEST(ChannelTriangleBlurAvx2, NotBuilt) {
    GTEST_SKIP() << "not x86-64";
}
#endif

} // namespace
