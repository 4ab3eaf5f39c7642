// The window sums, the per-pixel steps and the sweeps of one level.
#include "FlowFrames.h"
#include "render/flow/OpticalFlowEstimator.h"
#include "render/flow/OpticalFlowWarper.h"
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;
using flowtest::FlatMap;
using flowtest::ProbeEstimator;
using flowtest::TexturedMap;

namespace {

// An exact comparison suits this, because a pixel without a usable tensor holds plain zeros. A NaN
// compares unequal to zero and so makes the answer false.
bool AllZero(const Float32Map& m) {
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            if (m.MapValue(r, c) != 0.0f)
                return false;
    return true;
}

// Looks at columns from..to - 1 of the first tensor component. True means that at least one pixel
// there has a tensor, not that each one has; false means that none has a non-zero first component.
bool RowHasTensor(const ProbeEstimator& e, SInt32 row, SInt32 from, SInt32 to) {
    for (SInt32 c = from; c < to; ++c)
        if (e.TensorA()->MapValue(row, c) != 0.0f)
            return true;
    return false;
}

// A window's gradient sums can be inverted only if the gradients point in more than one direction.
// The flat frame has none at all, and the ramp has a gradient of 3 along x and 0 along y, so both
// determinants are 0 and the maps stay zero.
TEST(InverseTensorMaps, FlatOrOneDirectionalGradientsAreSingular) {
    TestHost host;
    auto flat = FlatMap(40, 40, 80.0f);
    ProbeEstimator e(&host, flat.get(), flat.get(), 5, 5, nullptr, 0);
    e.SetUpLevel(0);
    EXPECT_TRUE(AllZero(*e.TensorA()));
    EXPECT_TRUE(AllZero(*e.TensorB()));
    EXPECT_TRUE(AllZero(*e.TensorC()));
    auto ramp = std::make_unique<Float32Map>(40, 40, 0, 0, false, false);
    for (SInt32 r = 0; r < 40; ++r)
        for (SInt32 c = 0; c < 40; ++c)
            ramp->SetMapValue(r, c, 3.0f * float(c));
    ProbeEstimator horizontal(&host, ramp.get(), ramp.get(), 5, 5, nullptr, 0);
    horizontal.SetUpLevel(0);
    EXPECT_TRUE(AllZero(*horizontal.TensorA()));
    // A textured frame has tensors across its rectangle.
    auto textured = TexturedMap(40, 40);
    ProbeEstimator t(&host, textured.get(), textured.get(), 5, 5, nullptr, 0);
    t.SetUpLevel(0);
    EXPECT_TRUE(RowHasTensor(t, 20, 1, 38));
}

TEST(InverseTensorMaps, DeterminantMustExceedTheFloor) {
    TestHost host;
    auto a = TexturedMap(32, 32);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    // The determinant is 2 * 3 = 6. A floor of exactly 6 refuses it and leaves the output at its
    // -1 marks; a floor of 5.99 admits it, and the inverse is (3, 0, 0, 2) / 6, or 0.5, 0, 0 and
    // 1/3.
    const float sums[4] = {2, 0, 0, 3};
    float inverse[4] = {-1, -1, -1, -1};
    e.SetMinDeterminant(6.0f);
    EXPECT_FALSE(e.InvertTensor(sums, inverse));
    EXPECT_EQ(-1.0f, inverse[0]);
    e.SetMinDeterminant(5.99f);
    ASSERT_TRUE(e.InvertTensor(sums, inverse));
    EXPECT_FLOAT_EQ(0.5f, inverse[0]);
    EXPECT_FLOAT_EQ(0.0f, inverse[1]);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, inverse[3]);
    // The off-diagonal terms change sign in the inverse: -1 / 5 = -0.2.
    const float skew[4] = {2, 1, 1, 3}; // determinant 5
    e.SetMinDeterminant(0.0f);
    ASSERT_TRUE(e.InvertTensor(skew, inverse));
    EXPECT_FLOAT_EQ(-0.2f, inverse[1]);
    EXPECT_FLOAT_EQ(-0.2f, inverse[2]);
}

