// The post blur of several edge maps at once against each map blurred on
// its own on one thread: the same values, whatever the radii, the quality,
// the rect and the size of the values.
#include "MapGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/edges/EdgeMapBlurs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zkt;

namespace {

constexpr int kRows = 70, kCols = 133;

// Values up to limit, from a seed.
maptest::MapGrid Values(UInt32 seed, SInt32 limit) {
    maptest::MapGrid g(kRows, std::vector<SInt32>(kCols));
    for (auto& row : g)
        for (SInt32& v : row) {
            // Unsigned arithmetic wraps modulo 2^32, so a seed always yields the same grid and
            // both ways of blurring start from equal values.
            seed = seed * 1664525u + 1013904223u;
            // The shift drops the low bits, which repeat soonest in a generator modulo 2^32. The
            // remainder keeps values in 0 to limit: 0x8000 can itself occur, while for 1 << 28 the
            // shifted seed is already smaller and passes unchanged.
            v = SInt32((seed >> 4) % UInt32(limit + 1));
        }
    return g;
}

struct Case {
    const char* name;
    float radii[3];
    BlurQuality quality;
    ShortRect rect;
    SInt32 limit; // the largest value; past 2^24 the sums leave 32 bits
};

// Loads three fresh maps from seeds 17, 18 and 19 on every call, since the blur changes them in
// place.
std::vector<maptest::MapGrid> Blurred(const Case& c, int processors, bool together) {
    ScopedProcessorCount pin(processors);
    TestHost host;
    PixWorld image(ShortRect(0, 0, kRows, kCols));
    host.SetDestination(image);
    std::vector<std::unique_ptr<ProcessMap>> maps;
    ProcessMap* list[3];
    for (int i = 0; i < 3; ++i) {
        maps.push_back(std::make_unique<ProcessMap>(kRows, kCols, kProcessMapChannel));
        maptest::Load(*maps.back(), Values(UInt32(17 + i), c.limit));
        // A borrowed pointer: growth of the vector moves the owners, not the maps, so earlier
        // entries stay valid.
        list[i] = maps.back().get();
    }
    // The joint call also receives zero radii and must leave those maps as loaded, because the
    // separate path skips them.
    if (together) {
        EXPECT_FALSE(
            PostBlurEdgeMaps(&host, list, c.radii, 3, c.quality, image, image, c.rect, 0x8000));
    } else {
        for (int i = 0; i < 3; ++i)
            if (c.radii[i] != 0) {
                EXPECT_FALSE(PostBlurEdgeMap(&host, list[i], c.radii[i], c.quality, image, image,
                                             c.rect, 0x8000));
            }
    }
    std::vector<maptest::MapGrid> values;
    for (const auto& m : maps)
        values.push_back(maptest::Values(*m));
    return values;
}

TEST(PostBlurEdgeMaps, GivesEachMapItsOwnBlurOnAnyNumberOfWorkers) {
    const ShortRect whole(0, 0, kRows, kCols);
    const Case cases[] = {
        {"one radius, highest", {10, 10, 10}, eGaussianHighest, whole, 0x8000},
        {"radii apart, one unblurred", {3, 0, 7.5f}, eGaussianMedium, whole, 0x8000},
        {"low", {2, 5, 1}, eGaussianLow, whole, 0xFFFF},
        {"within a rect", {4, 4, 6}, eGaussianHigh, ShortRect(10, 5, 50, 60), 0x8000},
        {"values past the lanes", {6, 6, 6}, eGaussianHigher, whole, 1 << 28},
        {"pyramid", {5, 5, 5}, ePyramid, whole, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One baseline serves both counts: a mismatch at 1 processor points to the joint path
        // itself, one only at 4 to the sharing of work.
        const auto expected = Blurred(c, 1, false);
        for (int processors : {1, 4})
            EXPECT_EQ(expected, Blurred(c, processors, true)) << processors << " processors";
    }
}

} // namespace
