#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {
// Pushes a filter ID for the scope of a test, as the entry point does.
struct ScopedFilterID {
    explicit ScopedFilterID(int32_t id) { PushFilterIDforParameters(id); }
    ~ScopedFilterID() { PopFilterIDforParameters(); }
};
} // namespace

TEST(FilterIDStack, StartsAtZeroAndSurvivesAnExtraPop) {
    EXPECT_EQ(0, CurrentFilterIDforParameters());
    PushFilterIDforParameters(42);
    EXPECT_EQ(42, CurrentFilterIDforParameters());
    EXPECT_EQ(42, PopFilterIDforParameters());
    // An unbalanced pop answers the bottom entry and keeps it.
    EXPECT_EQ(0, PopFilterIDforParameters());
    EXPECT_EQ(0, CurrentFilterIDforParameters());
    EXPECT_EQ(1u, gFilterIDStack().size());
}

TEST(ParamDescriptionOwner, BindsToTheEffectCurrentAtConstruction) {
    ParamDescriptionOwner outside;
    EXPECT_EQ(GetParamDescriptionForFilter(gParamDescriptions(), 0), &outside.GetParamInfo());
    EXPECT_TRUE(outside.GetParamInfo().exists(3));

    const uint32_t ownID = 113 * 65536 + 1;
    ParamDescription* first;
    {
        ScopedFilterID effect(0x5A4B0001);
        ParamDescriptionOwner a;
        first = &a.GetParamInfo();
        a.GetParamInfo()[ownID] = ParamDescriptor(0.0f, 10.0f, 7.0f, 0, 0);
        ScopedFilterID other(0x5A4B0002);
        ParamDescriptionOwner b;
        EXPECT_NE(first, &b.GetParamInfo());
        EXPECT_EQ(7.0f, a.GetDefFloat(ownID));
        EXPECT_EQ(0, b.GetDefaultValue(ownID).GetLong()); // invisible to the other effect
        EXPECT_TRUE(b.GetParamInfo().exists(3));          // both hold the shared table

        // Assignment keeps the target's binding; a copy shares the source's.
        ParamDescriptionOwner c;
        c = a;
        EXPECT_EQ(&b.GetParamInfo(), &c.GetParamInfo());
        EXPECT_EQ(first, &ParamDescriptionOwner(a).GetParamInfo());
    }
    // The dictionary outlives the host call and is found again.
    ScopedFilterID again(0x5A4B0001);
    ParamDescriptionOwner d;
    EXPECT_EQ(first, &d.GetParamInfo());
    EXPECT_EQ(7.0f, d.GetDefFloat(ownID));
}

TEST(ParamDescriptionOwner, CopyNumbersFoldForRangesAndFallBackForDefaults) {
    ScopedFilterID effect(0x5A4B0003);
    ParamDescriptionOwner o;
    // 5 is the vertical position: -100 to 100, default 0.5.
    EXPECT_EQ(0.5f, o.GetDefFloat(0x1005));
    EXPECT_FALSE(o.GetParamInfo().exists(0x1005));
    o.GetParamInfo()[0x1005] = ParamDescriptor(1.0f, 2.0f, 1.5f, 3, 0);
    EXPECT_EQ(1.5f, o.GetDefFloat(0x1005));
    EXPECT_EQ(-100.0f, o.GetMinFloat(0x1005)); // always from 5
    EXPECT_EQ(2.0f, o.GetMaxSliderFloat(0x3005));
    EXPECT_EQ(10u, o.GetMasterParamNo(0x2005));
    // Colour and spline tests take the exact ID.
    EXPECT_EQ(1, o.IsColorParameter(13));
    EXPECT_EQ(0, o.IsColorParameter(0x100D));
    EXPECT_EQ(73, o.GetBroadcastMessage(1006 * 65536 + 0x3000 + 3275));
}

TEST(ParamDescriptionOwner, UndescribedIDs) {
    ScopedFilterID effect(0x5A4B0004);
    ParamDescriptionOwner o;
    const uint32_t id = 0x00710FFF;
    EXPECT_EQ(0, o.GetDefaultValue(id).GetLong());
    EXPECT_EQ(4, o.GetBroadcastMessage(id));
    EXPECT_EQ(0, o.IsColorParameter(id));
    EXPECT_EQ(0, o.IsSplineAnimationParameter(id));
    EXPECT_FALSE(o.GetParamInfo().exists(id)); // none of these describe it
    EXPECT_EQ(0.0f, o.GetMinFloat(id));
    EXPECT_TRUE(o.GetParamInfo().exists(id)); // a plain getter does
    EXPECT_EQ(14, o.GetParameterType(id));
    EXPECT_EQ(2, o.GetPrecision(id));
    EXPECT_EQ(1, o.GetAnimatable(id));
    // A copy-numbered ID describes its folded ID.
    EXPECT_EQ(0.0f, o.GetMaxFloat(0x00713FFE));
    EXPECT_TRUE(o.GetParamInfo().exists(0x00710FFE));
    EXPECT_FALSE(o.GetParamInfo().exists(0x00713FFE));
}

TEST(ParamDescriptionOwner, LinkedWalksEndEvenOutsideARing) {
    ParamDescriptionOwner o;
    const struct {
        uint32_t start;
        std::vector<uint32_t> walk;
    } cases[] = {
        {1, {2, 19}},
        {19, {1, 2}},
        {24, {25, 26, 27}},
        {4, {9}},
        {201, {70}},
        {93, {}},
        {3, {}},
        {0x1001, {2, 19, 1}},
        // These lead into a pair without belonging to it.
        {768, {9, 4}},
        {769, {10, 5}},
        {770, {18, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.walk, o.GetLinkedParams(c.start)) << c.start;
}
