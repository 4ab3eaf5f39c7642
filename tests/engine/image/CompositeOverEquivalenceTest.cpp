// The whole-image over against a plain one-pixel-at-a-time model of the
// over rule, over many destination alphas, coverages and channels, with
// neighbouring pixels under different rules.
#include "PixelGrids.h"
#include "image/ImageCompositing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

using channelmath::kShift;

// Right shift rounding toward minus infinity, whatever the sign.
int32_t FloorShift(int64_t v, int shift) {
    const int64_t unit = int64_t(1) << shift;
    return int32_t(v >= 0 ? v / unit : -((-v + unit - 1) / unit));
}

// The over rule, written out from its steps in 32-bit unsigned arithmetic.
Argb ModelOver(Argb d, const Argb& s, UInt32 a) {
    const UInt32 full = UInt32(kFull);
    if (a == 0)
        return d;
    if (a >= full)
        return s;
    if (d[0] == 0)
        return {int(Channel(a)), s[1], s[2], s[3]};
    if (UInt32(d[0]) == full) {
        for (int c = 1; c < 4; ++c)
            d[c] = Channel(d[c] + FloorShift(int64_t(s[c] - d[c]) * a, kShift));
        return d;
    }
    const UInt32 k = ((full - a) * UInt32(d[0])) >> kShift;
    const UInt32 sum = a + k;
    Argb out = {int(Channel(sum)), 0, 0, 0};
    for (int c = 1; c < 4; ++c) {
        const UInt32 n = a * UInt32(s[c]) + k * UInt32(d[c]);
#if ZKT_IS_16BIT
        out[c] = Channel(n / sum);
#else
        const UInt32 q = (UInt32(1) << 23) / sum;
        const UInt32 r = ((UInt32(1) << 23) - q * sum) * 255;
        out[c] = Channel((n * q + r) >> 23);
#endif
    }
    return out;
}

struct Lcg {
    UInt32 state;
    UInt32 Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// 256 levels of the build's scale: every byte in the 8-bit build; in the
// 16-bit build the edges of the scale, one past full, and random levels.
std::vector<int> Levels(UInt32 seed) {
    std::vector<int> v(256);
#if ZKT_IS_16BIT
    Lcg rng{seed};
    const int edges[] = {0, 1, 2, 0x3FFF, 0x4000, 0x7FFE, 0x7FFF, 0x8000};
    for (int i = 0; i < 256; ++i)
        v[i] = i < 8 ? edges[i] : int(rng.Next() % 0x8001);
#else
    (void)seed;
    for (int i = 0; i < 256; ++i)
        v[i] = i;
#endif
    return v;
}

// Column x carries coverage level x; destination alpha runs through the
// levels with the world number so that every pair of levels meets, and
// neighbours differ. Red pairs every source level with varied destination
// levels; blue has equal levels, whose quotient is whole.
TEST(CompositeOverEquivalence, EveryCoverageWithEveryDestinationAlpha) {
    const std::vector<int> level = Levels(7), channel = Levels(11);
    PixWorld src(256, 256), dst(256, 256);
    std::vector<Argb> before(256 * 256);
    for (int w = 0; w < 256; ++w) {
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const Argb s = {level[x], channel[y], channel[255 - y], channel[(y + x) & 255]};
                const Argb d = {level[(w + x * 67) & 255], channel[(y * 37 + w * 11 + x) & 255],
                                channel[(y * 5 + w) & 255], s[3]};
                Put(src, y, x, Pixel(s));
                Put(dst, y, x, Pixel(d));
                before[y * 256 + x] = d;
            }
        }
        CompositePixMaps(src, dst, nullptr, 256.0f, false);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const Argb expected =
                    ModelOver(before[y * 256 + x], At(src, y, x), UInt32(level[x]));
                if (expected != At(dst, y, x)) {
                    ASSERT_EQ(expected, At(dst, y, x))
                        << "world " << w << " row " << y << " column " << x;
                }
            }
        }
    }
}

struct CoverageCase {
    const char* name;
    bool useMask;
    float opacity;
};

