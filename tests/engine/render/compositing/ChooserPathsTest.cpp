// Boost and the layer mixer under real choosers: a rectangle over the first
// columns (fully chosen there, not at all beyond) and a luma ramp. Chosen
// pixels give the render without choosers, unchosen ones what the mixer
// puts in their place.
#include "PixelGrids.h"
#include "RealChoosers.h"
#include "TestHost.h"
#include "image/Boost.h"
#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zkt;
using choosertest::ExpectSplit;
using choosertest::FirstColumns;
using choosertest::Scramble;
using pixtest::At;

namespace {

constexpr SInt32 kW = 9, kH = 7, kLast = 4;

struct Layers {
    PixWorld a{kW, kH};
    PixWorld b{kW, kH};
    Layers() {
        Scramble(a, 1, false);
        Scramble(b, 2, false);
    }
};

TEST(BoostUnderChoosers, UnchosenPixelsTakeTheAverage) {
    Layers l;
    TestHost host;
    BoostDataBlock data;
    data.fBoostMode = eBoostModeEqualPowerPositve;
    PixWorld plain(kW, kH), average(kW, kH), chosen(kW, kH);
    EXPECT_FALSE(Boost(&host, data, nullptr, 0).Render(l.a, l.b, plain));
    BoostDataBlock off = data;
    off.fBoostMode = eBoostModeOff;
    EXPECT_FALSE(Boost(&host, off, nullptr, 0).Render(l.a, l.b, average));

    PixelChooser region(0, FirstColumns(kLast, kH), l.a, nullptr, 100.0f, nullptr);
    PixelChooser* list[] = {&region};
    Boost boost(&host, data, list, 1);
    EXPECT_TRUE(boost.HasActivePixelChoosers());
    EXPECT_FALSE(boost.Render(l.a, l.b, chosen));
    ExpectSplit(chosen, plain, average, kLast);

    // A chooser of nothing turns the whole render into the average.
    PcParms none = FirstColumns(kLast, kH);
    none.mode = PcParms::kChooseNone;
    PixelChooser nothing(0, none, l.a, nullptr, 100.0f, nullptr);
    PixelChooser* noneList[] = {&region, &nothing};
    Boost empty(&host, data, noneList, 2);
    EXPECT_TRUE(empty.HasPixelChooserNone());
    PixWorld out(kW, kH);
    EXPECT_FALSE(empty.Render(l.a, l.b, out));
    ExpectSplit(out, average, average, kLast);
}

CompositeDataBlock Darken() {
    CompositeDataBlock d;
    d.fRedMix = d.fGreenMix = d.fBlueMix = 256;
    d.fAlphaMix = 256;
    d.fMixApplyMode = ePixelApplyDarken;
    return d;
}

std::unique_ptr<PixWorld> Mix(const CompositeDataBlock& d, const Layers& l, PixelChooser* c) {
    auto dest = std::make_unique<PixWorld>(kW, kH);
    PixelChooser* list[1] = {c};
    RGBMix mix(l.b, l.b, l.a, *dest, d, c ? 1 : 0, list);
    mix.Render(nullptr);
    return dest;
}

TEST(RGBMixUnderChoosers, BackgroundReturnsOutsideTheSelection) {
    Layers l;
    PixelChooser region(0, FirstColumns(kLast, kH), l.b, nullptr, 100.0f, nullptr);
    const auto plain = Mix(Darken(), l, nullptr);
    const auto chosen = Mix(Darken(), l, &region);
    ExpectSplit(*chosen, *plain, l.b, kLast);
}

TEST(RGBMixUnderChoosers, MixBackFromTheCombinedMap) {
    // The region's map (1024 and 0) picks the table's ends: the chosen
    // pixels mix back as under a choose-all chooser, the others keep the
    // plain blend.
    Layers l;
    CompositeDataBlock d = Darken();
    d.fMixBackType = eMixBackFromPixelChooser;
    d.fMixBackMin = 0;
    d.fMixBackMax = 256;
    PixelChooser all(0, PcParms(), l.b, nullptr, 100.0f, nullptr);
    PixelChooser region(0, FirstColumns(kLast, kH), l.b, nullptr, 100.0f, nullptr);
    const auto everywhere = Mix(d, l, &all);
    const auto chosen = Mix(d, l, &region);
    const auto plain = Mix(Darken(), l, nullptr);
    ExpectSplit(*chosen, *everywhere, *plain, kLast);
}

} // namespace
