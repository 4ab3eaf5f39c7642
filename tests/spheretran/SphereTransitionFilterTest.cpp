// The Sphere Transition's class inside real renders, through the entry frame
// and the host library: the sphere drawings it asks for (their arguments by
// the controls, the faces choice and the alternate layer, the unwrapping's
// easing), the square-pixel working size, the interrupted and failing
// drawings, the control numbering and a set-up whose controls cannot be
// made.
#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginEntry.h"
#include "RefusedAllocations.h"
#include "SphereTransitionFilter.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::SphereTransitionFilterNS;

namespace {

constexpr bool kDeep = ZKT_IS_16BIT;

// What a drawing was given: its texture (the source or the alternate layer)
// and target (the output, or the shadow image) by size.
enum class Texture { kSource, kAlternate };
struct Drawn {
    SphereSettings settings;
    Texture texture;
    SInt32 textureWidth, textureHeight;
    RenderFace face;
    bool drawOver;
    float opacity;
    bool intoOutput;
    SInt32 targetWidth;
};

struct Seen {
    std::vector<Drawn> drawn;
    PF_Err status = 0;
    SInt32 openCheckouts = 0;
    bool outputUntouched = false;
};

// The test's choices for the probe.
struct Script {
    SInt32 interruptAt = -1; // the pass that reports the user's abort
    SInt32 throwAt = -1;     // the pass that throws
    bool draw = false;       // draw for real
    bool refuseControls = false;
};

Script gScript;
Seen gSeen;

class SphereProbe : public SphereFilter {
public:
    void InitParamObjects() override {
        if (gScript.refuseControls) {
            ScopedNothrowNewRefusal refuse;
            SphereFilter::InitParamObjects();
            return;
        }
        SphereFilter::InitParamObjects();
    }
    SInt32 RenderSphere(const PixWorld& source, const PixWorld& destination) override {
        fSource = &source;
        fDestination = &destination;
        return SphereFilter::RenderSphere(source, destination);
    }

protected:
    bool DrawPass(const SphereSettings& s, const effectframe::FacePass& pass,
                  const PixWorld& target) override {
        const SInt32 index = SInt32(gSeen.drawn.size());
        const Texture texture = pass.texture == fSource ? Texture::kSource : Texture::kAlternate;
        gSeen.drawn.push_back({s, texture, pass.texture->Width(), pass.texture->Height(), pass.face,
                               pass.drawOver, pass.opacity, &target == fDestination,
                               target.Width()});
        if (index == gScript.throwAt)
            throw LException(-108);
        if (index == gScript.interruptAt)
            return true;
        return gScript.draw && SphereFilter::DrawPass(s, pass, target);
    }

private:
    const PixWorld* fSource = nullptr;
    const PixWorld* fDestination = nullptr;
};

FilterShell* NewProbe() {
    return new (std::nothrow) SphereProbe;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const PluginCall call{cmd, in, out, params, output, extra};
    return RunPluginCall(call, NewProbe, 38, nullptr);
}

struct Frame {
    std::vector<std::string> settings;
    int32_t width = 720, height = 480;
    PF_RationalScale aspect = {1, 1};
    bool alternate = false; // an "Alternate Back" layer of the frame's size
};

// A world of the build's depth, filled with one pattern byte.
struct World {
    PF_LayerDef def = {};
    World(int32_t w, int32_t h, unsigned char fill) {
        zkthost::HostUtilities().new_world(nullptr, w, h, kDeep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                           &def);
        for (int32_t y = 0; y < h; ++y)
            std::memset(static_cast<char*>(def.data) + y * def.rowbytes, fill,
                        size_t(w) * (kDeep ? 8 : 4));
    }
    ~World() { zkthost::HostUtilities().dispose_world(nullptr, &def); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    bool All(unsigned char fill) const {
        for (int32_t y = 0; y < def.height; ++y) {
            const auto* row = static_cast<const unsigned char*>(def.data) + y * def.rowbytes;
            for (size_t i = 0; i < size_t(def.width) * (kDeep ? 8 : 4); ++i)
                if (row[i] != fill)
                    return false;
        }
        return true;
    }
};

// Renders frame 0 of a fresh instance.
Seen RenderOnce(const Frame& f, const Script& script = Script()) {
    using namespace zkthost;
    gScript = script;
    gSeen = Seen();
    HostOptions options;
    options.width = f.width;
    options.height = f.height;
    options.deep = kDeep;
    options.pixelAspect = f.aspect;
    World input(f.width, f.height, 0x40), back(f.width, f.height, 0x60),
        output(f.width, f.height, 0x5A);
    {
        EffectInstance instance(Entry, options);
        instance.SetLayerSource(0, [&](int32_t, bool) { return &input.def; });
        EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
        EXPECT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
        if (f.alternate)
            for (int32_t i = 1; i < instance.Params().Count(); ++i)
                if (std::string(instance.Params().Definition(i).name) == "Alternate Back")
                    instance.SetLayerSource(i, [&](int32_t, bool) { return &back.def; });
        for (const std::string& setting : f.settings) {
            std::ostringstream err;
            int32_t changed = -1;
            EXPECT_TRUE(ApplyParamSetting(instance, setting, err, changed)) << err.str();
        }
        gSeen.status = instance.Send(PF_Cmd_RENDER, nullptr, &output.def);
        gSeen.openCheckouts = instance.OpenCheckouts();
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    gSeen.outputUntouched = output.All(0x5A);
    return gSeen;
}

// The unwrapping's weight, worked out here.
double Weight(double wrap) {
    return wrap >= 0.3 ? wrap : wrap * std::sqrt(wrap / 0.3);
}

// The defaults on 720 x 480: the sphere at the centre, the light at a
// fifth of the frame and half its width away, the back faces of the source
// at full opacity first, then the front over them, into the shadow image.
TEST(SphereTransition, DefaultsAt720x480) {
    const Seen s = RenderOnce({});
    ASSERT_EQ(0, s.status);
    ASSERT_EQ(2u, s.drawn.size());
    const SphereSettings& v = s.drawn[0].settings;
    EXPECT_FLOAT_EQ(0, v.centreX);
    EXPECT_FLOAT_EQ(0, v.centreY);
    EXPECT_NEAR(144, v.lightX, 1e-3);
    EXPECT_NEAR(96, v.lightY, 1e-3);
    EXPECT_NEAR(360, v.lightZ, 1e-3);
    EXPECT_FLOAT_EQ(4, v.perspective);
    EXPECT_FLOAT_EQ(1, v.scale);
    EXPECT_FLOAT_EQ(1, v.wrap);
    EXPECT_FLOAT_EQ(17.0f / 3, v.falloff);
    EXPECT_FLOAT_EQ(75, v.ambient);
    EXPECT_FLOAT_EQ(75, v.diffuse);
    EXPECT_FLOAT_EQ(40, v.specular);
    EXPECT_EQ(kWrapAround, v.wrapping);
    EXPECT_EQ(255, v.lightColour.red);
    EXPECT_EQ(255, v.lightColour.green);
    EXPECT_EQ(255, v.lightColour.blue);
    EXPECT_FLOAT_EQ(0, v.cropLeft);
    EXPECT_FLOAT_EQ(0, v.cropTop);
    EXPECT_FLOAT_EQ(720, v.cropRight);
    EXPECT_FLOAT_EQ(480, v.cropBottom);
    EXPECT_FLOAT_EQ(0, v.tumble);
    EXPECT_FALSE(v.fieldRendering);
    EXPECT_EQ(Texture::kSource, s.drawn[0].texture);
    EXPECT_EQ(kRenderBack, s.drawn[0].face);
    EXPECT_FALSE(s.drawn[0].drawOver);
    EXPECT_FLOAT_EQ(100, s.drawn[0].opacity);
    EXPECT_EQ(Texture::kSource, s.drawn[1].texture);
    EXPECT_EQ(kRenderFront, s.drawn[1].face);
    EXPECT_TRUE(s.drawn[1].drawOver);
    EXPECT_FLOAT_EQ(100, s.drawn[1].opacity);
    for (const Drawn& d : s.drawn)
        EXPECT_FALSE(d.intoOutput); // the shadow image
    EXPECT_EQ(0, s.openCheckouts);
}

// The drawings of each faces choice, with and without an alternate layer;
// the layer is checked out only for the back faces and always back in.
TEST(SphereTransition, DrawingsByFaces) {
    struct Pass {
        Texture texture;
        RenderFace face;
        bool drawOver;
        float opacity;
    };
    struct Row {
        const char* faces;
        bool alternate;
        std::vector<Pass> passes;
    };
    const Row rows[] = {
        {"Front", false, {{Texture::kSource, kRenderFront, false, 40}}},
        {"Front", true, {{Texture::kSource, kRenderFront, false, 40}}},
        {"Back", false, {{Texture::kSource, kRenderBack, false, 40}}},
        {"Back", true, {{Texture::kAlternate, kRenderBack, false, 100}}},
        {"Both",
         false,
         {{Texture::kSource, kRenderBack, false, 100}, {Texture::kSource, kRenderFront, true, 40}}},
        {"Both",
         true,
         {{Texture::kAlternate, kRenderBack, false, 100},
          {Texture::kSource, kRenderFront, true, 40}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.faces) + (r.alternate ? " with a back layer" : ""));
        Frame f;
        f.width = 36;
        f.height = 24;
        f.alternate = r.alternate;
        f.settings = {std::string("Faces=") + r.faces, "Front Opacity=40", "Drop Shadow On=0"};
        const Seen s = RenderOnce(f);
        ASSERT_EQ(0, s.status);
        ASSERT_EQ(r.passes.size(), s.drawn.size());
        for (size_t i = 0; i < r.passes.size(); ++i) {
            EXPECT_EQ(r.passes[i].texture, s.drawn[i].texture) << i;
            EXPECT_EQ(r.passes[i].face, s.drawn[i].face) << i;
            EXPECT_EQ(r.passes[i].drawOver, s.drawn[i].drawOver) << i;
            EXPECT_FLOAT_EQ(r.passes[i].opacity, s.drawn[i].opacity) << i;
            EXPECT_TRUE(s.drawn[i].intoOutput) << i;
            EXPECT_EQ(36, s.drawn[i].textureWidth);
            EXPECT_EQ(24, s.drawn[i].textureHeight);
        }
        EXPECT_EQ(0, s.openCheckouts);
    }
}

// With unwrap on the angles and the perspective move towards 0 and 100 by
// the weight of the wrap; with it off they stay as set.
TEST(SphereTransition, UnwrapEasing) {
    struct Row {
        float wrapPercentage;
        bool unwrap;
    };
    const Row rows[] = {{0, true},  {15, true},  {29, true}, {30, true},
                        {60, true}, {100, true}, {0, false}, {15, false}};
    const float perspective = 60, tumble = 40, spin = -30, rotate = 90;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.wrapPercentage) + (r.unwrap ? " unwrapping" : ""));
        Frame f;
        f.width = 36;
        f.height = 24;
        f.settings = {"Wrap Percentage=" + std::to_string(r.wrapPercentage),
                      std::string("Unwrap as Transition=") + (r.unwrap ? "1" : "0"),
                      "Perspective=60",
                      "Tumble=40",
                      "Spin=-30",
                      "Rotate=90",
                      "Faces=Front",
                      "Drop Shadow On=0"};
        const Seen s = RenderOnce(f);
        ASSERT_EQ(1u, s.drawn.size());
        const SphereSettings& v = s.drawn[0].settings;
        const double wrap = double(r.wrapPercentage) / 100;
        const double w = r.unwrap ? Weight(wrap) : 1;
        EXPECT_NEAR(wrap, v.wrap, 1e-6);
        EXPECT_NEAR(((1 - w) * 100 + w * perspective) / 20, v.perspective, 1e-4);
        EXPECT_NEAR(w * tumble, v.tumble, 1e-4);
        EXPECT_NEAR(w * spin, v.spin, 1e-4);
        EXPECT_NEAR(w * rotate, v.rotate, 1e-4);
    }
    EXPECT_NEAR(0.10607, Weight(0.15), 1e-5);
}

