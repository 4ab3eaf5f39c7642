#include "RenderCommand.h"

#include "CommandValues.h"
#include "EffectEvents.h"
#include "EffectFiles.h"
#include "FramePatterns.h"
#include "FrameSource.h"
#include "HostCommandLine.h"
#include "HostMaskPaths.h"
#include "NearNames.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "PresetFiles.h"
#include "RenderMessages.h"
#include "StopSignals.h"

#include "zktport/DisabledRender.h"
#include "zktport/FileKinds.h"
#include "zktport/Modules.h"
#include "zktport/SettingsFile.h"
#include "zktport/ShownText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace zkthost {

namespace {

namespace fs = std::filesystem;

// A render whose frames are an effect's "Filter Disabled" card.
constexpr int kExitDisabledCard = 3;

// The options render takes, for the names nearest a mistyped one.
const std::vector<std::string> kRenderOptions = {
    "-i",        "-o",           "--frames",      "--duration",      "--clip",
    "--time",    "--flatten-at", "--abort-after", "--log-checkouts", "--set",
    "--mask",    "--bpc",        "--layer",       "--downsample",    "--fields",
    "--quality", "--aspect",     "--time-scale",  "--time-step",     "--local-time-step",
    "--preset",  "--maker-host"};

// NAME=MASK: the mask goes to the layer and the path parameter NAME names it.
bool ApplyMask(EffectInstance& instance, const std::string& assignment, std::ostream& err) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        err << "zkt-host: --mask takes NAME=X,Y;X,Y;..., not " << assignment << "\n";
        return false;
    }
    const std::string name = LowerText(assignment.substr(0, eq));
    ParamTimeline& params = instance.Params();
    int32_t index = -1;
    for (int32_t i = 1; i < params.Count(); ++i)
        if (params.Definition(i).param_type == PF_Param_PATH &&
            LowerText(params.Definition(i).name) == name) {
            index = i;
            break;
        }
    if (index < 0) {
        err << "zkt-host: the effect has no mask parameter " << assignment.substr(0, eq) << "\n";
        return false;
    }
    MaskPath mask;
    std::string error;
    if (!ParseMask(assignment.substr(eq + 1), mask, error)) {
        err << "zkt-host: " << error << "\n";
        return false;
    }
    AttachMask(instance, index, mask);
    return true;
}

// What ParsePositive takes, as a refusal names it.
constexpr const char* kWholeFrom1 = "a whole number from 1 to 999999999";
constexpr const char* kWholesFrom1 = "whole numbers from 1 to 999999999";

// A positive integer of up to nine digits, all of the text.
bool ParsePositive(const std::string& text, int32_t& value) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    value = std::stoi(text);
    return value > 0;
}

// The render options that set what the host tells the effect.
bool ParseHostOption(const std::string& option, const std::string& value, HostOptions& host,
                     std::ostream& err) {
    if (option == "--downsample") {
        const size_t comma = value.find(',');
        int32_t x = 0, y = 0;
        if (!ParsePositive(value.substr(0, comma), x) ||
            !ParsePositive(
                comma == std::string::npos ? value.substr(0, comma) : value.substr(comma + 1), y)) {
            err << "zkt-host: --downsample takes N or N,M (" << kWholesFrom1 << "), not " << value
                << "\n";
            return false;
        }
        host.downsampleX = {1, uint32_t(x)};
        host.downsampleY = {1, uint32_t(y)};
    } else if (option == "--fields") {
        const std::string v = LowerText(value);
        if (v == "upper")
            host.field = PF_Field_UPPER;
        else if (v == "lower")
            host.field = PF_Field_LOWER;
        else if (v == "off" || v == "frame")
            host.field = PF_Field_FRAME;
        else {
            err << "zkt-host: --fields takes upper, lower or off, not " << value << "\n";
            return false;
        }
    } else if (option == "--quality") {
        const std::string v = LowerText(value);
        if (v == "high" || v == "hi")
            host.quality = PF_Quality_HI;
        else if (v == "low" || v == "lo")
            host.quality = PF_Quality_LO;
        else {
            err << "zkt-host: --quality takes high or low, not " << value << "\n";
            return false;
        }
    } else if (option == "--aspect") {
        const size_t slash = value.find('/');
        int32_t num = 0, den = 0;
        if (slash == std::string::npos || !ParsePositive(value.substr(0, slash), num) ||
            !ParsePositive(value.substr(slash + 1), den)) {
            err << "zkt-host: --aspect takes NUM/DEN (" << kWholesFrom1 << "), not " << value
                << "\n";
            return false;
        }
        host.pixelAspect = {num, uint32_t(den)};
    } else if (option == "--time-scale" || option == "--time-step" ||
               option == "--local-time-step") {
        int32_t units = 0;
        if (!ParsePositive(value, units)) {
            err << "zkt-host: " << option << " takes " << kWholeFrom1 << ", not " << value << "\n";
            return false;
        }
        if (option == "--time-scale")
            host.timeScale = uint32_t(units);
        else if (option == "--time-step")
            host.timeStep = units;
        else
            host.localTimeStep = units;
    } else {
        return false;
    }
    return true;
}

// The file each frame of the run is written to, by frame: one when the
// output is no sequence.
std::vector<std::pair<int64_t, std::string>> OutputFiles(const std::string& output, int64_t first,
                                                         int64_t last) {
    std::vector<std::pair<int64_t, std::string>> files;
    const int64_t end = IsSequence(output) ? last : first;
    for (int64_t frame = first; frame <= end; ++frame)
        files.emplace_back(frame, FramePath(output, int32_t(frame)));
    return files;
}

// Whether a frame of the run would be written over the input, a layer's
// file or the preset (the same file by any name, a link too), said before
// anything is.
bool OverwritesAFileRead(const std::string& output, int64_t first, int64_t last,
                         const std::string& input,
                         const std::vector<std::pair<std::string, std::string>>& layers,
                         const std::string& preset, std::ostream& err) {
    struct Read {
        std::string path;
        std::string what;
    };
    std::map<std::pair<dev_t, ino_t>, Read> read;
    auto noteFile = [&read](const std::string& path, const std::string& what) {
        struct stat file = {};
        if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode))
            read.emplace(std::make_pair(file.st_dev, file.st_ino), Read{path, what});
    };
    auto note = [&noteFile](const std::string& pattern, const std::string& what) {
        if (!IsSequence(pattern))
            return noteFile(pattern, what);
        for (int32_t n : SequenceNumbers(pattern))
            noteFile(FramePath(pattern, n), what);
    };
    note(input, IsSequence(input) ? "the input sequence's file" : "the input file");
    for (const auto& [name, pattern] : layers)
        note(pattern, "layer " + name + "'s file");
    // A preset's name is no pattern.
    if (!preset.empty())
        noteFile(preset, "the --preset file");
    for (const auto& [frame, path] : OutputFiles(output, first, last)) {
        struct stat file = {};
        if (::stat(path.c_str(), &file) != 0)
            continue;
        auto it = read.find(std::make_pair(file.st_dev, file.st_ino));
        if (it == read.end())
            continue;
        err << "zkt-host: -o " << zktport::ShownText(path) << " is " << it->second.what << " "
            << zktport::ShownText(it->second.path) << "; nothing is written\n";
        return true;
    }
    return false;
}

