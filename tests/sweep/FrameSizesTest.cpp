// Every effect of the deliverables' folder, at both depths, handed frames of
// other sizes than its output, as the host interface allows: an input frame
// smaller or larger in either direction at the frame rendered, frames of
// another size at the times around it, and layer parameters of another size.
// A case passes when each frame renders or fails with words of its own (not
// the text a failure that said nothing gets); the sanitizers watch for any
// access outside a block. Where every frame has the output's size, every
// effect renders.
#include "EffectInstance.h"
#include "PluginModule.h"
#include "SweptEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zkthost;

struct Size {
    int32_t width, height;
};

// The clip's size: the host sizes the output by it.
constexpr Size kClip = {24, 18};
constexpr Size kSmaller = {23, 17};
constexpr Size kLarger = {40, 30};
constexpr Size kRowMore = {24, 19};
constexpr Size kColumnMore = {25, 18};
constexpr Size kWiderShorter = {25, 17};
constexpr Size kNarrowerTaller = {23, 19};

struct SizeCase {
    const char* name;
    // The input's size at odd frames (even frames have the clip's).
    Size odd;
    // The size of every layer parameter past the input at even and at odd
    // frames; the clip's size at both leaves them at the host's default.
    Size evenLayers, oddLayers;
};
const SizeCase kCases[] = {
    {"one size", kClip, kClip, kClip},
    {"input smaller", kSmaller, kClip, kClip},
    {"input larger", kLarger, kClip, kClip},
    {"input a row more", kRowMore, kClip, kClip},
    {"input a column more", kColumnMore, kClip, kClip},
    {"input wider, a row fewer", kWiderShorter, kClip, kClip},
    {"input narrower, a row more", kNarrowerTaller, kClip, kClip},
    {"layers smaller", kClip, kSmaller, kSmaller},
    {"layers larger", kClip, kLarger, kLarger},
    {"layers changing size", kClip, kLarger, kSmaller},
};
// Frame 1 has the odd size with frames 0 and 2 of the clip's around it;
// frame 2 has the clip's size with frames 1 and 3 of the odd one.
const std::vector<int32_t> kFrames = {1, 2};

bool Same(const Size& a, const Size& b) {
    return a.width == b.width && a.height == b.height;
}