// The crop and the points in pixels of the source: a symmetrical crop
// mirrors the top-left corner; crop corners stay inside the frame, the
// sphere's centre and the light do not.
TEST(SphereTransition, CropAndPoints) {
    struct Row {
        std::vector<std::string> settings;
        float left, top, right, bottom;
        float centreX, centreY, lightX, lightY;
    };
    const Row rows[] = {
        {{"Symmetrical Crop=1", "Crop Top-Left=180,48", "Crop Bot-Right=700,470"},
         180,
         48,
         540,
         432,
         0,
         0,
         144,
         96},
        {{"Crop Top-Left=180,48", "Crop Bot-Right=700,470"}, 180, 48, 700, 470, 0, 0, 144, 96},
        {{"Crop Top-Left=-50,-20", "Crop Bot-Right=900,600"}, 0, 0, 720, 480, 0, 0, 144, 96},
        {{"Position =900,-120", "Light XY=-72,600"}, 0, 0, 720, 480, 540, -360, -72, 600},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.settings.front());
        Frame f;
        f.settings = r.settings;
        f.settings.insert(f.settings.end(), {"Faces=Front", "Drop Shadow On=0"});
        const Seen s = RenderOnce(f);
        ASSERT_EQ(1u, s.drawn.size());
        const SphereSettings& v = s.drawn[0].settings;
        EXPECT_NEAR(r.left, v.cropLeft, 1e-2);
        EXPECT_NEAR(r.top, v.cropTop, 1e-2);
        EXPECT_NEAR(r.right, v.cropRight, 1e-2);
        EXPECT_NEAR(r.bottom, v.cropBottom, 1e-2);
        EXPECT_NEAR(r.centreX, v.centreX, 1e-2);
        EXPECT_NEAR(r.centreY, v.centreY, 1e-2);
        EXPECT_NEAR(r.lightX, v.lightX, 1e-2);
        EXPECT_NEAR(r.lightY, v.lightY, 1e-2);
    }
}

