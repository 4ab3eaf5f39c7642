// The geometric wipes' rotated grid and angular variances, seen through the
// radial renderer.
#include "PixelGrids.h"
#include "TestHost.h"
#include "WipeKeyFrames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;
using pixtest::kFull;

namespace {

namespace wv = wipevariance;

// Gives the test the angle and the four tables from which the renderer builds its rotated grid.
class Probe : public RadialWipeRenderer {
public:
    using RadialWipeRenderer::RadialWipeRenderer;
    void SetAngle(float degrees) { fAngle = degrees; }
    // Rotation splits into a part per column and a part per row, so two table entries add up to a
    // pixel's coordinate. 256 units are one pixel.
    SInt32 U(UInt32 row, UInt32 column) const { return fColumnCos[column] + fRowSin[row]; }
    SInt32 V(UInt32 row, UInt32 column) const { return fColumnNegSin[column] + fRowCos[row]; }
};

} // namespace

TEST(GeometricWipeRenderer, RotatedGrid) {
    TestHost host;
    StoredKeyFrame key;
    wipekeys::Defaults(key);
    PixWorld source(20, 10), dest(20, 10);
    Probe probe(&host, &key, source, dest, source, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                kRadialEllipse);
    // The centre lies between pixels: (20 - 1) / 2 = 9.5 and (10 - 1) / 2 = 4.5.
    const double cx = 9.5, cy = 4.5;
    for (float angle : {0.0f, 30.0f, -90.0f}) {
        probe.SetAngle(angle);
        probe.MakeRotatedDistanceArrays();
        const double a = angle * M_PI / 180;
        for (UInt32 r : {0u, 4u, 9u})
            for (UInt32 c : {0u, 7u, 19u}) {
                const double dx = c - cx, dy = r - cy;
                // Two units of tolerance are 1/128 of a pixel, which leaves room for rounding in
                // the two entries.
                EXPECT_NEAR(256 * (dx * std::cos(a) + dy * std::sin(a)), probe.U(r, c), 2) << angle;
                EXPECT_NEAR(256 * (dy * std::cos(a) - dx * std::sin(a)), probe.V(r, c), 2) << angle;
                // Without rotation the products are whole numbers, such as 256 * -9.5 = -2432, so
                // the tables must be exact.
                if (angle == 0) {
                    EXPECT_EQ(SInt32(256 * dx), probe.U(r, c));
                    EXPECT_EQ(SInt32(256 * dy), probe.V(r, c));
                }
            }
    }
}

TEST(GeometricWipeRenderer, ConstantVarianceScalesTheEdge) {
    // A constant pattern of strength A^2 / 4 + A / 2 multiplies every limit
    // by that plus 1; a modulating block of strength 0 is ignored.
    struct Case {
        const char* what;
        uint32_t blocks, last;
        float amount0, amount3;
        bool variance;
        double factor;
    };
    // A is the amount divided by 100. 100 gives 1/4 + 1/2 = 0.75 and a factor of 1.75, while -100
    // gives 1/4 - 1/2 = -0.25 and 0.75.
    const Case cases[] = {
        {"amount 0", 1, 0, 0, 0, false, 1.0},
        {"amount 100", 1, 0, 100, 0, true, 1.75},
        {"amount -100", 1, 0, -100, 0, true, 0.75},
        {"modulator of strength 0", 4, 0, 100, 0, true, 1.75},
    };
    const SInt32 w = 64, h = 48;
    for (const Case& c : cases) {
        TestHost host;
        StoredKeyFrame key;
        wipekeys::Defaults(key);
        key.fValues[wv::kBlockCount] = ParameterValue(c.blocks);
        key.fValues[radialparams::kLastVariance] = ParameterValue(c.last);
        key.fValues[wv::kKind] = ParameterValue(11u); // constant
        key.fValues[wv::kAmount] = ParameterValue(c.amount0);
        // Block 3 is filled in for every case, but only the last case raises the block count to
        // four.
        key.fValues[wv::kKind + 3 * wv::kStride] = ParameterValue(11u);
        key.fValues[wv::kAmount + 3 * wv::kStride] = ParameterValue(c.amount3);
        key.fValues[wv::kDetailFactor] = ParameterValue(100.0f);
        PixWorld source(w, h), dest(w, h);
        pixtest::FillWorld(source, pixtest::Pixel({kFull, 1, 2, 3}));
        RadialWipeRenderer r(&host, &key, source, dest, source, nullptr, nullptr, nullptr, 0,
                             nullptr, nullptr, kRadialEllipse);
        r.Render();
        EXPECT_EQ(c.variance, r.HasVariance()) << c.what;
        // The plain radius is 16, so the edges lie at 16, 28 or 12 pixels. At 28 the circle is cut
        // off by the top and bottom of the 48 rows.
        const double R = 16 * c.factor;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const double d = std::hypot(x - 31.5, y - 23.5);
                // Pixels this close to the edge may be partly covered, so neither full nor 0 can
                // be demanded of them.
                if (std::fabs(d - R) < 0.3)
                    continue;
                // Only the first channel is compared: full inside the edge, as in the source, and
                // 0 outside it.
                EXPECT_EQ(d < R ? kFull : 0, pixtest::At(dest, y, x)[0])
                    << c.what << " at " << y << "," << x;
            }
    }
}