TEST(InverseTensorMaps, MaskModesChooseThePixels) {
    TestHost host;
    auto a = TexturedMap(64, 64);
    ProcessMap mask(64, 64, kProcessMapLevels);
    // 0 in the left half only.
    for (SInt32 r = 0; r < 64; ++r)
        for (SInt32 c = 32; c < 64; ++c)
            mask.SetMapValue(r, c, kFlowMaskFull);
    // Mode 2 takes the pixels where the mask is 0, so tensors appear in the left half and the
    // right half stays zero.
    ProbeEstimator left(&host, a.get(), a.get(), 5, 5, &mask, 2);
    left.SetUpLevel(0);
    EXPECT_TRUE(RowHasTensor(left, 30, 1, 32));
    EXPECT_FALSE(RowHasTensor(left, 30, 32, 64));
    // A mode such as 7 selects no pixel, even though a mask is present.
    ProbeEstimator none(&host, a.get(), a.get(), 5, 5, &mask, 7);
    none.SetUpLevel(0);
    EXPECT_TRUE(AllZero(*none.TensorA()));
    // Mode 1 without a mask: every pixel.
    ProbeEstimator unmasked(&host, a.get(), a.get(), 5, 5, nullptr, 1);
    unmasked.SetUpLevel(0);
    EXPECT_TRUE(RowHasTensor(unmasked, 30, 32, 64));
}

TEST(InverseTensorMaps, AStopOnTheThirdRowKeepsTwoRows) {
    TestHost host;
    auto a = TexturedMap(40, 40);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    // The set-up already fills the tensor maps for the whole rectangle. The rows found empty at
    // the end therefore also show that a new computation clears the old results before it starts.
    e.SetUpLevel(0);
    // Scripted after the set-up, so that these answers go to the call under test. The host is
    // asked once a row: two rows go ahead and the third is refused before it is filled.
    host.fProgressAnswers = {false, false, true};
    const ShortRect r = e.ProcessRect();
    // True means the computation was stopped. The corners are points of (row, column), with bottom
    // and right exclusive.
    EXPECT_TRUE(
        e.ComputeInverseTensorMaps(ShortPoint(r.top, r.left), ShortPoint(r.bottom, r.right)));
    EXPECT_TRUE(RowHasTensor(e, r.top, r.left, r.right));
    EXPECT_TRUE(RowHasTensor(e, r.top + 1, r.left, r.right));
    for (SInt32 row = r.top + 2; row < 40; ++row)
        EXPECT_FALSE(RowHasTensor(e, row, 0, 40)) << row;
}

TEST(DisplacedWindowError, PenaltiesOutsideTheFrame) {
    TestHost host;
    auto a = FlatMap(32, 32, 50.0f);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    e.SetUpLevel(0); // a 3 x 3 window
    // The 3 x 3 window centred on (row, col), as an inclusive top-left and an exclusive
    // bottom-right corner: (10, 10) gives rows and columns 9 to 11.
    auto windowAt = [](SInt16 row, SInt16 col) {
        return std::make_pair(ShortPoint(SInt16(row - 1), SInt16(col - 1)),
                              ShortPoint(SInt16(row + 2), SInt16(col + 2)));
    };
    float error = -1;
    auto [tl, br] = windowAt(10, 10);
    e.DisplacedWindowError(tl, br, Vector2(0, 0), error);
    // Identical flat frames differ by nothing, so what remains is the constant 0.001 that the
    // error carries even for a perfect match.
    EXPECT_FLOAT_EQ(0.001f, error);
    // One window row lands above row 1.
    std::tie(tl, br) = windowAt(2, 10);
    // Window rows 1, 2 and 3 move to 0.5, 1.5 and 2.5. The first falls above row 1, and each of
    // its three pixels costs 65536. At that size a float cannot resolve the added 0.001.
    e.DisplacedWindowError(tl, br, Vector2(0.0f, -0.5f), error);
    EXPECT_FLOAT_EQ(3 * 65536.0f + 0.001f, error);
    // Two window columns land left of column 1, in each of three rows.
    std::tie(tl, br) = windowAt(10, 2);
    // Columns 1, 2 and 3 move to -0.5, 0.5 and 1.5, so two of them fall outside in each of three
    // rows. A pixel beyond the side costs 1, far less than one beyond the top, which makes 6 in
    // all.
    e.DisplacedWindowError(tl, br, Vector2(-1.5f, 0.0f), error);
    EXPECT_FLOAT_EQ(6.001f, error);
}