// A non-square frame is drawn on square working images of the width times
// the aspect (within 1..16383) when the box is on; else at its own size.
TEST(SphereTransition, SquarePixelWorkingSize) {
    struct Row {
        int32_t width, height;
        PF_RationalScale aspect;
        bool correct;
        SInt32 drawnWidth;
    };
    const Row rows[] = {
        {720, 480, {3, 2}, true, 1080}, {720, 480, {3, 2}, false, 720},
        {720, 480, {1, 1}, true, 720},  {720, 480, {9, 10}, true, 647},
        {720, 480, {1, 0}, true, 720},  {720, 8, {-3, 2}, true, 720},
        {720, 8, {1, 100000}, true, 1}, {400, 8, {100, 1}, true, 16383},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " at " + std::to_string(r.aspect.num) + "/" +
                     std::to_string(r.aspect.den) + (r.correct ? "" : " uncorrected"));
        Frame f;
        f.width = r.width;
        f.height = r.height;
        f.aspect = r.aspect;
        f.settings = {std::string("Correct Non-Square Pixels=") + (r.correct ? "1" : "0"),
                      "Faces=Front"};
        const Seen s = RenderOnce(f);
        ASSERT_EQ(0, s.status);
        ASSERT_EQ(1u, s.drawn.size());
        EXPECT_EQ(r.drawnWidth, s.drawn[0].textureWidth);
        EXPECT_EQ(r.height, s.drawn[0].textureHeight);
        EXPECT_EQ(r.drawnWidth, s.drawn[0].targetWidth);
        // The points are read in the working image's pixels.
        EXPECT_NEAR(0.2 * r.drawnWidth, s.drawn[0].settings.lightX, 1e-2);
    }
}

