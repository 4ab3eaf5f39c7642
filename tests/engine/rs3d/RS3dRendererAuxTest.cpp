// The OpenGL effects' helpers: the availability checks and the options
// dialog over the options file, the render thread's commands, the geometry
// of the grid and the four 8-bit compositors.
#include "rs3d/RS3dHardwareManager.h"
#include "rs3d/RS3dRendererAux.h"
#include "rs3d/RenderSystem3d.h"

#include "files/AEUserPrefs.h"
#include "image/PixWorld.h"
#include "platform/HostKinds.h"
#include "platform/ResourceImp.h"
#include "shell/FilterShell.h"

#include "RegistryHome.h"

#include "zktport/Alerts.h"
#include "zktport/Dialogs.h"
#include "zktport/Replies.h"
#include "zktport/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

// Takes the channels in the order alpha, red, green, blue, which is also the order Text prints
// them in. Each int is narrowed to a byte, so a value outside 0 .. 255 wraps instead of failing.
Pix32Base P(int a, int r, int g, int b) {
    return Pix32Base{UInt8(a), UInt8(r), UInt8(g), UInt8(b)};
}

// Compares the raw bytes, so alpha counts as well as the colours: two transparent pixels with
// different colours are not the same.
bool Same(const Pix32Base& x, const Pix32Base& y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

std::string Text(const Pix32Base& p) {
    return std::to_string(p.alpha) + "," + std::to_string(p.red) + "," + std::to_string(p.green) +
           "," + std::to_string(p.blue);
}

// Runs one pixel through each branch of CompositePixels2: an under or over pixel that is
// transparent, translucent or opaque. The expected values are exact because the blend is integer
// arithmetic, and a change of rounding shows here first.
TEST(CompositePixels2Test, Cases) {
    struct Case {
        const char* name;
        Pix32Base under, over, preset, expected;
    };
    const Case cases[] = {
        {"both transparent is opaque black", P(0, 9, 9, 9), P(0, 8, 8, 8), P(7, 7, 7, 7),
         P(255, 0, 0, 0)},
        {"transparent over opaque under", P(255, 10, 20, 30), P(0, 1, 2, 3), P(7, 7, 7, 7),
         P(255, 10, 20, 30)},
        // Colours scaled by the under alpha; the alpha is the preset's.
        {"transparent over translucent under", P(128, 200, 100, 3), P(0, 1, 2, 3), P(255, 0, 0, 0),
         P(255, 100, 50, 1)},
        {"opaque over", P(100, 10, 20, 30), P(255, 1, 2, 3), P(0, 0, 0, 0), P(255, 1, 2, 3)},
        {"transparent under", P(0, 10, 20, 30), P(77, 1, 2, 3), P(0, 0, 0, 0), P(77, 1, 2, 3)},
        // 255 + (-32640 >> 8), the shift arithmetic.
        {"half over on opaque under", P(255, 255, 0, 100), P(128, 0, 255, 100), P(0, 0, 0, 0),
         P(255, 127, 127, 100)},
        // d = 155 * 100 >> 8 = 60, A = 160, k = 409: (200*100 + 50*60) * 409 >> 16.
        {"both translucent", P(100, 50, 0, 255), P(100, 200, 0, 255), P(0, 0, 0, 0),
         P(160, 143, 0, 254)},
    };
    for (const Case& c : cases) {
        // The result starts from a preset because one branch leaves the alpha byte as it finds it.
        // Transparent over translucent gives 200 * 128 >> 8 = 100 for red but keeps the preset's
        // 255 as alpha, and an uninitialised result would make that case random.
        Pix32Base result = c.preset;
        CompositePixels2(c.under, c.over, result);
        EXPECT_TRUE(Same(c.expected, result)) << c.name << ": " << Text(result);
    }
}

// One-row worlds of the given pixels, bottom-up as the engine makes them.
PixWorld Row(std::initializer_list<Pix32Base> pixels) {
    // The world is exactly as wide as the list is long, and x advances once per pixel, so the list
    // fills row 0 from left to right.
    PixWorld world(SInt32(pixels.size()), 1);
    SInt32 x = 0;
    for (const Pix32Base& p : pixels)
        *world.PixelPtr(0, x++) = p;
    return world;
}

// Returns a copy of the pixel. The row is an index for PixelPtr, not an offset into memory, so the
// same call works for bottom-up and top-down worlds.
Pix32Base At(const PixWorld& world, SInt32 row, SInt32 x) {
    return *world.PixelPtr(row, x);
}

// The base is over blended on under, and the frame in dest is then added to it with a weight e.
// Two pixels, one with a transparent and one with a translucent over, separate the two ways e
// comes about: from the amount and from the over alpha.
TEST(CompositorTest, AlphaEffectAddsTheWeightedFrame) {
    // Opaque under, transparent over: the base is the under pixel.
    const PixWorld under = Row({P(255, 10, 20, 30), P(255, 10, 20, 30)});
    const PixWorld over = Row({P(0, 0, 0, 0), P(128, 0, 0, 0)});
    // Both the input frame and the output. The const covers the PixWorld object and not its
    // pixels: the compositor writes through it, and the checks below read the new values back from
    // the same world.
    const PixWorld dest = Row({P(0, 100, 250, 0), P(9, 100, 250, 0)});
    CompositeWithAlphaEffect(under, dest, over, 1.0f);
    // e = 255 at amount 1: (100*255 >> 8) + 10, (250*255 >> 8) + 20 capped.
    EXPECT_TRUE(Same(P(255, 109, 255, 30), At(dest, 0, 0))) << Text(At(dest, 0, 0));
    // The over pixel is translucent black: base = 10 + ((0 - 10) * 128 >> 8).
    EXPECT_TRUE(Same(P(255, 99 + 5, 255, 15), At(dest, 0, 1))) << Text(At(dest, 0, 1));

    // A fresh frame is needed since the first call has overwritten dest. With amount 0 the weight
    // falls back to the over alpha: 128 * 255 >> 8 = 127, so red is 100 * 127 >> 8 = 49 plus the
    // base 5.
    const PixWorld dest0 = Row({P(0, 100, 250, 0), P(0, 100, 250, 0)});
    CompositeWithAlphaEffect(under, dest0, over, 0.0f);
    // e = over alpha * 255 >> 8: 0, then 127.
    EXPECT_TRUE(Same(P(255, 10, 20, 30), At(dest0, 0, 0))) << Text(At(dest0, 0, 0));
    EXPECT_TRUE(Same(P(255, 49 + 5, 124 + 10, 15), At(dest0, 0, 1))) << Text(At(dest0, 0, 1));
}

// Screening replaces the sum of the plain alpha effect, so a bright channel nears 255 without a
// cap. Green has f = 255 * 255 >> 8 = 254, and the base 20 adds 1 * 20 >> 8 = 0.
TEST(CompositorTest, LensFlareAlphaEffectScreensTheWeightedFrame) {
    const PixWorld under = Row({P(255, 10, 20, 30)});
    const PixWorld over = Row({P(0, 0, 0, 0)});
    const PixWorld dest = Row({P(0, 100, 255, 0)});
    // The arguments come as over, under, dest here, whereas CompositeWithAlphaEffect takes under,
    // dest, over. The worlds share one type, so the compiler does not notice a swap.
    CompositeWithAlphaEffectForLensFlare(over, under, dest, 1.0f);
    // f = d * 255 >> 8; f + ((255 - f) * base >> 8).
    EXPECT_TRUE(Same(P(255, 99 + 6, 254 + 0, 29), At(dest, 0, 0))) << Text(At(dest, 0, 0));
}

// The source colour is first weighted by its own alpha, 200 * 128 >> 8 = 100, and then screened
// onto dest. The old alpha of dest, 0 or 3 here, has no influence: both pixels end opaque.
TEST(CompositorTest, LensFlareSourceScreensTheWeightedSource) {
    const PixWorld source = Row({P(128, 200, 100, 0), P(0, 255, 255, 255)});
    const PixWorld dest = Row({P(0, 50, 60, 70), P(3, 50, 60, 70)});
    CompositeLensFlareSource(source, dest);
    // s = 100, 50, 0: 50 + (205*100 >> 8), 60 + (195*50 >> 8), 70.
    EXPECT_TRUE(Same(P(255, 130, 98, 70), At(dest, 0, 0))) << Text(At(dest, 0, 0));
    // A transparent source pixel leaves the colour and makes it opaque.
    EXPECT_TRUE(Same(P(255, 50, 60, 70), At(dest, 0, 1))) << Text(At(dest, 0, 1));
}

TEST(CompositorTest, RowsFollowTheImageOrderAndSizesComeFromOneWorld) {
    // A top-down destination over caller memory against bottom-up worlds.
    std::vector<Pix32Base> memory{P(0, 1, 1, 1), P(0, 2, 2, 2)};
    // This world is a view of the vector's storage, so the compositor's writes appear in memory
    // directly. The vector must outlive the view and must not be resized while it is in use.
    const PixWorld dest(1, 2, 4, memory.data());
    PixWorld source(1, 2);
    *source.PixelPtr(0, 0) = P(255, 255, 0, 0);
    *source.PixelPtr(1, 0) = P(255, 0, 0, 255);
    // Source row 0 must land in memory[0] and row 1 in memory[1] although the two worlds are
    // stored in opposite directions. Walking both buffers by raw address would swap the red and
    // the blue row.
    CompositeLensFlareSource(source, dest);
    // 1 + (254 * 254 >> 8), 2 + (253 * 254 >> 8).
    EXPECT_TRUE(Same(P(255, 253, 1, 1), memory[0])) << Text(memory[0]);
    EXPECT_TRUE(Same(P(255, 2, 2, 253), memory[1])) << Text(memory[1]);

    // A smaller second world is refused rather than read past its end.
    const PixWorld small = Row({P(255, 0, 0, 0)});
    const PixWorld wide = Row({P(0, 5, 5, 5), P(0, 5, 5, 5)});
    // The destination is two pixels wide, the other two worlds one. The check looks at the second
    // pixel, which has no partner in the small world, and expects its colour and its alpha of 0 to
    // be unchanged.
    CompositeWithAlphaEffect(small, wide, small, 1.0f);
    EXPECT_TRUE(Same(P(0, 5, 5, 5), At(wide, 0, 1)));
}

// The arguments are rows, then columns. Each pair of neighbouring rows gives one run of indices
// that alternates between them: with 2 columns, rows 0 and 1 give 0, 2, 1, 3 and rows 1 and 2 give
// 2, 4, 3, 5. Positions span -1 .. 1 on both axes at z = 0, and the normals point along +Z.
TEST(RS3dGridTest, StripsJoinNeighbouringRows) {
    std::vector<float> p, n;
    std::vector<int> idx;
    ASSERT_TRUE(BuildRS3dGrid(2, 2, p, n, idx));
    EXPECT_EQ((std::vector<int>{0, 2, 1, 3}), idx);
    EXPECT_EQ((std::vector<float>{-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0}), p);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}), n);

    ASSERT_TRUE(BuildRS3dGrid(3, 2, p, n, idx));
    EXPECT_EQ((std::vector<int>{0, 2, 1, 3, 2, 4, 3, 5}), idx);
    // Vertex 2 opens the middle of three rows, and its y is halfway between -1 and 1.
    EXPECT_FLOAT_EQ(0.0f, p[3 * 2 + 1]);

    // A strip needs two rows and two columns, so a smaller count on either side, zero and negative
    // counts included, is refused with false.
    for (const auto& rc : {std::pair<int, int>{1, 5}, {5, 1}, {0, 0}, {-3, 4}})
        EXPECT_FALSE(BuildRS3dGrid(rc.first, rc.second, p, n, idx)) << rc.first << "x" << rc.second;
}

