// Blits, the zoomed sub-region, the capture of a view and the background,
// in real OpenGL renders.
#include "rs3d/RenderSystem3d.h"

#include "platform/XGWorld.h"

#include "RS3dTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

ZKT_BEGIN_NAMESPACE

class RS3dBlitTestAccess {
public:
    // Hands out the render system's scratch world by reference, so a test that takes it once sees
    // what each later zoom blit does to its size and pixels.
    static XGWorld& Zoom() { return RenderSystem3d::ZoomScratch(); }
};

ZKT_END_NAMESPACE

using namespace zkt;

namespace {

using rs3dtest::Bytes;
using rs3dtest::FakeApp;
using rs3dtest::StoredBytes;

// Stored bytes (alpha, red, green, blue) of a Pix32.
Bytes Of(Pix32 p) {
    return Bytes{p.alpha, p.red, p.green, p.blue};
}

// Steps from row to row by RowBytes, not by 4 times the width, because a world may pad its rows.
// The pixel's four bytes are copied as they lie in memory, so the world must hold 32 bits per
// pixel.
void Fill(XGWorld& world, Pix32 colour) {
    for (int y = 0; y < world.Height(); ++y)
        for (int x = 0; x < world.Width(); ++x)
            std::memcpy(static_cast<char*>(world.BaseAddress()) + y * world.RowBytes() + 4 * x,
                        &colour, 4);
}

// Every test starts with a freshly initialized render system and gives it up afterwards. The
// render system gets a pointer to fApp, which as a fixture member lives until after TearDown.
class RS3dBlitTest : public ::testing::Test {
protected:
    void SetUp() override { RenderSystem3d::Initialize(3, &fApp); }
    void TearDown() override {
        // A failed ASSERT leaves a test between Begin and End. Each open render is ended here
        // first, so that Clear never meets one still running.
        while (RenderSystem3d::Rendering())
            RenderSystem3d::End(true);
        RenderSystem3d::Clear();
    }
    FakeApp fApp;
};

TEST_F(RS3dBlitTest, BlitCoversTheBoundsAndKeepsTheColourBuffer) {
    XGWorld a(4, 4), b(3, 3), out(8, 6);
    Fill(a, Pix32(255, 200, 10, 20));
    Fill(b, Pix32(255, 5, 6, 250));
    RenderSystem3d::Begin(out, false, true);
    // The empty rectangle leaves the blit on the full bounds, so a 4 by 4 world fills all 8 by 6
    // pixels.
    RenderSystem3d::Blit(a, false, true, RS3dRect());
    // Four units narrower (the projection maps 0 .. 7 onto the 8 columns):
    // the right columns keep the first blit.
    RenderSystem3d::Blit(b, false, true, RS3dRect(0, 0, -4, 0));
    RenderSystem3d::End(true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if (x != 4) {
                // Taking 4 units off a width of 8 puts the right edge at 4, which the projection
                // scales by 8/7 to about 4.57. That lies inside column 4, so the column is left
                // out. Columns 5 to 7 still hold the first blit, which shows that the second one
                // did not clear the buffer.
                ASSERT_EQ(x < 4 ? Of(Pix32(255, 5, 6, 250)) : Of(Pix32(255, 200, 10, 20)),
                          StoredBytes(out, y, x))
                    << x << "," << y;
            }
}

TEST_F(RS3dBlitTest, BackgroundIsACheckerOrTheSolidColour) {
    for (UInt32 choice : {0u, 2u}) {
        // Choice 2 selects the solid colour and 0 the checker. The option has to be set before
        // DrawBackground runs.
        fApp.options[0x03E7007F] = choice;
        // The frame has the size of the output world, so the background should reach nearly all of
        // its pixels.
        fApp.frame = ShortRect{0, 0, 32, 32};
        XGWorld out(32, 32);
        RenderSystem3d::Begin(out, false, true);
        RenderSystem3d::OrthogonalProjection(true);
        RenderSystem3d::DrawBackground();
        RenderSystem3d::End(true);
        std::set<Bytes> colours;
        int cleared = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                colours.insert(StoredBytes(out, y, x));
                cleared += StoredBytes(out, y, x) == Bytes{0, 0, 0, 0};
            }
        // The checker's squares leave the frame's last row and column as
        // cleared.
        EXPECT_LE(cleared, 63);
        // Cleared pixels have been counted, so they are dropped and the set holds just what was
        // drawn. The solid colour must therefore differ from four zero bytes, or it would vanish
        // here too.
        colours.erase(Bytes{0, 0, 0, 0});
        if (choice == 2) {
            EXPECT_EQ((std::set<Bytes>{Of(Pix32{})}), colours);
        } else {
            EXPECT_EQ(
                (std::set<Bytes>{Of(Pix32(255, 204, 204, 204)), Of(Pix32(255, 255, 255, 255))}),
                colours);
        }
    }
}

// Pixel (x, y) of the world holds its own coordinates.
XGWorld Coordinates(int width, int height) {
    XGWorld world(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = static_cast<UInt8*>(world.BaseAddress()) + y * world.RowBytes() + 4 * x;
            // Red carries x and green carries y, each in one byte. The values would repeat from
            // 256 on, so both sizes must stay at or below 256 for a pixel to name its place.
            p[0] = 255, p[1] = UInt8(x), p[2] = UInt8(y), p[3] = 0;
        }
    return world;
}

TEST_F(RS3dBlitTest, ZoomCopiesTheSubRegionOnceSized) {
    const XGWorld world = Coordinates(200, 100);
    XGWorld out(16, 16);
    RenderSystem3d::Begin(out, false, true);
    // top 10, left 20, bottom 60, right 120.
    RenderSystem3d::BlitZoomSubRegion(world, RS3dRect(20, 10, 120, 60), RS3dRect(0, 0, 16, 16));
    XGWorld& scratch = RS3dBlitTestAccess::Zoom();
    // The scratch takes the size of the region: 120 - 20 = 100 wide and 60 - 10 = 50 high.
    ASSERT_EQ(100, scratch.Width());
    ASSERT_EQ(50, scratch.Height());
    // Scratch pixel (33, 17) must come from world pixel (53, 27), so its red is 53 and its green
    // 27. The samples include the first and last row and column, where an offset by one would
    // show.
    for (int k : {0, 17, 49})
        for (int j : {0, 33, 99})
            ASSERT_EQ((Bytes{255, 20 + j, 10 + k, 0}), StoredBytes(scratch, k, j)) << j << "," << k;
    // Kept to prove that a second blit of equal size reuses the pixel storage and does not
    // allocate it again.
    const void* pixels = scratch.BaseAddress();

    // Edges in either order, the same copy into the same pixels.
    RenderSystem3d::BlitZoomSubRegion(world, RS3dRect(120, 60, 20, 10), RS3dRect(0, 0, 16, 16));
    EXPECT_EQ(pixels, scratch.BaseAddress());
    EXPECT_EQ((Bytes{255, 20, 10, 0}), StoredBytes(scratch, 0, 0));

    // Clipped to the world; nothing outside it is read.
    RenderSystem3d::BlitZoomSubRegion(world, RS3dRect(-50, 90, 500, 300), RS3dRect(0, 0, 16, 16));
    // Horizontally -50 to 500 is cut to 0 to 200, vertically 90 to 300 to 90 to 100. That leaves
    // 200 by 10 pixels, whose last one is world pixel (199, 99).
    ASSERT_EQ(200, scratch.Width());
    ASSERT_EQ(10, scratch.Height());
    EXPECT_EQ((Bytes{255, 199, 99, 0}), StoredBytes(scratch, 9, 199));

    // Below one pixel nothing is drawn and the scratch stays.
    RenderSystem3d::BlitZoomSubRegion(world, RS3dRect(5, 5, 5, 50), RS3dRect(0, 0, 16, 16));
    // The region runs from 5 to 5, so its width is 0. The width of 200 left by the blit before
    // shows that the scratch was not resized.
    EXPECT_EQ(200, scratch.Width());
    RenderSystem3d::End(true);

    // The region stretched over the destination rectangle.
    XGWorld solid(40, 40), shown(8, 8);
    // Black all around the green region: a wrong offset or scale would bring black into the shown
    // image.
    Fill(solid, Pix32(255, 0, 0, 0));
    const Pix32 green(255, 0, 255, 0);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            std::memcpy(static_cast<char*>(solid.BaseAddress()) + y * solid.RowBytes() + 4 * x,
                        &green, 4);
    RenderSystem3d::Begin(shown, false, true);
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    RenderSystem3d::BlitZoomSubRegion(solid, RS3dRect(10, 10, 30, 20), RS3dRect(0, 0, 8, 8));
    RenderSystem3d::End(true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Of(Pix32(255, 0, 255, 0)), StoredBytes(shown, y, x)) << x << "," << y;
}

TEST_F(RS3dBlitTest, CaptureResamplesTheViewIntoTheWorld) {
    XGWorld dest(200, 100);
    Fill(dest, Pix32(1, 2, 3, 4));
    // Without a view nothing happens.
    RenderSystem3d::Capture(dest, 1, false);
    EXPECT_EQ(Of(Pix32(1, 2, 3, 4)), StoredBytes(dest, 50, 100));

    rs3dtest::TestView view(100, 50);
    ASSERT_TRUE(RenderSystem3d::CreateRS3dBaseViewContext(&view));
    // Capture takes its pixels from the view being rendered, so it has to run between this Begin
    // and its End.
    RenderSystem3d::Begin(view, true);
    // Magenta differs from the fill in every channel. The view has half the size of the world in
    // both directions, so the corners and the centre checked below are reached only if the image
    // is stretched.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    RenderSystem3d::Capture(dest, 1, false);
    RenderSystem3d::End(true);
    RenderSystem3d::DestroyRS3dBaseViewContext(&view);
    for (int y : {0, 50, 99})
        for (int x : {0, 100, 199})
            ASSERT_EQ(Of(Pix32(255, 255, 0, 255)), StoredBytes(dest, y, x)) << x << "," << y;
}

} // namespace
