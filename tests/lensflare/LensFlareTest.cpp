// The lens flare's own code, as its plug-in compiles it: the element sets
// and flare colours of the three lenses, the renderer's ring, star and glow
// rows, the effect's control table and tracker answers, and the element
// textures built from the plug-in's pictures.
#include "GLSimpleLensFlareFilter.h"
#include "GLSimpleLensFlareRenderer.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "platform/ResourceImp.h"
#include "shell/AEHost.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

// Runs the renderer's set-up steps and reads what they leave.
class GLSimpleLensFlareRendererTestAccess {
public:
    GLSimpleLensFlareRendererTestAccess() : fDest(8, 8), fRenderer(&fHost, fKeys, fDest) {}
    // SetUpFlareInfo takes no arguments, so the colour and lens reach it through the key values
    // and have to be stored before the call.
    void SetUp(Pix32 colour, UInt32 lens) {
        fKeys.fValues[simplelensflare::kColor] = ParameterValue(colour);
        fKeys.fValues[simplelensflare::kLensType] = ParameterValue(lens);
        fRenderer.SetUpFlareInfo();
    }
    GLSimpleLensFlareRenderer& R() { return fRenderer; }
    // Copies the renderer's five counts into an array, so that a test can compare them in one step
    // and a failure prints them all.
    std::array<int, 5> Counts() const {
        std::array<int, 5> c{};
        std::copy(fRenderer.mShapeCount, fRenderer.mShapeCount + 5, c.begin());
        return c;
    }
    const Pix32& FlareColour() const { return fRenderer.mFlareInfo.fFlareColor; }
    bool SetColour() const { return fRenderer.mSetColor; }
    const col4f& GlobalColour() const { return fRenderer.mGlobalColor; }
    float Position(int e) const { return fRenderer.mPosition[e]; }
    float Size(int e) const { return fRenderer.mSize[e]; }
    float Intensity(int e) const { return fRenderer.mIntensity[e]; }
    const col4f& Colour(int e) const { return fRenderer.mColor[e]; }

private:
    // The renderer is built from the other three members, so it has to stay declared after them:
    // members are constructed in this order and destroyed in reverse.
    TestHost fHost;
    StoredKeyFrame fKeys;
    PixWorld fDest;
    GLSimpleLensFlareRenderer fRenderer;
};

ZKT_END_NAMESPACE

using namespace zkt;
using namespace zkt::simplelensflare;