// Each test starts with the render system not set up and an options file
// of its own.
class RS3dAvailabilityTest : public ::testing::Test {
protected:
    // Puts the shared static state back to "not set up" and diverts alerts into fAlerts. The sink
    // in place before is kept so that TearDown can put it back.
    void SetUp() override {
        // Another test's interface is not ours to free.
        RenderSystem3d::Clear();
        RenderSystem3d::gVkfApp = nullptr;
        RenderSystem3d::fUse = 0;
        zkt_alert_get_sink(&fOldSink, &fOldContext);
        zkt_alert_set_sink(
            [](const char* caption, const char* text, uint32_t, void* self) {
                // The sink is a plain function pointer, so the lambda captures nothing and gets
                // the fixture through the context argument. Each alert is kept as one string,
                // caption and text joined by a bar.
                static_cast<RS3dAvailabilityTest*>(self)->fAlerts.push_back(std::string(caption) +
                                                                            "|" + text);
            },
            this);
    }
    // Undoes what a test may have changed in process-wide state: the host flag, dialog replies
    // nobody consumed, the render system and the alert sink. A reply left behind would otherwise
    // answer a dialog of the next test.
    void TearDown() override {
        xIsRunningPRM = false;
        zkt_ClearReplies(nullptr);
        Forget();
        zkt_alert_set_sink(fOldSink, fOldContext);
    }
    // CheckGL sets up afresh after this.
    static void Forget() {
        RenderSystem3d::Clear();
        RenderSystem3d::gVkfApp = nullptr;
        RenderSystem3d::fUse = 0;
    }
    // Writes the options through a prefs object that ends with this function. Key 4 is the texture
    // memory in bytes and key 5 the usage, as the tests below show by comparing them with the
    // measured size and fUse.
    static void Options(std::initializer_list<std::pair<UInt32, UInt32>> options) {
        AEUserPrefs prefs;
        for (const auto& o : options)
            prefs.SetUserPrefsOption(o.first, o.second);
    }
    // Reads through a newly opened prefs object instead of a cached value, so it shows what the
    // code under test has really stored.
    static UInt32 Stored(UInt32 key) {
        return StAEUserPrefs().GetUserPrefs().GetUserPrefsOption(key);
    }