// A 32-bit signed host time, all of the text.
bool ParseHostTime(const std::string& text, int32_t& value) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE ||
        v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max() ||
        std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    value = int32_t(v);
    return true;
}

// The layer parameter's name as --layer takes it: NAME#N where layers
// before it carry its name too.
std::string LayerOptionName(const ParamTimeline& params, int32_t index) {
    const std::string name = params.Definition(index).name;
    for (int32_t n = 1; n < params.Count(); ++n) {
        const std::string nth = n == 1 ? name : name + "#" + std::to_string(n);
        const int32_t found = FindParam(params, nth, true);
        if (found == index)
            return nth;
        if (found < 0)
            break;
    }
    return name;
}

// One line per check-out and check-in of the render.
void LogCheckouts(const EffectInstance& instance, std::ostream& out) {
    for (const CallRecord& r : instance.Calls())
        if (r.kind == CallRecord::Checkout || r.kind == CallRecord::Checkin)
            out << (r.kind == CallRecord::Checkout ? "check-out" : "check-in") << " param "
                << r.index << " time " << r.time << " frame " << r.frame << " "
                << (r.pixels ? "pixels" : "none") << "\n";
    if (instance.UnloggedChecks() > 0)
        out << instance.UnloggedChecks() << " more check-outs and check-ins not kept\n";
}

// What the render command line asks for, read whole before anything loads.
struct RenderRequest {
    std::string effect;
    std::string input, output;
    std::string frames, duration, clip, time, flattenAt, abortAfter;
    std::string preset; // a preset file the effect loads before the first frame
    bool timeGiven = false;
    bool localStepGiven = false;
    bool logCheckouts = false;
    int bpc = 0; // unless told: the input's depth
    std::vector<std::string> sets;
    std::vector<std::string> masks;
    std::vector<std::pair<std::string, std::string>> layers;
    HostOptions host;
};

// Reads the words after "render"; 0, or the exit code of a refusal.
int ReadRenderRequest(const std::vector<std::string>& w, const HostOptions& host,
                      RenderRequest& request, std::ostream& err) {
    request.host = host;
    if (w.size() < 2) {
        err << "zkt-host: render needs an effect\n" << HostUsage();
        return 2;
    }
    request.effect = w[1];
    // An option of one value given twice would silently take the last.
    std::map<std::string, std::string> given;
    for (size_t i = 2; i < w.size(); ++i) {
        auto next = [&](std::string& v) {
            if (i + 1 >= w.size()) {
                err << "zkt-host: " << w[i] << " needs a value\n";
                return false;
            }
            v = w[++i];
            return true;
        };
        auto once = [&](const std::string& option, const std::string& v) {
            return GivenOnce(given, option, v, err);
        };
        // The options that take their value whole.
        const std::map<std::string, std::string*> plain = {{"-i", &request.input},
                                                           {"-o", &request.output},
                                                           {"--frames", &request.frames},
                                                           {"--duration", &request.duration},
                                                           {"--clip", &request.clip},
                                                           {"--time", &request.time},
                                                           {"--flatten-at", &request.flattenAt},
                                                           {"--abort-after", &request.abortAfter},
                                                           {"--preset", &request.preset}};
        std::string v;
        if (auto it = plain.find(w[i]); it != plain.end()) {
            request.timeGiven = request.timeGiven || it->first == "--time";
            if (!next(*it->second) || !once(it->first, *it->second))
                return 2;
        } else if (w[i] == "--log-checkouts") {
            request.logCheckouts = true;
        } else if (w[i] == "--set" || w[i] == "--mask") {
            std::vector<std::string>& to = w[i] == "--set" ? request.sets : request.masks;
            if (!next(v))
                return 2;
            to.push_back(v);
        } else if (w[i] == "--bpc") {
            if (!next(v) || !once(w[i - 1], v))
                return 2;
            if (v != "8" && v != "16") {
                err << "zkt-host: --bpc takes 8 or 16\n";
                return 2;
            }
            request.bpc = std::stoi(v);
        } else if (w[i] == "--layer") {
            if (!next(v))
                return 2;
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
                err << "zkt-host: --layer takes NAME=IN, not " << v << "\n";
                return 2;
            }
            request.layers.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (w[i] == "--downsample" || w[i] == "--fields" || w[i] == "--quality" ||
                   w[i] == "--aspect" || w[i] == "--time-scale" || w[i] == "--time-step" ||
                   w[i] == "--local-time-step") {
            const std::string option = w[i];
            if (!next(v) || !once(option, v) || !ParseHostOption(option, v, request.host, err))
                return 2;
            request.localStepGiven = request.localStepGiven || option == "--local-time-step";
        } else {
            err << "zkt-host: unknown render argument " << w[i] << DidYouMean(w[i], kRenderOptions)
                << "\n";
            return 2;
        }
    }
    if (request.input.empty() || request.output.empty()) {
        err << "zkt-host: render needs -i IN and -o OUT\n";
        return 2;
    }
    return 0;
}

// The clip and the frames rendered of it.
struct RenderPlan {
    int64_t first = 0, last = 0; // the frames rendered, by their numbers
    // The input sequence's first and last files; none for a PNG.
    std::optional<std::pair<int32_t, int32_t>> span;
    int64_t firstFrame = 0; // the clip's first frame, at time 0
    int64_t clipFrames = 0; // the clip's length in frames
    int32_t sizeFrame = 0;  // the input's file that sizes the clip
    int32_t timeStep = 1;
    int32_t totalTime = 0; // the clip's length in host time
    bool atTime = false;   // one frame at a host time of its own
    int32_t hostTime = 0;
    int64_t flattenFrame = -1, abortReports = -1;
};

