// Every effect of the deliverables' folder under settings at the edges of
// what the host accepts: each popup item, each slider's, angle's and
// point's extremes and each checkbox, one at a time, each point at the
// frame's corners and centre, then seeded random mixes of them, on odd
// frames, at frames past the first, with and without a second layer, and
// under the host's downsampling, qualities, field rendering and pixel
// aspects, at both depths; then a short sequence that is flattened and set
// up again midway. The OpenGL effects find OpenGL on, as a fresh install
// leaves it. A case passes when the render succeeds, or fails with words
// of its own (not the text a failure that said nothing gets), and when one
// and four processors give the same bytes; the sanitizers watch the rest.
//
// ZKT_SWEEP_SEED and ZKT_SWEEP_RANDOM (random cases per effect) make longer
// runs; ZKT_SWEEP_EFFECT picks one effect's file; ZKT_SWEEP_ONE_PASS renders
// each case once, on four workers, without comparing one worker's bytes.
#include "EffectInstance.h"
#include "FreshSettings.h"
#include "HostMaskPaths.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "ScopedEnvironment.h"
#include "ScopedProcessorCount.h"
#include "SweptEffect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zkthost;

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// One value for one parameter, as --set writes it.
struct Value {
    int32_t index;
    std::string text;
};

// The frames a host may hand an effect, smallest first.
struct Shape {
    int32_t width, height;
    enum Fill { kRamp, kClear, kOverRange } fill;
};
const Shape kShapes[] = {{1, 1, Shape::kRamp},   {1, 2, Shape::kRamp},
                         {3, 1, Shape::kRamp},   {17, 5, Shape::kRamp},
                         {1, 600, Shape::kRamp}, {4000, 3, Shape::kRamp},
                         {9, 7, Shape::kClear},  {9, 7, Shape::kOverRange},
                         {9, 9, Shape::kRamp},   {16384, 1, Shape::kRamp}};
// The cases take the frames by turns up to the widest, a row as long as a
// quarter of the 16-bit coordinates, which only the defaults meet.
constexpr size_t kTurnShapes = 9;
constexpr size_t kWidestShape = 9;
// The frame a point sweep's frame points lie in (9x9).
constexpr size_t kPointShape = 8;

// The host's ways of asking for a frame.
struct Variant {
    const char* name;
    uint32_t downX, downY;
    int32_t field;
    PF_RationalScale aspect;
    int32_t quality = PF_Quality_HI;
};
const Variant kVariants[] = {
    {"plain", 1, 1, PF_Field_FRAME, {1, 1}},
    {"downsample 2", 2, 2, PF_Field_FRAME, {1, 1}},
    {"downsample 3,1", 3, 1, PF_Field_FRAME, {1, 1}},
    {"upper field", 1, 1, PF_Field_UPPER, {1, 1}},
    {"aspect 1/1000", 1, 1, PF_Field_FRAME, {1, 1000}},
    {"aspect 1000/1", 1, 1, PF_Field_FRAME, {1000, 1}},
    {"aspect 65535/1", 1, 1, PF_Field_FRAME, {65535, 1}},
    {"downsample 64", 64, 64, PF_Field_LOWER, {1, 1}},
    {"low quality", 1, 1, PF_Field_FRAME, {1, 1}, PF_Quality_LO},
    {"downsample 16, low quality", 16, 16, PF_Field_FRAME, {1, 1}, PF_Quality_LO},
    {"downsample 1,2", 1, 2, PF_Field_FRAME, {1, 1}}};
// The cases take the variants by turns, all but the last, which only the
// defaults meet.
constexpr size_t kTurnVariants = 10;
static_assert(kTurnVariants < sizeof kVariants / sizeof kVariants[0]);
constexpr size_t kAspect65535 = 6;
constexpr size_t kDownsample64 = 7;
constexpr size_t kDownsample16Low = 9;
constexpr size_t kDownsampleRows = 10;
// The frames the cases render by turns: the first, and a few past it.
const int32_t kFrames[] = {0, 3, 0, 5};