    // As a member it exists before SetUp runs and is destroyed after TearDown, so the options
    // calls made in either still use the test's own file.
    RegistryHome fHome;
    std::vector<std::string> fAlerts;
    ZktAlertSink fOldSink = nullptr;
    void* fOldContext = nullptr;
};

bool Untouched(const PixWorld& world, Pix32Base fill) {
    for (SInt32 y = 0; y < world.Height(); ++y)
        for (SInt32 x = 0; x < world.Width(); ++x)
            if (!Same(fill, At(world, y, x)))
                return false;
    return true;
}

// Of the usages 0 .. 3 only 3 lets an effect render. When OGLInitialize agrees it leaves the frame
// alone; when it refuses it draws into the frame, which is why Untouched is expected to equal the
// return value. The stored usage survives either way.
TEST_F(RS3dAvailabilityTest, UsageDecidesWhetherEffectsRender) {
    struct Case {
        UInt32 usage;
        bool renders;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}}) {
        Options({{3, 1}, {4, 268435456}, {5, c.usage}});
        PixWorld world(160, 40);
        world.Fill(Pix32(255, 1, 2, 3));
        EXPECT_EQ(c.renders, OGLInitialize(world)) << c.usage;
        EXPECT_EQ(c.renders, Untouched(world, P(255, 1, 2, 3))) << c.usage;
        EXPECT_EQ(c.usage, RenderSystem3d::fUse) << c.usage;
        EXPECT_EQ(c.usage, Stored(5)) << c.usage;
        // The check box shows any usage but 0 as on.
        EXPECT_EQ(c.usage != 0, IsOglOn()) << c.usage;
        // Without this the next usage would be written to the file while fUse still held the
        // previous one.
        Forget();
    }
}