// Plans the clip and the frames from the request; 0, or the exit code of a
// refusal.
int PlanRender(const RenderRequest& request, RenderPlan& plan, std::ostream& err) {
    const HostOptions& host = request.host;
    std::string error;
    if (!request.frames.empty() && !ParseFrameRange(request.frames, plan.first, plan.last, error)) {
        err << "zkt-host: " << error << "\n";
        return 2;
    }
    // A sequence's clip starts at its first file and ends at its last:
    // frames are numbered as its files, and its first file is at time 0.
    // --clip pins both ends whatever files there are.
    const std::vector<int32_t> files = SequenceNumbers(request.input);
    if (!files.empty())
        plan.span = std::make_pair(files.front(), files.back());
    plan.firstFrame = plan.span ? plan.span->first : 0;
    int64_t clipFirst = 0, clipLast = 0;
    if (!request.clip.empty()) {
        if (!request.duration.empty()) {
            err << "zkt-host: --clip and --duration exclude each other\n";
            return 2;
        }
        if (!ParseFrameRange(request.clip, clipFirst, clipLast, error) || clipLast > INT32_MAX) {
            err << "zkt-host: --clip takes A-B, the clip's first and last frames (whole numbers "
                   "from 0), not "
                << request.clip << "\n";
            return 2;
        }
        plan.firstFrame = clipFirst;
    }
    if (request.frames.empty())
        plan.first = plan.last = plan.firstFrame;
    // The clip's first file sizes it: the sequence's, or under --clip the
    // first the clip holds.
    plan.sizeFrame = plan.span ? plan.span->first : int32_t(plan.first);
    if (!request.clip.empty()) {
        const auto inClip = std::lower_bound(files.begin(), files.end(), clipFirst);
        if (inClip != files.end() && *inClip <= clipLast)
            plan.sizeFrame = *inClip;
    }
    // Whole numbers from 0, digits only, as a single frame is given.
    for (auto [option, text, value] :
         {std::tuple<const char*, const std::string*, int64_t*>{"--flatten-at", &request.flattenAt,
                                                                &plan.flattenFrame},
          {"--abort-after", &request.abortAfter, &plan.abortReports}}) {
        int64_t a = 0, b = 0;
        if (text->empty())
            continue;
        if (text->find('-') != std::string::npos || !ParseFrameRange(*text, a, b, error) ||
            a > INT32_MAX) {
            err << "zkt-host: " << option << " takes a whole number from 0, not " << *text << "\n";
            return 2;
        }
        *value = a;
    }
    // Every frame's time, up to the end of the last, is a 32-bit host time.
    plan.timeStep = host.timeStep > 0 ? host.timeStep : 1;
    const int32_t timeStep = plan.timeStep;
    // Each field takes half a frame's step, in whole time units.
    if ((host.field == PF_Field_UPPER || host.field == PF_Field_LOWER) && timeStep % 2 != 0) {
        err << "zkt-host: --fields needs an even --time-step (a field takes half of it), not "
            << timeStep << "\n";
        return 2;
    }
    // One frame at a host time of its own: the frame it falls in names the
    // input's file and ends the clip by default.
    plan.atTime = request.timeGiven;
    if (plan.atTime) {
        if (!request.frames.empty()) {
            err << "zkt-host: --time and --frames exclude each other\n";
            return 2;
        }
        if (!ParseHostTime(request.time, plan.hostTime)) {
            err << "zkt-host: --time takes a whole number of time units (32 bits), not "
                << request.time << "\n";
            return 2;
        }
        plan.first = plan.last =
            int64_t(std::floor(double(plan.hostTime) / double(timeStep))) + plan.firstFrame;
    }
    // A pinned clip holds every frame rendered: a frame outside it is a slip
    // in the range or in the clip, told before anything renders.
    if (!request.clip.empty()) {
        if (clipLast - clipFirst > LastFrameInHostTime(timeStep)) {
            err << "zkt-host: --clip " << request.clip
                << " lies beyond the host's 32-bit time; a clip has up to "
                << LastFrameInHostTime(timeStep) + 1 << " frames\n";
            return 2;
        }
        const int64_t clipTime = (clipLast - clipFirst + 1) * timeStep;
        if (plan.atTime && (plan.hostTime < 0 || plan.hostTime >= clipTime)) {
            err << "zkt-host: --time " << plan.hostTime << " falls in frame " << plan.first
                << ", outside --clip " << request.clip << " (its times run 0 to " << clipTime - 1
                << ")\n";
            return 2;
        }
        if (!plan.atTime && (plan.first < clipFirst || plan.last > clipLast)) {
            err << "zkt-host: --frames " << request.frames << " goes outside --clip "
                << request.clip << " (the clip has no frame "
                << (plan.first < clipFirst || plan.first > clipLast ? plan.first : clipLast + 1)
                << ")\n";
            return 2;
        }
    }
    // --flatten-at names a frame of the run, or it would never flatten.
    if (plan.flattenFrame >= 0 &&
        (plan.flattenFrame < plan.first || plan.flattenFrame > plan.last)) {
        err << "zkt-host: --flatten-at " << request.flattenAt << " is no frame the run renders ("
            << (plan.first == plan.last
                    ? "frame " + std::to_string(plan.first)
                    : "frames " + std::to_string(plan.first) + "-" + std::to_string(plan.last))
            << "), so it would never flatten\n";
        return 2;
    }
    // At --time the frame's time is the time given: any 32-bit time renders,
    // but a second field must not pass the host's time.
    int32_t firstTime = 0;
    if (plan.atTime) {
        const bool fields = host.field == PF_Field_UPPER || host.field == PF_Field_LOWER;
        if (fields && int64_t(plan.hostTime) + timeStep / 2 > std::numeric_limits<int32_t>::max()) {
            err << "zkt-host: --time " << plan.hostTime
                << " with --fields puts the second field at "
                << int64_t(plan.hostTime) + timeStep / 2
                << ", beyond the host's 32-bit time; host times go from "
                << std::numeric_limits<int32_t>::min() << " to "
                << std::numeric_limits<int32_t>::max() << "\n";
            return 2;
        }
    } else if (plan.last - plan.firstFrame > LastFrameInHostTime(timeStep) ||
               !FrameTime(plan.first - plan.firstFrame, timeStep, firstTime)) {
        err << "zkt-host: frame "
            << (plan.last - plan.firstFrame > LastFrameInHostTime(timeStep) ? plan.last
                                                                            : plan.first)
            << " lies beyond the host's 32-bit time; frames go up to "
            << LastFrameInHostTime(timeStep) + plan.firstFrame << "\n";
        return 2;
    }
    // Unless told, the clip is the sequence's, or it runs to the end of the
    // last frame rendered.
    plan.clipFrames = !request.clip.empty() ? clipLast - clipFirst + 1
                      : plan.span           ? int64_t(plan.span->second) - plan.span->first + 1
                                            : std::max<int64_t>(plan.last + 1, 1);
    plan.totalTime =
        int32_t(std::min<int64_t>(plan.clipFrames * timeStep, std::numeric_limits<int32_t>::max()));
    if (!request.duration.empty()) {
        if (!ParseDuration(request.duration, timeStep, plan.totalTime, error)) {
            err << "zkt-host: " << error << "\n";
            return 2;
        }
        plan.clipFrames = plan.totalTime / timeStep;
    }
    return 0;
}

