/*
 * Loads a real effect plug-in, plays the host to it for one EffectCase and compares the frame it
 * draws with what the case expects. Render walks the plug-in from GLOBAL_SETUP through settings,
 * lead-in frames and the case's own frame to GLOBAL_SETDOWN, and hands back a packed copy of the
 * output. The parameterized test at the end calls Render again and again with fresh instances: per
 * depth, with more processors, with the 8-bit build loaded directly and with reference settings.
 * The one-processor frame is the yardstick for those at the same depth; at the end the two depths
 * are compared with each other. Failures travel as AssertionResult values, so the first one stops
 * the later steps while the closing setdowns are still sent.
 */
#include "EffectBench.h"

#include "EffectInstance.h"
#include "HostMemory.h"
#include "ParamSettings.h"
#include "PixelDepth.h"
#include "PluginModule.h"
#include "ProbePaths.h"
#include "RegistryHome.h"
#include "ScopedProcessorCount.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

// Mesa keeps a few small records per buffer size it was bound to, and
// never frees them: not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its C name, hence the extern "C" linkage; a leak whose
    // stack matches the pattern is left out of its report.
    return "leak:libOSMesa.so\n";
}

namespace effectbench {

using namespace zkthost;

InputFrame Solid(int32_t width, int32_t height, Colour colour) {
    // The lambda keeps its own copy of the colour, so the frame may outlive the caller's variable.
    return InputFrame{width, height, [colour](int32_t, int32_t) { return colour; }};
}

InputFrame Ramp(int32_t width, int32_t height) {
    // The formulas wrap at 256, so wide frames stay varied: at x = 11 red is 23 * 11 + 5 = 258,
    // stored as 2.
    return InputFrame{width, height, [](int32_t x, int32_t y) {
                          // Opaque, clear and partly covered by turns.
                          const uint8_t alphas[] = {255, 0, uint8_t(37 * x + 11 * y), 1};
                          // The alpha goes by diagonals: pixel (2, 0) takes entry 2, 37 * 2 = 74,
                          // and (1, 0) takes entry 1, clear. Colours under a clear alpha are kept,
                          // not zeroed, so an effect that lets them through shows it.
                          return Colour{alphas[(x + y) % 4], uint8_t(23 * x + 5),
                                        uint8_t(29 * y + 3), uint8_t(7 * x + 13 * y)};
                      }};
}

std::string CaseName(const ::testing::TestParamInfo<EffectCase>& info) {
    std::string name;
    // GoogleTest takes letters, digits and underscores in a test's name and wants the names
    // distinct. Two cases that differ in punctuation alone would collide here: "A-B" and "A B"
    // both become "A_B".
    for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name.empty() ? "Case" + std::to_string(info.index) : name;
}

// GoogleTest finds this by argument lookup and prints the case with it; it must stay in the
// namespace of EffectCase.
void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.effect << ": " << c.name;
}

namespace {

// The input at one depth and frame, as the host hands a layer.
class LayerWorld {
public:
    // Fills a world with tightly packed rows, 4 bytes a pixel at 8 bits and 8 at 16, so rowbytes
    // holds no padding.
    LayerWorld(const InputFrame& input, bool deep, int32_t frame) {
        fWorld.world_flags = deep ? PF_WorldFlag_DEEP : 0;
        fWorld.width = input.width;
        fWorld.height = input.height;
        fWorld.rowbytes = input.width * (deep ? 8 : 4);
        for (int32_t y = 0; y < input.height; ++y)
            for (int32_t x = 0; x < input.width; ++x) {
                // A picture that changes with time wins over the still one where a case gives
                // both.
                const Colour c = input.atFrame ? input.atFrame(x, y, frame) : input.pixel(x, y);
                if (deep)
                    f16.push_back(PF_Pixel16{Channel8To16(c.alpha), Channel8To16(c.red),
                                             Channel8To16(c.green), Channel8To16(c.blue)});
                else
                    f8.push_back(c);
            }
        // Taken after the last push_back, because a growing vector moves its storage. The pointer
        // leads into this object's own vector, so a world must not be copied; LayerFrames keeps
        // each behind a unique_ptr.
        fWorld.data = deep ? static_cast<void*>(f16.data()) : static_cast<void*>(f8.data());
    }
    const PF_LayerDef* World() const { return &fWorld; }

private:
    std::vector<PF_Pixel> f8;
    std::vector<PF_Pixel16> f16;
    PF_LayerDef fWorld = {};
};

// A layer's worlds by frame, made when first shown; none outside the clip.
class LayerFrames {
public:
    LayerFrames(const InputFrame& input, bool deep) : fInput(input), fDeep(deep) {}
    // Answers null before the first frame, after the last and at a frame listed as missing. The
    // world answered belongs to this object and stays valid as long as it lives, since the map
    // holds pointers and drops none.
    const PF_LayerDef* At(int32_t frame) {
        if (frame < fInput.firstFrame || frame > fInput.lastFrame ||
            std::find(fInput.missing.begin(), fInput.missing.end(), frame) != fInput.missing.end())
            return nullptr;
        // A still picture is the same at every frame, so its frames share the entry under 0 and it
        // is built once.
        std::unique_ptr<LayerWorld>& world = fWorlds[fInput.atFrame ? frame : 0];
        if (!world)
            world = std::make_unique<LayerWorld>(fInput, fDeep, frame);
        return world->World();
    }

private:
    // A copy, so the frames can be built later without the caller's input still being there.
    InputFrame fInput;
    bool fDeep;
    std::map<int32_t, std::unique_ptr<LayerWorld>> fWorlds;
};

// A rendered frame: the output world's rows, packed.
struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    bool deep = false;
    std::vector<uint8_t> bytes;