// The limit is 16777216 bytes, 16 MiB, and it is inclusive: exactly that much keeps usage 3, one
// byte less turns it to 0 both in memory and in the file.
TEST_F(RS3dAvailabilityTest, TooLittleTextureMemorySwitchesOpenGLOff) {
    for (const auto& c : {std::pair<UInt32, UInt8>{16777216, 3}, {16777215, 0}}) {
        Options({{3, 1}, {4, c.first}, {5, 3}});
        CheckGL();
        EXPECT_EQ(c.second, RenderSystem3d::fUse) << c.first;
        EXPECT_EQ(c.second, Stored(5)) << c.first;
        // Switching on below the limit measures again first: llvmpipe
        // holds 256 MiB, so the request stands.
        ChangeOglStateFunc(true);
        EXPECT_EQ(3, RenderSystem3d::fUse) << c.first;
        // After the switch the stored size tells whether a new measurement took place. 16777216 is
        // still there because usage was 3 already, while 16777215 has been replaced by the
        // measured 268435456.
        EXPECT_EQ(c.second ? c.first : 268435456u, Stored(4)) << c.first;
        ChangeOglStateFunc(false);
        EXPECT_EQ(0u, Stored(5)) << c.first;
        Forget();
    }
}

// The first IsOglOn loads the stored 2 into fUse. Later calls answer from fUse, so the 0 written
// to the file afterwards goes unseen, while setting fUse itself takes effect at once.
TEST_F(RS3dAvailabilityTest, StoredStateIsReadOnceBeforeSetUp) {
    // Relies on a process of its own, as ctest runs it.
    Options({{5, 2}});
    EXPECT_TRUE(IsOglOn());
    EXPECT_EQ(2, RenderSystem3d::fUse);
    Options({{5, 0}});
    EXPECT_TRUE(IsOglOn());
    RenderSystem3d::fUse = 0;
    EXPECT_FALSE(IsOglOn());
}