// The x and y maps form one field, so clearing needs both. With either one null the other must
// keep its value, or the pair would hold half a vector.
TEST(FlowAccess, OneMissingMapReadsAndWritesNothing) {
    Float32Map u(4, 4, 0, 0, false, false);
    u.Set(2.0f);
    OpticalFlowEstimator::ClearFlowAt(1, 1, &u, nullptr);
    EXPECT_EQ(2.0f, u.MapValue(1, 1));
    OpticalFlowEstimator::ClearFlowAt(1, 1, nullptr, &u);
    EXPECT_EQ(2.0f, u.MapValue(1, 1));
    Float32Map v(4, 4, 0, 0, false, false);
    OpticalFlowEstimator::ClearFlowAt(1, 1, &u, &v);
    EXPECT_EQ(0.0f, u.MapValue(1, 1));
}

TEST(ComputeStep, LimitsTheStepAndTheVelocity) {
    TestHost host;
    auto a = TexturedMap(32, 32);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    const float tensor[4] = {0.5f, 0, 0, 0.25f};
    // The worked step: (1, 1) scaled to length 0.5.
    e.SetLimits(0.5f, 3.0f);
    // Tensor times mismatch is (0.5 * 2, 0.25 * 4) = (1, 1), of length 1.414. Scaled to the limit
    // of 0.5 each part becomes 0.353553, the squared length is 0.25, and the candidate is the
    // start (1, 2) plus that step.
    e.SetPixelState(tensor, 2, 4, 1, 2);
    Vector2 to;
    float length2 = -1;
    e.ComputeStep(Vector2(1, 2), to, &length2);
    EXPECT_NEAR(0.353553f, e.StepX(), 1e-6);
    EXPECT_NEAR(0.353553f, e.StepY(), 1e-6);
    EXPECT_FLOAT_EQ(0.25f, length2);
    EXPECT_NEAR(1.353553f, to.x, 1e-6);
    EXPECT_NEAR(2.353553f, to.y, 1e-6);
    // Beyond the velocity limit the candidate is the start.
    e.SetLimits(0.5f, 2.5f);
    e.SetPixelState(tensor, 2, 4, 1, 2);
    e.ComputeStep(Vector2(1, 2), to, &length2);
    EXPECT_EQ(1.0f, to.x);
    EXPECT_EQ(2.0f, to.y);
    EXPECT_FLOAT_EQ(0.25f, length2);
    // A pixel at rest does not start with an over-long step...
    e.SetLimits(0.5f, 10.0f);
    e.SetPixelState(tensor, 2, 4, 0, 0);
    e.ComputeStep(Vector2(0, 0), to, &length2);
    EXPECT_EQ(0.0f, length2);
    EXPECT_EQ(0.0f, to.x);
    EXPECT_EQ(0.0f, to.y);
    // ...but takes one within the limit.
    e.SetLimits(2.0f, 10.0f);
    e.SetPixelState(tensor, 2, 4, 0, 0);
    e.ComputeStep(Vector2(0, 0), to, &length2);
    EXPECT_FLOAT_EQ(1.0f, to.x);
    EXPECT_FLOAT_EQ(1.0f, to.y);
    EXPECT_FLOAT_EQ(2.0f, length2);
}