// Tells the first of the run's output files that refusal gives words for
// (what follows the file's name), true then: in a sequence "frame N: -o
// PATTERN names PATH, which WORDS; nothing is written", else "-o PATH
// WORDS" and advice.
template <typename Refusal>
bool RefuseAnOutputFile(const RenderRequest& request, const RenderPlan& plan, const char* advice,
                        std::ostream& err, Refusal refusal) {
    for (const auto& [frame, path] : OutputFiles(request.output, plan.first, plan.last)) {
        const std::string words = refusal(path);
        if (words.empty())
            continue;
        if (IsSequence(request.output))
            err << "zkt-host: frame " << frame << ": -o " << zktport::ShownText(request.output)
                << " names " << zktport::ShownText(path) << ", which " << zktport::ShownText(words)
                << "; nothing is written\n";
        else
            err << "zkt-host: -o " << zktport::ShownText(path) << " " << zktport::ShownText(words)
                << advice << "\n";
        return true;
    }
    return false;
}

// Checks the output against the request before anything is loaded; 0, or
// the exit code of a refusal.
int CheckOutput(const RenderRequest& request, const RenderPlan& plan, std::ostream& err) {
    if (plan.last > plan.first && !IsSequence(request.output)) {
        err << "zkt-host: several frames need an output pattern (#### or %04d)\n";
        return 2;
    }
    // A folder is no frame, for reading or for writing. A pattern's file
    // that is a folder is named as a later frame's is.
    auto isFolder = [&](const char* option, const std::string& pattern) {
        std::error_code ec;
        const std::string path = FramePath(pattern, int32_t(plan.first));
        if (!fs::is_directory(path, ec) && pattern.back() != '/')
            return false;
        if (IsSequence(pattern) && pattern.back() != '/')
            err << "zkt-host: frame " << plan.first << ": " << option << " "
                << zktport::ShownText(pattern) << " names " << zktport::ShownText(path)
                << ", which is a folder; nothing is written\n";
        else
            err << "zkt-host: " << option << " " << zktport::ShownText(pattern)
                << " is a folder; give a PNG file or a #### / %04d pattern\n";
        return true;
    };
    if (isFolder("-i", request.input) || isFolder("-o", request.output))
        return 2;
    // Nor is a later frame's folder, nor a FIFO, a device or a socket (or
    // a link to one), which the frame would replace: each frame of the run
    // is looked at, as a single -o is.
    if (RefuseAnOutputFile(request, plan, "; give a PNG file or a #### / %04d pattern", err,
                           [](const std::string& path) {
                               std::error_code ec;
                               if (fs::is_directory(path, ec))
                                   return std::string("is a folder");
                               const char* kind = zkt_path_kind(path.c_str());
                               return kind ? "is " + std::string(kind) + ", not a regular file"
                                           : std::string();
                           }))
        return 2;
    // Frames are written as PNG only: another name would hide what is in it.
    if (LowerText(fs::path(request.output).extension().string()) != ".png") {
        err << "zkt-host: -o " << zktport::ShownText(request.output)
            << ": only PNG is written; give a name ending in .png\n";
        return 2;
    }
    if (OverwritesAFileRead(request.output, plan.first, plan.last, request.input, request.layers,
                            request.preset, err))
        return 2;
    // Nor a file the frame writer keeps as the user set it (read-only, of
    // several names, in a folder that cannot be written), through any link;
    // a later frame's folder fails that frame's write.
    if (RefuseAnOutputFile(request, plan, "; nothing is written", err, [](const std::string& path) {
            std::string target, why;
            return ZktSettingsTarget(path, target, why) || errno == EISDIR
                       ? std::string()
                       : "cannot be written: " + why;
        }))
        return 2;
    return 0;
}

// A layer parameter's own frames, by its name.
struct LayerFrames {
    std::string name;
    std::string pattern;
    std::optional<std::pair<int32_t, int32_t>> span; // a sequence's files
    std::unique_ptr<FrameSource> frames;
    int32_t index = -1; // the layer parameter
    // Between the sequence's first and last file (a PNG: everywhere).
    bool Covers(int32_t frame) const {
        return !span || (frame >= span->first && frame <= span->second);
    }
};

// One render run: the effect loaded and set up over its sources, its
// frames rendered and written in order, and the run's end told.
class RenderRun {
public:
    RenderRun(const RenderRequest& request, const RenderPlan& plan, std::ostream& out,
              std::ostream& rawErr, bool terminal)
        : fRequest(request), fPlan(plan), fOut(out), fMessages(rawErr, terminal), fErr(&fMessages),
          fTellsOnStderr(&rawErr == &std::cerr), fInputFrames(request.input) {}

    int Run(const std::string& file, HostWrapper wrapper) {
        // From the effect's load on a stop signal ends the run with its last
        // line: a load or a large first frame takes a while.
        ClearUserAbort();
        fStopSignals.emplace(StoppedLine());
        if (Load(file, wrapper) && !CaughtStopSignal() && SizeClip(wrapper) &&
            !CaughtStopSignal()) {
            fAlerts.emplace();
            if (SetUp()) {
                RenderFrames();
                SetDown();
                TellEmptyLayers(wrapper);
            }
        }
        // The run is over: from here a signal ends the process as the
        // system does, and one caught before is told below.
        fStopSignals->EndCatching();
        return TellEnd();
    }

private:
    // A 16-bit plug-in finds its 8-bit twin beside itself, or below the
    // library folder when the user has set one.
    bool Load(const std::string& file, HostWrapper wrapper) {
        fModule.emplace(file);
        fCode = 1;
        if (!fModule->Loaded()) {
            fErr << "zkt-host: " << zktport::ShownText(fModule->Error()) << "\n";
            return false;
        }
        if (!UnderWrapper(wrapper, file, fErr))
            return false;
        fEffectName = DisplayName(file, fModule->Pipl());
        fCode = 0;
        return true;
    }