// A filter that records which thread rendered it and how often. Those two members are atomic
// because the render thread writes them and the test thread reads them; status and throws are
// plain since the tests set them only while no render of that filter is running.
class ThreadFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Thread Test"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
    SInt32 RenderInternal(PixWorld&, PixWorld& destination) override {
        thread = GetCurrentThreadId();
        ++calls;
        // The throw comes after the count, so a failing render is counted too, and before the fill
        // and the status. The value is cast to long because a handler matches the exact type, and
        // the test expects a long.
        if (throws)
            throw static_cast<long>(-1701);
        destination.Fill(Pix32(255, 9, 9, 9));
        return status;
    }
    std::atomic<DWORD> thread{0};
    std::atomic<int> calls{0};
    SInt32 status = 0;
    bool throws = false;
};

TEST_F(RS3dAvailabilityTest, RendersRunOnTheThreadAndReturnTheirStatus) {
    // The dialog command without a filter answers 0 and leaves the thread id as it was.
    const DWORD before = RenderThreadID();
    EXPECT_EQ(0, ExecuteInRenderThread(nullptr, eRTComDialog));
    EXPECT_EQ(before, RenderThreadID());

    ThreadFilter filter;
    PixWorld source(2, 2), dest(2, 2);
    filter.status = -1705;
    EXPECT_EQ(-1705, RenderInRenderThread(&filter, source, dest));
    const DWORD id = RenderThreadID();
    EXPECT_NE(0u, id);
    EXPECT_EQ(id, filter.thread.load());
    EXPECT_NE(GetCurrentThreadId(), id);
    EXPECT_TRUE(Untouched(dest, P(255, 9, 9, 9)));

    // Unknown commands answer the last result; the thread stays the same.
    EXPECT_EQ(-1705, ExecuteInRenderThread(&filter, RenderThreadCommand(9)));
    filter.status = 0;
    EXPECT_EQ(0, RenderInRenderThread(&filter, source, dest));
    EXPECT_EQ(id, RenderThreadID());

    // A throw on the thread reaches the caller; the thread goes on.
    filter.throws = true;
    EXPECT_THROW(RenderInRenderThread(&filter, source, dest), long);
    filter.throws = false;
    EXPECT_EQ(0, RenderInRenderThread(&filter, source, dest));
    // Two renders before the throw, the throwing one and one after it make four. The unknown
    // command is not among them, so it never reached the filter.
    EXPECT_EQ(4, filter.calls.load());
}

