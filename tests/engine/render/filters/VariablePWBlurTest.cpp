/*
 * Checks the box and triangle variable-radius blurs by comparing their samples with sums taken
 * directly from the source pixels. Small synthetic images go into a blur, initialize() builds its
 * tables, and getBlurInt (whole radii) or getBlur (16.16 radii) is then sampled. BruteForce
 * recomputes the same window in double arithmetic, and Same compares the two without tolerance.
 * The later tests cover radii and positions out of range, empty sources, tables too large to
 * allocate, and progress reports with an abort.
 */
#include "render/filters/VariablePWBlur.h"

#include "foundation/LException.h"
#include "image/WorkImage.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "jobs/ProgressReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

constexpr double kFull = double(kEngineChannelMax);

// Writes one pixel by filling a 1 x 1 rectangle whose bottom and right are exclusive. Row comes
// before column here, whereas the blur calls take x before y.
void Put(const PixWorld& w, SInt32 row, SInt32 col, const EnginePixel& p) {
    w.Fill(ShortRect(SInt16(row), SInt16(col), SInt16(row + 1), SInt16(col + 1)), p);
}

// Opaque, translucent and transparent pixels.
PixWorld Mixed(SInt32 width, SInt32 height) {
    PixWorld w(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            // k cycles through 0..4, giving alpha 0, 255, 100, 150 and 200: at x = 1, y = 0 it is
            // 7 % 5 = 2, so alpha 100. Pixels with alpha 0 still get a colour, so a blur that
            // forgot to premultiply would let it leak into its neighbours. In larger images the
            // UInt8 casts wrap modulo 256, which is harmless as BruteForce reads the stored
            // pixels.
            const int k = (x * 7 + y * 3) % 5;
            const UInt8 a = k == 0 ? 0 : k == 1 ? 255 : UInt8(50 * k);
            Put(w, y, x,
                EnginePixel(Pix32(a, UInt8(13 + 48 * x), UInt8(250 - 35 * y),
                                  UInt8((x * 91 + y * 57) % 256))));
        }
    return w;
}

struct Premul {
    double a, r, g, b;
};

// Premultiplying rounds c a / full.
Premul PremulAt(const PixWorld& img, SInt32 y, SInt32 x) {
    // Clamping the coordinates is what repeats the edge pixels, so a window may reach outside the
    // image by any distance.
    const EnginePixel p =
        img.Pixel(std::clamp(y, 0, img.Height() - 1), std::clamp(x, 0, img.Width() - 1));
    auto pm = [&](double c) { return std::floor(c * p.alpha / kFull + 0.5); };
    return Premul{double(p.alpha), pm(p.red), pm(p.green), pm(p.blue)};
}

// Exact equality is intended: the rounding of each step is part of what the tests pin down.
bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Window sums straight from the pixels, edges repeating: the box truncates
// the mean, the tent weights (rx + 1 - |dx|)(ry + 1 - |dy|) and rounds.
EnginePixel BruteForce(const PixWorld& img, SInt32 x, SInt32 y, SInt32 rx, SInt32 ry, bool tent) {
    // The result stays premultiplied, as getBlurInt returns it; dividing by alpha belongs to
    // getBlur alone and is modelled in the fractional test.
    Premul s{0, 0, 0, 0};
    double total = 0;
    for (SInt32 dy = -ry; dy <= ry; ++dy)
        for (SInt32 dx = -rx; dx <= rx; ++dx) {
            // With rx = 1 and ry = 0 the tent weights are 1, 2, 1 and total 4. In general they
            // total ((rx + 1)(ry + 1)) squared, against (2 rx + 1)(2 ry + 1) for the box.
            const double w =
                tent ? double(rx + 1 - std::abs(dx)) * double(ry + 1 - std::abs(dy)) : 1;
            const Premul p = PremulAt(img, y + dy, x + dx);
            s.a += w * p.a;
            s.r += w * p.r;
            s.g += w * p.g;
            s.b += w * p.b;
            total += w;
        }
    // The weighted sums are whole numbers small enough for a double to hold exactly, so the
    // division is the first place where precision can be lost.
    auto div = [&](double v) {
        return EngineChannel(tent ? std::floor(v / total + 0.5) : std::floor(v / total));
    };
    return EnginePixel(div(s.a), div(s.r), div(s.g), div(s.b));
}

} // namespace