    // The sequence's first file sizes the clip, whatever the frames asked,
    // and the instance is made at its size and depth.
    bool SizeClip(HostWrapper wrapper) {
        const int32_t sizeFrame = fPlan.sizeFrame;
        PngFrame* firstImage = fInputFrames.Load(sizeFrame);
        if (!firstImage) {
            if (sizeFrame == fPlan.first)
                NoInput(fPlan.first, sizeFrame);
            else
                fErr << "zkt-host: " << zktport::ShownText(fInputFrames.Problem(sizeFrame))
                     << "; the sequence's first file sizes the clip\n";
            fCode = 1;
            return false;
        }
        fInputFrames.SetSize(firstImage->Width(), firstImage->Height());
        // The first frame reads ahead from what it uses, not from this.
        fInputFrames.Release();
        // Unless told, the input's depth, or 8 bits where the effect has no
        // 16-bit form.
        fBpc = fRequest.bpc;
        if (fBpc == 0)
            fBpc = firstImage->Bits() == 16 && fModule->Pipl() &&
                           (fModule->Pipl()->globalFlags & PF_OutFlag_DEEP_COLOR_AWARE)
                       ? 16
                       : 8;
        fOptions = fRequest.host;
        fOptions.width = firstImage->Width();
        fOptions.height = firstImage->Height();
        fOptions.deep = fBpc == 16;
        fOptions.timeStep = fPlan.timeStep;
        if (!fRequest.localStepGiven)
            fOptions.localTimeStep = fPlan.timeStep;
        fOptions.duration = fPlan.totalTime;
        fOptions.firstFrame = int32_t(fPlan.firstFrame);
        fOptions.wrapper = wrapper;
        fInstance.emplace(fModule->Entry(), fOptions);
        fInstance->SetLayerSource(0, [this](int32_t frame, bool deep) -> const PF_LayerDef* {
            if (!InClip(frame))
                return nullptr;
            PngFrame* image = fInputFrames.Load(frame);
            // A file of the clip that cannot be had fails the frame, by
            // whatever time it was reached (a field's, the layers' own step);
            // outside the clip there are no pixels, which is no error.
            if (!image)
                Unreadable(frame, std::string(),
                           fInputFrames.Problem(frame) +
                               (fInputFrames.Missing(frame) ? PastTheFiles(frame) : ""));
            return image ? image->World(deep) : nullptr;
        });
        return true;
    }

    // The effect set up: its parameters, its layers, masks and settings.
    // False when the run ends here.
    bool SetUp() {
        // The preset dialogs' folders are the user's, not the install's.
        if (!fRequest.preset.empty())
            AnswerPresetSettings();
        PF_Err e = fInstance->Send(PF_Cmd_GLOBAL_SETUP);
        if (e) {
            Fail("global set-up", e);
            return false;
        }
        if ((e = fInstance->Send(PF_Cmd_PARAMS_SETUP))) {
            ReportParamsSetupFailure(fEffectName, *fInstance, e, fErr);
            fCode = 1;
        } else if ((e = fInstance->Send(PF_Cmd_SEQUENCE_SETUP))) {
            Fail("set-up", e);
        }
        if (fCode == 0)
            SetLayerSources();
        for (const std::string& assignment : fRequest.masks) {
            if (fCode)
                break;
            if (!ApplyMask(*fInstance, assignment, fErr))
                fCode = 2;
        }
        if (fCode == 0 && !fRequest.preset.empty())
            LoadPreset();
        if (fCode == 0) {
            PF_Err change = 0;
            if (!ApplyParamSettings(*fInstance, fRequest.sets, fErr, change))
                fCode = 2;
            else if (change)
                Fail("parameter change", change);
        }
        fAlerts->Say(fMessages, fErr, FrameName());
        // An OpenGL effect that is switched off draws its "Filter Disabled"
        // card and succeeds: said once, and the run exits 3.
        zkt_take_disabled_render(nullptr, 0, nullptr, 0);
        zkt_take_module_refusal(nullptr, 0, nullptr);
        if (fPlan.abortReports >= 0)
            fInstance->AbortAfterProgress(int32_t(fPlan.abortReports));
        return true;
    }

    // The preset loads before the --sets, which change what they name of it.
    void LoadPreset() {
        EventAnswer answer;
        std::string problem;
        const bool loaded = LoadPresetFile(*fInstance, fRequest.preset, answer, problem);
        // Under Avid's wrapper the effect's words come as alerts.
        const AlertLog::Heard heard = fAlerts->Take(fMessages, fErr, FrameName(), true);
        if (!loaded)
            RefusePreset(problem);
        else if (!heard.error.empty() || !heard.message.empty())
            RefusePreset(heard.error.empty() ? heard.message : heard.error);
    }

    void RefusePreset(const std::string& reason) {
        // The effect's alert names the file again; its reason is what is new.
        // The alerts come shown already, which showing again keeps as it is.
        std::string problem = zktport::ShownText(reason);
        std::error_code error;
        const std::string named =
            zktport::ShownText(fs::absolute(fRequest.preset, error).string()) + ": ";
        const size_t at = error ? std::string::npos : problem.find(named);
        if (at != std::string::npos)
            problem = problem.substr(at + named.size());
        fErr << "zkt-host: cannot load --preset " << zktport::ShownText(fRequest.preset) << ": "
             << problem << "\n";
        fCode = 1;
    }

    // Layer parameters by name: each shows its own frames.
    void SetLayerSources() {
        fLayerFrames.reserve(fRequest.layers.size()); // their sources point at them
        for (const auto& [name, pattern] : fRequest.layers) {
            ParamTimeline& params = fInstance->Params();
            const int32_t index = FindParam(params, name, true);
            if (index < 0) {
                fErr << "zkt-host: the effect has no layer parameter " << name
                     << DidYouMean(name, ParamNames(params, true)) << "\n";
                fCode = 2;
                return;
            }
            // A layer given twice would silently show the last.
            if (!fGivenLayers.insert(index).second) {
                for (const LayerFrames& earlier : fLayerFrames)
                    if (earlier.index == index)
                        fErr << "zkt-host: --layer " << earlier.name << "="
                             << zktport::ShownText(earlier.pattern) << " and --layer " << name
                             << "=" << zktport::ShownText(pattern) << " both give layer "
                             << params.Definition(index).name << "; give each layer once\n";
                fCode = 2;
                return;
            }
            fLayerFrames.push_back(
                LayerFrames{name, pattern, SequenceSpan(pattern),
                            std::make_unique<FrameSource>(pattern, "the layer's frames"), index});
            const LayerFrames* layer = &fLayerFrames.back();
            FrameSource* frames = layer->frames.get();
            // A layer sequence's first file sizes its frames.
            const int32_t layerSizeFrame = layer->span ? layer->span->first : int32_t(fPlan.first);
            const PngFrame* sizer = frames->Load(layerSizeFrame);
            if (!sizer) {
                fErr << "zkt-host: no image "
                     << zktport::ShownText(FramePath(pattern, layerSizeFrame)) << " for " << name;
                if (!frames->Missing(layerSizeFrame))
                    fErr << ": " << zktport::ShownText(frames->Problem(layerSizeFrame));
                fErr << "\n";
                fCode = 1;
                return;
            }
            frames->SetSize(sizer->Width(), sizer->Height());
            frames->Release();
            // Before a sequence's first file or past its last the layer has
            // no pixels, which is no error; a file missing between them is,
            // and under --clip every file the clip holds, as the input's.
            const bool pinned = !fRequest.clip.empty();
            fInstance->SetLayerSource(
                index, [this, layer, pinned](int32_t frame, bool deep) -> const PF_LayerDef* {
                    if (!InClip(frame))
                        return nullptr;
                    PngFrame* image = layer->frames->Load(frame);
                    const bool missing = layer->frames->Missing(frame);
                    if (!image && (!missing || layer->Covers(frame) || pinned))
                        Unreadable(frame, layer->name,
                                   layer->frames->Problem(frame) +
                                       (missing ? PastTheLayersFiles(frame, *layer) : ""));
                    return image ? image->World(deep) : nullptr;
                });
        }
    }