std::string Text(const Size& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Worlds of one depth, made on first use and kept for the instance.
class Frames {
public:
    explicit Frames(bool deep) : fDeep(deep) {}
    ~Frames() {
        for (auto& entry : fWorlds)
            HostUtilities().dispose_world(nullptr, &entry.second);
    }
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    const PF_LayerDef* World(const Size& s) {
        const auto key = std::make_pair(s.width, s.height);
        auto found = fWorlds.find(key);
        if (found != fWorlds.end())
            return &found->second;
        PF_LayerDef& world = fWorlds[key];
        world = {};
        HostUtilities().new_world(nullptr, s.width, s.height,
                                  fDeep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world);
        sweep::PaintWorld(world, fDeep);
        return &world;
    }

private:
    bool fDeep;
    std::map<std::pair<int32_t, int32_t>, PF_LayerDef> fWorlds;
};

struct Outcome {
    PF_Err status = 0;
    std::string message;
    int32_t frame = 0;
};

// One instance from set-up to set-down over the frames, the output at the
// clip's size, the host told what to refuse by prepare; the first failure,
// or status 0.
Outcome RenderCase(const PluginModule& module, const Size& clip, const SizeCase& c, bool deep,
                   const std::vector<int32_t>& renders,
                   const std::function<void(EffectInstance&)>& prepare = nullptr) {
    HostOptions options;
    options.width = clip.width;
    options.height = clip.height;
    options.deep = deep;
    Frames frames(deep);
    EffectInstance instance(module.Entry(), options);
    instance.SetLayerSource(0, [&frames, &c, clip](int32_t frame, bool) {
        return frames.World(frame % 2 != 0 ? c.odd : clip);
    });
    Outcome r;
    auto failed = [&](PF_Err e, int32_t frame) {
        if (e && !r.status) {
            r.status = e;
            r.message = instance.ReturnMessage();
            r.frame = frame;
        }
        return e != 0;
    };
    if (failed(instance.Send(PF_Cmd_GLOBAL_SETUP), -1) ||
        failed(instance.Send(PF_Cmd_PARAMS_SETUP), -1) ||
        failed(instance.Send(PF_Cmd_SEQUENCE_SETUP), -1))
        return r;
    if (prepare)
        prepare(instance);
    if (!Same(c.evenLayers, clip) || !Same(c.oddLayers, clip))
        for (int32_t i = 1; i < instance.Params().Count(); ++i)
            if (instance.Params().Definition(i).param_type == PF_Param_LAYER)
                instance.SetLayerSource(i, [&frames, &c](int32_t frame, bool) {
                    return frames.World(frame % 2 != 0 ? c.oddLayers : c.evenLayers);
                });
    for (int32_t frame : renders) {
        instance.SetCurrentTime(frame * options.timeStep);
        if (failed(instance.Send(PF_Cmd_FRAME_SETUP), frame))
            break;
        const PF_OutData& out = instance.LastOutData();
        PF_LayerDef world = {};
        if (!failed(HostUtilities().new_world(nullptr, out.width, out.height,
                                              deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world),
                    frame)) {
            failed(instance.Send(PF_Cmd_RENDER, nullptr, &world), frame);
            HostUtilities().dispose_world(nullptr, &world);
        }
        instance.Send(PF_Cmd_FRAME_SETDOWN);
        if (r.status)
            break;
    }
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return r;
}

class FrameSizes : public ::testing::TestWithParam<std::string> {};

TEST_P(FrameSizes, OtherSizesRenderOrSayWhy) {
    const sweep::SweptEffect effect(GetParam());
    ASSERT_TRUE(effect.Ready());
    const PluginModule& module = effect.Module();
    for (const SizeCase& c : kCases)
        for (bool deep : {false, true}) {
            std::ostringstream what;
            what << c.name << " (odd frames " << Text(c.odd) << ", layers " << Text(c.evenLayers)
                 << " and " << Text(c.oddLayers) << ", output " << Text(kClip) << "), "
                 << (deep ? 16 : 8) << " bits";
            SCOPED_TRACE(what.str());
            const Outcome r = RenderCase(module, kClip, c, deep, kFrames);
            if (Same(c.odd, kClip) && Same(c.evenLayers, kClip) && Same(c.oddLayers, kClip))
                EXPECT_EQ(0, r.status) << "frame " << r.frame << ": " << r.message;
            else
                EXPECT_TRUE(r.status == 0 || sweep::SaysWhy(r.message))
                    << "frame " << r.frame << ": status " << r.status
                    << " without words: " << r.message;
        }
}

// Motion Blur over a clip whose second file has one row more (64x48, then
// 64x49), as zkt-host's sequences once handed it: both frames render.
TEST(FrameSizes, MotionBlurOverARowMore) {
    const sweep::SweptEffect effect("ZKT MotionBlur.aex");
    ASSERT_TRUE(effect.Ready());
    const PluginModule& module = effect.Module();
    const Size clip = {64, 48};
    const SizeCase rowMore = {"a row more", {64, 49}, clip, clip};
    for (bool deep : {false, true}) {
        const Outcome r = RenderCase(module, clip, rowMore, deep, {0, 1});
        EXPECT_EQ(0, r.status) << (deep ? 16 : 8) << " bits, frame " << r.frame << ": "
                               << r.message;
    }
}

// A host that hands the input at another size but refuses it at the
// frame's: the frame fails with both sizes named.
TEST(FrameSizes, AnInputTheHostWillNotSizeIsRefusedInWords) {
    const sweep::SweptEffect effect("ZKT Bright-Contr.aex");
    ASSERT_TRUE(effect.Ready());
    for (bool deep : {false, true}) {
        const Outcome r = RenderCase(effect.Module(), kClip, kCases[2], deep, {1},
                                     [](EffectInstance& instance) { instance.RefuseCheckout(0); });
        EXPECT_EQ(-50, r.status) << (deep ? 16 : 8) << " bits";
        EXPECT_EQ("the input came at 40x30 and the host would not give it at the frame's size, "
                  "24x18",
                  r.message)
            << (deep ? 16 : 8) << " bits";
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, FrameSizes, ::testing::ValuesIn(sweep::EffectFiles()),
                         sweep::TestName);

} // namespace