TEST(VariablePWBlur, SamplesEqualTheirWindowsForEveryRadius) {
    // Width and height differ, and so do the two maximum radii of each blur, so that swapping x
    // and y anywhere would show up as a mismatch.
    const PixWorld img = Mixed(6, 5);
    VariablePWBoxBlur box(nullptr, img, 4, 3);
    VariablePWTriangleBlur tent(nullptr, img, 3, 4);
    box.initialize();
    tent.initialize();
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            for (SInt32 ry = 0; ry <= 4; ++ry)
                for (SInt32 rx = 0; rx <= 4; ++rx) {
                    // Within the limits: box max - 1, triangle max.
                    if (rx <= 3 && ry <= 2) {
                        ASSERT_TRUE(Same(BruteForce(img, x, y, rx, ry, false),
                                         box.getBlurInt(x, y, rx, ry)))
                            << x << "," << y << " r " << rx << "," << ry;
                    }
                    if (rx <= 3) {
                        ASSERT_TRUE(Same(BruteForce(img, x, y, rx, ry, true),
                                         tent.getBlurInt(x, y, rx, ry)))
                            << x << "," << y << " r " << rx << "," << ry;
                    }
                }
}

// On a host's workers the tables are summed by rows and then by columns in
// bands; the samples still equal their windows, over a frame tall enough
// for several bands.
TEST(VariablePWBlur, TablesSummedInBandsEqualTheWindows) {
    // Pins the processor count before the host is created, so the run does not depend on the
    // machine. The host is declared ahead of both blurs and therefore outlives them.
    ScopedProcessorCount pin(4);
    TestHost host;
    // Without a queue there would be no workers to share the summing, and the comparison below
    // would say nothing about bands.
    ASSERT_NE(nullptr, host.GetBankQueue());
    const PixWorld img = Mixed(23, 150);
    VariablePWBoxBlur box(nullptr, img, 4, 3, &host);
    VariablePWTriangleBlur tent(nullptr, img, 3, 4, &host);
    box.initialize();
    tent.initialize();
    // The steps of 7 and 3 keep the brute-force cost down while still sampling 22 rows spread over
    // the whole height, so a wrong carry between bands would reach some sample.
    for (SInt32 y = 0; y < 150; y += 7)
        for (SInt32 x = 0; x < 23; x += 3)
            for (SInt32 r = 0; r <= 3; ++r) {
                // The vertical radius stops at 2, the box's maximum of 3 less one; the tent below
                // uses r + 1, which reaches its full maximum of 4.
                ASSERT_TRUE(Same(BruteForce(img, x, y, r, std::min(r, 2), false),
                                 box.getBlurInt(x, y, r, std::min(r, 2))))
                    << x << "," << y << " r " << r;
                ASSERT_TRUE(
                    Same(BruteForce(img, x, y, r, r + 1, true), tent.getBlurInt(x, y, r, r + 1)))
                    << x << "," << y << " r " << r;
            }
}