    // Every frame in order, until one fails, the user cancels or a stop
    // signal comes.
    void RenderFrames() {
        // The frames each source used for the last frame, read ahead one and
        // two frames on.
        fSources = {&fInputFrames};
        for (const LayerFrames& layer : fLayerFrames)
            fSources.push_back(layer.frames.get());
        fUsed.assign(fSources.size(), {});
        for (int64_t frame = fPlan.first; fCode == 0 && frame <= fPlan.last; ++frame) {
            // After a stop signal no frame is begun.
            if (CaughtStopSignal())
                break;
            const bool goOn = RenderFrame(frame);
            if (fCode && fFailedAt < 0)
                fFailedAt = frame;
            if (!goOn)
                break;
            for (size_t k = 0; k < fSources.size(); ++k)
                fUsed[k] = fSources[k]->Release();
        }
        FinishWrite();
        fCurrent = -1;
    }

    // One frame, its file begun; false when the run stops at it.
    bool RenderFrame(int64_t frame) {
        fCurrent = frame;
        fUnread.clear();
        EffectInstance& instance = *fInstance;
        instance.SetCurrentTime(
            fPlan.atTime ? fPlan.hostTime : int32_t((frame - fPlan.firstFrame) * fPlan.timeStep));
        if (!HaveOwnFiles(frame))
            return false;
        ReadAhead(frame);
        PF_Err e = 0;
        if (frame == fPlan.flattenFrame) {
            if ((e = instance.Send(PF_Cmd_SEQUENCE_FLATTEN))) {
                Fail("sequence flatten", e);
                return false;
            }
            if ((e = instance.Send(PF_Cmd_SEQUENCE_RESETUP))) {
                Fail("sequence re-set-up", e);
                return false;
            }
        }
        instance.ClearCalls();
        if ((e = instance.Send(PF_Cmd_FRAME_SETUP))) {
            Fail("frame set-up", e);
            return false;
        }
        const int32_t width =
            instance.LastOutData().width > 0 ? instance.LastOutData().width : fOptions.width;
        const int32_t height =
            instance.LastOutData().height > 0 ? instance.LastOutData().height : fOptions.height;
        PF_LayerDef world = {};
        if ((e = HostUtilities().new_world(nullptr, width, height,
                                           fBpc == 16 ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world))) {
            Fail("new output world", e);
            return false;
        }
        e = instance.RenderFrame(&world);
        // What this frame met is told after the last frame's write.
        const bool wroteLast = FinishWrite();
        // A failure's message comes with its status.
        if (!e && wroteLast)
            Warn();
        // Under Avid's wrapper the effect's messages come as alerts: without
        // an error status they warn, as a return message does.
        const AlertLog::Heard heard = fAlerts->Take(fMessages, fErr, FrameName());
        if (!e && wroteLast && !heard.message.empty())
            fErr << "zkt-host: " << FrameName() << "warning: " << heard.message << "\n";
        const bool refused = SayModuleRefusal(wroteLast);
        if (!wroteLast) {
            HostUtilities().dispose_world(nullptr, &world);
            return false;
        }
        NoteDisabledCard(frame);
        if (fRequest.logCheckouts)
            LogCheckouts(instance, fOut);
        // A cancelled frame, an error status or an error alert: the frame
        // has no picture, and no file is written for it.
        if (instance.Cancelled()) {
            fCancelled = true;
            fCancelStatus = e;
        } else if (refused) {
            fCode = 1;
        } else if (e || !fUnread.empty()) {
            Fail("render", e, heard);
        } else if (!heard.error.empty()) {
            if (FinishWrite())
                fErr << "zkt-host: frame " << frame << ": the effect reported an error ("
                     << heard.error << "); the frame is not written\n";
            fCode = 1;
        } else if (FinishWrite()) {
            BeginWrite(frame, std::exchange(world, PF_LayerDef{}));
        }
        if (world.data)
            HostUtilities().dispose_world(nullptr, &world);
        if (fCancelled)
            return false;
        if (fCode == 0 && (e = instance.Send(PF_Cmd_FRAME_SETDOWN)))
            Fail("frame set-down", e);
        return true;
    }

    // The frame's own input (its file by the layers' step) and each layer's
    // file there, named when one cannot be had.
    bool HaveOwnFiles(int64_t frame) {
        const int32_t own = fInstance->FrameAt(fInstance->CurrentTime());
        if (!fInputFrames.Load(own)) {
            if (FinishWrite())
                NoInput(frame, own);
            fCode = 1;
            return false;
        }
        for (const LayerFrames& layer : fLayerFrames)
            if (!layer.frames->Load(own)) {
                if (FinishWrite())
                    NoLayerFile(frame, own, layer);
                fCode = 1;
                return false;
            }
        return true;
    }

    void ReadAhead(int64_t frame) {
        for (size_t k = 0; k < fSources.size() && frame < fPlan.last; ++k) {
            std::set<int32_t> ahead = {
                fInstance->FrameAt(int32_t((frame + 1 - fPlan.firstFrame) * fPlan.timeStep))};
            for (int32_t f : fUsed[k])
                ahead.insert({f + 1, f + 2});
            fSources[k]->ReadAhead(ahead, fOptions.deep);
        }
    }

    // The last frame is written on a thread of its own while the next
    // renders: one write at a time, in frame order.
    void BeginWrite(int64_t frame, PF_LayerDef world) {
        fWriting.world = world;
        fWriting.frame = frame;
        fWriting.error =
            std::async(std::launch::async, [path = FramePath(fRequest.output, int32_t(frame)),
                                            w = fWriting.world, stops = &*fStopSignals] {
                KeepStopSignalsOff();
                std::string error;
                return PngFrame::Write(path, w, error, stops) ? std::string() : error;
            });
    }

