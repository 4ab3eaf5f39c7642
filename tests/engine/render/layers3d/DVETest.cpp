// The layer renderer's record: what a new one holds, the tests its drawing
// paths ask, and what its copies take.
#include "render/layers3d/DVE.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

// Checks DVE's state and its yes-or-no tests without drawing anything. A Fixture supplies the
// host, key frame and destination that a DVE is built on, and has to outlive it because the DVE
// goes on referring to the key frame. Parameters are put into the key frame by numeric id and
// reach the answers through it, while polygons are passed in directly. The last test uses two
// fixtures to tell what a copy shares from what an assignment leaves alone.
struct Fixture {
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest{16, 12};
};

} // namespace

TEST(DVE, StartsWithPlainBlocksAndRequest) {
    Fixture f;
    // The final true is the flag read back through GetFlag below.
    DVE dve(&f.host, f.key, Matrix4(&f.host), f.dest, true);
    EXPECT_FALSE(dve.GetSourceHasAlpha());
    EXPECT_EQ(eFaceFlipNone, dve.GetFaceFlip());
    EXPECT_TRUE(dve.GetFlag());
    EXPECT_FALSE(dve.GetMotionBlurSet());
    // Goes through each light slot, so a slot left out of the constructor's set-up would show.
    for (int i = 0; i < DVE::kLightCount; ++i) {
        EXPECT_EQ(Pix32(255, 0, 0, 0).alpha, dve.GetFindEdgesData(i).edgeColor.alpha);
        EXPECT_EQ(0.0f, dve.GetFindEdgesData(i).edgeIntensity);
        EXPECT_EQ(kEngineChannelMax, dve.GetLightApplyData(i).color.alpha);
        EXPECT_EQ(0.0f, dve.GetLightApplyData(i).lightIntensity);
        EXPECT_EQ(0.0f, dve.GetLightApplyData(i).specularIntensity);
        EXPECT_EQ(0.0f, dve.GetSpotLightData(i).sourceRow);
        EXPECT_EQ(0.0f, dve.GetSpotLightData(i).targetCol);
    }
    const DistortionData& d = dve.GetDistortionData();
    EXPECT_EQ(nullptr, d.shutterOpenPoly);
    EXPECT_EQ(nullptr, d.snapshotPolygons);
    EXPECT_EQ(nullptr, d.spotLightBlocks);
    EXPECT_FALSE(d.motionBlur);
    EXPECT_EQ(0, d.motionBlurResampleType);
    // One snapshot means a single drawing of the layer, the resting value that goes with
    // motionBlur being false.
    EXPECT_EQ(1, d.numSnapShots);
    EXPECT_EQ(0, d.layerTransparency);
    EXPECT_EQ(0, d.lightCount);
    EXPECT_EQ(kEngineChannelMax, d.firstColour.alpha);
    // Channels can't be negative, so a sum of zero shows that both are zero.
    EXPECT_EQ(0, d.firstColour.red + d.secondColour.green);
    EXPECT_EQ(kEngineChannelMax, d.secondColour.alpha);
}

TEST(DVE, BlendAndBorderTests) {
    const struct {
        float width, opacity, softness, blend[4];
        uint32_t noPreBorder;
        // The expected answers of IsBlended, HasSoftBorder and HasPreBorder. The last row
        // separates two of them: id 726 turns off the pre-border, but the border still counts as
        // soft.
        bool blended, soft, pre;
    } cases[] = {
        {0, 0, 0, {0, 0, 0, 0}, 0, false, false, false},
        {0, 0, 0, {0, 0, 0, 0.5f}, 0, true, false, false}, // any one edge blends
        {0, 0, 0, {-1, 0, 0, 0}, 0, true, false, false},
        {4, 50, 0, {0, 0, 0, 0}, 0, false, false, true},
        {4, 50, 2, {0, 0, 0, 0}, 0, false, true, true},
        {4, 0, 2, {0, 0, 0, 0}, 0, false, false, false}, // no opacity, no border
        {0, 50, 2, {0, 0, 0, 0}, 0, false, false, false},
        {4, 50, 2, {0, 0, 0, 0}, 1, false, true, false}, // pre-border switched off
    };
    for (const auto& c : cases) {
        Fixture f;
        // A new key frame per row, so no value carries over. The blend row with -1 shows that an
        // edge counts as blended when it differs from zero, not only when it is positive.
        f.key.fValues = {{11, c.width},    {12, c.opacity},     {22, c.softness},
                         {28, c.blend[0]}, {29, c.blend[1]},    {30, c.blend[2]},
                         {31, c.blend[3]}, {726, c.noPreBorder}};
        DVE dve(&f.host, f.key, Matrix4(&f.host), f.dest, false);
        EXPECT_EQ(c.blended, dve.IsBlended()) << c.width << " " << c.blend[3];
        EXPECT_EQ(c.soft, dve.HasSoftBorder()) << c.width << " " << c.softness;
        EXPECT_EQ(c.pre, dve.HasPreBorder()) << c.width << " " << c.noPreBorder;
    }
}