// Two host threads share the one render thread. Their filters return 1 and 2, so a result handed
// to the wrong caller shows as a mismatch, and 50 calls each prove that no request was lost or run
// twice.
TEST_F(RS3dAvailabilityTest, HostThreadsQueueUpForTheThread) {
    ThreadFilter a, b;
    a.status = 1;
    b.status = 2;
    std::atomic<int> wrong{0};
    auto run = [&wrong](ThreadFilter* filter) {
        PixWorld source(1, 1), dest(1, 1);
        for (int i = 0; i < 50; ++i)
            if (RenderInRenderThread(filter, source, dest) != filter->status)
                ++wrong;
    };
    std::thread t1(run, &a), t2(run, &b);
    t1.join();
    t2.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(50, a.calls.load());
    EXPECT_EQ(50, b.calls.load());
}

// With the host flag set, ChangeOglState is used in place of ChangeOglStateFunc, and the results
// must be the same as without it: 0 when off and 3 when on. The quit command then leaves the
// hardware manager uninitialised.
TEST_F(RS3dAvailabilityTest, PremiereRunsTheSwitchAndClearOnTheThread) {
    Options({{3, 1}, {4, 268435456}, {5, 3}});
    xIsRunningPRM = true;
    ChangeOglState(false);
    EXPECT_EQ(0u, Stored(5));
    EXPECT_FALSE(IsOglOn());
    ChangeOglState(true);
    EXPECT_EQ(3u, Stored(5));
    EXPECT_EQ(0, ExecuteInRenderThread(nullptr, eRTComQuit));
    EXPECT_FALSE(RS3dHardwareManager::fInitialized);

    HwTest();
    // An ASSERT, since fAlerts[0] below would read past an empty vector.
    ASSERT_EQ(1u, fAlerts.size());
    EXPECT_EQ("Vornak FX|" + std::string(HardwareReport()), fAlerts[0]);
    EXPECT_GT(std::strlen(HardwareReport()), 0u);
}

// The dialog is driven by queued replies, consumed in order: item 2001 toggles the check box, 2000
// runs the hardware test, and 1, 8 and 2 each close the dialog. Every round therefore has to queue
// a closing reply last.
TEST_F(RS3dAvailabilityTest, DialogSwitchesAndTests) {
    Options({{3, 1}, {4, 268435456}, {5, 3}});
    CheckGL();
    // The test program holds dialog 103.
    const HINSTANCE module = GetApplicationInstance();
    SetApplicationInstance(nullptr);
    zkt_PushReply(ZKT_REPLY_DIALOG, 2001, ZKT_DIALOG_TOGGLE);
    zkt_PushReply(ZKT_REPLY_DIALOG, 1, nullptr);
    EXPECT_EQ(0, DoGLDialog());
    // Nothing pending means that both replies were used. A dialog that returned early would leave
    // one behind and spoil the next round.
    EXPECT_EQ(0u, zkt_PendingReplies(ZKT_REPLY_DIALOG));
    EXPECT_EQ(0u, Stored(5));

    zkt_PushReply(ZKT_REPLY_DIALOG, 2001, ZKT_DIALOG_TOGGLE);
    zkt_PushReply(ZKT_REPLY_DIALOG, 8, nullptr);
    EXPECT_EQ(0, ExecuteInRenderThread(nullptr, eRTComDialog));
    EXPECT_EQ(3u, Stored(5));

    // The hardware test shows its report (and measures the card afresh).
    zkt_PushReply(ZKT_REPLY_DIALOG, 2000, nullptr);
    zkt_PushReply(ZKT_REPLY_DIALOG, 2, nullptr);
    EXPECT_EQ(0, DoGLDialog());
    EXPECT_EQ(1u, fAlerts.size());
    ForgetApplicationInstance(nullptr);
    SetApplicationInstance(module);
}

} // namespace