// Random pixels, a width with a tail, coverage from the source alpha, from
// a mask and from the opacity; the 16-bit build also sees channels past
// full scale.
TEST(CompositeOverEquivalence, RandomPixelsThroughEachCoverage) {
    const CoverageCase cases[] = {
        {"source alpha", false, 256.0f},
        {"mask alpha", true, 256.0f},
        {"opacity", false, 77.0f},
    };
    const SInt32 width = 259, height = 300;
    for (const CoverageCase& c : cases) {
        Lcg rng{12345};
        PixWorld src(width, height), dst(width, height), mask(width, height);
        std::vector<Argb> before(size_t(width) * height);
        auto value = [&]() {
            const UInt32 v = rng.Next();
            // Mostly the scale's edges and in-range levels.
            switch (v % 8) {
            case 0:
                return 0;
            case 1:
                return kFull;
            default:
#if ZKT_IS_16BIT
                return (v >> 3) % 997 == 0 ? int(0x8001 + (v >> 13) % 0x7FFF)
                                           : int((v >> 3) % (kFull + 1));
#else
                return int((v >> 3) & 0xFF);
#endif
            }
        };
        for (SInt32 y = 0; y < height; ++y) {
            for (SInt32 x = 0; x < width; ++x) {
                const Argb s = {value(), value(), value(), value()};
                Argb d = {value(), value(), value(), value()};
                if (rng.Next() % 4 == 0)
                    d[1] = s[1];
                Put(src, y, x, Pixel(s));
                Put(dst, y, x, Pixel(d));
                Put(mask, y, x, Pixel({value(), 0, 0, 0}));
                before[size_t(y) * width + x] = d;
            }
        }
        // The opaque-source flag makes the mask alpha or the opacity the
        // coverage on its own.
        CompositeOffsetPixMaps(src, dst, c.useMask ? &mask : nullptr, src.Box(), dst.Box(),
                               c.opacity, c.useMask || c.opacity < 256.0f);
        for (SInt32 y = 0; y < height; ++y) {
            for (SInt32 x = 0; x < width; ++x) {
                const Argb s = At(src, y, x);
                UInt32 coverage = UInt32(s[0]);
                if (c.useMask)
                    coverage = UInt32(At(mask, y, x)[0]);
                else if (c.opacity < 256.0f)
                    coverage = UInt32(c.opacity) << (kShift - 8);
                ASSERT_EQ(ModelOver(before[size_t(y) * width + x], s, coverage), At(dst, y, x))
                    << c.name << " row " << y << " column " << x;
            }
        }
    }
}

// An image over itself one column to the right reads, at each pixel, the
// pixel just written to its left.
TEST(CompositeOverEquivalence, OverItselfShiftedReadsWhatWasWritten) {
    const SInt32 width = 67;
    PixWorld w(width, 1);
    Lcg rng{99};
    std::vector<Argb> model(width);
    for (SInt32 x = 0; x < width; ++x) {
        model[x] = {int(rng.Next() % (kFull + 1)), int(rng.Next() % (kFull + 1)),
                    int(rng.Next() % (kFull + 1)), int(rng.Next() % (kFull + 1))};
        Put(w, 0, x, Pixel(model[x]));
    }
    for (SInt32 x = 1; x < width; ++x)
        model[x] = ModelOver(model[x], model[x - 1], UInt32(model[x - 1][0]));
    CompositeOffsetPixMaps(w, w, nullptr, w.Box(), ShortRect(0, 1, 1, SInt16(width + 1)), 256.0f,
                           false);
    for (SInt32 x = 0; x < width; ++x)
        EXPECT_EQ(model[x], At(w, 0, x)) << x;
}

// Likewise one row down: each row reads the row above after it was
// written, whichever way round the image is stored, the rows being walked
// from the top when what is read shares bytes with what is written.
TEST(CompositeOverEquivalence, OverItselfOneRowDownReadsWhatWasWritten) {
    const SInt32 width = 45, height = 9;
    PixWorld w(width, height);
    Lcg rng{7};
    std::vector<std::vector<Argb>> model(height, std::vector<Argb>(width));
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            model[y][x] = {int(rng.Next() % (kFull + 1)), int(rng.Next() % (kFull + 1)),
                           int(rng.Next() % (kFull + 1)), int(rng.Next() % (kFull + 1))};
            Put(w, y, x, Pixel(model[y][x]));
        }
    for (SInt32 y = 1; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            model[y][x] = ModelOver(model[y][x], model[y - 1][x], UInt32(model[y - 1][x][0]));
    CompositeOffsetPixMaps(w, w, nullptr, w.Box(),
                           ShortRect(1, 0, SInt16(height + 1), SInt16(width)), 256.0f, false);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            ASSERT_EQ(model[y][x], At(w, y, x)) << y << "," << x;
}

#if ZKT_IS_16BIT
// Source alphas past full scale over opaque destinations replace them, as
// any coverage of full or more does.
TEST(CompositeOverEquivalence, SourceAlphaPastFullOverOpaque) {
    const SInt32 width = 8;
    PixWorld src(width, 1), dst(width, 1);
    std::vector<Argb> before(width);
    for (SInt32 x = 0; x < width; ++x) {
        const Argb s = {x % 2 ? 0x9000 : 0x4000, 100 * x, 0x8000, 7};
        before[x] = {0x8000, 0x2000, 300 * x, 0x8000};
        Put(src, 0, x, Pixel(s));
        Put(dst, 0, x, Pixel(before[x]));
    }
    CompositePixMaps(src, dst, nullptr, 256.0f, false);
    for (SInt32 x = 0; x < width; ++x)
        EXPECT_EQ(ModelOver(before[x], At(src, 0, x), UInt32(At(src, 0, x)[0])), At(dst, 0, x))
            << x;
}
#endif

} // namespace
