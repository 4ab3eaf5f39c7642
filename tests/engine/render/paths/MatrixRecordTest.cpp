// 3x3 fixed-point transforms: classification, products, mapping, inversion.
#include "foundation/MatrixRecord.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zkt;

namespace {

// Checks 3x3 matrix classification, products, point mapping and inversion against hand-worked
// results, nearly all compared as exact integers so that a change in rounding by one unit shows.
// Points are row vectors, so translation sits in the last row and a product applies its left
// operand first. The first two columns are 16.16 and the third is 2.30, so 1.0 is kOne on the
// diagonal but 0x40000000 in the corner. The helpers return matrices and points by value, which
// lets a test reuse one matrix for several cases.
constexpr SInt32 kOne = 0x10000;

MatrixRecord Identity() {
    MatrixRecord m;
    MatrixSetIdentity(&m);
    return m;
}

// The values go in row by row, so the seventh and eighth are the x and y translation and the ninth
// is the corner. The count is not checked, so exactly nine have to be given.
MatrixRecord Make(std::initializer_list<SInt32> nine) {
    MatrixRecord m;
    std::copy(nine.begin(), nine.end(), &m.matrix[0][0]);
    return m;
}

// Mapping overwrites the points it is given, so p is taken by value and the caller's point stays
// as it was.
FixedPoint Map(const MatrixRecord& m, FixedPoint p) {
    MatrixMapPoints(&m, &p, 1);
    return p;
}

void ExpectPoint(FixedPoint expected, FixedPoint actual) {
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
}

TEST(MatrixRecord, Classification) {
    struct Case {
        const char* what;
        MatrixRecord m;
        MatrixType type;
    };
    // 1.0 in 2.30, the scale of the third column. A kOne in the corner therefore reads as 1/16384,
    // which is enough to make a matrix perspective.
    const SInt32 F1 = 0x40000000;
    // Types 1 and 2 add up to 3 for translation with scale, and 4 becomes 5 with a translation. An
    // off-diagonal term hides any scale, as in the row with 2 * kOne that still gives 5. Type 6 is
    // not a sum of 4 and 2: it stands for any third column other than 0, 0, 1.0.
    const Case cases[] = {
        {"identity", Make({kOne, 0, 0, 0, kOne, 0, 0, 0, F1}), 0},
        {"translation", Make({kOne, 0, 0, 0, kOne, 0, 0, 5, F1}), 1},
        {"scale", Make({kOne, 0, 0, 0, 2 * kOne, 0, 0, 0, F1}), 2},
        {"scale and translation", Make({3, 0, 0, 0, kOne, 0, 7, 0, F1}), 3},
        {"linear", Make({kOne, 1, 0, 0, kOne, 0, 0, 0, F1}), 4},
        {"linear and translation", Make({kOne, 0, 0, 1, 2 * kOne, 0, 9, 0, F1}), 5},
        {"perspective in x", Make({kOne, 0, 1, 0, kOne, 0, 0, 0, F1}), 6},
        {"perspective in y", Make({kOne, 0, 0, 0, kOne, -1, 0, 0, F1}), 6},
        {"corner not 1.0", Make({kOne, 0, 0, 0, kOne, 0, 0, 0, kOne}), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.type, MatrixGetType(&c.m));
    }
}

TEST(MatrixRecord, TranslateScaleAndRotateApplyAfterTheMatrix) {
    struct Case {
        const char* what;
        MatrixRecord m;
        FixedPoint in, out;
    };
    MatrixRecord scaled = Identity();
    // The first pair is the factors and the second the fixed point: x becomes 16 + 2 * (x - 16),
    // so 17 goes to 18 while 16 stays.
    MatrixScale(&scaled, 2 * kOne, 2 * kOne, 16 * kOne, 16 * kOne);
    MatrixRecord translatedThenScaled = Identity();
    MatrixTranslate(&translatedThenScaled, 5 * kOne, 0);
    // Each call acts on the result of the calls before it. Here x = 1 gives (1 + 5) * 2 = 12, and
    // the reverse order below gives 1 * 2 + 5 = 7.
    MatrixScale(&translatedThenScaled, 2 * kOne, 2 * kOne, 0, 0);
    MatrixRecord scaledThenTranslated = Identity();
    MatrixScale(&scaledThenTranslated, 2 * kOne, 2 * kOne, 0, 0);
    MatrixTranslate(&scaledThenTranslated, 5 * kOne, 0);
    MatrixRecord quarter = Identity();
    // With y pointing down, a positive angle turns anticlockwise as seen on screen: (1, 0) goes to
    // (0, -1).
    MatrixRotate(&quarter, 90 * kOne, 0, 0);
    // Half a turn about (10, 20): cos is -0x3FFFFFFF, sin -115 (2.30).
    MatrixRecord half = Identity();
    MatrixRotate(&half, 180 * kOne, 10 * kOne, 20 * kOne);
    const Case cases[] = {
        {"scale about its centre", scaled, {16 * kOne, 16 * kOne}, {16 * kOne, 16 * kOne}},
        {"scale beside its centre", scaled, {17 * kOne, 16 * kOne}, {18 * kOne, 16 * kOne}},
        {"translate, then scale", translatedThenScaled, {kOne, 0}, {12 * kOne, 0}},
        {"scale, then translate", scaledThenTranslated, {kOne, 0}, {7 * kOne, 0}},
        {"90 degrees: right of the centre moves up", quarter, {kOne, 0}, {0, -kOne}},
        {"90 degrees: below moves right", quarter, {0, kOne}, {kOne, 0}},
        {"half turn keeps the centre", half, {10 * kOne, 20 * kOne}, {10 * kOne, 20 * kOne}},
        {"half turn", half, {11 * kOne, 20 * kOne}, {9 * kOne, 20 * kOne}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPoint(c.out, Map(c.m, c.in));
    }
    // The rotation itself, rounded from 2.30 to 16.16.
    EXPECT_EQ(0, quarter.matrix[0][0]);
    EXPECT_EQ(kOne, quarter.matrix[1][0]);
    EXPECT_EQ(-kOne, quarter.matrix[0][1]);
    EXPECT_EQ(-kOne, half.matrix[0][0]);
    // A half turn about c sends p to 2c - p, so the translation is twice the centre, (20, 40).
    EXPECT_EQ(20 * kOne, half.matrix[2][0]);
    EXPECT_EQ(40 * kOne, half.matrix[2][1]);
}

TEST(MatrixRecord, AffineProductsRoundEachTermAndMayAlias) {
    // 1.5 x 1/65536 rounds to 2 units; 1.5 x -1/65536 to -1.
    const MatrixRecord a = Make({0x18000, 0, 0, 0, 0x18000, 0, 3, 0, 0x40000000});
    const MatrixRecord b = Make({1, 0, 0, 0, -1, 0, 0, 0, 0x40000000});
    MatrixRecord r;
    FixedMatrixConcat(&r, &a, &b);
    EXPECT_EQ(2, r.matrix[0][0]);
    // Halves go towards plus infinity: -1.5 + 0.5 is -1, where rounding away from zero would give
    // -2.
    EXPECT_EQ(-1, r.matrix[1][1]);
    EXPECT_EQ(0, r.matrix[2][0]); // 3 x 1/65536 rounds to 0
    EXPECT_EQ(0x40000000, r.matrix[2][2]);

    // The result may be the left operand, the right operand or a separate matrix. An
    // implementation that stored elements while still reading its inputs would fail one of these
    // comparisons.
    MatrixRecord aliased = a;
    FixedMatrixConcat(&aliased, &aliased, &b);
    EXPECT_TRUE(MatrixEqual(&r, &aliased));
    MatrixRecord post = a;
    // The operand comes first and the matrix being changed second: post becomes post x b, the same
    // product as r.
    MatrixPostConcat(&b, &post);
    EXPECT_TRUE(MatrixEqual(&r, &post));
    aliased = b;
    FixedMatrixConcat(&aliased, &a, &aliased);
    EXPECT_TRUE(MatrixEqual(&r, &aliased));
    // Guards the comparisons above against a MatrixEqual that accepts everything.
    EXPECT_FALSE(MatrixEqual(&a, &b));
}

TEST(MatrixRecord, PerspectiveProductsIgnoreTheCorners) {
    // m02 = 0.25 with a corner of 0.5 that is not read; b is the identity
    // with a corner of 1/65536 that is not read either.
    const MatrixRecord a = Make({kOne, 0, 0x10000000, 0, kOne, 0, 0, 0, 0x20000000});
    const MatrixRecord b = Make({kOne, 0, 0, 0, kOne, 0, 0, 0, kOne});
    MatrixRecord r;
    FixedMatrixConcat(&r, &a, &b);
    const MatrixRecord expected = Make({kOne, 0, 0x10000000, 0, kOne, 0, 0, 0, 0x40000000});
    EXPECT_TRUE(MatrixEqual(&expected, &r));

    // Translation by (1, 0) then the projection: w = 1 x 0.25 + 1.
    const MatrixRecord t = Make({kOne, 0, 0, 0, kOne, 0, kOne, 0, 0x40000000});
    const MatrixRecord p = Make({kOne, 0, 0x10000000, 0, kOne, 0, 0, 0, 0x40000000});
    // The raw product has 1.25 in its corner, and the whole matrix is divided by that to bring the
    // corner back to 1.0. So 1 / 1.25 is 0.8, or 52428.8 rounded to 52429, and 0.25 / 1.25 is 0.2.
    // Dividing every element alike leaves the mapped points unchanged.
    FixedMatrixConcat(&r, &t, &p);
    EXPECT_EQ(52429, r.matrix[0][0]);     // 0.8
    EXPECT_EQ(52429, r.matrix[2][0]);     // 0.8
    EXPECT_EQ(214748365, r.matrix[0][2]); // 0.2 in 2.30
}

TEST(MatrixRecord, MappingRoundsEachProduct) {
    const MatrixRecord half = Make({0x8000, 0, 0, 0, 0x8000, 0, 0, 0, 0x40000000});
    ExpectPoint({2, -1}, Map(half, {3, -3})); // 1.5 and -1.5 units round up
    // Perspective: w = x + 1.
    const MatrixRecord p = Make({kOne, 0, 0x40000000, 0, kOne, 0, 0, 0, 0x40000000});
    // x = 1 gives w = 2, so (1, 2) becomes (0.5, 1). At x = -1 the divisor is 0, and each
    // coordinate goes to the limit that matches its own sign.
    ExpectPoint({0x8000, kOne}, Map(p, {kOne, 2 * kOne}));
    // w = 0 saturates instead of trapping.
    ExpectPoint({INT32_MIN, 0x7FFFFFFF}, Map(p, {-kOne, 2 * kOne}));
    FixedPoint points[3] = {{0, 0}, {kOne, 0}, {0, kOne}};
    MatrixRecord t = Identity();
    // The offsets are 3 and 4 raw units, not pixels, so even a one-unit error in any of the three
    // points would show.
    MatrixTranslate(&t, 3, 4);
    MatrixMapPoints(&t, points, 3);
    ExpectPoint({3, 4}, points[0]);
    ExpectPoint({kOne + 3, 4}, points[1]);
    ExpectPoint({3, kOne + 4}, points[2]);
}

TEST(MatrixRecord, Inversion) {
    struct Case {
        const char* what;
        MatrixRecord m, inverse;
    };
    const SInt32 F1 = 0x40000000;
    // The translation is undone after the scale: (x - 10) / 2 is x / 2 - 5, hence -5 * kOne. A
    // turn inverts to its transpose, and a third of 65536 is 21845.33, stored as 0x5555.
    const Case cases[] = {
        {"identity", Make({kOne, 0, 0, 0, kOne, 0, 0, 0, F1}),
         Make({kOne, 0, 0, 0, kOne, 0, 0, 0, F1})},
        {"scale 2 and translation (10, 0)",
         Make({2 * kOne, 0, 0, 0, 2 * kOne, 0, 10 * kOne, 0, F1}),
         Make({0x8000, 0, 0, 0, 0x8000, 0, -5 * kOne, 0, F1})},
        {"quarter turn", Make({0, -kOne, 0, kOne, 0, 0, 0, 0, F1}),
         Make({0, kOne, 0, -kOne, 0, 0, 0, 0, F1})},
        {"scale 3: truncated", Make({3 * kOne, 0, 0, 0, kOne, 0, 0, 0, F1}),
         Make({0x5555, 0, 0, 0, kOne, 0, 0, 0, F1})},
        {"perspective 0.25 in x", Make({kOne, 0, 0x10000000, 0, kOne, 0, 0, 0, F1}),
         Make({kOne, 0, -0x10000000, 0, kOne, 0, 0, 0, F1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatrixRecord inverse;
        // The fill pattern exposes any element that MatrixInvert fails to write.
        std::memset(&inverse, 0x55, sizeof inverse);
        EXPECT_TRUE(MatrixInvert(&c.m, &inverse));
        EXPECT_TRUE(MatrixEqual(&c.inverse, &inverse));
    }

    // Two equal rows make the determinant 1 * 1 - 1 * 1 = 0. On this affine failure the output is
    // still written, with zeros and a corner of 1.0, so a caller cannot expect its old contents to
    // survive.
    const MatrixRecord singular = Make({kOne, kOne, 0, kOne, kOne, 0, 5, 5, F1});
    MatrixRecord out = Identity();
    EXPECT_FALSE(MatrixInvert(&singular, &out));
    const MatrixRecord zero = Make({0, 0, 0, 0, 0, 0, 0, 0, F1});
    EXPECT_TRUE(MatrixEqual(&zero, &out));

    // The 1 in the third column makes this a perspective matrix, which is also singular but fails
    // differently: the output is not written. The 0x55 fill tells that apart from the zeroed
    // result above.
    const MatrixRecord flat = Make({kOne, kOne, 1, kOne, kOne, 0, 0, 0, F1});
    std::memset(&out, 0x55, sizeof out);
    const MatrixRecord before = out;
    EXPECT_FALSE(MatrixInvert(&flat, &out));
    EXPECT_TRUE(MatrixEqual(&before, &out)); // left untouched
}

} // namespace
