// The unsharp mask's one-pass sharpen and threshold against the two line
// operations it stands for, on random rows of odd lengths (the tails),
// over the amounts it takes and thresholds from none to full.
#include "render/filters/PixMapApply.h"
#include "render/filters/SharpenThresholdAvx2.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace zkt;

namespace {

#if defined(ZKT_SHARPEN_THRESHOLD_AVX2)
TEST(SharpenThresholdAvx2, EqualsSharpenThenThreshold) {
    // The one-pass function uses AVX2 instructions, which would stop the process on a processor
    // without them.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> v(0, kEngineChannelMax);
    const long full = kBlendWeightFull;
    for (SInt32 n : {1, 3, 4, 5, 7, 9, 33, 250}) {
        for (long opacity : {0L, 1L, 7L, full / 3, full / 2, full - 1, full}) {
            // The one-pass form takes this factor where the two line operations take the opacity
            // itself. Opacities whose factor falls outside 0..768 are skipped, so the comparison
            // holds for that range.
            const long k = pixelapply::SharpenFactor(opacity);
            if (k < 0 || k > 3 * 256)
                continue;
            for (int c : {0, 1, 9, kEngineChannelMax / 2, kEngineChannelMax}) {
                std::vector<EnginePixel> base(static_cast<size_t>(n)), top(base.size());
                // Even pixels start equal to the base and odd ones random; then every third red is
                // set two above the base, held to full scale. Zero, small and large differences
                // thus meet the thresholds in the same row.
                for (size_t i = 0; i < base.size(); ++i) {
                    base[i] = EnginePixel(EngineChannel(v(rng)), EngineChannel(v(rng)),
                                          EngineChannel(v(rng)), EngineChannel(v(rng)));
                    // Blurred values near the base, and far from it.
                    top[i] = i % 2 ? EnginePixel(EngineChannel(v(rng)), EngineChannel(v(rng)),
                                                 EngineChannel(v(rng)), EngineChannel(v(rng)))
                                   : base[i];
                    if (i % 3 == 0)
                        top[i].red =
                            EngineChannel(std::min<int>(base[i].red + 2, kEngineChannelMax));
                }
                // Both ways write their result over the blurred row, so each needs a copy of its
                // own.
                std::vector<EnginePixel> want = top, got = top;
                ApplyPixelLine(base.data(), want.data(), n, opacity, ePixelApplyReverseSubtract);
                // The order matters: the threshold compares the base with the sharpened row, not
                // with the blurred one.
                ThresholdPixelLine(base.data(), want.data(), n, c, pixelapply::kFull);
                sharpenavx2::SharpenThresholdLine(base.data(), got.data(), n, SInt32(k), c);
                for (size_t i = 0; i < base.size(); ++i) {
                    EXPECT_EQ(want[i].alpha, got[i].alpha) << n << " " << k << " " << c << " " << i;
                    EXPECT_EQ(want[i].red, got[i].red) << n << " " << k << " " << c << " " << i;
                    EXPECT_EQ(want[i].green, got[i].green) << n << " " << k << " " << c;
                    EXPECT_EQ(want[i].blue, got[i].blue) << n << " " << k << " " << c;
                }
            }
        }
    }
}
#endif

} // namespace
