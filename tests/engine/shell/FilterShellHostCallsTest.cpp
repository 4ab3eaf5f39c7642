// The shell's accessors of the call's records and its wrappers of the
// host's callbacks, on records made by hand.
#include "shell/FilterShell.h"

#include "EffectInstance.h"
#include "ScopedProcessorCount.h"
#include "ShellHarness.h"
#include "foundation/LException.h"
#include "params/KeyFrame.h"
#include "image/Matrix4.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

using namespace zkt;
using harness::gEffect;

namespace {

// Checks what the shell reads from the call's records and what it passes on to the host, by giving
// it records filled here and callbacks that count or answer by script. A call goes from the shell
// through the fixture's callback table into one of these functions, which notes it in the counters
// and mostly forwards it to the host library. SetUp must zero the counters and refill the records
// before each test, because the counters outlive the fixture. Tests of the queue swap in callbacks
// with atomic counters, since bands may arrive from several threads.
int gHostFills = 0;
int gHostCopies = 0;
int gHostNewWorlds = 0;
// SetUp leaves this alone, so it holds the flags of the last host call from whichever test made
// it; read it only after a call that reached the host.
int32_t gLastNewWorldFlags = -1;
int32_t gPaths = 0;
std::vector<int32_t> gCheckoutTimes;

PF_Err CountingFill(PF_ProgPtr ref, const PF_Pixel* c, const PF_Rect* r, PF_LayerDef* w) {
    ++gHostFills;
    return zkthost::HostUtilities().fill(ref, c, r, w);
}
PF_Err CountingCopy(PF_ProgPtr ref, PF_LayerDef* s, PF_LayerDef* d, PF_Rect* sr, PF_Rect* dr) {
    ++gHostCopies;
    return zkthost::HostUtilities().copy(ref, s, d, sr, dr);
}
PF_Err CountingNewWorld(PF_ProgPtr ref, int32_t w, int32_t h, int32_t flags, PF_LayerDef* out) {
    ++gHostNewWorlds;
    gLastNewWorldFlags = flags;
    return zkthost::HostUtilities().new_world(ref, w, h, flags, out);
}
// Notes the time even when it refuses, so index 9 gives the error 1234 and still adds an entry to
// the list.
PF_Err Checkout(PF_ProgPtr, int32_t index, int32_t time, int32_t, uint32_t, PF_ParamDef* def) {
    gCheckoutTimes.push_back(time);
    def->uu.id = index;
    return index == 9 ? 1234 : 0;
}
PF_Err Checkin(PF_ProgPtr, PF_ParamDef*) {
    return 0;
}
PF_Err Progress(PF_ProgPtr, int32_t done, int32_t) {
    return done == 5 ? kEffectErrInterruptCancel : 0;
}
PF_Err NumPaths(PF_ProgPtr, int32_t* n) {
    *n = gPaths;
    return 0;
}
// Only the count of paths can be asked for. The other two entries are null, so shell code that
// called them would crash here.
const PF_PathQuerySuite1 kQuery = {NumPaths, nullptr, nullptr};
// Any other suite name or version gets a null suite and an error.
PF_Err Acquire(const char* name, int32_t version, const void** suite) {
    *suite = std::strcmp(name, kPFPathQuerySuite) == 0 && version == 1 ? &kQuery : nullptr;
    return *suite ? 0 : -1;
}
PF_Err Release(const char*, int32_t) {
    return 0;
}
const PF_BasicSuite kBasic = {Acquire, Release};

// Host calls that may come from the queue's workers.
std::atomic<int> gBandCopies{0};
PF_Err BandCopy(PF_ProgPtr ref, PF_LayerDef* s, PF_LayerDef* d, PF_Rect* sr, PF_Rect* dr) {
    ++gBandCopies;
    return zkthost::HostUtilities().copy(ref, s, d, sr, dr);
}
#if !ZKT_IS_16BIT
std::atomic<int> gBandFills{0};
PF_Err BandFill(PF_ProgPtr ref, const PF_Pixel* c, const PF_Rect* r, PF_LayerDef* w) {
    ++gBandFills;
    return zkthost::HostUtilities().fill(ref, c, r, w);
}
#endif
// Refuses copies into destination rows 100 and 200, each with its own code.
PF_Err RefusingCopy(PF_ProgPtr ref, PF_LayerDef* s, PF_LayerDef* d, PF_Rect* sr, PF_Rect* dr) {
    // A null destination rectangle means the whole world, so one unbanded copy spans rows 0 to the
    // height.
    const int16_t top = dr ? dr->top : 0, bottom = dr ? dr->bottom : int16_t(d->height);
    // Rows are half open: a band of rows 90 to 120 holds row 100 and gives 101, one of 180 to 210
    // gives 201, and one of 110 to 190 is copied. A band holding both rows gives 101.
    if (top <= 100 && 100 < bottom)
        return 101;
    if (top <= 200 && 200 < bottom)
        return 201;
    return zkthost::HostUtilities().copy(ref, s, d, sr, dr);
}

// A host of four workers the shell uses while this lives.
class QueuedHost {
public:
    // Members are built in the order they are declared, so the processor count is set before the
    // AEHost exists and outlives it. The shell's option is read into fWas before the body turns it
    // on.
    explicit QueuedHost(FilterShell& shell)
        : fFour(4), fShell(shell), fHost(&shell), fWas(shell.IsMPOptionSet()) {
        fShell.SetResourceOptions(true, false);
        fShell.SetHost(&fHost);
    }
    // The shell outlives this object, so it must let go of fHost here, before the member is
    // destroyed.
    ~QueuedHost() {
        fShell.SetHost(nullptr);
        fShell.SetResourceOptions(fWas, false);
    }

private:
    ScopedProcessorCount fFour;
    FilterShell& fShell;
    AEHost fHost;
    bool fWas;
};

// A world of its own pixels.
struct World {
    // The vector starts zeroed, so a pixel nobody wrote reads as 0. Rows are packed without
    // padding: 3 by 2 at 8 bits is 12 bytes a row and 24 in all. def.data points into this vector,
    // so a copied World would still describe the pixels of the one it came from.
    std::vector<unsigned char> pixels;
    PF_LayerDef def = {};
    World(int32_t w, int32_t h, bool deep) : pixels(size_t(w) * h * (deep ? 8 : 4)) {
        def.width = w;
        def.height = h;
        def.rowbytes = w * (deep ? 8 : 4);
        def.data = pixels.data();
        def.world_flags = deep ? PF_WorldFlag_DEEP : 0;
    }
    // The row offset is in bytes and the column in pixels, so the cast has to come after the row
    // is added. Nothing checks the ranges or the world's depth.
    PF_Pixel Pixel8(int r, int c) const {
        return reinterpret_cast<const PF_Pixel*>(pixels.data() + r * def.rowbytes)[c];
    }
    PF_Pixel16 Pixel16(int r, int c) const {
        return reinterpret_cast<const PF_Pixel16*>(pixels.data() + r * def.rowbytes)[c];
    }
};

// Holds the records one call would bring and a shell initialised on them. The shell reads the
// records through the pointers it was given, so a test may change fIn, a parameter or a callback
// afterwards and see the effect without another WeakInit. fShell is declared last and so destroyed
// first, while the records it points to still exist.
class HostCalls : public ::testing::Test {
protected:
    void SetUp() override {
        harness::Reset();
        gHostFills = gHostCopies = gHostNewWorlds = 0;
        gPaths = 0;
        gCheckoutTimes.clear();
        // The whole table is taken from the host first; assigning it after the three lines below
        // would wipe out the counting callbacks.
        fUtils = zkthost::HostUtilities();
        fUtils.fill = CountingFill;
        fUtils.copy = CountingCopy;
        fUtils.new_world = CountingNewWorld;
        fIn.utils = &fUtils;
        fIn.inter.checkout_param = Checkout;
        fIn.inter.checkin_param = Checkin;
        fIn.inter.progress = Progress;
        fIn.version = PF_SpecVersion{13, 0};
        // Time 700 at a step of 100 makes the current frame number 7.
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.current_time = 700;
        fIn.pixel_aspect_ratio = PF_RationalScale{1, 1};
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        fIn.pica_basicP = &kBasic;
        fLayer.param_type = PF_Param_LAYER;
        fPath.param_type = PF_Param_PATH;
        fPath.u.path_d.path_id = 3;
        // Matches the two records in fParams; the null after them ends the array.
        fIn.num_params = 2;
        Reinit();
    }
    void TearDown() override { harness::Reset(); }
    void Reinit() { fShell.WeakInit(PF_Cmd_RENDER, &fIn, &fOut, fParams, nullptr, nullptr); }