// A point's text that stands for a spot of the case's frame.
const char* const kFrameCorner = "frame corner";
const char* const kFrameCentre = "frame centre";

struct Case {
    std::vector<Value> values;
    bool edgeMasks = false;
    bool openMasks = false;
    size_t shape = 0;
    size_t variant = 0;
    // The frames rendered in turn by one instance; the sequence data is
    // flattened and set up again before the frame at flattenBefore.
    std::vector<int32_t> frames = {0};
    size_t flattenBefore = SIZE_MAX;
    // The layer parameters past the input show a layer of another frame.
    bool secondLayer = false;

    std::string Describe(const ParamTimeline& params) const {
        std::ostringstream s;
        for (const Value& v : values)
            s << "[" << v.index << " " << params.Definition(v.index).name << "=" << v.text << "] ";
        if (edgeMasks)
            s << "[" << (openMasks ? "open " : "") << "masks at the point range's edges] ";
        const Shape& f = kShapes[shape];
        s << f.width << "x" << f.height << (f.fill == Shape::kClear ? " clear" : "")
          << (f.fill == Shape::kOverRange ? " over range" : "") << ", " << kVariants[variant].name
          << ", frame";
        for (size_t i = 0; i < frames.size(); ++i)
            s << (i == flattenBefore ? " (flattened and set up again)" : "") << " " << frames[i];
        if (secondLayer)
            s << ", a second layer";
        return s.str();
    }
};

// The second layer's frame for a case on the shape: another size, so that
// the layers do not line up.
size_t SecondShape(size_t shape) {
    return (shape + 3) % kTurnShapes;
}

