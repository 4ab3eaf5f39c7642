// The rays' one-call composite and their mode and order conversions.
#include "render/lightrays/RayCompositing.h"

#include "PixelGrids.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

using namespace zkt;
using pixtest::kFull;

TEST(RayCompositing, TransferModesOfTheRayMenu) {
    // The index is the mode in the ray menu and the value the transfer mode it becomes.
    const int want[] = {0, 3, 7, 8, 9, 1, 6, 0, 0};
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_EQ(want[mode], int(ConvertTBlitransferMode(LensBlitApplyMode(mode)))) << mode;
    // A value outside the menu falls back to transfer mode 0.
    EXPECT_EQ(0, int(ConvertTBlitransferMode(LensBlitApplyMode(255))));
}

TEST(RayCompositing, ApplyModesOfTheTransferModes) {
    // -1 marks transfer modes without an apply mode. This table does not reverse the one above:
    // menu mode 2 becomes transfer mode 7, while 7 gives 3 here.
    const int want[] = {0, 12, 13, 1, 2, -1, -1, 3, 4, 5, -1, -1};
    for (int mode = 0; mode < 12; ++mode)
        EXPECT_EQ(want[mode], int(ConvertBlitApplyMode(UBlit::ETransferMode(mode)))) << mode;
}

TEST(RayCompositing, CompositeOrderSkipsTheThirdWhenAsked) {
    // With the skip, choices from 3 on move up by one, so 3 becomes 4 and 6 becomes 7; 0 and 2
    // stay.
    struct Case {
        int choice;
        bool skip;
        int want;
    } cases[] = {{3, true, 4}, {2, true, 2}, {3, false, 3}, {6, true, 7}, {0, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.want, int(CompositeOrderFromChoice(c.choice, c.skip)))
            << c.choice << " " << c.skip;
}

// Screen of two opaque images: a + b - a b / full, within rounding.
TEST(RayCompositing, CompositeScreensOneImageOverTheOther) {
    PixWorld rays(6, 4), output(6, 4), dest(6, 4);
    // The first channel gives 1/4 + 1/2 - 1/8 = 5/8 of full; the third is full over 0 and has to
    // stay full.
    const int a[3] = {kFull / 4, kFull / 2, kFull};
    const int b[3] = {kFull / 2, kFull / 3, 0};
    rays.Fill(pixtest::Pixel({kFull, a[0], a[1], a[2]}));
    output.Fill(pixtest::Pixel({kFull, b[0], b[1], b[2]}));
    Composite(rays, output, dest, ePixelApplyScreen);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const pixtest::Argb p = pixtest::At(dest, y, x);
            EXPECT_EQ(kFull, p[0]);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(a[c] + b[c] - double(a[c]) * b[c] / kFull, p[c + 1], 2) << c;
        }
}