TEST(VariablePWBlur, SmallestWindows) {
    PixWorld row(3, 1);
    Put(row, 0, 0, EnginePixel(Pix32(255, 30, 60, 90)));
    Put(row, 0, 1, EnginePixel(Pix32(255, 90, 0, 255)));
    Put(row, 0, 2, EnginePixel(Pix32(255, 0, 0, 0)));
    VariablePWBoxBlur box(nullptr, row, 0, 0); // radius 0 needs no border
    VariablePWTriangleBlur tent(nullptr, row, 0, 0);
    box.initialize();
    tent.initialize();
    // A window of one pixel must give that pixel back. The source is opaque, so premultiplying
    // changes nothing and the stored pixel can be compared directly. Pixel takes row 0, column 1,
    // and getBlurInt takes x = 1, y = 0.
    EXPECT_TRUE(Same(row.Pixel(0, 1), box.getBlurInt(1, 0, 0, 0)));
    EXPECT_TRUE(Same(row.Pixel(0, 1), tent.getBlurInt(1, 0, 0, 0)));
    // rx = 1 at x = 0: pixel 0 twice (the edge repeats) and pixel 1 once.
    VariablePWBoxBlur wide(nullptr, row, 2, 1);
    wide.initialize();
    const EnginePixel p0 = row.Pixel(0, 0), p1 = row.Pixel(0, 1);
    const EnginePixel got = wide.getBlurInt(0, 0, 1, 0);
    // On the 8-bit scale red is (2 * 30 + 90) / 3 = 50, green (2 * 60 + 0) / 3 = 40 and blue (2 *
    // 90 + 255) / 3 = 145. Integer division truncates just as the box does.
    EXPECT_EQ(EngineChannel((2 * p0.red + p1.red) / 3), got.red);
    EXPECT_EQ(EngineChannel((2 * p0.green + p1.green) / 3), got.green);
    EXPECT_EQ(EngineChannel((2 * p0.blue + p1.blue) / 3), got.blue);
    EXPECT_EQ(p0.alpha, got.alpha);
}

TEST(VariablePWBlur, FractionalRadiiMeanTheTwoInterpolations) {
    const PixWorld img = Mixed(5, 4);
    VariablePWBoxBlur box(nullptr, img, 4, 4);
    VariablePWTriangleBlur tent(nullptr, img, 3, 3);
    box.initialize();
    tent.initialize();
    struct Case {
        SInt32 rx, ry; // 16.16
    };
    // In pixels these include 1.5 with 0.25, and 0.5 with 2.5. 0x2FFFF lies just below 3 and
    // 0x0001 is the smallest fraction, the two ends where an interpolation is likeliest to slip.
    // No whole part exceeds 2, so the next larger window, at most 3, stays within both blurs'
    // limits.
    const Case cases[] = {{0, 0},
                          {0x10000, 0x20000},
                          {0x18000, 0x4000},
                          {0x2FFFF, 0x0001},
                          {0x8000, 0x28000},
                          {0x20000, 0x10000}};
    // Both blurs are called through the base class, so one loop covers the two kinds; comparing
    // addresses tells which reference to use.
    for (const VariablePWBlur* blur :
         {static_cast<const VariablePWBlur*>(&box), static_cast<const VariablePWBlur*>(&tent)}) {
        const bool isTent = blur == &tent;
        for (const Case& c : cases)
            for (SInt32 y = 0; y < 4; ++y)
                for (SInt32 x = 0; x < 5; ++x) {
                    const SInt32 ix = c.rx >> 16, iy = c.ry >> 16;
                    const double fx = c.rx & 0xFFFF, fy = c.ry & 0xFFFF;
                    const EnginePixel p00 = BruteForce(img, x, y, ix, iy, isTent);
                    const EnginePixel p10 = BruteForce(img, x, y, ix + 1, iy, isTent);
                    const EnginePixel p01 = BruteForce(img, x, y, ix, iy + 1, isTent);
                    // Each axis is interpolated on its own from the shared window v00, and the two
                    // results are averaged. With v00 = 100, v10 = 110, v01 = 90 and fractions 0.5
                    // and 0.25, the axes give 105 and 100 + floor(-2.5) = 97, and the mean is 101.
                    // Flooring matters for falling values: truncating toward zero would give 98.
                    auto mean = [&](double v00, double v10, double v01) {
                        return std::floor((v00 + std::floor((v10 - v00) * fx / 65536) + v00 +
                                           std::floor((v01 - v00) * fy / 65536)) /
                                          2);
                    };
                    const double a = mean(p00.alpha, p10.alpha, p01.alpha);
                    // getBlur returns straight colours, so the premultiplied mean is divided by
                    // the mean alpha; alpha 0 has no colour to recover and gives 0.
                    auto colour = [&](double v) {
                        return EngineChannel(a == 0 ? 0 : std::floor(v * kFull / a));
                    };
                    const EnginePixel want(EngineChannel(a),
                                           colour(mean(p00.red, p10.red, p01.red)),
                                           colour(mean(p00.green, p10.green, p01.green)),
                                           colour(mean(p00.blue, p10.blue, p01.blue)));
                    EnginePixel got;
                    blur->getBlur(&got, x, y, c.rx, c.ry);
                    ASSERT_TRUE(Same(want, got)) << (isTent ? "tent " : "box ") << x << "," << y
                                                 << " r " << c.rx << "," << c.ry;
                }
    }
}

