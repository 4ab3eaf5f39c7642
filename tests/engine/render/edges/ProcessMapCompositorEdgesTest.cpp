// The compositor's edge channels against the edge renderers run directly
// with the settings the channels stand for.
#include "render/edges/ProcessMapCompositor.h"

#include "MapGrids.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/LensFlareTestParms.h"
#include "params/KeyFrame.h"
#include "render/edges/BinaryEdges.h"
#include "render/edges/EdgeProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zkt;
using maptest::MapGrid;
using maptest::Values;

namespace {

// A soft disc of luminance over opaque black.
PixWorld Disc(int h, int w) {
    // The rectangle takes the height before the width.
    PixWorld image(ShortRect(0, 0, SInt16(h), SInt16(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For h = 40 the colour is full below r = 10, half up to 13.3 and black beyond, while
            // alpha is full below 16 and 0 outside. The luminance edges and the alpha edge
            // therefore lie at different radii.
            const double r = std::hypot(y - h / 2.0, x - w / 2.0);
            const int v = r < h / 4.0 ? pixtest::kFull : r < h / 3.0 ? pixtest::kFull / 2 : 0;
            pixtest::Put(image, y, x, pixtest::Pixel({r < h / 2.5 ? pixtest::kFull : 0, v, v, v}));
        }
    return image;
}

ChannelMapDataBlock Settings(UInt8 channel) {
    ChannelMapDataBlock s;
    s.channel = channel;
    s.strokeWidth = 3.5f;
    s.edgeSize = 2.0f;
    s.blur = 0;
    s.strokeLevel = 80.0f;
    s.threshold = 60.4f;
    return s;
}

// The binary edges with the settings the map channels 3 and 4 stand for.
MapGrid DirectStroke(Host* host, const PixWorld& image, const ChannelMapDataBlock& c) {
    BinaryEdgesDataBlock b;
    b.preBlur = c.edgeSize;
    b.channel = c.channel == 3 ? ConvolutionChannel(1) : ConvolutionChannel(0);
    b.edgeLevel = 90;
    b.minWidth = b.maxWidth = c.strokeWidth;
    b.strokeKernel = 4;
    // A strokeLevel of 80 gives 819.2 here and stays a float, while the clip is 3276.8 cut to
    // 3276. The threshold of 60.4 is likewise cut to 60.
    b.initStrokeLevel = c.strokeLevel * 10.24f;
    b.strokeClip = SInt32(c.strokeLevel * 40.96f);
    b.channelLevel = SInt32(c.threshold);
    b.extractChannel = 1;
    b.preBlurQuality = BlurQuality(5);
    b.preBlurIterations = 3;
    b.preBlurGamma = 1.0f;
    b.preBlurBlack = 75.0f;
    b.preBlurWhite = 170.0f;
    b.initStrokeSecond = 3;
    BinaryEdges edges(host, b, nullptr);
    EXPECT_FALSE(edges.MakeEdgesAndStroke(image));
    return Values(*edges.GetOutput());
}

MapGrid DirectLighting(Host* host, const PixWorld& image, const ChannelMapDataBlock& c) {
    KeyFrame keyFrame(host);
    EdgeLighting lighting(host, keyFrame, image, image.Box(), kEdgeFilterCompositorMaps);
    // An edge size of 2.0 is passed on as 0.5. Channels 5 and 6 select 1 and 0, the same split as
    // 3 and 4 in DirectStroke.
    ProcessMap* map = lighting.RenderProcessMap(
        image, c.edgeSize * 0.25f, c.channel == 5 ? ConvolutionChannel(1) : ConvolutionChannel(0),
        c.strokeLevel, nullptr);
    EXPECT_NE(nullptr, map);
    // The blur runs on the renderer's own values, before Placed scales and clamps them; 2.0
    // becomes 2.7.
    if (c.blur != 0)
        map->BlurMap(c.blur * 1.35f, host, false, 65535);
    return Values(*map);
}

// The grid shifted left by 2, held to 0..top, placed at (v, h) in a map of
// rows x columns that is 0 elsewhere.
MapGrid Placed(const MapGrid& g, SInt32 top, int v, int h, int rows, int columns) {
    MapGrid out(rows, std::vector<SInt32>(columns, 0));
    // A value of 64 becomes 256, which is held to 255 in the 8-bit map and stays 256 in the other.
    // Cells past the last row or column are dropped, but v and h must not be negative.
    for (int y = 0; y < int(g.size()); ++y)
        for (int x = 0; x < int(g[0].size()); ++x)
            if (y + v < rows && x + h < columns)
                out[y + v][x + h] = std::clamp(g[y][x] * 4, 0, top);
    return out;
}

} // namespace

TEST(ProcessMapCompositorEdges, ChannelsThreeToSixAreTheEdgeRenderersPlaced) {
    const int h = 40, w = 36;
    const PixWorld image = Disc(h, w);
    LongPoint at;
    at.h = 3;
    at.v = 2;
    for (UInt8 channel : {3, 4, 5, 6}) {
        for (float blur : {0.0f, 2.0f}) {
            if (blur != 0 && channel < 5)
                continue; // the stroke's blur is the map's own, checked below
            TestHost host;
            ChannelMapDataBlock s = Settings(channel);
            s.blur = blur;
            const MapGrid direct =
                channel < 5 ? DirectStroke(&host, image, s) : DirectLighting(&host, image, s);
            // An all-zero map would match a compositor that drew nothing, so the direct result
            // must hold a positive value.
            SInt32 top = 0;
            for (const auto& row : direct)
                for (SInt32 v : row)
                    top = std::max(top, v);
            EXPECT_LT(0, top) << int(channel);
            for (bool eight : {false, true}) {
                ProcessMapCompositor m(h + 4, w + 5, false);
                // Placed never yields -9, so a cell the call fails to write shows up in the
                // comparison, in the margin as well as in the image.
                m.Set(-9);
                if (eight)
                    m.Make8BitChannelMap(&host, image, s, &at);
                else
                    m.MakeChannelMap(&host, image, s, &at);
                EXPECT_EQ(Placed(direct, eight ? 255 : 1023, 2, 3, h + 4, w + 5), Values(m))
                    << int(channel) << " " << eight << " " << blur;
            }
        }
    }
}

TEST(ProcessMapCompositorEdges, TheStrokeMapIsBlurredLast) {
    const PixWorld image = Disc(30, 30);
    TestHost host;
    ChannelMapDataBlock s = Settings(3);
    ProcessMapCompositor plain(30, 30, false);
    plain.MakeChannelMap(&host, image, s, nullptr);
    // This blur works on values already scaled and clamped. Blurring before the clamp would in
    // general give other cells, so the order is part of what s.blur has to reproduce.
    plain.BlurMap(2.5f, &host, false, 1024);
    s.blur = 2.5f;
    ProcessMapCompositor blurred(30, 30, false);
    blurred.MakeChannelMap(&host, image, s, nullptr);
    EXPECT_EQ(Values(plain), Values(blurred));
}

TEST(ProcessMapCompositorEdges, BandsMatchTheSerialRun) {
    const PixWorld image = Disc(120, 90);
    auto run = [&](bool serial) {
        ScopedProcessorCount pin(serial ? 1 : 4);
        TestHost host;
        // The switch is a global, so it goes back to 0 before the lambda returns; otherwise the
        // serial setting would reach later tests.
        gLensFlareTestParms[0] = serial ? 1 : 0;
        ProcessMapCompositor m(120, 90, false);
        ChannelMapDataBlock s = Settings(4);
        s.strokeWidth = 10.0f;
        m.MakeChannelMap(&host, image, s, nullptr);
        gLensFlareTestParms[0] = 0;
        return Values(m);
    };
    EXPECT_EQ(run(true), run(false));
}

TEST(ProcessMapCompositorEdges, AnAbortLeavesOnlyTheClearedBorder) {
    const PixWorld image = Disc(20, 20);
    for (UInt8 channel : {3, 5}) {
        TestHost host;
        // Each of the first 500 progress calls is answered with true, so the render is told to
        // stop from the first one on.
        host.fProgressAnswers.assign(500, true);
        ProcessMapCompositor m(22, 21, false);
        m.Set(-9);
        ChannelMapDataBlock s = Settings(channel);
        m.MakeChannelMap(&host, image, s, nullptr);
        // The 20 x 20 image area must still hold -9, so nothing of the aborted render was copied
        // in. Rows 20 and 21 and column 20 lie outside the image and must be 0, so clearing them
        // may not depend on the render finishing.
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(y < 20 && x < 20 ? -9 : 0, m.MapValue(y, x))
                    << int(channel) << " at " << y << "," << x;
    }
}