    // A frame counts as written once its file is whole. Any message of the
    // run comes after the last frame's write is told. False when that write
    // failed: the run stops at its frame, and what the frame after it met
    // is not told.
    bool FinishWrite() {
        if (!fWriting.error.valid())
            return true;
        const std::string error = fWriting.error.get();
        HostUtilities().dispose_world(nullptr, &fWriting.world);
        if (!error.empty()) {
            fErr << "zkt-host: frame " << fWriting.frame << ": " << zktport::ShownText(error)
                 << "\n";
            fCode = 1;
            fFailedAt = fWriting.frame;
            return false;
        }
        ++fWritten;
        if (fPlan.last > fPlan.first)
            fMessages.Progress(fWriting.frame, fWriting.frame - fPlan.first + 1,
                               fPlan.last - fPlan.first + 1);
        return true;
    }

    void SetDown() {
        fInstance->Send(PF_Cmd_SEQUENCE_SETDOWN);
        fInstance->Send(PF_Cmd_GLOBAL_SETDOWN);
        fAlerts->Say(fMessages, fErr, FrameName());
    }

    // Final Cut's wrapper gives a layer parameter no default, so one that
    // shows the effect's own layer elsewhere is empty unless --layer gives
    // it: said once, after the run, from the effect's parameters as it
    // declares them without the wrapper.
    void TellEmptyLayers(HostWrapper wrapper) {
        if (wrapper != HostWrapper::kFinalCut || fCode != 0)
            return;
        const ParamTimeline& params = fInstance->Params();
        std::vector<int32_t> empty;
        for (int32_t i = 1; i < params.Count(); ++i)
            if (params.Definition(i).param_type == PF_Param_LAYER &&
                params.Definition(i).u.ld.dephault == 0 && !fGivenLayers.count(i))
                empty.push_back(i);
        if (empty.empty())
            return;
        // The run is done: the wrapper goes now rather than at the command's
        // end.
        ClearHostWrapper();
        HostOptions plain = fOptions;
        plain.wrapper = HostWrapper::kNone;
        EffectInstance probe(fModule->Entry(), plain);
        std::string names;
        if (probe.Send(PF_Cmd_GLOBAL_SETUP) == 0) {
            if (probe.Send(PF_Cmd_PARAMS_SETUP) == 0)
                for (int32_t i : empty)
                    if (probe.Params().Has(i) &&
                        probe.Params().Definition(i).param_type == PF_Param_LAYER &&
                        probe.Params().Definition(i).u.ld.dephault != 0)
                        names += (names.empty() ? "" : ", ") + LayerOptionName(params, i);
            probe.Send(PF_Cmd_GLOBAL_SETDOWN);
        }
        if (!names.empty())
            fErr << "zkt-host: warning: under --wrapper fcp a layer parameter has no default, so "
                 << names
                 << " showed no layer where the effect's own layer is its default elsewhere; "
                    "give each with --layer NAME=IN\n";
    }

    // A run that ends before its last frame (a failure, a cancel or a stop
    // signal, whatever its moment: a render, a write, between frames, after
    // the last) ends with what is on disk: the run's first frames up to the
    // one the finishing option starts at, each whole, and none from it on.
    // A failure says so only where a range has frames left. Answers the
    // exit code.
    int TellEnd() {
        const int signal = CaughtStopSignal();
        const bool failed = fCode == 1 && !fCancelled && !signal;
        if (!fCancelled && !signal && !(failed && fPlan.last > fPlan.first)) {
            fMessages.EndProgress();
            return fCode == 0 && fDrewDisabledCard ? kExitDisabledCard : fCode;
        }
        // A shell tool's answer to a signal: 128 + its number.
        const int code = signal ? 128 + signal : failed ? fCode : 1;
        fErr << "zkt-host: ";
        if (failed && fFailedAt >= 0)
            fErr << "stopped at frame " << fFailedAt << " (exit " << code << ")";
        else if (failed)
            fErr << "stopped before frame " << fPlan.first << " (exit " << code << ")";
        else
            fErr << (signal ? std::string("interrupted by ") + StopSignalName(signal)
                            : "cancelled");
        if (fCancelStatus && !failed)
            fErr << " (status " << fCancelStatus << ")";
        fErr << WrittenAndLeft(StoppedLine(), fWritten) << "\n";
        fMessages.EndProgress();
        return code;
    }

    // Layers have pixels only in the clip, from time 0 to its total time,
    // and at the frame being rendered (a render past the clip's end still
    // shows its layers).
    bool InClip(int32_t frame) const {
        const int32_t clipStart = fOptions.firstFrame;
        return (frame >= clipStart &&
                (int64_t(frame) - clipStart) * fOptions.localTimeStep < int64_t(fPlan.totalTime)) ||
               frame == fInstance->FrameAt(fInstance->CurrentTime());
    }
    bool InSequence(int32_t frame) const {
        return !fPlan.span || (frame >= fPlan.span->first && frame <= fPlan.span->second);
    }

    // What the effect met reading a file of the input or of a layer.
    std::string ReadsFrame(int32_t frame, const std::string& layer,
                           const std::string& problem) const {
        return fEffectName + " reads frame " + std::to_string(frame) +
               (layer.empty() ? std::string() : " of layer " + layer) + ": " +
               zktport::ShownText(problem);
    }

    // What the frame being rendered could not read of the frames it checked
    // out: the frame fails with it, even where the effect went on without.
    void Unreadable(int32_t frame, const std::string& layer, const std::string& problem) {
        std::string line = ReadsFrame(frame, layer, problem);
        if (std::find(fUnread.begin(), fUnread.end(), line) == fUnread.end())
            fUnread.push_back(std::move(line));
    }

    // A frame's own input (file), named with the frame when it cannot be
    // had; a file outside the sequence says the range the files give.
    void NoInput(int64_t frame, int32_t file) {
        const std::string path = FramePath(fRequest.input, file);
        std::error_code ec;
        fErr << "zkt-host: frame " << frame << ": ";
        if (fs::exists(path, ec))
            fErr << ReadsFrame(file, std::string(), fInputFrames.Problem(file));
        else
            fErr << "no input image " << zktport::ShownText(path);
        fErr << PastTheFiles(file) << "\n";
    }

    // What made the clip hold a frame that has no file: the sequence's
    // range, and the option that set the clip, for a frame outside it.
    std::string PastTheFiles(int32_t frame) const {
        if (InSequence(frame))
            return std::string();
        return "; the sequence runs " + std::to_string(fPlan.span->first) + "-" +
               std::to_string(fPlan.span->second) + ClipSetBy();
    }