namespace {

// Expected values of one light element. The index runs through the elements of all five shape
// counts together, and r, g and b are bytes from 0 to 255 that the test divides by 255 before
// comparing.
struct Element {
    int index;
    float position, size, intensity;
    int r, g, b;
};

TEST(LensFlareSets, EachLensWritesItsTableAndFlareColour) {
    const struct {
        UInt32 lens;
        std::array<int, 5> counts;
        Pix32 flare;
        // last is the final element of the lens, so its index is the sum of the counts less one: 5
        // + 4 + 2 + 2 + 2 = 15 gives 14 for the first lens, and 10 + 2 + 6 + 6 + 0 = 24 gives 23
        // for the third. A change to a lens's counts moves this index too.
        Element first, last, other;
    } cases[] = {
        {kZoom50_300,
         {5, 4, 2, 2, 2},
         Pix32(255, 255, 50, 80),
         {0, 1.63f, 0.38f, 0.45f, 250, 150, 80},
         {14, -1.37f, 0.22f, 0.9f, 100, 130, 50},
         {10, -0.99f, 0.12f, 0.4734f, 70, 120, 50}},
        {kPrime35,
         {6, 1, 0, 3, 1},
         Pix32(255, 255, 50, 80),
         {0, 2.13f, 0.035f, 0.4f, 1, 197, 254},
         {10, -0.91f, 0.18f, 0.3f, 249, 103, 40},
         {8, -0.69f, 0.03f, 0.6667f, 234, 131, 55}},
        {kPrime105,
         {10, 2, 6, 6, 0},
         Pix32(255, 80, 80, 255),
         {0, 2.47f, 0.008f, 1.0f, 0, 128, 255},
         {23, -1.2f, 0.02f, 1.0f, 255, 241, 193},
         {3, 0.0687f, 0.008f, 0.2443f, 45, 255, 118}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lens);
        // Pure white whatever its alpha keeps every element's own colour.
        for (UInt8 alpha : {255, 0}) {
            // A new renderer for each lens and alpha, so no element or colour can be left over
            // from the case before.
            GLSimpleLensFlareRendererTestAccess a;
            a.SetUp(Pix32(alpha, 255, 255, 255), c.lens);
            EXPECT_EQ(c.counts, a.Counts());
            EXPECT_FALSE(a.SetColour());
            EXPECT_EQ(c.flare.red, a.FlareColour().red);
            EXPECT_EQ(c.flare.green, a.FlareColour().green);
            EXPECT_EQ(c.flare.blue, a.FlareColour().blue);
            // Opaque in both rounds, even when the colour control's alpha is 0.
            EXPECT_EQ(255, a.FlareColour().alpha);
            for (const Element& e : {c.first, c.last, c.other}) {
                EXPECT_EQ(e.position, a.Position(e.index)) << e.index;
                EXPECT_EQ(e.size, a.Size(e.index)) << e.index;
                EXPECT_EQ(e.intensity, a.Intensity(e.index)) << e.index;
                // The comparison is exact, so the renderer's value has to round just as this
                // single-precision division does.
                EXPECT_EQ(float(e.r) / 255.0f, a.Colour(e.index).r) << e.index;
                EXPECT_EQ(float(e.g) / 255.0f, a.Colour(e.index).g) << e.index;
                EXPECT_EQ(float(e.b) / 255.0f, a.Colour(e.index).b) << e.index;
                EXPECT_EQ(1.0f, a.Colour(e.index).o) << e.index;
            }
        }
    }
}

// One step off white in a single channel is enough to switch the tint on. The flare then takes the
// chosen colour in place of the lens's own 255, 80, 80, 255, while the element counts stay those
// of the lens.
TEST(LensFlareSets, AnyOtherColourTintsEveryElement) {
    GLSimpleLensFlareRendererTestAccess a;
    a.SetUp(Pix32(255, 255, 255, 254), kPrime105);
    EXPECT_TRUE(a.SetColour());
    EXPECT_EQ(255, a.FlareColour().red);
    EXPECT_EQ(255, a.FlareColour().green);
    EXPECT_EQ(254, a.FlareColour().blue);
    EXPECT_EQ(254.0f / 255.0f, a.GlobalColour().b);
    EXPECT_EQ((std::array<int, 5>{10, 2, 6, 6, 0}), a.Counts());
}

TEST(LensFlareSets, AnUnknownLensHasNoElements) {
    // A corrupt project's lens: no table, the ring and star of the others.
    GLSimpleLensFlareRendererTestAccess a;
    a.SetUp(Pix32::White, 7);
    // The expected value is five zeros.
    EXPECT_EQ((std::array<int, 5>{}), a.Counts());
    EXPECT_EQ(0.3f, RingOf(7).colour);
    EXPECT_EQ(0.1f, RingOf(7).extent);
    LightElement stars[2];
    EXPECT_EQ(1, RayStarsOf(7, stars));
}

TEST(LensFlareRenderer, RingAndStarsOfEachLens) {
    const struct {
        UInt32 lens;
        float ringColour, ringExtent;
        int stars;
        // Texture and extent of the second star. The one-star lens has zeros here, which are not
        // compared.
        UInt32 second;
        float secondExtent;
    } cases[] = {{kZoom50_300, 0.3f, 0.1f, 1, 0, 0},
                 {kPrime35, 0.3f, 0.1f, 2, 9, 0.15f},
                 {kPrime105, 0.05f, 0.12f, 2, 10, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lens);
        EXPECT_EQ(3u, RingOf(c.lens).texture);
        EXPECT_EQ(c.ringColour, RingOf(c.lens).colour);
        EXPECT_EQ(c.ringExtent, RingOf(c.lens).extent);
        LightElement stars[2] = {};
        // Stops the test on a wrong count, before the second star is read on the strength of it.
        ASSERT_EQ(c.stars, RayStarsOf(c.lens, stars));
        EXPECT_EQ(8u, stars[0].texture);
        EXPECT_EQ(0.6f, stars[0].colour);
        EXPECT_EQ(0.5f, stars[0].extent);
        if (c.stars == 2) {
            EXPECT_EQ(c.second, stars[1].texture);
            EXPECT_EQ(0.4f, stars[1].colour);
            EXPECT_EQ(c.secondExtent, stars[1].extent);
        }
    }
}

TEST(LensFlareRenderer, GlowTermsByIntensity) {
    // 100 x (100 - 0) x 0.00004 in floats falls just below 0.4.
    const float i = FlareIntensity(100.0f, 0.0f);
    EXPECT_LT(i, 0.4f);
    EXPECT_GT(i, 0.3999f);
    // With the second argument at 100 the factor 100 - 100 is zero, and so is the intensity.
    EXPECT_EQ(0.0f, FlareIntensity(100.0f, 100.0f));
    const struct {
        float i, exponent;
        SInt32 shininess;
        float specular;
    } cases[] = {
        {i, 2.66f, 30, 0.85f},      {0.0f, 2.66f, 30, 0.85f},     {0.4f, 2.658f, 30, 0.85f},
        {0.5f, 3.105f, 23, 0.883f}, {0.75f, 4.925f, 5, 1.30213f}, {0.85f, 5.85f, 0, 2.00668f},
        {0.92f, 5.85f, 0, 2.5f},    {1.2f, 5.85f, 0, 2.5f},
    };
    // The rows sit on both sides of the steps. Just below 0.4 the exponent is 2.66 and at 0.4 it
    // is 2.658, a gap of 0.002 that the tolerance of 0.0001 can tell apart. From 0.85 on, the
    // exponent stays at 5.85 and the shininess at 0, while the specular term still rises, to 2.5
    // at 0.92, and has the same value at 1.2.
    for (const auto& c : cases) {
        const GlowTerms t = GlowTermsAt(c.i);
        EXPECT_NEAR(c.exponent, t.exponent, 1e-4f) << c.i;
        EXPECT_EQ(c.shininess, t.shininess) << c.i;
        EXPECT_NEAR(c.specular, t.specular, 1e-4f) << c.i;
    }
}

// The effect on records made by hand, as the shell holds it.
class LensFlareEffect : public ::testing::Test {
protected:
    // The order matters: the filter ID is pushed before the effect exists, the records are in
    // place before Initialize gets them, and the host comes last because it is built from the
    // effect.
    void SetUp() override {
        xIsRunningPRM = false;
        PushFilterIDforParameters(118);
        fIn.version = PF_SpecVersion{13, 0};
        // A step of 100 at a scale of 3000 units a second is one thirtieth of a second per frame.
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.width = 64;
        fIn.height = 32;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        // Sized once, before any address is taken. A later resize could move the records and leave
        // the pointers in fParams dangling.
        fDefs.resize(21);
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        for (PF_ParamDef& d : fDefs)
            fParams.push_back(&d);
        // Marks the end of the list, since Initialize gets a bare pointer and no count.
        fParams.push_back(nullptr);
        fEffect.reset(new GLSimpleLensFlareFilterNS::GLSimpleLensFlareFilter);
        fEffect->Initialize(PF_Cmd_FRAME_SETUP, &fIn, &fOut, fParams.data(), nullptr, nullptr);
        fEffect->PrepareParams();
        fHost.reset(new AEHost(fEffect.get()));
        fEffect->SetHost(fHost.get());
    }
    // Undoes SetUp from the far end: the effect lets go of its host, is destroyed, and then the
    // pushed filter ID is popped so that the next test starts without it.
    void TearDown() override {
        fEffect->SetHost(nullptr);
        fEffect.reset();
        PopFilterIDforParameters();
    }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    // Owns the records that fParams points to, so a test that writes to an entry here changes what
    // the effect reads.
    std::vector<PF_ParamDef> fDefs;
    std::vector<PF_ParamDef*> fParams;
    std::unique_ptr<GLSimpleLensFlareFilterNS::GLSimpleLensFlareFilter> fEffect;
    std::unique_ptr<AEHost> fHost;
};

// The fixture has 21 records, numbered 0 to 20. Controls 21 and -1 lie just outside that range on
// either side and have to give 0, not a stray entry.
TEST_F(LensFlareEffect, ControlTableAndAnswers) {
    const struct {
        SInt16 control;
        SInt32 id;
    } rows[] = {{0, 0},         {1, 1},         {2, 0x4F000D},  {4, 0x4F0011},
                {7, 0x4F011B},  {8, 0x730013},  {10, 0x4F010D}, {11, 0x400828},
                {17, 0x40082F}, {20, 0x400829}, {21, 0},        {-1, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(r.id, fEffect->MapControlID(r.control)) << r.control;
    EXPECT_STREQ("ZKT Lens Flare", fEffect->GetFilterName());
    EXPECT_STREQ("ZKT3 Lights", fEffect->GetFilterCategory());
    EXPECT_EQ(0, fEffect->IsMPFilter());
    EXPECT_TRUE(fEffect->FilterUsesOpenGL());
    EXPECT_EQ(2, fEffect->GetFieldRenderPopupContent());
    EXPECT_EQ(139, fEffect->GetFilterNameStringID());
    // The menu is the same two entries whatever the text held.
    std::string items = "Pixel Chooser|Left Over";
    EXPECT_EQ(2, fEffect->BuildDynamicPopupString(items));
    EXPECT_EQ("None|Light Source", items);
    // The text now holds the menu itself; a function that appended would leave four entries here.
    EXPECT_EQ(2, fEffect->BuildDynamicPopupString(items));
    EXPECT_EQ("None|Light Source", items);
}

// Popup values count from 1, so 2 is Light Source, and it answers with the ID that control 4 has
// in the control table. None gives 0, and so does 3, which lies past the last entry. The answer
// follows the record at each call, with no new set-up in between.
TEST_F(LensFlareEffect, TheApplyPopupDrivesTheLightSource) {
    PF_ParamDef& apply = fDefs[17];
    const struct {
        int item; // from 1
        UInt32 point;
    } cases[] = {{1, 0}, {2, 0x4F0011}, {3, 0}};
    for (const auto& c : cases) {
        apply.u.pd.value = c.item;
        EXPECT_EQ(c.point, fEffect->GetMTApplyParam(0)) << c.item;
    }
    EXPECT_EQ(0u, fEffect->GetMTApplyParam(1)); // one tracker
}

// The element textures of the plug-in's own pictures.
class PluginPictures {
public:
    // Loading as a data file gives access to the plug-in's resources without running its code.
    // fBefore is initialized before the body switches the instance, so it holds the one to put
    // back.
    PluginPictures()
        : fModule(LoadLibraryExA(ZKT_LENS_FLARE_PLUGIN, nullptr, LOAD_LIBRARY_AS_DATAFILE)),
          fBefore(GetResourceInstance()) {
        SetResourceInstance(fModule);
    }
    // Runs on an early return from a failed ASSERT as well, so later tests in the process get
    // their own resources back.
    ~PluginPictures() { SetResourceInstance(fBefore); }
    // A copy would put the old instance back when it was destroyed, while the original was still
    // in use.
    PluginPictures(const PluginPictures&) = delete;
    PluginPictures& operator=(const PluginPictures&) = delete;
    // The constructor does not report a failed load, so a test has to ask here before it builds a
    // texture.
    bool Loaded() const { return fModule != nullptr; }

private:
    HMODULE fModule;
    HINSTANCE fBefore;
};

TEST(LensFlareTextures, EachTextureIsItsOpaquePictureBuiltOnce) {
    PluginPictures pictures;
    ASSERT_TRUE(pictures.Loaded()) << ZKT_LENS_FLARE_PLUGIN;
    // Texture number and the side of its square picture in pixels. The list takes in the ring's
    // texture 3 and the stars' 8, 9 and 10.
    const std::pair<UInt32, int> sizes[] = {{2, 128}, {4, 128}, {5, 128},  {7, 512}, {6, 256},
                                            {8, 512}, {9, 512}, {10, 512}, {3, 128}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.first);
        // The texture gets the address of this record, so the record has to be declared first and
        // outlive it; the changes further down reach the texture through that pointer.
        FlareInfo info;
        LensFlareRS3dPixWorld texture(&info, RenderKey(), s.first, kElementTimeID,
                                      RS3dTextureParam(1, 0, false));
        const XGWorld first = texture.PixMap();
        // These have to hold before the loops below, which use the expected side as their bound
        // when they read pixels.
        ASSERT_EQ(s.second, first.Width());
        ASSERT_EQ(s.second, first.Height());
        const PixWorld image(first);
        int lit = 0;
        for (int y = 0; y < s.second; ++y)
            for (int x = 0; x < s.second; ++x) {
                const Pix32 p = image.Pixel(y, x);
                // An ASSERT, so a transparent picture ends the test at its first pixel; a 512
                // picture could otherwise print 262144 failures.
                ASSERT_EQ(255, p.alpha) << x << "," << y;
                // The comparison binds tighter than +=, so this adds 1 for each pixel that is not
                // black, not the sum of its channels.
                lit += p.red + p.green + p.blue > 0;
            }
        EXPECT_GT(lit, 0);
        const size_t bytes = size_t(first.RowBytes()) * size_t(s.second);
        // A copy of the bytes, because the second call is expected to return the same memory.
        // Comparing that memory with itself would hide a picture that had been redrawn in place.
        const std::vector<UInt8> before(static_cast<const UInt8*>(first.BaseAddress()),
                                        static_cast<const UInt8*>(first.BaseAddress()) + bytes);
        // The record's fields change no picture, and a second call gives the
        // same image without building it again.
        info.fFlareColor = Pix32(255, 1, 2, 3);
        info.fFlareIntensity = 9.0f;
        info.fStripeColor = Pix32(255, 4, 5, 6);
        info.fStripeIntensity = 0.5f;
        info.fRingSaturation = 1.5f;
        const XGWorld second = texture.PixMap();
        EXPECT_EQ(first.BaseAddress(), second.BaseAddress());
        EXPECT_EQ(0, std::memcmp(before.data(), second.BaseAddress(), bytes));
    }
}

} // namespace
