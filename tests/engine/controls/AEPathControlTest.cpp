// The mask path control: the host's mask read through the path suites into
// a group of 16.16 paths, the path checked back in under the ID it came out
// with, and every failing host answer reported.
#include "controls/AEPathControl.h"

#include "EffectInstance.h"
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "render/paths/CPathGroup.h"
#include "shell/FilterShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace zkt;
using zkthost::AttachMask;
using zkthost::Corner;
using zkthost::EffectInstance;
using zkthost::MaskPath;
using zkthost::MaskPaths;
using zkthost::PathCallRecord;

namespace {

constexpr SInt32 kMaskParamID = 77;
std::function<void(FilterShell&)> gDuring;

class MaskEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Mask Probe"; }
    SInt16 GetNumberOfParams() const override { return 2; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 0; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPathControl(1, "Mask", kMaskParamID));
    }
    void Execute() override {
        if (gDuring && GetCommand() == PF_Cmd_ABOUT)
            gDuring(*this);
        else
            FilterShell::Execute();
    }
};

FilterShell* NewMaskEffect() {
    return new MaskEffect;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    return RunPluginCall(PluginCall{cmd, in, out, params, output, extra}, NewMaskEffect, 4343,
                         nullptr);
}

// One contour as stored: its points and which are off-curve.
struct StoredPoint {
    SInt32 x, y;
    bool off;
    bool operator==(const StoredPoint& o) const { return x == o.x && y == o.y && off == o.off; }
};
std::ostream& operator<<(std::ostream& os, const StoredPoint& p) {
    return os << "(" << p.x << ", " << p.y << (p.off ? " off)" : ")");
}
using Contour = std::vector<StoredPoint>;

// Reads the stored path word by word: count, then per contour its point
// count, its control-bit words (most significant bit first) and its points.
std::vector<Contour> Contours(const LPath& path) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.GetPathData());
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    std::vector<Contour> contours;
    size_t at = 4;
    for (int32_t c = 0; c < word(0); ++c) {
        const int32_t n = word(at);
        const size_t bits = at + 4;
        const size_t points = bits + 4 * size_t((n + 31) / 32);
        Contour contour;
        for (int32_t i = 0; i < n; ++i) {
            const auto bitWord = static_cast<uint32_t>(word(bits + 4 * size_t(i / 32)));
            const bool off = (bitWord >> (31 - i % 32)) & 1;
            contour.push_back(
                {word(points + 8 * size_t(i)), word(points + 8 * size_t(i) + 4), off});
        }
        contours.push_back(contour);
        at = points + 8 * size_t(n);
    }
    return contours;
}

class PathControl : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHostIdentification();
        ASSERT_EQ(0, fHost.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, fHost.Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(2, fHost.Params().Count());
    }
    void TearDown() override {
        gDuring = nullptr;
        fHost.Send(PF_Cmd_GLOBAL_SETDOWN);
        ResetHostIdentification();
    }
    // Runs f with the control inside a host call.
    void With(const std::function<void(AEPathControl&)>& f) {
        bool ran = false;
        gDuring = [&](FilterShell& shell) {
            auto* control = dynamic_cast<AEPathControl*>(shell.GetControl(1));
            ASSERT_NE(nullptr, control);
            ran = true;
            f(*control);
        };
        fHost.Send(PF_Cmd_ABOUT);
        gDuring = nullptr;
        ASSERT_TRUE(ran);
    }
    // The group at a time, with its status.
    std::unique_ptr<CPathGroup> Group(float seconds, bool undo, SInt32& status) {
        std::unique_ptr<CPathGroup> group;
        With([&](AEPathControl& c) { group.reset(c.GetPathGroup(seconds, undo, &status)); });
        return group;
    }
    MaskPaths& Masks() { return fHost.Masks(); }

    EffectInstance fHost{Entry};
};

// 16.16 by hand: 10.5 = 688128, 20.25 = 1327104, 100.75 = 6602752,
// 80.125 = 5251072; -2.7 (as a float, -2.70000005) truncates toward zero to
// -176947, 3.00001 to 196608.
const MaskPath kQuad{
    {Corner(10.5, 20.25), Corner(100.75, -2.7), Corner(100.75, 80.125), Corner(3.00001, 80.125)},
    false};
