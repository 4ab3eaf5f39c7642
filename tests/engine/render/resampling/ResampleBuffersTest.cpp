/*
 * Checks the working memory of the image resampler: light and corner arrays, snapshot lines, an
 * owned block, the table of source rows, and the task that gathers the buffers. The earlier tests
 * build each buffer alone and write marker values into it to see which arrays exist, which share
 * memory and what a rotation swaps. The last test builds a polygon, a process over it and a task
 * set up from that process, in that order, because each step takes the one before.
 */
#include "render/resampling/PolygonBlur.h"
#include "render/resampling/ResampleBuffers.h"
#include "render/resampling/ResampleProcess.h"

#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zkt;

namespace {

TEST(ResampleBuffer, LightArraysFollowTheCountAndRotateWithThePointLines) {
    struct Case {
        SInt32 count;
        bool separate;
    };
    for (const Case c :
         {Case{0, false}, Case{1, false}, Case{3, false}, Case{3, true}, Case{5, true}}) {
        SCOPED_TRACE(testing::Message() << c.count << " lights, separate " << c.separate);
        ResampleBuffer b(7, c.count, c.separate);
        // Asking for 5 lights yields 3, the number of slots in the per-light pointer arrays; slots
        // from n upwards stay null.
        const SInt32 n = std::min(c.count, 3);
        EXPECT_EQ(b.count, n);
        ASSERT_NE(b.pointLineA, nullptr);
        ASSERT_NE(b.pointLineB, nullptr);
        EXPECT_NE(b.pointLineA, b.pointLineB);
        b.pointLineA[7].h = 1; // width + 1 corners
        b.pointLineB[7].h = 2;
        EXPECT_EQ(b.sourceV != nullptr, n > 0);
        EXPECT_EQ(b.sourceH != nullptr, n > 0);
        for (SInt32 k = 0; k < 3; ++k) {
            EXPECT_EQ(b.levels[k] != nullptr, k < n) << k;
            EXPECT_EQ(b.lines[k] != nullptr, k < n) << k;
            if (k >= n)
                continue;
            // Without separate arrays both pointers name the same memory, so a write through one
            // shows in the other.
            EXPECT_EQ(b.levels[k] == b.nextLevels[k], !c.separate) << k;
            for (SInt32 x = 0; x < 7; ++x)
                EXPECT_EQ(std::memcmp(&b.lines[k][x], &EnginePixel::Black, sizeof(EnginePixel)), 0)
                    << k << " " << x;
            b.levels[k][6] = 10 + k;
            // This must come after the write to levels: with shared memory it replaces 10 + k,
            // which is why the unseparated case later reads 20 + k on both sides.
            b.nextLevels[k][6] = 20 + k;
        }
        b.RotateLines();
        EXPECT_EQ(b.pointLineA[7].h, 2);
        EXPECT_EQ(b.pointLineB[7].h, 1);
        for (SInt32 k = 0; k < n; ++k) {
            EXPECT_EQ(b.levels[k][6], 20 + k);
            // For k = 2, separate arrays hold 12 and 22 and read 22 and 12 after the swap; shared
            // ones read 22 twice.
            EXPECT_EQ(b.nextLevels[k][6], c.separate ? 10 + k : 20 + k);
        }
    }
}

TEST(ResampleBuffer, SnapshotPointLinesPerSnapshot) {
    MotionBlurResampleBuffer b(9, 4);
    EXPECT_EQ(b.count, 4);
    for (SInt32 j = 0; j < 16; ++j) {
        EXPECT_EQ(b.currentPoints[j] != nullptr, j < 4) << j;
        EXPECT_EQ(b.nextPoints[j] != nullptr, j < 4) << j;
    }
    b.currentPoints[3][8].v = 5;
    b.nextPoints[3][8].v = 6;
    EXPECT_EQ(b.currentPoints[3][8].v, 5);
    // A request above the 16 pointer slots is cut to 16, so 40 snapshots cannot run past the
    // arrays.
    EXPECT_EQ(MotionBlurResampleBuffer(9, 40).count, 16);
}

TEST(ResampleBuffer, SmartBufferOwnsAClearedBlock) {
    SmartBuffer b(16);
    ASSERT_NE(b.Block(), nullptr);
    const unsigned char* bytes = static_cast<const unsigned char*>(b.Block());
    EXPECT_TRUE(std::all_of(bytes, bytes + 16, [](unsigned char x) { return x == 0; }));
    EXPECT_EQ(16u, b.Size());
    EXPECT_EQ(0, b.GetFlag());
    b.Release();
    EXPECT_EQ(nullptr, b.Block());
    b.Release(); // nothing left to free
    EXPECT_EQ(nullptr, b.Block());
}

TEST(ResampleBuffer, SourceRowsInTheImagesLineOrder) {
    PixWorld src(6, 4);
    const SourceRowTable rows(src);
    EXPECT_EQ(rows.Height(), 4);
    EXPECT_EQ(rows.Width(), 6);
    for (SInt32 i = 0; i < 4; ++i)
        EXPECT_EQ(rows.Row(i), src.LineStart(i));
    // An image without rows gives an empty table.
    EXPECT_EQ(SourceRowTable(PixWorld()).Height(), 0);
}

TEST(ResampleTask, SetUpMakesTheBuffersOfTheProcess) {
    PixWorld src(8, 6), dst(10, 5);
    Vector2 from[4] = {Vector2(0, 0), Vector2(8, 0), Vector2(8, 6), Vector2(0, 6)};
    QuadriLateral quads[3];
    for (QuadriLateral& q : quads)
        q.SetCornersFromPoly(from);
    // Runs the four combinations of blur and quality, since each decides on its own which buffers
    // the task needs.
    for (const bool blur : {false, true})
        for (const RenderQuality quality : {RenderQuality(1), RenderQuality(2)}) {
            SCOPED_TRACE(testing::Message() << "motion blur " << blur << ", quality " << quality);
            TestHost host;
            host.fQuality = quality;
            DistortionData data;
            data.shutterOpenPoly = from;
            data.sourceRect = from;
            data.motionBlur = blur;
            data.numSnapShots = 3;
            data.snapshotPolygons = quads;
            PolygonBlur polygon(&host, dst, nullptr, data, true, false);
            ResampleProcess process(polygon, src, nullptr);
            for (SInt32 j = 0; j < 3; ++j) {
                ASSERT_NE(process.GetMap(j), nullptr);
                // A map holds corners rather than pixels, so a 10 by 5 destination needs 11 by 6
                // points.
                EXPECT_EQ(process.GetMap(j)->MapWidth(), 11);
                EXPECT_EQ(process.GetMap(j)->MapHeight(), 6);
            }
            // Three snapshots fill indices 0 to 2; the first index past them gives null.
            EXPECT_EQ(process.GetMap(3), nullptr);
            ASSERT_NE(process.GetSourceRows(), nullptr);
            EXPECT_EQ(process.GetSourceRows()->Row(5), src.LineStart(5));

            ResampleTask task;
            task.SetUp(&process);
            EXPECT_EQ(task.GetProcess(), &process);
            EXPECT_FALSE(task.Aborted());
            ASSERT_NE(task.GetLightBuffer(), nullptr);
            EXPECT_EQ(task.GetLightBuffer()->Width(), 10);
            // Of the two qualities tried, 2 is the one that keeps the next row's light levels
            // apart.
            EXPECT_EQ(task.GetLightBuffer()->separateNext, quality == 2);
            EXPECT_NE(task.GetResampler(), nullptr);
            // The snapshot lines and the accumulator exist just when motion blur is on, so callers
            // must expect null otherwise.
            EXPECT_EQ(task.GetSnapshotLines() != nullptr, blur);
            EXPECT_EQ(task.GetAccumulator() != nullptr, blur);
            if (blur) {
                EXPECT_EQ(task.GetSnapshotLines()->count, 3);
                EXPECT_EQ(task.GetAccumulator()->Width(), 10);
            }
        }
}

} // namespace
