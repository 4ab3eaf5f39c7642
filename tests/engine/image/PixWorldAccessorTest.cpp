/*
 * Checks that an accessor finds image rows in either storage order and that its two bilinear
 * samplers agree with a floating-point reference. Positions are in 1/256 pixel: the high bits
 * select a pixel and the low eight the mix with its right and lower neighbours. One sampler treats
 * everything outside the image as transparent; the other continues from the last row to the first
 * and holds positions to a fixed range. The reference takes the four pixels and their weights from
 * the test, so each test states its own edge rule.
 */
#include "image/PixWorldAccessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace zkt;

TEST(PixWorldAccessor, AddressesImageRowsInBothStorageOrders) {
    PixWorld bottomUp(3, 4);
    PixWorldAccessor a(bottomUp, 7);
    EXPECT_EQ(3, a.width);
    EXPECT_EQ(4, a.height);
    EXPECT_EQ(3, a.lastRow);
    EXPECT_EQ(7, a.value);
    // Rows are stored bottom up here, so stepping down the image goes backwards in memory and the
    // step is negative.
    EXPECT_EQ(-bottomUp.RowBytes(), a.rowBytes);
    for (SInt32 y = 0; y < 4; ++y)
        EXPECT_EQ(bottomUp.LineStart(y), a.Row(y));

    // This image uses the caller's buffer, top row first, so the step is positive and row 3 starts
    // 2 * 3 pixels in.
    std::vector<EnginePixel> memory(2 * 5);
    PixWorld topDown(2, 5, SInt32(2 * sizeof(EnginePixel)), memory.data());
    PixWorldAccessor b(topDown, 0);
    EXPECT_EQ(SInt32(2 * sizeof(EnginePixel)), b.rowBytes);
    EXPECT_EQ(memory.data() + 2 * 3, b.Row(3));

    PixWorld none;
    PixWorldAccessor c(none, 0);
    EXPECT_EQ(nullptr, c.base);
    EXPECT_EQ(0, c.height);
    EXPECT_EQ(-1, c.lastRow);
}