    size_t PixelBytes() const { return deep ? sizeof(PF_Pixel16) : sizeof(PF_Pixel); }
    // The pixel at 8 bits (a 16-bit one taken down as the host does).
    Colour At8(int32_t x, int32_t y) const {
        // There is no range check here: callers keep x and y inside the frame. In a 16-bit frame
        // 12 pixels wide, (3, 2) starts at byte (2 * 12 + 3) * 8 = 216. The bytes are copied out
        // rather than cast, as a byte buffer holds no pixel objects.
        const uint8_t* p = bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * PixelBytes();
        if (!deep) {
            Colour c;
            std::memcpy(&c, p, sizeof c);
            return c;
        }
        PF_Pixel16 c;
        std::memcpy(&c, p, sizeof c);
        return Colour{Channel16To8(c.alpha), Channel16To8(c.red), Channel16To8(c.green),
                      Channel16To8(c.blue)};
    }
};

std::string Describe(Colour c) {
    std::ostringstream s;
    // The casts make the channels print as numbers; a uint8_t would print as a character.
    s << "(a " << int(c.alpha) << ", r " << int(c.red) << ", g " << int(c.green) << ", b "
      << int(c.blue) << ")";
    return s.str();
}

int Distance(Colour a, Colour b) {
    // The largest difference of a single channel, not the sum: two pixels apart by 2 in red and 1
    // in green are 2 apart. A tolerance therefore bounds each channel by itself.
    return std::max({std::abs(a.alpha - b.alpha), std::abs(a.red - b.red),
                     std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The call's status as a failure naming the call and the plug-in's message.
::testing::AssertionResult Check(const char* what, PF_Err e, const EffectInstance& instance) {
    if (e == PF_Err_NONE)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << " failed with status " << e << ": " << instance.ReturnMessage();
}

// An effect built for 8 bits alone has no twin and no gasket.
bool EightBitAlone(const EffectCase& c) {
    return c.extension == ".ab8";
}

// Test plug-ins lie in the test folder, the effects in the deliverables'.
std::string Folder(const EffectCase& c) {
    // The test folder wins where both folders hold a plug-in of this name.
    const std::string tests = PluginFolder();
    return std::filesystem::exists(tests + "/" + c.effect + c.extension) ? tests
                                                                         : ZKT_EFFECT_PLUGIN_DIR;
}

// The pattern a poisoned output holds before RENDER.
uint8_t PoisonByte(size_t i) {
    // The factor is odd, so 256 bytes in a row take 256 different values and a plain fill cannot
    // pass for the pattern. Byte 0 is 11, byte 1 is 48, and byte 7 is 270 cut to 14.
    return uint8_t(i * 37 + 11);
}

void Poison(PF_LayerDef& world, bool deep) {
    // The pattern is numbered by packed bytes, leaving out padding at the row ends, because
    // StillPoisoned later reads the rows packed. Numbering by rowbytes would make an untouched
    // frame look written to wherever rows are padded.
    const size_t row = size_t(world.width) * (deep ? 8 : 4);
    for (int32_t y = 0; y < world.height; ++y) {
        auto* p = static_cast<uint8_t*>(world.data) + ptrdiff_t(y) * world.rowbytes;
        for (size_t i = 0; i < row; ++i)
            p[i] = PoisonByte(size_t(y) * row + i);
    }
}

bool StillPoisoned(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != PoisonByte(i))
            return false;
    return true;
}

// The check-outs since call first of the layers the case shows (the input
// and its named layers), against the case's.
::testing::AssertionResult ExpectCheckouts(const EffectCase& c, const EffectInstance& instance,
                                           size_t first, const std::vector<int32_t>& shown) {
    // No list means no check; a list that is set but empty demands that none of these layers is
    // checked out.
    if (!c.checkouts)
        return ::testing::AssertionSuccess();
    std::ostringstream got, want;
    const std::vector<CallRecord>& calls = instance.Calls();
    // Both sides are written out in order and compared as text, so order and repeats count: a
    // layer taken at frames 3 and 4 does not match a case that lists 4 and 3.
    for (size_t i = first; i < calls.size(); ++i) {
        const CallRecord& r = calls[i];
        if (r.kind == CallRecord::Checkout &&
            std::find(shown.begin(), shown.end(), r.index) != shown.end())
            got << " (" << r.index << ", " << r.frame << ")";
    }
    for (const EffectCase::Checkout& o : *c.checkouts)
        want << " (" << o.param << ", " << o.frame << ")";
    if (got.str() == want.str())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "layer check-outs (parameter, frame):" << got.str() << "; expected:" << want.str();
}

std::string TwinPath(const EffectCase& c) {
    // The path follows the folder the effect itself came from, so a test plug-in is paired with a
    // twin beneath the test folder.
    return Folder(c) + "/Lib/ZKT3BitDepthSupport/" + c.effect + ".ab8";
}

// One frame of an instance already set up: FRAME_SETUP, RENDER into a
// world of the size it answered, FRAME_SETDOWN.
::testing::AssertionResult RenderAt(EffectInstance& instance, int32_t at,
                                    const HostOptions& options, Frame& frame,
                                    PF_Err allowed = PF_Err_NONE) {
    // Time runs in host units, so frame 3 at a step of 100 is time 300.
    instance.SetCurrentTime(at * options.timeStep);
    ::testing::AssertionResult result =
        Check("FRAME_SETUP", instance.Send(PF_Cmd_FRAME_SETUP), instance);
    if (!result)
        return result;
    const PF_OutData& out = instance.LastOutData();
    // FRAME_SETUP may ask for another output size; zero means it keeps the layer's. The size must
    // be known before the world is made.
    frame.width = out.width > 0 ? out.width : options.width;
    frame.height = out.height > 0 ? out.height : options.height;
    frame.deep = options.deep;
    PF_LayerDef world = {};
    result = Check("new_world",
                   HostUtilities().new_world(nullptr, frame.width, frame.height,
                                             frame.deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world),
                   instance);
    if (!result)
        return result;
    // The allowed status counts beside success, not instead of it: a lead-in frame that was to be
    // interrupted but finished passes here too.
    const PF_Err status = instance.RenderFrame(&world);
    result = Check("RENDER", status == allowed ? PF_Err_NONE : status, instance);
    // Disposed of whether or not RENDER succeeded. The pixels are dropped with it, so the caller's
    // Frame learns the size and depth but gets no bytes.
    HostUtilities().dispose_world(nullptr, &world);
    if (result)
        result = Check("FRAME_SETDOWN", instance.Send(PF_Cmd_FRAME_SETDOWN), instance);
    return result;
}

// The host-facing file: the 16-bit build, or the 8-bit build of an effect
// delivered only in 8 bits.
// Renders the case's frame through a fresh load of the plug-in, as a host
// does from GLOBAL_SETUP to GLOBAL_SETDOWN.
// twin: the 8-bit build loaded by itself instead of through the gasket.
::testing::AssertionResult Render(const EffectCase& c, int depth, int processors, Frame& frame,
                                  bool twin = false) {
    // Each render makes its own job queue, which counts the processors then.
    ScopedProcessorCount count(processors);
    // A settings store of the render's own names no library folder, so each
    // 16-bit build finds its twin below its own folder.
    RegistryHome home;
    // The temporary stream closes at the end of the statement, so the options are on disk before
    // the plug-in is loaded below.
    if (!c.userOptions.empty())
        std::ofstream(home.path() + "/VornakFX ZKT.ini") << c.userOptions;
    const std::string path = twin ? TwinPath(c) : Folder(c) + "/" + c.effect + c.extension;
    // Declared ahead of the instance, so that it is destroyed after it and the plug-in's code
    // outlasts the instance that calls into it.
    PluginModule module(path);
    if (!module.Loaded())
        return ::testing::AssertionFailure() << module.Error();
    // The wrapper's flags stay with the engines for the process: taken back
    // when the render ends.
    struct Unwrapped {
        // Clears the wrapper on each way out of Render, also when applying it fails. Being
        // declared after the module, it runs while the plug-in is still loaded.
        bool wrapped;
        ~Unwrapped() {
            if (wrapped)
                ClearHostWrapper();
        }
    } unwrapped{c.wrapper != HostWrapper::kNone};
    if (std::string error; unwrapped.wrapped && !ApplyHostWrapper(c.wrapper, path, error))
        return ::testing::AssertionFailure() << error;
    HostOptions options;
    options.width = c.input.width;
    options.height = c.input.height;
    options.deep = depth == 16;
    options.quality = c.quality;
    options.field = c.field;
    options.downsampleX = c.downsampleX;
    options.downsampleY = c.downsampleY;
    options.pixelAspect = c.pixelAspect;
    options.makerHost = c.makerHost;
    options.timeScale = c.timeScale;
    options.timeStep = c.timeStep;
    // A local step of zero or less follows the time step.
    options.localTimeStep = c.localTimeStep > 0 ? c.localTimeStep : c.timeStep;
    if (c.applID)
        options.applID = c.applID;
    if (c.specMajor) {
        options.specMajor = c.specMajor;
        options.specMinor = c.specMinor;
    }
    // The case gives its duration in frames, the host holds it in time units. A negative one keeps
    // the host's default, stretched where needed to reach the end of the case's frame: frame 5 at
    // a step of 100 needs at least 600.
    options.duration = c.duration >= 0
                           ? c.duration * options.timeStep
                           : std::max(options.duration, (c.frame + 1) * options.timeStep);
    LayerFrames layer(c.input, options.deep);
    EffectInstance instance(module.Entry(), options);
    instance.SetLayerSource(0, [&layer](int32_t at, bool) { return layer.At(at); });
    std::vector<std::unique_ptr<LayerFrames>> layers;
    // The parameter indices whose check-outs ExpectCheckouts counts; 0 is the input layer.
    std::vector<int32_t> shown = {0};

    ::testing::AssertionResult result =
        Check("GLOBAL_SETUP", instance.Send(PF_Cmd_GLOBAL_SETUP), instance);
    // The last early return. From here on a failure is kept in result and each later step looks at
    // it first, so control reaches the setdowns at the end.
    if (!result)
        return result;
    if ((result = Check("PARAMS_SETUP", instance.Send(PF_Cmd_PARAMS_SETUP), instance)) &&
        (result = Check("SEQUENCE_SETUP", instance.Send(PF_Cmd_SEQUENCE_SETUP), instance))) {
        // Layer parameters whose default is the effect's own layer show the
        // input; their check-outs count where the case asks.
        for (int32_t i = 1; c.ownLayerCheckouts && i < instance.Params().Count(); ++i) {
            const PF_ParamDef& def = instance.Params().Definition(i);
            // A nonzero default marks the parameters that start on the effect's own layer.
            if (def.param_type == PF_Param_LAYER && def.u.ld.dephault != 0)
                shown.push_back(i);
        }
        for (const auto& [name, input] : c.layers) {
            const int32_t index = FindParam(instance.Params(), name, true);
            if (index < 0) {
                result = ::testing::AssertionFailure() << "no layer parameter " << name;
                break;
            }
            shown.push_back(index);
            layers.push_back(std::make_unique<LayerFrames>(input, options.deep));
            // This pointer hides the index list of the same name inside the loop. It stays good
            // when the vector grows, because only the unique_ptr moves and not the LayerFrames it
            // owns.
            LayerFrames* shown = layers.back().get();
            instance.SetLayerSource(index, [shown](int32_t at, bool) { return shown->At(at); });
        }
        // Drops what was recorded during setup, so checkCalls sees the calls from the settings
        // onwards.
        instance.ClearCalls();
        // After a failure the loop gets an empty list and does nothing. Settings are applied in
        // the order given, each followed by the two messages a host sends when a user moves a
        // control.
        for (const std::string& setting : result ? c.settings : std::vector<std::string>()) {
            std::ostringstream err;
            int32_t changed = -1;
            if (!ApplyParamSetting(instance, setting, err, changed)) {
                result = ::testing::AssertionFailure() << err.str();
                break;
            }
            if (!(result = Check("USER_CHANGED_PARAM", instance.Send(PF_Cmd_USER_CHANGED_PARAM),
                                 instance)) ||
                !(result =
                      Check("UPDATE_PARAMS_UI", instance.Send(PF_Cmd_UPDATE_PARAMS_UI), instance)))
                break;
        }
    }
    // The lead-in frames, then the case's, by this one instance.
    std::vector<size_t> progress;
    // Counts the progress calls recorded from index first on.
    auto progressSince = [&instance](size_t first) {
        size_t n = 0;
        // The shell's own check after a render reports no total.
        for (size_t i = first; i < instance.Calls().size(); ++i)
            n += instance.Calls()[i].kind == CallRecord::Progress && instance.Calls()[i].time != 0;
        return n;
    };
    for (size_t k = 0; k < c.leadIn.size(); ++k) {
        Frame earlier;
        const size_t before = instance.Calls().size();
        // The first lead-in frame alone can be interrupted; -1 means no interruption.
        const bool aborts = k == 0 && c.leadInAbortAfterProgress >= 0;
        instance.AbortAfterProgress(aborts ? c.leadInAbortAfterProgress : -1);
        if (result)
            result = RenderAt(instance, c.leadIn[k], options, earlier,
                              aborts ? kHostInterrupt : PF_Err_NONE);
        // Switched off again, or the interruption could reach the frames that follow.
        instance.AbortAfterProgress(-1);
        // One count per lead-in frame, in order; the case's own frame adds the last one.
        progress.push_back(progressSince(before));
    }
    // Unlike the opening settings, these go in without USER_CHANGED_PARAM or UPDATE_PARAMS_UI: the
    // effect has to notice the new values while it renders, with the lead-in frames behind it.
    for (const std::string& setting : result ? c.changesBeforeFrame : std::vector<std::string>()) {
        std::ostringstream err;
        int32_t changed = -1;
        if (!ApplyParamSetting(instance, setting, err, changed)) {
            result = ::testing::AssertionFailure() << err.str();
            break;
        }
    }
    // Changed on the live instance, so the lead-in frames were drawn at the old quality.
    if (c.qualityBeforeFrame)
        instance.Options().quality = *c.qualityBeforeFrame;
    // The resetup follows a successful flatten and comes before FRAME_SETUP, so the frame is drawn
    // from sequence data that made the round trip.
    if (result && c.flattenBeforeFrame &&
        (result = Check("SEQUENCE_FLATTEN", instance.Send(PF_Cmd_SEQUENCE_FLATTEN), instance)))
        result = Check("SEQUENCE_RESETUP", instance.Send(PF_Cmd_SEQUENCE_RESETUP), instance);
    if (result) {
        // The host time is in time units and replaces the frame's start, which lets a case ask for
        // a moment between two frames.
        instance.SetCurrentTime(c.hostTime ? *c.hostTime : c.frame * options.timeStep);
        result = Check("FRAME_SETUP", instance.Send(PF_Cmd_FRAME_SETUP), instance);
    }
    if (result) {
        const PF_OutData& out = instance.LastOutData();
        frame.width = out.width > 0 ? out.width : options.width;
        frame.height = out.height > 0 ? out.height : options.height;
        frame.deep = options.deep;
        PF_LayerDef world = {};
        result =
            Check("new_world",
                  HostUtilities().new_world(nullptr, frame.width, frame.height,
                                            frame.deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world),
                  instance);
        if (result) {
            // A case that expects the output untouched needs the pattern too, since that is what
            // is looked for afterwards.
            if (c.poison || c.untouched)
                Poison(world, frame.deep);
            // The refusals are set after FRAME_SETUP and cleared after RENDER, so they strike the
            // render alone.
            for (const EffectCase::Checkout& o : c.refused)
                instance.RefuseCheckoutAt(o.param, o.frame);
            for (const EffectCase::Checkout& o : c.withoutPixels)
                instance.NoPixelsAt(o.param, o.frame);
            instance.AbortAfterProgress(c.abortAfterProgress);
            // Check-outs made during FRAME_SETUP lie before this mark and are not held against the
            // case's list.
            const size_t callsBefore = instance.Calls().size();
            HostMemory::Instance().RefuseHandlesAbove(c.refuseHandlesAbove);
            const PF_Err status = instance.RenderFrame(&world);
            // The limit is lifted right after the render, before anything else here asks for
            // memory; the memory object is shared, not this instance's own.
            HostMemory::Instance().RefuseHandlesAbove(-1);
            progress.push_back(progressSince(callsBefore));
            instance.ClearInjections();
            // A case may expect RENDER to fail; then just that status passes, and success counts
            // as a failure.
            if (c.status == PF_Err_NONE)
                result = Check("RENDER", status, instance);
            else if (status != c.status)
                result = ::testing::AssertionFailure()
                         << "RENDER answered " << status << ", expected " << c.status << ": "
                         << instance.ReturnMessage();
            if (result)
                result = ExpectCheckouts(c, instance, callsBefore, shown);
            // An effect delivered only in 8 bits says so when asked for 16.
            if (result && frame.deep && EightBitAlone(c) &&
                instance.ReturnMessage().find("Cannot process 16-bit color") == std::string::npos)
                result = ::testing::AssertionFailure()
                         << "the 8-bit build rendered a 16-bit frame without a warning";
            // An 8-bit frame is the twin's to render.
            if (result && !frame.deep && !EightBitAlone(c) &&
                instance.ReturnMessage().find("8-bit optimization library") != std::string::npos)
                result = ::testing::AssertionFailure()
                         << "the 16-bit build rendered the 8-bit frame: "
                         << instance.ReturnMessage();
            // The output is copied even after a failed check, and before the world is freed. Rows
            // are packed on the way, dropping any padding, so that whole frames can be compared
            // byte by byte.
            const size_t row = size_t(frame.width) * frame.PixelBytes();
            frame.bytes.resize(row * size_t(frame.height));
            for (int32_t y = 0; y < frame.height; ++y)
                std::memcpy(frame.bytes.data() + row * size_t(y),
                            static_cast<const uint8_t*>(world.data) + ptrdiff_t(y) * world.rowbytes,
                            row);
            HostUtilities().dispose_world(nullptr, &world);
            if (result && c.untouched && !StillPoisoned(frame.bytes))
                result = ::testing::AssertionFailure() << "the render wrote into the output";
        }
        // Sent when the render answered what the case expected, also where that was an error.
        if (result)
            result = Check("FRAME_SETDOWN", instance.Send(PF_Cmd_FRAME_SETDOWN), instance);
        // Layers the effect checked out are back in, whatever it drew; the
        // shell checks nothing in under Avid's wrapper, which takes none.
        if (result && c.wrapper != zkthost::HostWrapper::kAvid && instance.OpenCheckouts() != 0)
            result = ::testing::AssertionFailure()
                     << instance.OpenCheckouts() << " layers stay checked out";
    }
    // Gets the calls of the settings and lead-in frames as well as those of the case's frame.
    if (result && c.checkCalls)
        c.checkCalls(instance.Calls());
    if (result && c.checkProgress)
        c.checkProgress(progress);
    // Sent after failures too, the sequence before the global data it was set up under. Their
    // statuses are not looked at.
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return result;
}

// A pixel as the depths' agreement compares it.
Colour Compared(const EffectCase& c, Colour p) {
    if (!c.premultipliedAgree)
        return p;
    // Multiplies by alpha with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Under
    // alpha 0 each colour becomes 0, so what lies beneath clear pixels cannot make the depths
    // disagree.
    auto times = [&p](uint8_t v) { return uint8_t((v * p.alpha + 127) / 255); };
    return Colour{p.alpha, times(p.red), times(p.green), times(p.blue)};
}

// Each channel of the 8-bit pixel within allowance of the range the 16-bit
// frame spans over the pixel and its neighbours, widened by half that span:
// a sample taken up to half a pixel away.
bool WithinNeighbours(const EffectCase& c, const Frame& eight, const Frame& sixteen, int32_t x,
                      int32_t y, int allowance) {
    const Colour p = Compared(c, eight.At8(x, y));
    const uint8_t Colour::*channels[] = {&Colour::alpha, &Colour::red, &Colour::green,
                                         &Colour::blue};
    for (const uint8_t Colour::*channel : channels) {
        int low = 255, high = 0;
        // The window is cut at the frame's edges, so a corner pixel is held against four pixels
        // and an inner one against nine.
        for (int32_t v = std::max(0, y - 1); v <= std::min(sixteen.height - 1, y + 1); ++v)
            for (int32_t u = std::max(0, x - 1); u <= std::min(sixteen.width - 1, x + 1); ++u) {
                const int q = Compared(c, sixteen.At8(u, v)).*channel;
                low = std::min(low, q);
                high = std::max(high, q);
            }
        // Half the span, rounded up. Neighbours from 100 to 107 give 4, so with an allowance of 1
        // the values 95 to 112 pass; where the neighbours are alike it is 0 and the allowance
        // alone remains.
        const int value = p.*channel, half = (high - low + 1) / 2;
        if (value < low - half - allowance || value > high + half + allowance)
            return false;
    }
    return true;
}

// Reports at most this many wrong pixels of a frame.
constexpr int kReportedPixels = 8;

// The pixels against the case's values; allowance is in 8-bit steps.
void ExpectValues(const EffectCase& c, int depth, const Frame& frame, int allowance) {
    int wrong = 0;
    std::ostringstream report;
    // Counts each wrong pixel but describes the first few alone, which keeps the report of a
    // wholly wrong frame short.
    auto expect = [&](int32_t x, int32_t y, Colour want) {
        const Colour got = frame.At8(x, y);
        if (Distance(got, want) <= allowance)
            return;
        if (++wrong <= kReportedPixels)
            report << "\n  at " << x << "," << y << ": " << Describe(got) << ", expected "
                   << Describe(want);
    };
    // The model covers the whole frame and the chosen pixels are checked besides; a case may give
    // either or both.
    if (c.model) {
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x)
                expect(x, y, c.model(x, y, depth));
    }
    for (const ChosenPixel& p : c.pixels) {
        // At8 does not check its range, so a pixel outside the frame fails the case here and is
        // not read.
        if (p.x < 0 || p.y < 0 || p.x >= frame.width || p.y >= frame.height) {
            ADD_FAILURE() << "pixel " << p.x << "," << p.y << " is outside the " << frame.width
                          << "x" << frame.height << " frame";
            continue;
        }
        expect(p.x, p.y, p.colour);
    }
    EXPECT_EQ(0, wrong) << depth << " bits: " << wrong << " pixels differ" << report.str();
}

// The first pixel where two renders of one depth differ; how names the
// second render.
void ExpectSameBytes(const Frame& serial, const Frame& banded, const std::string& how) {
    // A failed ASSERT leaves this helper alone, and the test goes on after it. Equal sizes at one
    // depth also mean equally long byte vectors, which the search below relies on.
    ASSERT_EQ(serial.width, banded.width);
    ASSERT_EQ(serial.height, banded.height);
    if (serial.bytes == banded.bytes)
        return;
    // The search needs no end check, as the vectors are known to differ somewhere. Byte 100 of an
    // 8-bit frame 12 pixels wide is in pixel 25, reported as 1,2.
    size_t i = 0;
    while (serial.bytes[i] == banded.bytes[i])
        ++i;
    const size_t pixel = i / serial.PixelBytes();
    ADD_FAILURE() << (serial.deep ? 16 : 8) << " bits: " << how
                  << ", the frame differs from the one-processor frame first at "
                  << pixel % size_t(serial.width) << "," << pixel / size_t(serial.width)
                  << " (byte " << int(serial.bytes[i]) << " against " << int(banded.bytes[i])
                  << ")";
}

} // namespace

} // namespace effectbench

