// The page turn through the layer renderer: the flat page, the one-face and
// two-face forms, the layer opacity on both faces, and images without
// memory.
#include "render/distortions/PageTurnRenderer.h"

#include "DistortionFrames.h"
#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/Matrix4.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zkt;

namespace {

using distortiontest::Pattern;
using distortiontest::Same;

using pixtest::kFull;

// The same colour; the alpha within the level that the frame composite
// (at 255 of 256) takes off an opaque pixel.
void ExpectComposited(const pixtest::Argb& want, const pixtest::Argb& got) {
    EXPECT_NEAR(want[0], got[0], kFull / 255 + 1);
    EXPECT_EQ(want[1], got[1]);
    EXPECT_EQ(want[2], got[2]);
    EXPECT_EQ(want[3], got[3]);
}

// A layer at rest seen straight on, and an empty destination.
struct Page {
    TestHost host;
    StoredKeyFrame key;
    PixWorld front, back, dest;
    Matrix4 matrix;
    Page(SInt32 w, SInt32 h)
        : front(w, h), back(w, h), dest(w, h),
          matrix(nullptr, 0, 0, 0, ShortRect(SInt16(w), SInt16(h)), 0, 0, 0, false) {
        host.fAspectX = float(w);
        host.fAspectY = 0.75f * float(w);
        host.SetDestination(dest);
        Pattern(front);
        pixtest::FillWorld(back, pixtest::Pixel({kFull, kFull / 3, kFull / 2, kFull / 5}));
        key.fValues = {{1, 100.0f}, {2, 100.0f}, {3, 100.0f}, {53, 100.0f}, {45, 100.0f},
                       {43, 0.0f},  {44, 0.0f},  {46, 0.0f},  {47, 0.0f},   {48, 0.0f}};
    }
};

TEST(PageTurnRenderer, AnUnturnedPageIsTheLayer) {
    Page p(16, 10);
    PageTurnRenderer turn(&p.host, p.key, p.matrix, p.dest);
    EXPECT_FALSE(turn.IsBlended());
    EXPECT_FALSE(turn.HasSoftBorder());
    EXPECT_EQ(1,
              turn.DrawPageTurn(p.front, PageTurnRenderer::kIgnoreAlpha, eFaceFlipNone, nullptr));
    for (SInt32 y = 0; y < 10; ++y)
        for (SInt32 x = 0; x < 16; ++x)
            ExpectComposited(pixtest::At(p.front, y, x), pixtest::At(p.dest, y, x));
}

TEST(PageTurnRenderer, TheBackFaceShowsOnTheFlapOnlyWhenAsked) {
    // Folded flat half way from the right: the left half shows the flap.
    auto draw = [](bool twoFaces, UInt8 backFlag) {
        Page p(16, 10);
        p.key.fValues[47] = 50.0f;
        PageTurnRenderer turn(&p.host, p.key, p.matrix, p.dest);
        if (twoFaces)
            turn.DrawPageTurn(p.front, PageTurnRenderer::kIgnoreAlpha, eFaceFlipNone, p.back,
                              PageTurnRenderer::kIgnoreAlpha, eFaceFlipNone, nullptr, backFlag);
        else
            turn.DrawPageTurn(p.front, PageTurnRenderer::kIgnoreAlpha, eFaceFlipNone, nullptr);
        PixWorld out(16, 10);
        out.Duplicate(p.dest);
        return out;
    };
    const PixWorld one = draw(false, 0), unflagged = draw(true, 0), two = draw(true, 1);
    EXPECT_TRUE(Same(one, unflagged));
    // The one-face flap is the front picture mirrored; the two-face one the back.
    Page ref(16, 10);
    for (SInt32 y = 0; y < 10; ++y)
        for (SInt32 x = 0; x < 8; ++x) {
            ExpectComposited(pixtest::At(ref.front, y, 15 - x), pixtest::At(one, y, x));
            ExpectComposited(pixtest::At(ref.back, y, 15 - x), pixtest::At(two, y, x));
        }
    EXPECT_EQ(0, pixtest::At(two, 3, 12)[0]);
}

TEST(PageTurnRenderer, LayerOpacityReachesBothFaces) {
    Page p(16, 10);
    p.key.fValues[3] = 50.0f;
    p.key.fValues[47] = 30.0f;
    PageTurnRenderer turn(&p.host, p.key, p.matrix, p.dest);
    turn.DrawPageTurn(p.front, PageTurnRenderer::kIgnoreAlpha, eFaceFlipNone, p.back,
                      PageTurnRenderer::kIgnoreAlpha, eFaceFlipNone, nullptr, 1);
    // A flat pixel and a pixel where the flap lies over the page: each face
    // at half opacity, the flap over the page at three quarters.
    EXPECT_NEAR(kFull / 2, pixtest::At(p.dest, 5, 0)[0], kFull / 50);
    EXPECT_NEAR(kFull * 3 / 4, pixtest::At(p.dest, 5, 9)[0], kFull / 25);
}

TEST(PageTurnRenderer, ImagesWithoutMemoryThrowAfterTheAlert) {
    Page p(8, 8);
    PixWorld none;
    PageTurnRenderer turn(&p.host, p.key, p.matrix, none);
    try {
        turn.DrawPageTurn(p.front, PageTurnRenderer::kIgnoreAlpha, eFaceFlipNone, nullptr);
        FAIL() << "no throw";
    } catch (const LException& e) {
        EXPECT_EQ(-108, e.GetErrorCode());
    }
    EXPECT_TRUE(p.host.GetMemoryAlertStatus());
}

} // namespace