std::string Number(double v) {
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

double Fixed(int32_t v) {
    return v / 65536.0;
}

// The extremes a parameter accepts, as --set texts; none for kinds the
// sweep leaves at their defaults.
std::vector<std::string> Extremes(const PF_ParamDef& d) {
    switch (d.param_type) {
    case PF_Param_POPUP: {
        std::vector<std::string> items;
        for (int i = 1; i <= d.u.pd.num_choices; ++i)
            items.push_back(std::to_string(i));
        return items;
    }
    case PF_Param_CHECKBOX:
        return {"0", "1"};
    case PF_Param_FIX_SLIDER:
        return {Number(Fixed(d.u.fd.valid_min)), Number(Fixed(d.u.fd.valid_max))};
    case PF_Param_FLOAT_SLIDER:
        return {Number(d.u.fs.valid_min), Number(d.u.fs.valid_max)};
    case PF_Param_SLIDER:
        return {std::to_string(d.u.sd.valid_min), std::to_string(d.u.sd.valid_max)};
    case PF_Param_ANGLE:
        if (d.u.ad.valid_min != d.u.ad.valid_max)
            return {Number(Fixed(d.u.ad.valid_min)), Number(Fixed(d.u.ad.valid_max))};
        return {"-32768", "32767.99"};
    case PF_Param_POINT:
        return {"-32768,-32768", "32767.99,32767.99", "-32768,32767.99",
                "0,0",           kFrameCorner,        kFrameCentre};
    case PF_Param_COLOR:
        return {"0,0,0", "255,255,255"};
    default:
        return {};
    }
}

bool IsFramePoint(const std::string& text) {
    return text == "0,0" || text == kFrameCorner || text == kFrameCentre;
}

// The sweep's cases for an effect declaring params.
std::vector<Case> MakeCases(const ParamTimeline& params, std::mt19937& random) {
    std::vector<Case> cases;
    std::vector<std::vector<Value>> choices;
    // Points at the frame's corners and centre, where a downsampled frame
    // of a pixel or a few has its light, centre or origin.
    std::vector<Case> framePoints;
    bool hasMask = false;
    for (int32_t i = 1; i < params.Count(); ++i) {
        const PF_ParamDef& d = params.Definition(i);
        hasMask = hasMask || d.param_type == PF_Param_PATH;
        std::vector<Value> mine;
        for (const std::string& text : Extremes(d))
            mine.push_back(Value{i, text});
        for (const Value& v : mine) {
            if (!IsFramePoint(v.text)) {
                cases.push_back(Case{{v}});
                continue;
            }
            for (size_t variant : {kDownsample16Low, kDownsample64}) {
                framePoints.push_back(Case{{v}});
                framePoints.back().shape = kPointShape;
                framePoints.back().variant = variant;
            }
        }
        if (!mine.empty())
            choices.push_back(mine);
    }
    for (bool open : {false, true})
        if (hasMask) {
            cases.push_back(Case{});
            cases.back().edgeMasks = true;
            cases.back().openMasks = open;
        }
    const long extra = std::max(0L, EnvNumber("ZKT_SWEEP_RANDOM", 8));
    for (long n = 0; n < extra && !choices.empty(); ++n) {
        Case c;
        for (const std::vector<Value>& mine : choices)
            if (random() % 3 == 0)
                c.values.push_back(mine[random() % mine.size()]);
        c.edgeMasks = hasMask && random() % 2;
        c.openMasks = random() % 2;
        cases.push_back(c);
    }
    // Frames, host variants, times and second layers by turns, so that every
    // value meets several.
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].shape = i % kTurnShapes;
        cases[i].variant = (i / 3) % kTurnVariants;
        cases[i].frames = {kFrames[(i / 2) % (sizeof kFrames / sizeof kFrames[0])]};
        cases[i].secondLayer = i % 2 == 1;
    }
    cases.insert(cases.end(), framePoints.begin(), framePoints.end());
    // The defaults on the smallest frames the downsampling leaves (some a
    // frame under a pixel on a side), at the widest pixel aspect, and on
    // the widest frame.
    const std::pair<size_t, size_t> defaults[] = {{3, kDownsample16Low},
                                                  {3, kDownsample64},
                                                  {kPointShape, kDownsample16Low},
                                                  {2, kDownsampleRows},
                                                  {3, kAspect65535}};
    for (const auto& [shape, variant] : defaults) {
        cases.push_back(Case{});
        cases.back().shape = shape;
        cases.back().variant = variant;
    }
    cases.push_back(Case{});
    cases.back().shape = kWidestShape;
    // A host saving the project between frames: the sequence data is
    // flattened and set up again, and the render goes on from it.
    Case saved;
    saved.shape = 3;
    saved.frames = {0, 1, 2};
    saved.flattenBefore = 1;
    saved.secondLayer = true;
    cases.push_back(saved);
    return cases;
}

// The point text of a frame point on the shape, in layer pixels.
std::string PointText(const std::string& text, const Shape& shape) {
    if (text == kFrameCorner)
        return std::to_string(shape.width) + "," + std::to_string(shape.height);
    if (text == kFrameCentre)
        return Number(shape.width / 2.0) + "," + Number(shape.height / 2.0);
    return text;
}

// The input layer at one depth.
class InputLayer {
public:
    InputLayer(const Shape& shape, bool deep) {
        HostUtilities().new_world(nullptr, shape.width, shape.height,
                                  deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &fWorld);
        sweep::PaintWorld(fWorld, deep, shape.fill == Shape::kClear,
                          shape.fill == Shape::kOverRange);
    }
    ~InputLayer() { HostUtilities().dispose_world(nullptr, &fWorld); }
    InputLayer(const InputLayer&) = delete;
    InputLayer& operator=(const InputLayer&) = delete;
    const PF_LayerDef* World() const { return &fWorld; }

private:
    PF_LayerDef fWorld = {};
};

struct Result {
    PF_Err status = 0;
    std::string message;
    std::vector<uint8_t> bytes;
    bool gaveUp = false; // the host's user interrupted the render
};