namespace {

constexpr double kFullD = double(kEngineChannelMax);

void Put(const PixWorld& w, SInt32 row, SInt32 col, const Pix32& p) {
    w.Fill(ShortRect(SInt16(row), SInt16(col), SInt16(row + 1), SInt16(col + 1)), EnginePixel(p));
}

bool SamePixel(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Opaque, translucent and transparent pixels, all different.
PixWorld Mixed(SInt32 width, SInt32 height) {
    PixWorld w(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            // Alpha runs through 255, 220, 160 and 0 along row 0, and each further row shifts the
            // pattern, so neighbouring samples mix all kinds.
            const int k = (x * 3 + y * 5) % 4;
            const UInt8 a = k == 0 ? 255 : k == 1 ? 0 : UInt8(40 + 60 * k);
            Put(w, y, x,
                Pix32(a, UInt8(30 + 40 * x), UInt8(250 - 30 * y), UInt8(90 + 10 * (x + y))));
        }
    return w;
}

// The premultiplied mix written out: premultiply rounds c a / full, the
// mixed colour divides back by the mixed alpha, truncating.
EnginePixel ReferenceMix(const EnginePixel* px, const SInt32* w) {
    double sa = 0, sc[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const double a = px[i].alpha;
        const double c[3] = {double(px[i].red), double(px[i].green), double(px[i].blue)};
        // Weights add up to 256, so adding 128 before dividing by 256 rounds the sum. Red 200 at
        // alpha 255, mixed equally with a transparent pixel in 8 bits, gives alpha 128 and
        // premultiplied red 100, then 100 * 255 / 128 = 199.
        sa += w[i] * a;
        for (int j = 0; j < 3; ++j)
            sc[j] += w[i] * (a == kFullD ? c[j] : std::floor(c[j] * a / kFullD + 0.5));
    }
    const double a = std::floor((sa + 128) / 256);
    // Without this return the division below would be by zero.
    if (a == 0)
        return EnginePixel(0, 0, 0, 0);
    double out[3];
    for (int j = 0; j < 3; ++j) {
        const double v = std::floor((sc[j] + 128) / 256);
        out[j] = a == kFullD ? v : std::floor(v * kFullD / a);
    }
    return EnginePixel(EngineChannel(a), EngineChannel(out[0]), EngineChannel(out[1]),
                       EngineChannel(out[2]));
}

void Weights(SInt32 y, SInt32 x, SInt32* w) {
    // Only k is truncated and the other weights are derived from it, so the sum is exactly 256: fx
    // = 200 and fy = 100 give k = 78 and weights 34, 122, 22, 78.
    const SInt32 fx = x & 255, fy = y & 255, k = fx * fy / 256;
    w[0] = 256 - fx - fy + k;
    w[1] = fx - k;
    w[2] = fy - k;
    w[3] = k;
}

} // namespace

TEST(PixWorldAccessor, ClampedSamplesMixPremultipliedWithTransparentOutside) {
    const PixWorld img = Mixed(4, 3);
    const PixWorldAccessor view(img, 0);
    const EnginePixel none(0, 0, 0, 0);
    // The range starts and ends beyond the image, so samples with one, two or all four pixels
    // outside occur.
    for (SInt32 y = -300; y <= 3 * 256 + 40; y += 23)
        for (SInt32 x = -300; x <= 4 * 256 + 40; x += 31) {
            // Floor, not truncation, matches the & 255 in Weights: -300 is row -2 with fraction
            // 212.
            const SInt32 iy = SInt32(std::floor(y / 256.0)), ix = SInt32(std::floor(x / 256.0));
            auto at = [&](SInt32 r, SInt32 c) {
                return r >= 0 && r < 3 && c >= 0 && c < 4 ? img.Pixel(r, c) : none;
            };
            const EnginePixel px[4] = {at(iy, ix), at(iy, ix + 1), at(iy + 1, ix),
                                       at(iy + 1, ix + 1)};
            SInt32 w[4];
            Weights(y, x, w);
            EnginePixel got;
            view.BilinearSampleClamped(&got, y, x);
            ASSERT_TRUE(SamePixel(ReferenceMix(px, w), got)) << y << " " << x;
        }
}

TEST(PixWorldAccessor, ClampedSamplesAtTheEdgeKeepTheColour) {
    PixWorld img(2, 1);
    Put(img, 0, 0, Pix32(255, 200, 100, 40));
    Put(img, 0, 1, Pix32(0, 0, 0, 0));
    const PixWorldAccessor view(img, 0);
    EnginePixel out;
    view.BilinearSampleClamped(&out, 0, 0);
    EXPECT_TRUE(SamePixel(img.Pixel(0, 0), out));
    const EnginePixel p = img.Pixel(0, 0);
    // Half a pixel left of the image and halfway to the transparent pixel:
    // alpha halves, the colour stays within rounding.
    for (const SInt32 x : {-128, 128}) {
        view.BilinearSampleClamped(&out, 0, x);
        EXPECT_EQ(EngineChannel((p.alpha * 128 + 128) >> 8), out.alpha);
        // Dividing by the halved alpha magnifies the truncation: the tolerance is 2 in 8 bits and
        // 129 in 16.
        const SInt32 tolerance = kEngineChannelMax / 255 + 1;
        EXPECT_NEAR(p.red, out.red, tolerance);
        EXPECT_NEAR(p.green, out.green, tolerance);
        EXPECT_NEAR(p.blue, out.blue, tolerance);
    }
    // Position 512 is column 2, the first one past the image, so no pixel contributes.
    view.BilinearSampleClamped(&out, 0, 2 * 256);
    EXPECT_TRUE(SamePixel(EnginePixel(0, 0, 0, 0), out));
    const PixWorld none;
    PixWorldAccessor(none, 0).BilinearSampleClamped(&out, 0, 0);
    EXPECT_TRUE(SamePixel(EnginePixel(0, 0, 0, 0), out));
}

TEST(PixWorldAccessor, WrapSamplesFollowTheLastRowWithTheFirst) {
    const PixWorld img = Mixed(3, 4);
    const PixWorldAccessor view(img, 0);
    // Rows run through the image almost twice: the last position is row 6 with fraction 255, whose
    // lower neighbour is row 7, or 7 % 4 = 3. Columns stop before the last one, so x + 1 stays
    // inside.
    for (SInt32 y = 0; y <= (2 * 4 - 1) * 256 - 1; y += 19)
        for (SInt32 x = 0; x < 2 * 256; x += 17) {
            const SInt32 iy = y >> 8, ix = x >> 8;
            auto at = [&](SInt32 r, SInt32 c) { return img.Pixel(r % 4, c); };
            const EnginePixel px[4] = {at(iy, ix), at(iy, ix + 1), at(iy + 1, ix),
                                       at(iy + 1, ix + 1)};
            SInt32 w[4];
            Weights(y, x, w);
            EnginePixel got;
            view.BilinearSampleWrapRows(&got, y, x);
            ASSERT_TRUE(SamePixel(ReferenceMix(px, w), got)) << y << " " << x;
        }
    // The last row at fy = 128 mixes it with the first equally.
    PixWorld two(1, 2);
    Put(two, 0, 0, Pix32(255, 0, 100, 200));
    Put(two, 1, 0, Pix32(255, 200, 100, 0));
    EnginePixel out;
    // Position 384 is row 1 with fraction 128; its lower neighbour is row 0.
    PixWorldAccessor(two, 0).BilinearSampleWrapRows(&out, 256 + 128, 0);
    const EnginePixel a = two.Pixel(0, 0), b = two.Pixel(1, 0);
    EXPECT_EQ(EngineChannel((a.red * 128 + b.red * 128 + 128) >> 8), out.red);
    EXPECT_EQ(EngineChannel((a.blue * 128 + b.blue * 128 + 128) >> 8), out.blue);
    EXPECT_EQ(a.green, out.green);
}

TEST(PixWorldAccessor, WrapSamplesHoldPositionsToTheImage) {
    const PixWorld img = Mixed(3, 2);
    const PixWorldAccessor view(img, 0);
    struct Case {
        SInt32 y, x, heldY, heldX;
    };
    // Columns stop at the last one, which then repeats; rows at 2 h - 2.
    const Case cases[] = {{-500, -9, 0, 0},
                          {100, 3 * 256 + 99, 100, 3 * 256 - 1},
                          {5 * 256, 40, 3 * 256 - 1, 40},
                          {INT32_MAX, INT32_MAX, 3 * 256 - 1, 3 * 256 - 1}};
    for (const Case& c : cases) {
        EnginePixel got, want;
        // Each position must sample exactly as its held one does, so this needs no reference for
        // pixels beyond the last column.
        view.BilinearSampleWrapRows(&got, c.y, c.x);
        view.BilinearSampleWrapRows(&want, c.heldY, c.heldX);
        EXPECT_TRUE(SamePixel(want, got)) << c.y << " " << c.x;
    }
    // The last column's own fraction mixes it with itself.
    PixWorld opaque(3, 1);
    opaque.Fill(EnginePixel(Pix32(255, 10, 20, 30)));
    Put(opaque, 0, 2, Pix32(255, 200, 150, 100));
    EnginePixel edge;
    // Column 2 with fraction 200 would take in a column 3 that does not exist; the colour must
    // come back unchanged.
    PixWorldAccessor(opaque, 0).BilinearSampleWrapRows(&edge, 0, 2 * 256 + 200);
    EXPECT_TRUE(SamePixel(opaque.Pixel(0, 2), edge));
    const PixWorld none;
    PixWorldAccessor(none, 0).BilinearSampleWrapRows(&edge, 0, 0);
    EXPECT_TRUE(SamePixel(EnginePixel(0, 0, 0, 0), edge));
}