    // The option that set the clip's length, in words; empty when none did.
    std::string ClipSetBy() const {
        const std::string last = std::to_string(fPlan.firstFrame + fPlan.clipFrames - 1);
        if (!fRequest.duration.empty())
            return " (the clip runs to " + last + " by --duration " + fRequest.duration + ")";
        if (!fRequest.clip.empty())
            return " (the clip runs " + std::to_string(fPlan.firstFrame) + "-" + last +
                   " by --clip " + fRequest.clip + ")";
        return std::string();
    }

    // A layer's file outside its sequence's files: the range they give, and
    // the pinned clip that holds the frame.
    std::string PastTheLayersFiles(int32_t frame, const LayerFrames& layer) const {
        if (layer.Covers(frame))
            return std::string();
        return "; its sequence runs " + std::to_string(layer.span->first) + "-" +
               std::to_string(layer.span->second) +
               (fRequest.clip.empty() ? std::string() : ClipSetBy());
    }

    // A layer's own file at the frame being rendered, which the frame
    // shows, named when it cannot be had.
    void NoLayerFile(int64_t frame, int32_t at, const LayerFrames& layer) {
        fErr << "zkt-host: frame " << frame << ": ";
        if (layer.frames->Missing(at)) {
            fErr << "no file " << zktport::ShownText(FramePath(layer.pattern, at)) << " for layer "
                 << layer.name << PastTheLayersFiles(at, layer);
        } else {
            fErr << ReadsFrame(at, layer.name, layer.frames->Problem(at));
        }
        fErr << "\n";
    }

    std::string FrameName() const {
        return fCurrent >= 0 ? "frame " + std::to_string(fCurrent) + ": " : std::string();
    }

    // What the run's last line needs, also where a stop ends the process.
    StoppedRun StoppedLine() const {
        return StoppedRun{fPlan.first, fPlan.last, fPlan.atTime, fPlan.hostTime, fTellsOnStderr};
    }

    // The frames it could not read are the cause of a frame's failure.
    bool SayUnread() {
        for (const std::string& line : fUnread)
            fErr << "zkt-host: " << FrameName() << line << "\n";
        return !fUnread.empty();
    }

    void Fail(const char* what, PF_Err e, AlertLog::Heard heard = {}) {
        const bool wroteLast = FinishWrite();
        heard.Add(fAlerts->Take(fMessages, fErr, FrameName()));
        fCode = 1;
        if (!wroteLast || SayUnread())
            return;
        fErr << "zkt-host: " << FrameName() << what << " failed with status " << e;
        // Under Avid's wrapper the effect's words come as an alert.
        const std::string message = heard.message.empty()
                                        ? zktport::ShownText(OneLine(fInstance->ReturnMessage()))
                                        : heard.message;
        if (!message.empty())
            fErr << ": " << message;
        if (!heard.error.empty())
            fErr << " (the effect reported an error: " << heard.error << ")";
        fErr << "\n";
    }

    void Warn() {
        if (fInstance->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE)
            fErr << "zkt-host: " << FrameName()
                 << "warning: " << zktport::ShownText(OneLine(fInstance->ReturnMessage())) << "\n";
    }

    // Why the effect rendered without its 8-bit twin, after its warning: on
    // a line of its own, whole. Where the effect refused the render for it
    // instead (the install is being changed or is mixed), those words are
    // the frame's failure, and true.
    bool SayModuleRefusal(bool say) {
        // It may name two folders, whose paths may be long.
        char words[16384];
        int refused = 0;
        if (zkt_take_module_refusal(words, sizeof words, &refused) == 0)
            return false;
        if (say)
            fErr << "zkt-host: " << FrameName() << (refused ? "" : "warning: ")
                 << zktport::ShownText(words) << "\n";
        return refused != 0;
    }

    void NoteDisabledCard(int64_t frame) {
        // Either may name the options file, whose path may be long.
        char reason[8192];
        char remedy[8192];
        if (!zkt_take_disabled_render(reason, sizeof reason, remedy, sizeof remedy) ||
            fDrewDisabledCard)
            return;
        fDrewDisabledCard = true;
        // The message stream ends a progress line first.
        fErr << "zkt-host: " << fEffectName << " drew its \"Filter Disabled\" card (frame " << frame
             << "): " << zktport::ShownText(reason) << "; to render it, "
             << zktport::ShownText(remedy) << "\n";
    }

    // Its bound outlasts all else of the run (the effect's unloading too).
    std::optional<StopSignals> fStopSignals;
    const RenderRequest& fRequest;
    const RenderPlan& fPlan;
    std::ostream& fOut;
    MessageBuf fMessages;
    std::ostream fErr;
    bool fTellsOnStderr;
    std::string fEffectName;
    int fBpc = 8;
    HostOptions fOptions;
    // Declared in the order they are made, so that each goes before what it
    // uses: the instance before the module, the layers' sources before the
    // instance is let go.
    std::optional<PluginModule> fModule;
    FrameSource fInputFrames;
    std::optional<EffectInstance> fInstance;
    std::optional<AlertLog> fAlerts;
    struct Write {
        std::future<std::string> error;
        PF_LayerDef world = {};
        int64_t frame = -1;
    } fWriting;
    std::vector<LayerFrames> fLayerFrames;
    std::set<int32_t> fGivenLayers; // the layer parameters --layer gave
    std::vector<FrameSource*> fSources;
    std::vector<std::set<int32_t>> fUsed;
    std::vector<std::string> fUnread;
    int fCode = 0;
    int64_t fCurrent = -1;  // the frame being rendered
    int64_t fWritten = 0;   // the run's first frames, in order
    int64_t fFailedAt = -1; // the frame a failure stopped the run at
    bool fDrewDisabledCard = false;
    bool fCancelled = false;
    PF_Err fCancelStatus = 0;
};

} // namespace

int RunRenderCommand(const std::vector<std::string>& words, const std::string& pluginDir,
                     HostWrapper wrapper, const HostOptions& host, std::ostream& out,
                     std::ostream& err) {
    RenderRequest request;
    RenderPlan plan;
    if (int code = ReadRenderRequest(words, host, request, err))
        return code;
    if (int code = PlanRender(request, plan, err))
        return code;
    if (int code = CheckOutput(request, plan, err))
        return code;
    const std::string file = FindEffect(request.effect, pluginDir);
    if (file.empty())
        return NoEffect(request.effect, pluginDir, err);
    // A preset that is no file is refused before anything loads (a FIFO or
    // a device is never opened).
    if (!request.preset.empty()) {
        const std::string problem = PresetFileProblem(request.preset);
        if (!problem.empty()) {
            err << "zkt-host: cannot load --preset " << zktport::ShownText(request.preset) << ": "
                << problem << "\n";
            return 1;
        }
    }
    // The progress line is rewritten in place only on a terminal.
    const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO);
    RenderRun run(request, plan, out, err, terminal);
    return run.Run(file, wrapper);
}

} // namespace zkthost