// Effects whose extreme mixes re-simulate for hours (a history of 10,000
// frames at 2,000 births a frame, each particle flown through its whole
// age; the comets' at frames past the first): their user gives up after
// this many progress reports (a report per 64 particles), and the
// interruption is the render's answer. Their host also gives the
// particles 256 MiB, so that a history of 20 million particles is refused
// rather than paged in.
int32_t Patience(const std::string& file) {
    if (file.rfind("ZKT ParticleSys.", 0) == 0)
        return 4;
    if (file.rfind("ZKT Comet.", 0) == 0)
        return 1000;
    return -1;
}
constexpr const char* kPatientParticleBytes = "268435456";

// Whether two renders of the case give the same bytes: the Wire Remover
// draws its grain from a generator it never seeds, so its noise differs
// from render to render.
bool Repeatable(const std::string& file, const Case& c, const ParamTimeline& params) {
    if (file.rfind("ZKT WireRemover.", 0) != 0)
        return true;
    for (const Value& v : c.values)
        if (params.Definition(v.index).name == std::string("Noise") && v.text != "0")
            return false;
    return true;
}

using sweep::Folder;

// One render of the case's frames from set-up to set-down, as a host makes
// it; the frames' bytes one after the other.
Result RenderCase(const PluginModule& module, const Case& c, bool deep, int processors,
                  int32_t patience) {
    ScopedProcessorCount count(processors);
    const Shape& shape = kShapes[c.shape];
    const Variant& variant = kVariants[c.variant];
    HostOptions options;
    options.width = shape.width;
    options.height = shape.height;
    options.deep = deep;
    options.downsampleX = {1, variant.downX};
    options.downsampleY = {1, variant.downY};
    options.field = variant.field;
    options.pixelAspect = variant.aspect;
    options.quality = variant.quality;
    const InputLayer layer(shape, deep);
    const InputLayer second(kShapes[SecondShape(c.shape)], deep);
    EffectInstance instance(module.Entry(), options);
    instance.SetLayerSource(0, [&layer](int32_t, bool) { return layer.World(); });
    Result r;
    auto failed = [&](PF_Err e) {
        if (e) {
            r.status = e;
            r.message = instance.ReturnMessage();
        }
        return e != 0;
    };
    bool ready = !failed(instance.Send(PF_Cmd_GLOBAL_SETUP)) &&
                 !failed(instance.Send(PF_Cmd_PARAMS_SETUP)) &&
                 !failed(instance.Send(PF_Cmd_SEQUENCE_SETUP));
    if (ready && c.secondLayer)
        for (int32_t i = 1; i < instance.Params().Count(); ++i)
            if (instance.Params().Definition(i).param_type == PF_Param_LAYER)
                instance.SetLayerSource(i, [&second](int32_t, bool) { return second.World(); });
    for (const Value& v : c.values) {
        if (!ready)
            break;
        std::ostringstream err;
        if (!ApplyParamValue(instance, ParamSetting{v.index, PointText(v.text, shape)}, err)) {
            r.status = -2;
            r.message = "the host refused the value: " + err.str();
            ready = false;
            break;
        }
        ready = !failed(instance.Send(PF_Cmd_USER_CHANGED_PARAM));
    }
    if (ready && c.edgeMasks)
        for (int32_t i = 1; i < instance.Params().Count(); ++i)
            if (instance.Params().Definition(i).param_type == PF_Param_PATH) {
                MaskPath mask;
                std::string error;
                if (ParseMask(std::string(c.openMasks ? "open:" : "") +
                                  "-32768,-32768;32767.99,-32768;32767.99,32767.99;0,0",
                              mask, error))
                    AttachMask(instance, i, mask);
            }
    for (size_t f = 0; ready && f < c.frames.size(); ++f) {
        instance.SetCurrentTime(c.frames[f] * options.timeStep);
        if (f == c.flattenBefore && (failed(instance.Send(PF_Cmd_SEQUENCE_FLATTEN)) ||
                                     failed(instance.Send(PF_Cmd_SEQUENCE_RESETUP))))
            break;
        if (failed(instance.Send(PF_Cmd_FRAME_SETUP)))
            break;
        const PF_OutData& out = instance.LastOutData();
        PF_LayerDef world = {};
        if (!failed(HostUtilities().new_world(nullptr, out.width, out.height,
                                              deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world))) {
            // A later frame re-simulates every frame before it, with the
            // particles each of them bore.
            instance.AbortAfterProgress(
                patience < 0 ? -1 : patience * (c.frames[f] + 1) * (c.frames[f] + 1));
            failed(instance.Send(PF_Cmd_RENDER, nullptr, &world));
            r.gaveUp = patience >= 0 && r.status == kHostInterrupt;
            const size_t row = size_t(world.width) * (deep ? 8 : 4);
            for (int32_t y = 0; y < world.height; ++y) {
                const auto* p =
                    static_cast<const uint8_t*>(world.data) + ptrdiff_t(y) * world.rowbytes;
                r.bytes.insert(r.bytes.end(), p, p + row);
            }
            HostUtilities().dispose_world(nullptr, &world);
        }
        instance.Send(PF_Cmd_FRAME_SETDOWN);
        ready = r.status == 0;
    }
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return r;
}