TEST(VariablePWBlur, AConstantOpaqueImageStaysItselfAtLargeRadii) {
    // Windows of 501 x 501 pixels at full 16-bit scale overflow 32-bit sums.
    PixWorld img(7, 9);
    img.Fill(EnginePixel(Pix32(255, 255, 128, 3)));
    VariablePWBoxBlur box(nullptr, img, 251, 251);
    VariablePWTriangleBlur tent(nullptr, img, 250, 250);
    box.initialize();
    tent.initialize();
    const EnginePixel p = img.Pixel(0, 0);
    // At radius 250 a window holds 251001 pixels, and at channel value 32768 they sum to about
    // 8.2e9. The tent weights alone total 251^4, about 3.97e9, so its sums need 64 bits even with
    // 8-bit channels.
    for (const SInt32 r : {0, 1, 17, 250})
        for (const auto& at : {std::pair<SInt32, SInt32>{0, 0}, {6, 8}, {3, 4}}) {
            EXPECT_TRUE(Same(p, box.getBlurInt(at.first, at.second, r, r))) << r;
            EXPECT_TRUE(Same(p, tent.getBlurInt(at.first, at.second, r, r))) << r;
            EnginePixel out;
            // The fractional part makes getBlur mix two window sizes. Both hold the same colour,
            // so the mix must return it unchanged.
            box.getBlur(&out, at.first, at.second, r * 0x10000 + 0x7000, r * 0x10000);
            EXPECT_TRUE(Same(p, out)) << r;
            tent.getBlur(&out, at.first, at.second, r * 0x10000, r * 0x10000 + 0xFFFF);
            EXPECT_TRUE(Same(p, out)) << r;
        }
}

TEST(VariablePWBlur, RadiiAndPositionsBeyondTheLimitsAreHeld) {
    const PixWorld img = Mixed(4, 4);
    VariablePWBoxBlur box(nullptr, img, 2, 1);
    VariablePWTriangleBlur tent(nullptr, img, 1, 2);
    box.initialize();
    tent.initialize();
    // Position (-5, 40) is held to the nearest pixel (0, 3) of the 4 x 4 image, and radii 99 and 7
    // to what 2 and 1 give. The next line does the same for negative radii, which count as 0.
    EXPECT_TRUE(Same(box.getBlurInt(0, 3, 2, 1), box.getBlurInt(-5, 40, 99, 7)));
    EXPECT_TRUE(Same(box.getBlurInt(3, 0, 0, 0), box.getBlurInt(3, 0, -3, -1)));
    // The triangle reaches one past its maximum, for getBlur's upper radius.
    EXPECT_TRUE(Same(tent.getBlurInt(1, 1, 2, 3), tent.getBlurInt(1, 1, 50, 50)));
    EXPECT_TRUE(Same(BruteForce(img, 1, 1, 2, 3, true), tent.getBlurInt(1, 1, 2, 3)));
}