using namespace effectbench;

TEST_P(EffectBench, RendersTheCase) {
    const EffectCase& c = GetParam();
    // Stops a case that would pass without having checked anything.
    ASSERT_TRUE(c.model || !c.pixels.empty() || !c.references.empty() || c.untouched ||
                c.checkouts || c.checkFrame || c.status != PF_Err_NONE)
        << "the case expects nothing";
    ASSERT_TRUE(c.input.pixel || c.input.atFrame) << "the case has no input frame";
    std::vector<std::pair<int, Frame>> byDepth;
    for (int depth : c.depths) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        ASSERT_TRUE(depth == 8 || depth == 16) << depth;
        Frame serial;
        ASSERT_TRUE(Render(c, depth, 1, serial));
        // Truncation to 8 bits may lose the one step the conversion rounds.
        const int deep = c.deepTolerance >= 0 ? c.deepTolerance : c.tolerance;
        // With a tolerance of 1 and no tolerance of its own, the 16-bit frame may be 2 steps off
        // and the 8-bit one 1.
        ExpectValues(c, depth, serial, depth == 16 ? deep + 1 : c.tolerance);
        if (c.checkFrame)
            c.checkFrame(depth, serial.width, serial.height,
                         [&serial](int32_t x, int32_t y) { return serial.At8(x, y); });
        Frame banded;
        ASSERT_TRUE(Render(c, depth, 4, banded));
        // No tolerance here: splitting the work among processors must not change a single byte.
        ExpectSameBytes(serial, banded, "with 4 processors");
        for (int processors : c.moreProcessors) {
            Frame more;
            ASSERT_TRUE(Render(c, depth, processors, more));
            ExpectSameBytes(serial, more,
                            ("with " + std::to_string(processors) + " processors").c_str());
        }
        // The 8-bit build renders the same frame loaded directly.
        if (depth == 8 && !EightBitAlone(c) && std::filesystem::exists(TwinPath(c))) {
            Frame direct;
            ASSERT_TRUE(Render(c, depth, 1, direct, true));
            ExpectSameBytes(serial, direct, "loaded directly, the 8-bit build");
        }
        if (depth == 8)
            for (const EffectCase::Reference& r : c.references) {
                // The copy keeps the input, the layers, the host options and the expected
                // check-outs and status, so these apply to the reference render as well.
                EffectCase other = c;
                // Replaces the whole list, so a reference must repeat each of the case's settings
                // it still wants.
                other.settings = r.settings;
                other.frame = r.frame;
                // At its frame's start, not at the case's host time.
                other.hostTime.reset();
                // A reference is one render of a fresh instance.
                other.leadIn.clear();
                other.changesBeforeFrame.clear();
                other.qualityBeforeFrame.reset();
                other.flattenBeforeFrame = false;
                other.leadInAbortAfterProgress = -1;
                other.checkProgress = nullptr;
                Frame frame;
                ASSERT_TRUE(Render(other, depth, 1, frame));
                // One differing byte is enough for a reference that is to differ; otherwise the
                // frames must be equal to the byte.
                if (r.differs)
                    EXPECT_NE(serial.bytes, frame.bytes)
                        << "the frame equals the reference's at frame " << r.frame;
                else
                    ExpectSameBytes(frame, serial,
                                    "against the reference at frame " + std::to_string(r.frame));
            }
        // Moved from here, so serial must not be used below this line.
        byDepth.emplace_back(depth, std::move(serial));
    }
    // A frame left untouched or a render expected to fail holds no picture for the depths to agree
    // on.
    if (!c.depthsAgree || byDepth.size() < 2 || c.untouched || c.status != PF_Err_NONE)
        return;
    // The case may list its depths in either order.
    const Frame& eight = byDepth[0].first == 8 ? byDepth[0].second : byDepth[1].second;
    const Frame& sixteen = byDepth[0].first == 16 ? byDepth[0].second : byDepth[1].second;
    ASSERT_EQ(eight.width, sixteen.width);
    ASSERT_EQ(eight.height, sixteen.height);
    const int allowance = (c.deepTolerance >= 0 ? c.deepTolerance : c.tolerance) + 1;
    int wrong = 0;
    std::ostringstream report;
    // The count goes up for each pixel that strays, while the report stops after the first few.
    for (int32_t y = 0; y < eight.height; ++y)
        for (int32_t x = 0; x < eight.width; ++x)
            if ((c.sampledAgree ? !WithinNeighbours(c, eight, sixteen, x, y, allowance)
                                : Distance(Compared(c, eight.At8(x, y)),
                                           Compared(c, sixteen.At8(x, y))) > allowance) &&
                ++wrong <= kReportedPixels)
                report << "\n  at " << x << "," << y << ": 8 bits " << Describe(eight.At8(x, y))
                       << ", 16 bits " << Describe(sixteen.At8(x, y));
    EXPECT_EQ(0, wrong) << "the 16-bit frame strays from the 8-bit one" << report.str();
}