TEST(SphereTransition, SquarePixelWidths) {
    struct Row {
        SInt32 width;
        float aspect;
        SInt32 expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {{720, 1.5f, 1080},    {720, 0.9f, 647},  {720, 1e-6f, 1},
                        {720, 0, 1},          {720, -2, 1},      {720, 100, 16383},
                        {16383, 1.0f, 16383}, {720, inf, 16383}, {720, std::nanf(""), 1}};
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, SquarePixelWidth(r.width, r.aspect)) << r.width << " " << r.aspect;
    EXPECT_TRUE(DrawsInSquarePixels(true, 1.5f));
    EXPECT_TRUE(DrawsInSquarePixels(true, 0.9f));
    for (float aspect : {1.0f, 0.0f, -1.5f, inf, -inf, std::nanf("")})
        EXPECT_FALSE(DrawsInSquarePixels(true, aspect)) << aspect;
    EXPECT_FALSE(DrawsInSquarePixels(false, 1.5f));
}

// An interrupted first pass of Both draws no front and no shadow: 517, the
// output as it was; also with the shadow off.
TEST(SphereTransition, InterruptedFirstPassEndsTheDrawing) {
    for (const char* shadow : {"Drop Shadow On=1", "Drop Shadow On=0"}) {
        SCOPED_TRACE(shadow);
        Frame f;
        f.width = 36;
        f.height = 24;
        f.alternate = true;
        f.settings = {shadow};
        Script script;
        script.interruptAt = 0;
        const Seen s = RenderOnce(f, script);
        EXPECT_EQ(517, s.status);
        EXPECT_EQ(1u, s.drawn.size());
        EXPECT_EQ(0, s.openCheckouts);
        if (std::string(shadow).back() == '1') {
            EXPECT_TRUE(s.outputUntouched);
        }
    }
}

