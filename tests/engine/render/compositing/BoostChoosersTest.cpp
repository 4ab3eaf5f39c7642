#include "image/Boost.h"

#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

using CV = EngineChannel;

void Fill(const PixWorld& w, SInt32 seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = (seed * 7919 + y * 131 + x * 37) % (kEngineChannelMax + 1);
            w.LineStart(y)[x] = EnginePixel(CV(kEngineChannelMax - v / 3), CV(v),
                                            CV(kEngineChannelMax - v), CV(v / 2));
        }
}

bool Same(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        for (SInt32 x = 0; x < a.Width(); ++x) {
            const EnginePixel p = a.LineStart(y)[x], q = b.LineStart(y)[x];
            if (p.alpha != q.alpha || p.red != q.red || p.green != q.green || p.blue != q.blue)
                return false;
        }
    return true;
}

} // namespace

// Choosers that choose every pixel leave the flags clear; one that does not
// is active (null entries are skipped, at most two kept), and over its
// fully chosen map the render is the one without choosers.
TEST(BoostChoosers, FlagsAndFullyChosenMaps) {
    PixWorld a(6, 4), b(6, 4), plain(6, 4), chosen(6, 4);
    Fill(a, 1);
    Fill(b, 2);
    // Every luma lies in 0..256: the chooser is active and chooses every pixel fully.
    PcParms luma;
    luma.mode = 1;
    luma.high = 256;
    PixelChooser all(0, PcParms(), a, nullptr, 100.0f, nullptr);
    PixelChooser other(0, luma, a, nullptr, 100.0f, nullptr);
    BoostDataBlock data;
    data.fBoostMode = eBoostModeEqualPowerPositve;
    data.fMixBack = 40;
    TestHost host;

    PixelChooser* allOnly[] = {nullptr, &all, &all, &other};
    Boost first(&host, data, allOnly, 4);
    EXPECT_FALSE(first.HasActivePixelChoosers());
    EXPECT_FALSE(first.HasPixelChooserNone());
    EXPECT_FALSE(first.Render(a, b, plain));

    PixelChooser* withOther[] = {&all, nullptr, &other};
    Boost second(&host, data, withOther, 3);
    EXPECT_TRUE(second.HasActivePixelChoosers());
    EXPECT_FALSE(second.HasPixelChooserNone());
    EXPECT_FALSE(second.Render(a, b, chosen));
    EXPECT_TRUE(Same(plain, chosen));
}