const Contour kQuadContour{{688128, 1327104, false},
                           {6602752, -176947, false},
                           {6602752, 5251072, false},
                           {196608, 5251072, false},
                           {688128, 1327104, false}};

PF_ParamDef gDeclared;
PF_Err Declare(PF_ProgPtr, int32_t, PF_ParamDef* def) {
    gDeclared = *def;
    return 0;
}

TEST_F(PathControl, DeclaresAPathUnderItsParameterID) {
    const PF_ParamDef& def = fHost.Params().Definition(1);
    EXPECT_EQ(PF_Param_PATH, def.param_type);
    EXPECT_STREQ("Mask", def.name);
    EXPECT_EQ(0u, def.u.path_d.path_id); // the host's: no mask chosen yet
    With([](AEPathControl& c) {
        c.GetFilterContext()->GetInData()->inter.add_param = Declare;
        c.OwnParamDef().u.path_d.path_id = 5;
        gDeclared = PF_ParamDef{};
        EXPECT_EQ(0, c.Param_Setup());
        EXPECT_EQ(PF_Param_PATH, gDeclared.param_type);
        EXPECT_EQ(uint32_t(kMaskParamID), gDeclared.u.path_d.path_id);
    });
}

TEST_F(PathControl, AClosedMaskIsOneContourOfItsVerticesAndBackToTheFirst) {
    EXPECT_EQ(1u, AttachMask(fHost, 1, kQuad));
    With([](AEPathControl& c) { EXPECT_TRUE(c.HasPath()); });
    SInt32 status = -1;
    auto group = Group(0, false, status);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(0, status);
    ASSERT_EQ(1, group->GetPathCount());
    EXPECT_EQ(0, group->GetDepth(1));
    EXPECT_EQ(kPathFillWinding, group->GetPath(1)->GetFillType());
    EXPECT_EQ(std::vector<Contour>{kQuadContour}, Contours(*group->GetPath(1)));
}

TEST_F(PathControl, TheTangentsMakeCubicsAndAnOpenMaskIsAnOpenFrame) {
    // The cubic (0,0) (10,20) (30,20) (40,0) is stored as two quadratic
    // control points, (8.125, 15) and (31.875, 15).
    MaskPath arc{{PF_PathVertex{0, 0, 0, 0, 10, 20}, PF_PathVertex{40, 0, 30, 20, 40, 0}}, true};
    AttachMask(fHost, 1, arc);
    SInt32 status = -1;
    auto group = Group(0, false, status);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(kPathFrameOpen, group->GetPath(1)->GetFillType());
    const Contour expected{
        {0, 0, false}, {532480, 983040, true}, {2088960, 983040, true}, {2621440, 0, false}};
    EXPECT_EQ(std::vector<Contour>{expected}, Contours(*group->GetPath(1)));
}

TEST_F(PathControl, HalfResolutionIsUndoneOnlyWhenAsked) {
    AttachMask(fHost, 1, MaskPath{{Corner(1.5, 2.25), Corner(-3, 4)}, true});
    fHost.Options().downsampleX = {1, 2};
    fHost.Options().downsampleY = {1, 2};
    SInt32 status = 0;
    for (bool undo : {false, true}) {
        SCOPED_TRACE(undo);
        auto group = Group(0, undo, status);
        ASSERT_NE(nullptr, group);
        const SInt32 k = undo ? 2 : 1;
        EXPECT_EQ((std::vector<Contour>{
                      {{k * 98304, k * 147456, false}, {k * -196608, k * 262144, false}}}),
                  Contours(*group->GetPath(1)));
    }
}