// A drawing that throws checks the alternate layer back in on its way out.
TEST(SphereTransition, AThrowingDrawingChecksTheLayerBackIn) {
    for (SInt32 at : {0, 1}) {
        Frame f;
        f.width = 36;
        f.height = 24;
        f.alternate = true;
        Script script;
        script.throwAt = at;
        const Seen s = RenderOnce(f, script);
        EXPECT_EQ(-108, s.status) << at;
        EXPECT_EQ(size_t(at) + 1, s.drawn.size());
        EXPECT_EQ(0, s.openCheckouts) << at;
    }
}

TEST(SphereTransition, ControlNumbering) {
    SphereFilter effect;
    EXPECT_EQ(37, effect.GetNumberOfParams());
    EXPECT_EQ(3, effect.ControlIndexingMethod());
    for (SInt16 i = 0; i <= 4; ++i)
        EXPECT_EQ(i, effect.MapControlID(i));
    EXPECT_EQ(36, effect.MapControlID(5));
    EXPECT_EQ(5, effect.MapControlID(6));
    EXPECT_EQ(20, effect.MapControlID(21));
    EXPECT_EQ(35, effect.MapControlID(36));
    for (SInt16 i : {37, 40, -1, -32768})
        EXPECT_EQ(0, effect.MapControlID(i)) << i;
    EXPECT_EQ(0x00180E01u, effect.GetMyVersion());
    EXPECT_EQ(0, effect.GetMyOutFlags());
    EXPECT_EQ(1, effect.IsMPFilter());
    EXPECT_FALSE(effect.NeedsTransparentDestImage());
    EXPECT_FALSE(effect.HasAVXDropShadow());
    bool geometrics = true, other = true;
    effect.HasAVXGeometrics(geometrics, other);
    EXPECT_FALSE(geometrics);
    EXPECT_FALSE(other);
    EXPECT_STREQ("ZKT Sphere Transition", effect.GetFilterName());
    EXPECT_STREQ("ZKT Sphere Transition", effect.GetPresetMatchName());
    char about[512] = {};
    EXPECT_EQ(0, effect.About(about));
    EXPECT_EQ(0, std::strncmp(about, "ZKT Sphere Transition3.0\n", 25)) << about;
}

// Controls that cannot be made end the set-up with -108; nothing null is
// stored and nothing is left behind.
TEST(SphereTransition, RefusedControlsEndTheSetUp) {
    using namespace zkthost;
    gScript = Script();
    gScript.refuseControls = true;
    HostOptions options;
    options.width = 16;
    options.height = 12;
    options.deep = kDeep;
    EffectInstance instance(Entry, options);
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(-108, instance.Send(PF_Cmd_PARAMS_SETUP));
    gScript = Script();
}

} // namespace
