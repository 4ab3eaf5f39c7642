// The shared edge record copies every field; the alpha choice is never a flag.
#include "render/compositing/AlphaProcess.h"
#include "render/filters/FindEdgesDataBlock.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace zkt;

// Fills an edge record with recognisable values, copies it by construction and by assignment, and
// compares both copies with the values set. The record must also be trivially copyable, which is
// settled at compile time. A separate check at the end passes sample alpha choices to the
// conversion function and expects false from it.
TEST(FindEdgesDataBlock, CopiesEveryFieldAndAlphaChoiceIsNeverAFlag) {
    static_assert(std::is_trivially_copyable_v<FindEdgesDataBlock>);
    FindEdgesDataBlock a;
    a.reserved0 = 1;
    a.reserved1 = 2;
    a.channel = kConvolutionBlue;
    a.direction = 45;
    a.edgeIntensity = 3;
    a.balance = 4;
    a.preBlur = 5;
    a.postBlur = 6;
    a.edgeColor = Pix32(9, 8, 7, 6);
    a.edgeLightMode = 7;
    a.elevation = 0.5f;
    a.reserved2 = 8;
    a.blurQuality = ePyramid;
    a.reserved3 = 9;
    a.edgeScale = 10;
    a.enhance = kSignMagnitude;
    a.invert = true;
    a.gateLevel = 11;
    a.edgeFloor = 12;
    a.gateThreshold = 13;
    a.alphaFromEdges = true;
    // c is default-built and then assigned, so the two copies go through different operations.
    FindEdgesDataBlock b(a), c;
    c = a;
    for (const FindEdgesDataBlock* x : {&b, &c}) {
        EXPECT_EQ(x->reserved0, 1);
        EXPECT_EQ(x->reserved1, 2);
        EXPECT_EQ(x->channel, kConvolutionBlue);
        EXPECT_EQ(x->direction, 45);
        EXPECT_EQ(x->edgeIntensity, 3);
        EXPECT_EQ(x->balance, 4);
        EXPECT_EQ(x->preBlur, 5);
        EXPECT_EQ(x->postBlur, 6);
        // The colour was built as 9, 8, 7, 6 with alpha first and blue last, so checking both ends
        // shows the order survived.
        EXPECT_EQ(x->edgeColor.alpha, 9);
        EXPECT_EQ(x->edgeColor.blue, 6);
        EXPECT_EQ(x->edgeLightMode, 7);
        EXPECT_EQ(x->elevation, 0.5f);
        EXPECT_EQ(x->reserved2, 8);
        EXPECT_EQ(x->blurQuality, ePyramid);
        EXPECT_EQ(x->reserved3, 9);
        EXPECT_EQ(x->edgeScale, 10);
        EXPECT_EQ(x->enhance, kSignMagnitude);
        EXPECT_TRUE(x->invert);
        EXPECT_EQ(x->gateLevel, 11);
        EXPECT_EQ(x->edgeFloor, 12);
        EXPECT_EQ(x->gateThreshold, 13);
        EXPECT_TRUE(x->alphaFromEdges);
    }
    // Takes both ends of the unsigned char range as well as small values.
    for (int choice : {0, 1, 2, 255})
        EXPECT_FALSE(AlphaProcessChoiceToFlag(static_cast<unsigned char>(choice)));
}