TEST(FinePixelStep, StaticAndSingularPixels) {
    TestHost host;
    auto a = TexturedMap(64, 64);
    // Identical frames: every window matches without motion.
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    ASSERT_EQ(3, e.LevelCount());
    e.SetContrastScale(0.99f);
    // Runs from the coarsest level, 2, down to the finest, 0.
    for (SInt16 l : {2, 1, 0}) {
        e.SetUpLevel(l);
        Float32Map* u = e.FlowXPyramid()->GetLevel(l);
        Float32Map* v = e.FlowYPyramid()->GetLevel(l);
        // Seeded after SetUpLevel, because that takes a fresh snapshot and would overwrite the
        // value. The snapshot supplies the velocity the pixel starts from.
        e.PrevFlowX()->SetMapValue(8, 8, 0.75f);
        e.PrevFlowY()->SetMapValue(8, 8, 0.0f);
        e.EstimatePixelFine(8, 8, u, v);
        // On the coarsest level a window that matches without motion sets the flow to 0; on the
        // finer levels the pixel keeps the velocity it started with.
        EXPECT_EQ(l == 2 ? 0.0f : 0.75f, u->MapValue(8, 8)) << l;
        EXPECT_EQ(0.0f, v->MapValue(8, 8)) << l;
    }
    // Flat frames apart in brightness: no gradient, the pixel keeps its velocity.
    auto flatA = FlatMap(64, 64, 50.0f);
    auto flatB = FlatMap(64, 64, 60.0f);
    ProbeEstimator s(&host, flatA.get(), flatB.get(), 5, 5, nullptr, 0);
    s.SetContrastScale(0.99f);
    // Level 2 is used again for contrast: there the matching frames above lost their velocity,
    // while here the brightness gap of 10 keeps the windows from matching, and the missing
    // gradient leaves no step to take.
    s.SetUpLevel(2);
    Float32Map* u = s.FlowXPyramid()->GetLevel(2);
    Float32Map* v = s.FlowYPyramid()->GetLevel(2);
    s.PrevFlowX()->SetMapValue(8, 8, 0.5f);
    s.PrevFlowY()->SetMapValue(8, 8, -0.5f);
    s.EstimatePixelFine(8, 8, u, v);
    EXPECT_EQ(0.5f, u->MapValue(8, 8));
    EXPECT_EQ(-0.5f, v->MapValue(8, 8));
}

// A single call brings the pixel's pass counter to 3 instead of 1, so a pixel with no gradient
// does not use up further passes.
TEST(CoarsePixelStep, APixelThatCannotBeRefinedFreezesAtOnce) {
    TestHost host;
    auto flat = FlatMap(128, 128, 50.0f);
    ProbeEstimator e(&host, flat.get(), flat.get(), 5, 5, nullptr, 0);
    ASSERT_EQ(4, e.LevelCount());
    e.SetContrastScale(0.99f);
    e.SetUpLevel(3);
    Float32Map* u = e.FlowXPyramid()->GetLevel(3);
    Float32Map* v = e.FlowYPyramid()->GetLevel(3);
    e.EstimatePixelCoarse(5, 5, u, v);
    EXPECT_EQ(3, e.PixelPasses(5, 5));
}

// The mask is sized after the flow map of the level, since the sweeps read both at the same row
// and column. The caller owns the result and must keep it alive during the sweep.
std::unique_ptr<ProcessMap> FlatMask(const Float32Map& like, SInt32 value) {
    auto m = std::make_unique<ProcessMap>(like.Height(), like.Width(), kProcessMapLevels);
    m->Set(value);
    return m;
}