std::vector<std::string> SweptEffects() {
    std::vector<std::string> files;
    const char* only = std::getenv("ZKT_SWEEP_EFFECT");
    for (const std::string& file : sweep::EffectFiles())
        if (!only || !*only || file == only)
            files.push_back(file);
    return files;
}

class ParameterSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(ParameterSweep, ExtremeSettingsRenderOrSayWhy) {
    const sweep::SweptEffect effect(GetParam());
    ASSERT_TRUE(effect.Ready());
    const PluginModule& module = effect.Module();
    // The parameters as declared, to draw the cases from.
    HostOptions options;
    EffectInstance probe(module.Entry(), options);
    ASSERT_EQ(0, probe.Send(PF_Cmd_GLOBAL_SETUP));
    ASSERT_EQ(0, probe.Send(PF_Cmd_PARAMS_SETUP));
    std::mt19937 random(uint32_t(EnvNumber("ZKT_SWEEP_SEED", 1)));
    const std::vector<Case> cases = MakeCases(probe.Params(), random);
    probe.Send(PF_Cmd_GLOBAL_SETDOWN);

    // One pass on four workers, without the comparison with one worker (the
    // sanitizer builds, where each render costs many times more).
    const bool onePass = EnvNumber("ZKT_SWEEP_ONE_PASS", 0) != 0;
    const int32_t patience = Patience(GetParam());
    std::optional<ScopedEnvironment> budget;
    if (patience >= 0)
        budget.emplace("ZKT_PARTICLE_BYTES", kPatientParticleBytes);
    int rendered = 0, refused = 0;
    for (const Case& c : cases) {
        const std::string what = c.Describe(probe.Params());
        for (bool deep : {false, true}) {
            SCOPED_TRACE(what + (deep ? ", 16 bits" : ", 8 bits"));
            const Result one = RenderCase(module, c, deep, onePass ? 4 : 1, patience);
            if (one.status == -2) {
                ADD_FAILURE() << one.message;
                continue;
            }
            if (one.status != 0) {
                ++refused;
                if (EnvNumber("ZKT_SWEEP_VERBOSE", 0))
                    std::printf("%s: status %d: %s\n", what.c_str(), int(one.status),
                                one.message.c_str());
                EXPECT_TRUE(one.gaveUp || sweep::SaysWhy(one.message))
                    << "status " << one.status << " without words: " << one.message;
                continue;
            }
            ++rendered;
            if (onePass)
                continue;
            const Result four = RenderCase(module, c, deep, 4, patience);
            EXPECT_EQ(0, four.status) << four.message;
            EXPECT_TRUE(one.bytes == four.bytes || !Repeatable(GetParam(), c, probe.Params()))
                << "four processors give other bytes";
        }
    }
    std::printf("%s: %zu cases, %d renders, %d refused with a message\n", GetParam().c_str(),
                cases.size(), rendered, refused);
}

INSTANTIATE_TEST_SUITE_P(Effects, ParameterSweep, ::testing::ValuesIn(SweptEffects()),
                         sweep::TestName);

} // namespace