TEST_F(PathControl, ChecksOutAtTheTruncatedHostTimeAndInUnderTheSameID) {
    // Another mask first, so that the chosen one's ID is neither 1 nor the
    // parameter's.
    Masks().Add(MaskPath{{Corner(0, 0)}, true});
    const uint32_t id = AttachMask(fHost, 1, kQuad);
    ASSERT_EQ(2u, id);
    SInt32 status = 0;
    for (double product : {12.9, -12.9}) {
        SCOPED_TRACE(product);
        Masks().ClearCalls();
        auto group = Group(static_cast<float>(product / 3000.0), false, status);
        ASSERT_NE(nullptr, group);
        ASSERT_EQ(2u, Masks().Calls().size());
        const PathCallRecord out = Masks().Calls()[0], in = Masks().Calls()[1];
        EXPECT_EQ(PathCallRecord::Checkout, out.kind);
        EXPECT_EQ(id, out.pathID);
        EXPECT_EQ(product > 0 ? 12 : -12, out.time);
        EXPECT_EQ(100, out.timeStep);
        EXPECT_EQ(3000u, out.timeScale);
        EXPECT_EQ(PathCallRecord::Checkin, in.kind);
        EXPECT_EQ(id, in.pathID);
        EXPECT_FALSE(in.changed);
        EXPECT_EQ(0, Masks().OpenCheckouts());
    }
}

TEST_F(PathControl, NoMaskIsNoGroupAndNoError) {
    SInt32 status = -1;
    With([&](AEPathControl& c) {
        EXPECT_FALSE(c.HasPath()); // the host's entry holds path ID 0
        EXPECT_EQ(nullptr, c.GetPathGroup(0, false, &status));
        EXPECT_EQ(0, status);
    });
    // A host without the path suites.
    AttachMask(fHost, 1, kQuad);
    static const PF_BasicSuite kNoSuites = {[](const char*, int32_t, const void** s) -> PF_Err {
                                                *s = nullptr;
                                                return -1;
                                            },
                                            [](const char*, int32_t) -> PF_Err { return 0; }};
    With([&](AEPathControl& c) {
        c.GetFilterContext()->GetInData()->pica_basicP = &kNoSuites;
        EXPECT_FALSE(c.HasPath());
        status = -1;
        EXPECT_EQ(nullptr, c.GetPathGroup(0, false, &status));
        EXPECT_EQ(0, status);
    });
    // A control outside a host call.
    AEPathControl alone(1, "Mask", kMaskParamID);
    EXPECT_FALSE(alone.HasPath());
    EXPECT_EQ(nullptr, alone.GetPathGroup(0, false, &status));
}

TEST_F(PathControl, EveryFailingHostAnswerIsReportedAndThePathGoesBackIn) {
    struct Case {
        const char* what;
        MaskPaths::Call call;
        PF_Err error;
        int32_t vertex;
        int32_t checkins; // check-ins made
    };
    const Case cases[] = {
        {"check-out", MaskPaths::CheckoutPath, -10, -1, 0},
        {"is-open", MaskPaths::IsOpen, -11, -1, 1},
        {"segment count", MaskPaths::NumSegments, -12, -1, 1},
        {"the third vertex", MaskPaths::Vertex, -13, 2, 1},
        {"the closing vertex", MaskPaths::Vertex, -14, 4, 1},
        {"check-in", MaskPaths::CheckinPath, -15, -1, 1},
    };
    AttachMask(fHost, 1, kQuad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Masks().Fail(c.call, c.error, c.vertex);
        Masks().ClearCalls();
        SInt32 status = 0;
        EXPECT_EQ(nullptr, Group(0, false, status));
        EXPECT_EQ(c.error, status);
        int32_t checkins = 0;
        for (const PathCallRecord& r : Masks().Calls())
            checkins += r.kind == PathCallRecord::Checkin && r.pathID == 1;
        EXPECT_EQ(c.checkins, checkins);
        Masks().Fail(c.call, 0);
    }
}

TEST_F(PathControl, MasksWithoutUsableVertices) {
    struct Case {
        const char* what;
        MaskPath mask;
        PF_Err status;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"no vertices: the host has no vertex 0", MaskPath{{}, false}, paramErr},
        {"a coordinate that is no number", MaskPath{{Corner(1, 1), Corner(nan, 2)}, false},
         paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Masks().Clear();
        AttachMask(fHost, 1, c.mask);
        SInt32 status = 0;
        EXPECT_EQ(nullptr, Group(0, false, status));
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(0, Masks().OpenCheckouts());
    }
    // One vertex of an open mask is a one-point contour.
    Masks().Clear();
    AttachMask(fHost, 1, MaskPath{{Corner(2, 3)}, true});
    SInt32 status = -1;
    auto group = Group(0, false, status);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ((std::vector<Contour>{{{131072, 196608, false}}}), Contours(*group->GetPath(1)));
}

} // namespace