TEST(LevelSweeps, MaskedSweepsOnFineAndCoarseLevels) {
    TestHost host;
    auto a = TexturedMap(128, 128);
    ProcessMap mask(128, 128, kProcessMapLevels);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, &mask, 2);
    e.SetContrastScale(0.99f);
    // All-equal blurred mask in mode 2: no pixel lies below the middle.
    for (SInt16 l : {3, 0}) {
        e.SetUpLevel(l);
        Float32Map* u = e.FlowXPyramid()->GetLevel(l);
        Float32Map* v = e.FlowYPyramid()->GetLevel(l);
        u->Set(1.0f);
        v->Set(1.0f);
        // Taken again because SetUpLevel made its snapshot before the flow was set to 1.
        e.TakeFlowSnapshot();
        auto blurred = FlatMask(*u, 0x8000);
        // A stop on entry does nothing and answers true.
        EXPECT_TRUE(e.SweepCoarseLevel(true, blurred.get(), u, v));
        if (l == 3)
            EXPECT_FALSE(e.SweepCoarseLevel(false, blurred.get(), u, v));
        else
            EXPECT_FALSE(e.SweepFineLevel(false, blurred.get(), u, v));
        const ShortRect r = e.ProcessRect();
        // Unselected pixels are treated differently by the two sweeps: the coarse one clears them
        // to 0, the fine one leaves the 1 they had.
        const float want = l == 3 ? 0.0f : 1.0f;
        for (SInt32 row = r.top; row < r.bottom; ++row)
            for (SInt32 col = r.left; col < r.right; ++col)
                ASSERT_EQ(want, u->MapValue(row, col)) << l << ": " << row << "," << col;
        // A missing flow map is not a stop, so the answer is false.
        EXPECT_FALSE(e.SweepFineLevel(false, blurred.get(), u, nullptr));
    }
}

TEST(LevelSweeps, ModeOneClearsOutsideTheMaskOnACoarseLevel) {
    TestHost host;
    auto a = TexturedMap(128, 128);
    ProcessMap mask(128, 128, kProcessMapLevels);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, &mask, 1);
    e.SetContrastScale(0.99f);
    e.SetUpLevel(3);
    Float32Map* u = e.FlowXPyramid()->GetLevel(3);
    Float32Map* v = e.FlowYPyramid()->GetLevel(3);
    u->Set(1.0f);
    v->Set(1.0f);
    e.TakeFlowSnapshot();
    // Mode 1 selects where the mask is full, here rows and columns 6 to 9. Both (3, 3) and (12,
    // 12) lie outside that square, so their flow of 1 must be cleared.
    auto square = FlatMask(*u, 0);
    for (SInt32 r = 6; r < 10; ++r)
        for (SInt32 c = 6; c < 10; ++c)
            square->SetMapValue(r, c, kFlowMaskFull);
    ASSERT_FALSE(e.SweepCoarseLevel(false, square.get(), u, v));
    EXPECT_EQ(0.0f, u->MapValue(3, 3));
    EXPECT_EQ(0.0f, v->MapValue(12, 12));
}

TEST(FlowBorders, ReplicationReachesTheLastColumnAndRow) {
    TestHost host;
    auto a = TexturedMap(64, 80);
    ProbeEstimator e(&host, a.get(), a.get(), 5, 5, nullptr, 0);
    e.SetUpLevel(1);
    Float32Map* u = e.FlowXPyramid()->GetLevel(1);
    // Each value names its own origin, row * 1000 + column, so a copied pixel shows where it came
    // from: 23017 is row 23, column 17. Columns stay below 1000 and the values are small enough
    // for a float to hold exactly.
    for (SInt32 r = 0; r < u->Height(); ++r)
        for (SInt32 c = 0; c < u->Width(); ++c)
            u->SetMapValue(r, c, float(r * 1000 + c));
    e.ReplicateFlowBorders(1);
    const ShortRect rect = e.ProcessRect();
    const SInt32 p = e.FlowXPyramid()->Pad();
    for (SInt32 r = 0; r < u->Height(); ++r) {
        // A border row takes its values from the nearest row within the padded rectangle. If
        // rect.top were 2 and p were 1, rows 0 to 2 would repeat row 3.
        const SInt32 source = std::clamp<SInt32>(r, rect.top + p, rect.bottom - p);
        // Everything from column right - p to the edge of the map repeats column right - p - 1.
        // The loop runs to the full width, so a fill that stopped one column short would be
        // caught.
        for (SInt32 c = rect.right - p; c < u->Width(); ++c)
            ASSERT_EQ(float(source * 1000 + rect.right - p - 1), u->MapValue(r, c))
                << r << "," << c;
        ASSERT_EQ(float(source * 1000 + rect.left + p), u->MapValue(r, 0)) << r;
    }
}

} // namespace