TEST(DVE, FullFrameOnlyForTheExactRectangle) {
    Fixture f;
    DVE dve(&f.host, f.key, Matrix4(&f.host), f.dest, false);
    const ShortRect frame(10, 20, 40, 60); // 40 wide, 30 high
    // Starts at (0, 0) although the frame starts at column 20, row 10: the test compares with the
    // frame's size and not with its place.
    Vector2 exact[4] = {Vector2(0, 0), Vector2(40, 0), Vector2(40, 30), Vector2(0, 30)};
    EXPECT_FALSE(dve.IsNotFullFrame(frame, exact));
    // There is no tolerance: one ten-thousandth of a pixel on a single coordinate makes it another
    // polygon.
    Vector2 nudged[4] = {Vector2(0, 0), Vector2(40, 0), Vector2(40, 30.0001f), Vector2(0, 30)};
    EXPECT_TRUE(dve.IsNotFullFrame(frame, nudged));
    // The corners in another order are another polygon.
    Vector2 turned[4] = {Vector2(40, 0), Vector2(40, 30), Vector2(0, 30), Vector2(0, 0)};
    EXPECT_TRUE(dve.IsNotFullFrame(frame, turned));
    // The frame's own coordinates, moved by its left 20 and top 10, do not count as the full
    // frame.
    Vector2 placed[4] = {Vector2(20, 10), Vector2(60, 10), Vector2(60, 40), Vector2(20, 40)};
    EXPECT_TRUE(dve.IsNotFullFrame(frame, placed));
}

TEST(DVE, DistortedByThePolygonsOrAFlip) {
    Fixture f;
    DVE dve(&f.host, f.key, Matrix4(&f.host), f.dest, false);
    Vector2 from[4] = {Vector2(0, 0), Vector2(8, 0), Vector2(8, 6), Vector2(0, 6)};
    Vector2 moved[4] = {Vector2(3, 2), Vector2(11, 2), Vector2(11, 8), Vector2(3, 8)};
    Vector2 half[4] = {Vector2(0.5f, 0), Vector2(8.5f, 0), Vector2(8.5f, 6), Vector2(0.5f, 6)};
    EXPECT_FALSE(dve.IsDistorted(from, moved)); // a whole-pixel move
    // Half a pixel puts the samples between source pixels, so the layer needs resampling even
    // though its size and shape are unchanged.
    EXPECT_TRUE(dve.IsDistorted(half, from));
    dve.SetFaceFlip(eFaceFlipVertical);
    // The same polygons passed as undistorted above, so the answer now comes from the flip alone.
    EXPECT_TRUE(dve.IsDistorted(from, moved));
}

TEST(DVE, CopiesTakeTheRecordAssignmentKeepsTheKeyFrame) {
    Fixture a, b;
    // Only the first key frame gets a blended edge, so IsBlended later reveals which key frame a
    // DVE reads.
    a.key.fValues = {{28, 1.0f}};
    DVE first(&a.host, a.key, Matrix4(&a.host), a.dest, true);
    first.SetFaceFlip(eFaceFlipBoth);
    const DVE copy(first);
    EXPECT_EQ(eFaceFlipBoth, copy.GetFaceFlip());
    EXPECT_TRUE(copy.GetFlag());
    // A copy is bound to the very same key frame object, not to a duplicate of it.
    EXPECT_EQ(&a.key, &copy.GetKeyFrame());

    DVE second(&b.host, b.key, Matrix4(&b.host), b.dest, false);
    // Takes over the flip and the flag, but second stays bound to the key frame it was built with,
    // so its parameters still come from fixture b.
    second = first;
    EXPECT_EQ(eFaceFlipBoth, second.GetFaceFlip());
    EXPECT_TRUE(second.GetFlag());
    // Each still reads its own keyframe.
    EXPECT_EQ(&b.key, &second.GetKeyFrame());
    EXPECT_TRUE(first.IsBlended());
    EXPECT_FALSE(second.IsBlended());
}