TEST(VariablePWBlur, EmptySourcesAndTablesBeyondMemory) {
    const PixWorld none;
    VariablePWBoxBlur box(nullptr, none, 3, 3);
    box.initialize();
    EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), box.getBlurInt(0, 0, 1, 1)));
    // Starts from a non-zero pixel so the test can tell that getBlur writes transparent black
    // rather than leaving its output alone.
    EnginePixel out(1, 1, 1, 1);
    box.getBlur(&out, 0, 0, 0x10000, 0);
    EXPECT_TRUE(Same(EnginePixel(0, 0, 0, 0), out));

    const PixWorld img(4, 4);
    // 6005 x 6005 padded sums of 32 bytes pass 1 GiB; nothing is allocated.
    try {
        // The refusal must come from the constructor, since initialize() is never called: 6005 *
        // 6005 * 32 is 1,153,920,800 bytes against a limit of 1,073,741,824.
        VariablePWBoxBlur large(nullptr, img, 3000, 3000);
        ADD_FAILURE() << "a table beyond 1 GiB";
    } catch (const LException& e) {
        EXPECT_EQ(PixelMemoryError(), e.GetErrorCode());
    }
    // These radii aim at the size calculation itself. Doubling INT32_MAX - 1 leaves 32 bits, and a
    // side of 2^29 squared at 32 bytes a sum is 2^63, beyond a signed 64-bit integer. A wrapped
    // size could look small enough to allocate.
    for (const SInt32 radius : {1 << 28, INT32_MAX - 1}) {
        try {
            VariablePWTriangleBlur huge(nullptr, img, radius, radius);
            ADD_FAILURE() << "a table of radius " << radius;
        } catch (const LException& e) {
            EXPECT_EQ(PixelMemoryError(), e.GetErrorCode());
        }
    }
}

namespace {

// Reports go to a scripted host.
class HostShell : public ReportingShell {
public:
    // The host is borrowed, so it must outlive the shell.
    explicit HostShell(Host* host) : fHost(host) {}
    Host* GetReportingHost() const override { return fHost; }
    // Answering false here leaves the host's scripted answers as the source of the abort.
    bool IsAbortRequested() const override { return false; }

private:
    Host* fHost;
};

} // namespace

TEST(VariablePWBlur, ReportsEachPaddedRowAndStopsOnAbort) {
    TestHost host;
    HostShell shell(&host);
    ProgressReporter reporter(&shell, 0.0f, 1.0f, 1);
    const PixWorld img = Mixed(3, 2);
    VariablePWBoxBlur box(&reporter, img, 1, 1); // 4 padded rows
    box.initialize();
    ASSERT_EQ(4u, host.fProgressCalls.size());
    EXPECT_EQ(0, host.fProgressCalls[0].first);
    // The bar runs to 10000 and a row is reported before it counts as done, so the fourth of 4
    // rows reports 3/4, or 7500.
    EXPECT_EQ(7500, host.fProgressCalls[3].first);
    // The triangle's second sweep covers the second half of the bar; the
    // host answers the ninth report with an abort.
    host.fProgressCalls.clear();
    // Six answers serve the first sweep and two more the second, so the abort meets the third row
    // of the second sweep.
    host.fProgressAnswers.assign(8, false);
    host.fProgressAnswers.push_back(true);
    VariablePWTriangleBlur tent(&reporter, img, 0, 0); // 6 padded rows
    // EXPECT_THROW checks only the type, so the inner handler checks the code and rethrows for the
    // macro to see.
    EXPECT_THROW(
        {
            try {
                tent.initialize();
            } catch (SInt32 code) {
                EXPECT_EQ(kEffectErrInterruptCancel, code);
                throw;
            }
        },
        SInt32);
    // Exactly nine calls means that nothing was reported after the abort. The values checked below
    // are 4166 for the last row of the first sweep, 5000 where the second begins, and 6666 for its
    // third row.
    ASSERT_EQ(9u, host.fProgressCalls.size());
    EXPECT_EQ(SInt32(5000.0 / 6 * 5), host.fProgressCalls[5].first);
    EXPECT_EQ(5000, host.fProgressCalls[6].first);
    EXPECT_EQ(SInt32(5000 + 5000.0 / 6 * 2), host.fProgressCalls[8].first);
}