    PF_UtilCallbacks fUtils;
    PF_InData fIn = {};
    PF_OutData fOut = {};
    PF_ParamDef fLayer = {};
    PF_ParamDef fPath = {};
    PF_ParamDef* fParams[3] = {&fLayer, &fPath, nullptr};
    harness::ScriptedEffect fShell;
};

// The shape is matched on the numerator and denominator as given, not on their quotient: 648/720
// and 9/10 are both 0.9, yet only the first is D1 NTSC. A zero denominator gives an aspect of 1.
TEST_F(HostCalls, PixelAspect) {
    struct Case {
        int32_t num;
        uint32_t den;
        PixelShape shape;
        float aspect;
    } cases[] = {
        {648, 720, kPixelShapeD1NTSC, 0.9f}, {768, 720, kPixelShapeD1PAL, 768.0f / 720.0f},
        {1, 2, kPixelShapeHalf, 0.5f},       {9, 10, kPixelShapeOther, 0.9f},
        {1, 1, kPixelShapeOther, 1.0f},      {3, 0, kPixelShapeOther, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        fIn.pixel_aspect_ratio = PF_RationalScale{c.num, c.den};
        EXPECT_EQ(c.shape, fShell.GetPixelAspectRatio());
        EXPECT_FLOAT_EQ(c.aspect, fShell.GetPixelAspect());
    }
    fIn.pixel_aspect_ratio = PF_RationalScale{648, 720};
    // Square pixels override the record, which would still give 0.9.
    fShell.SetRenderingSquarePixels(true);
    EXPECT_EQ(1.0f, fShell.GetPixelAspect());
    EXPECT_EQ(1.0f, fShell.PixelAspectRatio());
}

TEST_F(HostCalls, DownsampleRatiosAndFrames) {
    SInt32 xn = 0, yn = 0;
    UInt32 xd = 0, yd = 0;
    fIn.downsample_x = PF_RationalScale{1, 2};
    // One ratio with a zero denominator makes the call fail and sets both to 1/1, so even the
    // valid 1/2 of X is dropped.
    fIn.downsample_y = PF_RationalScale{1, 0};
    EXPECT_FALSE(fShell.GetDownsampleRatios(&xn, &xd, &yn, &yd));
    EXPECT_EQ(1, xn);
    EXPECT_EQ(1u, xd);
    EXPECT_EQ(1, yn);
    EXPECT_EQ(1u, yd);
    fIn.downsample_y = PF_RationalScale{1, 3};
    EXPECT_TRUE(fShell.GetDownsampleRatios(&xn, &xd, &yn, &yd));
    EXPECT_EQ(2u, xd);
    EXPECT_EQ(3u, yd);

    EXPECT_EQ(7, fShell.GetCurrentFrameNumber());
    fIn.current_time = 0;
    EXPECT_EQ(0, fShell.GetCurrentFrameNumber());
    fIn.current_time = 700;
    // A step of 0 is reported as 1, but the frame number is 0 and not 700 / 1.
    fIn.time_step = 0;
    EXPECT_EQ(0, fShell.GetCurrentFrameNumber());
    EXPECT_EQ(1, fShell.GetTimeStep());
}

// Each type depends on its own condition: type 8 is known to 11.0 but not to 12.0, type 13 needs
// 11.8 and fails at 11.7, and type 12 follows the AE5 flag with the version unchanged. Numbers
// outside the list, such as 16 and -1, are refused.
TEST_F(HostCalls, ParameterTypesTheHostKnows) {
    struct Case {
        int16_t major, minor;
        bool ae5;
        int32_t type;
        bool valid;
    } cases[] = {
        {11, 0, false, 8, true},  {12, 0, false, 8, false},  {11, 9, false, 10, false},
        {12, 0, false, 11, true}, {13, 0, false, 12, false}, {13, 0, true, 12, true},
        {11, 8, false, 13, true}, {11, 7, false, 13, false}, {12, 0, false, 14, true},
        {10, 0, false, 15, true}, {10, 0, false, 9, true},   {13, 0, true, 16, false},
        {13, 0, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.major);
        fIn.version = PF_SpecVersion{c.major, c.minor};
        // This flag is not part of the call's records, so each case has to set it.
        xIsRunningAE5 = c.ae5;
        EXPECT_EQ(c.valid, fShell.IsValidParamType(c.type));
    }
}

// Seconds become time units, rounded, and are then cut toward zero to a whole step: 1.25 at scale
// 100 is 125, giving 120, 130 and a remainder of 5. For -0.25 the -25 is cut to -20, so t0 lies
// after the time asked for and the remainder is -5. On an exact step t1 is still one step further.
TEST_F(HostCalls, TimesBracketingASecondsValue) {
    struct Case {
        float seconds;
        uint32_t scale;
        int32_t step, t0, t1, remainder;
    } cases[] = {
        {1.25f, 100, 10, 120, 130, 5},
        {1.2f, 100, 10, 120, 130, 0},
        {-0.25f, 100, 10, -20, -10, -5},
        {0.5f, 25, 0, 13, 14, 0}, // 12.5 rounds away from zero; step 0 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        fIn.time_scale = c.scale;
        fIn.time_step = c.step;
        SInt32 t0 = 0, t1 = 0, r = 0;
        fShell.GetTimesForInterpolation(c.seconds, t0, t1, r);
        EXPECT_EQ(c.t0, t0);
        EXPECT_EQ(c.t1, t1);
        EXPECT_EQ(c.remainder, r);
    }
}

TEST_F(HostCalls, CheckoutsAtTheCurrentOrAGivenTime) {
    PF_ParamDef def = {};
    EXPECT_EQ(0, fShell.CheckoutParam(2, &def));
    EXPECT_EQ(0, fShell.CheckoutParam(2, &def, 1500));
    EXPECT_EQ(1234, fShell.CheckoutParam(9, &def)); // the host's answer as it is
    // The first and third calls name no time and so use current_time; the refused one reached the
    // host too.
    EXPECT_EQ((std::vector<int32_t>{700, 1500, 700}), gCheckoutTimes);
    EXPECT_EQ(0, fShell.CheckinParam(&def));
}

TEST_F(HostCalls, ProgressStoresAnInterruptWhenAsked) {
    EXPECT_EQ(0, fShell.ProgressReport(1, 10, true));
    EXPECT_EQ(kEffectErrInterruptCancel, fShell.ProgressReport(5, 10, false));
    // The status must be read before the next call, which stores the same error.
    EXPECT_EQ(0, fShell.GetErrorStatus());
    EXPECT_EQ(kEffectErrInterruptCancel, fShell.ProgressReport(5, 10, true));
    EXPECT_EQ(kEffectErrInterruptCancel, fShell.GetErrorStatus());
}

TEST_F(HostCalls, NewWorldsComeInTheEnginesDepth) {
    PF_LayerDef world = {};
    ASSERT_EQ(0, fShell.NewWorld(3, 2, &world, 1));
    // The caller's flags are kept and the deep bit is added to them in the 16-bit engine.
    EXPECT_EQ(1 | (ZKT_IS_16BIT ? 2 : 0), gLastNewWorldFlags);
    EXPECT_EQ(ZKT_IS_16BIT, (world.world_flags & PF_WorldFlag_DEEP) != 0);
    EXPECT_EQ(0, fShell.DisposeWorld(&world));
    ASSERT_EQ(0, fShell.NewWorld(3, 2, &world, 0));
    EXPECT_EQ(ZKT_IS_16BIT ? 2 : 0, gLastNewWorldFlags);
    EXPECT_EQ(0, fShell.DisposeWorld(&world));
}

#if ZKT_IS_16BIT
TEST_F(HostCalls, TheDeepEngineFillsItself) {
    World eight(3, 2, false), deep(3, 2, true);
    const PF_Pixel16 colour = {0x8000, 0x4000, 0x100, 0};
    // Edges run top, left, bottom, right, so this covers both rows of columns 1 and 2 and leaves
    // column 0 empty.
    PF_Rect right = {0, 1, 2, 3};
    EXPECT_EQ(0, fShell.Fill(&colour, &deep.def, &right));
    EXPECT_EQ(0, fShell.Fill(&colour, &eight.def, nullptr));
    EXPECT_EQ(0, gHostFills);
    EXPECT_EQ(0, deep.Pixel16(1, 0).alpha);
    EXPECT_EQ(0x4000, deep.Pixel16(1, 2).red);
    // Into 8 bits: v >> 7, 0x8000 and above 255.
    EXPECT_EQ(255, eight.Pixel8(0, 0).alpha);
    // 0x4000 >> 7 is 0x80, and below 0x100 >> 7 is 2.
    EXPECT_EQ(0x80, eight.Pixel8(1, 2).red);
    EXPECT_EQ(2, eight.Pixel8(1, 2).green);
}

TEST_F(HostCalls, CopiesAcrossDepthsAreConvertedHere) {
    World eight(2, 2, false), deep(2, 2, true);
    auto* p = reinterpret_cast<PF_Pixel*>(eight.pixels.data());
    p[0] = PF_Pixel{255, 255, 1, 128};
    EXPECT_EQ(0, fShell.Copy(&eight.def, &deep.def, nullptr, nullptr));
    EXPECT_EQ(0, gHostCopies);
    EXPECT_EQ(0x8000, deep.Pixel16(0, 0).alpha);
    // 255 is a case of its own: 255 * 257 >> 1 would be 0x7FFF, one short of full scale. The
    // values below it follow the formula, 1 giving 128 and 128 giving 16448.
    EXPECT_EQ(0x8000, deep.Pixel16(0, 0).red);
    EXPECT_EQ(257 >> 1, deep.Pixel16(0, 0).green);
    EXPECT_EQ(128 * 257 >> 1, deep.Pixel16(0, 0).blue);

    // A change of size goes through a deep world the host scales into.
    World big(4, 4, true);
    // Doubling the size spreads each source pixel over two rows and columns, so big's (1, 1) comes
    // from the coloured (0, 0) and its (3, 3) from the empty (1, 1).
    PF_Rect from = {0, 0, 2, 2}, to = {0, 0, 4, 4};
    EXPECT_EQ(0, fShell.Copy(&eight.def, &big.def, &from, &to));
    EXPECT_EQ(1, gHostNewWorlds);
    EXPECT_EQ(PF_NewWorldFlag_DEEP_PIXELS, gLastNewWorldFlags);
    EXPECT_EQ(1, gHostCopies);
    EXPECT_EQ(0x8000, big.Pixel16(1, 1).red);
    EXPECT_EQ(0, big.Pixel16(3, 3).alpha);

    // Equal depths are the host's.
    World other(2, 2, false);
    EXPECT_EQ(0, fShell.Copy(&eight.def, &other.def, nullptr, nullptr));
    // The count runs on from the scaled copy above, so 2 means one more host call.
    EXPECT_EQ(2, gHostCopies);
}
#else
TEST_F(HostCalls, TheEightBitEngineFillsDeepWorldsItself) {
    World eight(3, 2, false), deep(3, 2, true);
    const PF_Pixel colour = {255, 128, 1, 0};
    EXPECT_EQ(0, fShell.Fill(&colour, &deep.def, nullptr));
    EXPECT_EQ(0, gHostFills);
    EXPECT_EQ(0x8000, deep.Pixel16(1, 2).alpha);
    // 128 widens to 128 * 257 >> 1, which is 16448.
    EXPECT_EQ(128 * 257 >> 1, deep.Pixel16(1, 2).red);
    EXPECT_EQ(0, fShell.Fill(&colour, &eight.def, nullptr));
    EXPECT_EQ(1, gHostFills);
    EXPECT_EQ(128, eight.Pixel8(1, 2).red);
}

TEST_F(HostCalls, AvidWorldsAreTheEnginesOwn) {
    xIsRunningAVX = true;
    PF_LayerDef world;
    // Filled with junk so that a field NewWorld failed to set would show in the checks below.
    std::memset(&world, 0xAB, sizeof world);
    ASSERT_EQ(0, fShell.NewWorld(3, 2, &world, 1));
    EXPECT_EQ(0, gHostNewWorlds);
    EXPECT_EQ(12, world.rowbytes);
    EXPECT_EQ(0, world.world_flags);
    ASSERT_NE(nullptr, world.data);
    // Byte 23 is the last of two rows of 12, so the clearing reached the end.
    EXPECT_EQ(0, static_cast<unsigned char*>(world.data)[23]);

    World small(2, 2, false);
    // Without a host to scale, a copy between worlds of different sizes is an error.
    EXPECT_EQ(kEffectErrStructDamaged, fShell.Copy(&small.def, &world, nullptr, nullptr));
    World same(3, 2, false);
    same.pixels[5] = 9;
    same.def.dephault = 1;
    EXPECT_EQ(0, fShell.Copy(&same.def, &world, nullptr, nullptr));
    EXPECT_EQ(9, static_cast<unsigned char*>(world.data)[5]);
    // The copy carries this field of the record along with the pixels.
    EXPECT_EQ(1, world.dephault);
    EXPECT_EQ(0, gHostCopies);
    EXPECT_EQ(0, fShell.DisposeWorld(&world));
    EXPECT_EQ(nullptr, world.data);
    EXPECT_EQ(0, world.width);
}
#endif

// With the host's queue, a copy of rows one to one (rectangles of one size
// inside their worlds) goes to the host band by band and leaves the bytes
// one whole copy leaves; a scaling copy, or one reaching out of its world,
// stays one call. The first refused band from the top answers.
TEST_F(HostCalls, RowForRowCopiesGoToTheHostInBands) {
    QueuedHost host(fShell);
    // Replaces the fixture's callback, whose plain int counter could be raced by the workers.
    fUtils.copy = BandCopy;
    const bool deep = ZKT_IS_16BIT != 0;
    World from(5, 300, deep);
    // The i / 13 term keeps the pattern from repeating every 256 bytes, so a band written to the
    // wrong rows shows up in the comparison.
    for (size_t i = 0; i < from.pixels.size(); ++i)
        from.pixels[i] = static_cast<unsigned char>(i * 7 + i / 13);
    // inner and shifted are both 280 rows by 3 columns, so rows map one to one; half stretches 150
    // rows over 300.
    PF_Rect inner = {10, 1, 290, 4}, shifted = {5, 2, 285, 5}, half = {0, 0, 150, 5};
    // Both are 105 rows high, so only the five rows above the world rule out bands here.
    PF_Rect reaching = {-5, 0, 100, 5}, fitting = {0, 0, 105, 5};
    struct Case {
        PF_Rect* source;
        PF_Rect* destination;
        bool banded;
    } cases[] = {{nullptr, nullptr, true},
                 {&inner, &shifted, true},
                 {&half, nullptr, false},
                 {&reaching, &fitting, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source ? c.source->top : -1);
        World mine(5, 300, deep), whole(5, 300, deep);
        gBandCopies = 0;
        EXPECT_EQ(0, fShell.Copy(&from.def, &mine.def, c.source, c.destination));
        if (c.banded)
            EXPECT_GT(gBandCopies.load(), 1);
        else
            EXPECT_EQ(1, gBandCopies.load());
        // The reference is one whole copy made directly by the host, past the shell and its
        // counter.
        ASSERT_EQ(0, zkthost::HostUtilities().copy(nullptr, &from.def, &whole.def, c.source,
                                                   c.destination));
        EXPECT_EQ(whole.pixels, mine.pixels);
    }
    fUtils.copy = RefusingCopy;
    World refused(5, 300, deep);
    // The bands holding rows 100 and 200 both fail, in whatever order the workers run them, yet
    // the answer has to be the upper one's.
    EXPECT_EQ(101, fShell.Copy(&from.def, &refused.def, nullptr, nullptr));
}

#if !ZKT_IS_16BIT
// The host fills 8-bit worlds band by band on the queue, only inside the
// world.
TEST_F(HostCalls, HostFillsGoInBands) {
    QueuedHost host(fShell);
    fUtils.fill = BandFill;
    World world(3, 300, false);
    const PF_Pixel colour = {255, 128, 1, 7};
    // Only rows 0 to 249 and columns 1 and 2 lie inside the 3 by 300 world. The samples below sit
    // on both sides of the last row, 249 and 250, and of the left edge.
    PF_Rect rect = {-20, 1, 250, 9};
    EXPECT_EQ(0, fShell.Fill(&colour, &world.def, &rect));
    EXPECT_GT(gBandFills.load(), 1);
    for (int row : {0, 120, 249, 250})
        for (int column : {0, 1, 2}) {
            const PF_Pixel p = world.Pixel8(row, column);
            const bool inside = row < 250 && column >= 1;
            EXPECT_EQ(inside ? 128 : 0, p.red) << row << "," << column;
            EXPECT_EQ(inside ? 7 : 0, p.blue) << row << "," << column;
        }
}
#endif

TEST_F(HostCalls, LayersAndPathsInUse) {
    EXPECT_FALSE(fShell.IsLayerUsed(0));
    int layer = 0;
    fLayer.u.ld.layer_ref = &layer;
    EXPECT_TRUE(fShell.IsLayerUsed(0));
    // Index 2 equals num_params and its entry is null, so the range has to be checked before the
    // record is read.
    EXPECT_FALSE(fShell.IsLayerUsed(2)); // beyond the parameters
    EXPECT_FALSE(fShell.IsLayerUsed(-1));

    EXPECT_FALSE(fShell.IsPathUsed(1)); // no mask on the layer
    gPaths = 1;
    EXPECT_TRUE(fShell.IsPathUsed(1));
    EXPECT_FALSE(fShell.IsPathUsed(0)); // not a path
    // A path ID of 0 means no path is chosen, even though the layer has a mask.
    fPath.u.path_d.path_id = 0;
    EXPECT_FALSE(fShell.IsPathUsed(1));
    fPath.u.path_d.path_id = 3;
    // Without the basic suite the paths cannot be counted, and the answer is false rather than an
    // error.
    fIn.pica_basicP = nullptr;
    EXPECT_FALSE(fShell.IsPathUsed(1));

    PF_ParamDef copy;
    // The junk makes the comparison prove that every byte of the record was copied, padding
    // included.
    std::memset(&copy, 0x5C, sizeof copy);
    fShell.MakeParamCopy(&fPath, copy);
    EXPECT_EQ(0, std::memcmp(&copy, &fPath, sizeof copy));
}

TEST_F(HostCalls, KeyframeAndMatrix) {
    KeyFrame& own = fShell.GetKeyFrame();
    EXPECT_EQ(&own, &fShell.GetKeyFrame());
    // Checking the keyframe in does not replace the object, so a reference taken earlier stays
    // usable.
    fShell.CheckinKeyframe();
    EXPECT_EQ(&own, &fShell.GetKeyFrame());

    // The matrix needs a host.
    EXPECT_THROW(fShell.GetMatrix(false), LException);
    AEHost host(&fShell);
    fShell.SetHost(&host);
    Matrix4& matrix = fShell.GetMatrix(false);
    // The flag does not select another object; both calls give the same matrix.
    EXPECT_EQ(&matrix, &fShell.GetMatrix(true));
    fShell.ResetMatrix();
    fShell.GetMatrix(false);
    // host is a local that dies before the fixture's shell, so the shell must drop its pointer
    // first.
    fShell.SetHost(nullptr);
}

} // namespace
