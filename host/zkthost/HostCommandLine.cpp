#include "HostCommandLine.h"

#include "FreshSettings.h"

#include "CommandValues.h"
#include "EffectEvents.h"
#include "EffectInstance.h"
#include "HostWrapper.h"
#include "NearNames.h"
#include "ParamReport.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "StopSignals.h"

#include "zktport/Alerts.h"
#include "zktport/DisabledRender.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <streambuf>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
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

const char* const kUsage =
    "usage: zkt-host [--plugins DIR] [--app CODE] [--interface-version MAJOR.MINOR]\n"
    "                [--wrapper fcp|avx] [--without-suite basic|param-utils] [--json] COMMAND\n"
    "       zkt-host --version | --help\n"
    "  --wrapper fcp|avx    run the effect as under Final Cut Pro's or Avid's host wrapper\n"
    "  --without-suite basic|param-utils\n"
    "                       calls come without the basic suite, or with one that refuses\n"
    "                       the parameter utilities\n"
    "  list [FOLDER]        the effects of a plug-in folder\n"
    "  params EFFECT [--set NAME=VALUE]...\n"
    "                       an effect's parameters (EFFECT: a file, or a name in the folder),\n"
    "                       with their host IDs and flags; after --sets, as supervision\n"
    "                       leaves their names and disabled flags\n"
    "  about EFFECT         the effect's about text\n"
    "  render|params|event EFFECT ... --maker-host\n"
    "                       the host marks its records as the maker's own host's\n"
    "  render EFFECT -i IN -o OUT [--set NAME=VALUE[@FRAME,...]] [--frames N|A-B] [--bpc 8|16]\n"
    "                       render frames (IN, OUT: PNG files or #### / %04d sequences;\n"
    "                       a sequence's frames are its files' numbers, its first at time 0)\n"
    "                       --bpc: default the input PNG's depth, 8 where the effect has\n"
    "                       no 16-bit form\n"
    "  render ... --duration FRAMES  the clip's length (default: a sequence's files, else\n"
    "                       up to the last frame)\n"
    "  render ... --time-scale N --time-step N  the host's time units per second and per\n"
    "                       frame (default 3000 and 100: 30 frames per second)\n"
    "  render ... --time T  render one frame at host time T (any whole number, in time units)\n"
    "  render ... --local-time-step N  the layers' own time step (default the time step;\n"
    "                       twice it for field time)\n"
    "  render ... --log-checkouts  print every check-out and check-in: parameter, time,\n"
    "                       frame, pixels or none\n"
    "  render ... --flatten-at N  flatten the instance's sequence data and set it up again\n"
    "                       before frame N (as a host that saves the project)\n"
    "  render ... --abort-after N  the user cancels after N progress reports\n"
    "  --set VALUE forms    sliders: a number (clamped to the slider's range); angles:\n"
    "                       degrees; checkboxes: 0 or 1; colours: R,G,B (0 to 255 each);\n"
    "                       points: X,Y in layer pixels; popups: an item number (from 1)\n"
    "                       or an item name; params shows each parameter's form\n"
    "                       NAME is any name the parameter has carried (group headings\n"
    "                       never match); NAME#N names the N-th parameter called NAME\n"
    "  render ... --layer NAME=IN  the layer parameter NAME shows IN (a PNG or a sequence)\n"
    "  render ... --downsample N[,M] --fields upper|lower|off --quality high|low\n"
    "             --aspect NUM/DEN   the host's downsampling (1/N across, 1/M down), field\n"
    "                       rendering, quality and pixel aspect, as the effect reads them\n"
    "                       (fields: two renders a frame, each at half its step)\n"
    "  render ... --mask NAME=[open:]X,Y;X,Y;...\n"
    "                       gives the layer a mask in layer pixels (a vertex may be\n"
    "                       X,Y,INX,INY,OUTX,OUTY with absolute tangents) and names it\n"
    "                       in the path parameter NAME\n"
    "  event EFFECT [--set NAME=VALUE] [--reply CHANNEL=VALUE[:TEXT]] [--draw INDEX]\n"
    "               [--click INDEX@H,V] [--drag INDEX@H,V] [--release INDEX@H,V] ...\n"
    "                       send effect-window events in order (H,V: in the row);\n"
    "                       dialogs and menus answer from the replies queued before\n"
    "                       (file-dialog=1:NAME saves or opens NAME, popup-menu=N\n"
    "                       chooses item N; none: cancel)\n"
    "  dialog EFFECT [--reply dialog=ID[:toggle]]...\n"
    "                       the effect's options dialog, clicking the controls ID in\n"
    "                       order (toggle flips a check box first); prints the user\n"
    "                       options it changed\n";

// The options render takes, for the names nearest a mistyped one.
const std::vector<std::string> kRenderOptions = {"-i",
                                                 "-o",
                                                 "--frames",
                                                 "--duration",
                                                 "--time",
                                                 "--flatten-at",
                                                 "--abort-after",
                                                 "--log-checkouts",
                                                 "--set",
                                                 "--mask",
                                                 "--bpc",
                                                 "--layer",
                                                 "--downsample",
                                                 "--fields",
                                                 "--quality",
                                                 "--aspect",
                                                 "--time-scale",
                                                 "--time-step",
                                                 "--local-time-step",
                                                 "--maker-host"};

struct Settings {
    std::string pluginDir;
    HostOptions host;
    HostWrapper wrapper = HostWrapper::kNone;
    bool json = false;
    std::vector<std::string> words;
};

// The host wrapper asked for, set in the loaded effect's engines before its
// first command.
bool UnderWrapper(const Settings& settings, const std::string& file, std::ostream& err) {
    std::string error;
    if (ApplyHostWrapper(settings.wrapper, file, error))
        return true;
    err << "zkt-host: " << error << "\n";
    return false;
}

std::string ExecutableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

// The plug-in folder: the option, else ZKT_PLUGIN_DIR, else the build tree's
// or the installed folder beside this program.
std::string DefaultPluginDir() {
    if (const char* env = std::getenv("ZKT_PLUGIN_DIR"); env && *env)
        return env;
    const fs::path here = ExecutableFolder();
    for (const fs::path& candidate : {here / ".." / "zkt", here / ".." / "lib" / "zkt"}) {
        std::error_code error;
        if (fs::is_directory(candidate, error))
            return fs::weakly_canonical(candidate, error).string();
    }
    return ".";
}

bool ParseInterfaceVersion(const std::string& text, HostOptions& host) {
    int major = 0, minor = 0;
    char dot = 0;
    std::istringstream s(text);
    if (!(s >> major))
        return false;
    if (s >> dot) {
        if (dot != '.' || !(s >> minor))
            return false;
    }
    host.specMajor = static_cast<int16_t>(major);
    host.specMinor = static_cast<int16_t>(minor);
    return true;
}

bool ParseArgs(const std::vector<std::string>& args, Settings& settings, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                err << "zkt-host: " << a << " needs a value\n";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--json") {
            settings.json = true;
        } else if (a == "--plugins") {
            if (!value(settings.pluginDir))
                return false;
        } else if (a == "--app") {
            if (!value(v))
                return false;
            if (v.size() != 4) {
                err << "zkt-host: --app takes four characters, e.g. FXTC\n";
                return false;
            }
            settings.host.applID = FourCC(v[0], v[1], v[2], v[3]);
        } else if (a == "--wrapper") {
            if (!value(v))
                return false;
            if (!ParseHostWrapper(v, settings.wrapper)) {
                err << "zkt-host: --wrapper takes fcp or avx\n";
                return false;
            }
        } else if (a == "--without-suite") {
            if (!value(v))
                return false;
            if (v == "basic") {
                settings.host.withheld = WithheldSuite::kBasic;
            } else if (v == "param-utils") {
                settings.host.withheld = WithheldSuite::kParamUtils;
            } else {
                err << "zkt-host: --without-suite takes basic or param-utils\n";
                return false;
            }
        } else if (a == "--interface-version") {
            if (!value(v))
                return false;
            if (!ParseInterfaceVersion(v, settings.host)) {
                err << "zkt-host: --interface-version takes MAJOR.MINOR, e.g. 13.0\n";
                return false;
            }
        } else if (a == "-h" || a == "--help") {
            settings.words.assign(1, "help");
            return true;
        } else if (a == "--version") {
            settings.words.assign(1, "version");
            return true;
        } else if (a.size() > 1 && a[0] == '-' && !settings.words.empty() &&
                   (settings.words[0] == "render" || settings.words[0] == "event" ||
                    settings.words[0] == "params" || settings.words[0] == "dialog")) {
            settings.words.push_back(a); // the command's own options
        } else if (a.size() > 1 && a[0] == '-') {
            err << "zkt-host: unknown option " << a
                << DidYouMean(a, {"--json", "--plugins", "--app", "--wrapper", "--without-suite",
                                  "--interface-version", "--help", "--version"})
                << "\n";
            return false;
        } else {
            settings.words.push_back(a);
        }
    }
    if (settings.pluginDir.empty())
        settings.pluginDir = DefaultPluginDir();
    return true;
}

std::string DisplayName(const std::string& path, const std::optional<PiplInfo>& pipl) {
    if (pipl && !pipl->name.empty())
        return pipl->name;
    return fs::path(path).stem().string();
}

// A file path, or the plug-in of the folder whose name or file matches.
std::string FindEffect(const std::string& effect, const std::string& folder) {
    std::error_code error;
    if (fs::is_regular_file(effect, error))
        return effect;
    const std::string wanted = LowerText(effect);
    for (const std::string& file : ListPluginFiles(folder)) {
        // The file's name as list prints it, with or without its extension.
        const std::string base = LowerText(fs::path(file).filename().string());
        const std::string stem = LowerText(fs::path(file).stem().string());
        const std::optional<PiplInfo> pipl = ReadPluginPipl(file);
        if ((pipl && LowerText(pipl->name) == wanted) || stem == wanted || base == wanted ||
            stem == "zkt " + wanted)
            return file;
    }
    return std::string();
}

// An effect the folder does not hold, with the names nearest the one given.
void NoEffect(const std::string& effect, const std::string& folder, std::ostream& err) {
    std::vector<std::string> names;
    for (const std::string& file : ListPluginFiles(folder)) {
        const std::optional<PiplInfo> pipl = ReadPluginPipl(file);
        if (pipl && !pipl->name.empty())
            names.push_back(pipl->name);
        names.push_back(fs::path(file).filename().string());
    }
    std::string nearest = DidYouMean(effect, names);
    // "Glwo" for "ZKT Glow": the suite's prefix left off.
    if (nearest.empty())
        nearest = DidYouMean("ZKT " + effect, names);
    err << "zkt-host: no effect " << effect << " in " << folder << nearest << "\n";
}

// A plug-in that declared nothing before failing has no parameters to show.
void ReportParamsSetupFailure(const std::string& effect, const EffectInstance& instance, PF_Err e,
                              std::ostream& err) {
    const std::string message = instance.ReturnMessage();
    if (instance.Params().Count() <= 1)
        err << "zkt-host: " << effect << " declares no parameters (its parameter set-up answered "
            << e << ")";
    else
        err << "zkt-host: parameter set-up failed with status " << e;
    if (!message.empty())
        err << ": " << message;
    err << "\n";
}

int List(const Settings& settings, std::ostream& out, std::ostream& err) {
    const std::string folder = settings.words.size() > 1 ? settings.words[1] : settings.pluginDir;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        err << "zkt-host: no plug-in folder " << folder << "\n";
        return 1;
    }
    const std::vector<std::string> files = ListPluginFiles(folder);
    if (settings.json)
        out << "[";
    bool first = true;
    for (const std::string& file : files) {
        const std::optional<PiplInfo> pipl = ReadPluginPipl(file);
        const std::string name = DisplayName(file, pipl);
        const std::string category = pipl ? pipl->category : std::string();
        const std::string base = fs::path(file).filename().string();
        if (settings.json) {
            out << (first ? "" : ", ") << "{\"name\": " << JsonString(name)
                << ", \"category\": " << JsonString(category) << ", \"file\": " << JsonString(base);
            if (pipl)
                out << ", \"version\": " << JsonString(VersionText(pipl->version))
                    << ", \"match_name\": " << JsonString(pipl->matchName);
            out << "}";
        } else {
            out << name << "\t" << (category.empty() ? "-" : category) << "\t" << base << "\n";
        }
        first = false;
    }
    if (settings.json)
        out << "]\n";
    return 0;
}

// Finds and loads the effect the command names, under the host wrapper
// asked for, and runs body(file, module, instance) between GLOBAL_SETUP and
// GLOBAL_SETDOWN; answers the status to exit with.
template <class Body> int WithEffect(const Settings& settings, std::ostream& err, Body body) {
    if (settings.words.size() < 2) {
        err << "zkt-host: " << settings.words[0] << " needs an effect\n" << kUsage;
        return 2;
    }
    const std::string file = FindEffect(settings.words[1], settings.pluginDir);
    if (file.empty()) {
        NoEffect(settings.words[1], settings.pluginDir, err);
        return 2;
    }
    PluginModule module(file);
    if (!module.Loaded()) {
        err << "zkt-host: " << module.Error() << "\n";
        return 1;
    }
    if (!UnderWrapper(settings, file, err))
        return 1;
    EffectInstance instance(module.Entry(), settings.host);
    if (PF_Err e = instance.Send(PF_Cmd_GLOBAL_SETUP)) {
        err << "zkt-host: global set-up failed (" << e << ") " << instance.ReturnMessage() << "\n";
        return 1;
    }
    const int code = body(file, module, instance);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return code;
}

int Params(const Settings& settings, std::ostream& out, std::ostream& err) {
    std::vector<std::string> sets;
    for (size_t i = 2; i < settings.words.size(); ++i) {
        if (settings.words[i] != "--set" || i + 1 >= settings.words.size()) {
            err << "zkt-host: params takes EFFECT [--set NAME=VALUE]..., not " << settings.words[i]
                << "\n";
            return 2;
        }
        sets.push_back(settings.words[++i]);
    }
    return WithEffect(
        settings, err,
        [&](const std::string& file, const PluginModule& module, EffectInstance& instance) {
            PF_Err e = instance.Send(PF_Cmd_PARAMS_SETUP);
            if (e != 0) {
                ReportParamsSetupFailure(DisplayName(file, module.Pipl()), instance, e, err);
                return 1;
            }
            // With --sets the parameters show as supervision leaves them.
            int code = 0;
            if (!sets.empty()) {
                if ((e = instance.Send(PF_Cmd_SEQUENCE_SETUP))) {
                    err << "zkt-host: set-up failed with status " << e << "\n";
                    code = 1;
                } else if (!ApplyParamSettings(instance, sets, err, e)) {
                    code = 2;
                } else if (e) {
                    err << "zkt-host: parameter change failed with status " << e << "\n";
                    code = 1;
                }
            }
            if (code == 0) {
                const std::vector<ParamReport> params = ReportParams(instance.Params());
                out << (settings.json ? ParamsJson(file, module.Pipl(), params)
                                      : ParamsText(file, module.Pipl(), params));
            }
            if (!sets.empty())
                instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
            return code;
        });
}

int About(const Settings& settings, std::ostream& out, std::ostream& err) {
    return WithEffect(
        settings, err, [&](const std::string&, const PluginModule&, EffectInstance& instance) {
            if (PF_Err e = instance.Send(PF_Cmd_ABOUT)) {
                err << "zkt-host: about failed (" << e << ") " << instance.ReturnMessage() << "\n";
                return 1;
            }
            out << instance.ReturnMessage() << "\n";
            return 0;
        });
}

// A frame's file name: "####" or "%04d" become the frame number.
std::string FramePath(const std::string& pattern, int32_t frame) {
    char number[32];
    const size_t hashes = pattern.find('#');
    if (hashes != std::string::npos) {
        size_t end = hashes;
        while (end < pattern.size() && pattern[end] == '#')
            ++end;
        std::snprintf(number, sizeof number, "%0*d", int(end - hashes), frame);
        return pattern.substr(0, hashes) + number + pattern.substr(end);
    }
    const size_t percent = pattern.find('%');
    if (percent != std::string::npos && percent + 1 < pattern.size()) {
        size_t end = percent + 1;
        while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])))
            ++end;
        if (end < pattern.size() && pattern[end] == 'd') {
            const std::string format = pattern.substr(percent, end - percent + 1);
            std::snprintf(number, sizeof number, format.c_str(), frame);
            return pattern.substr(0, percent) + number + pattern.substr(end + 1);
        }
    }
    return pattern;
}

bool IsSequence(const std::string& pattern) {
    return FramePath(pattern, 0) != pattern;
}

// The numbers of a sequence's files, from its folder, in order; none when
// the pattern is no sequence, numbers folders or names no file.
std::vector<int32_t> SequenceNumbers(const std::string& pattern) {
    std::vector<int32_t> numbers;
    if (!IsSequence(pattern))
        return numbers;
    const fs::path zero = FramePath(pattern, 0);
    if (zero.parent_path() != fs::path(FramePath(pattern, 1)).parent_path())
        return numbers;
    const std::string name = fs::path(pattern).filename().string();
    size_t at = name.find('#');
    if (at == std::string::npos)
        at = name.find('%');
    const std::string zeroName = zero.filename().string();
    if (at == std::string::npos || at > zeroName.size())
        return numbers;
    const std::string prefix = name.substr(0, at);
    size_t digits = at;
    while (digits < zeroName.size() && std::isdigit(static_cast<unsigned char>(zeroName[digits])))
        ++digits;
    const std::string suffix = zeroName.substr(digits);
    std::error_code ec;
    const fs::path folder = zero.parent_path().empty() ? fs::path(".") : zero.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= prefix.size() + suffix.size() || file.rfind(prefix, 0) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string number =
            file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        if (number.size() > 9 || !std::all_of(number.begin(), number.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; }))
            continue;
        const int32_t n = std::stoi(number);
        // The pattern's own padding: "0012" is no frame of "%d".
        if (fs::path(FramePath(name, n)).filename() != file)
            continue;
        numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The numbers of a sequence's first and last files.
std::optional<std::pair<int32_t, int32_t>> SequenceSpan(const std::string& pattern) {
    const std::vector<int32_t> numbers = SequenceNumbers(pattern);
    if (numbers.empty())
        return std::nullopt;
    return std::make_pair(numbers.front(), numbers.back());
}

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

// A positive integer, all of the text.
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
            err << "zkt-host: --downsample takes N or N,M (whole numbers from 1), not " << value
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
            err << "zkt-host: --aspect takes NUM/DEN (whole numbers from 1), not " << value << "\n";
            return false;
        }
        host.pixelAspect = {num, uint32_t(den)};
    } else if (option == "--local-time-step") {
        int32_t units = 0;
        if (!ParsePositive(value, units)) {
            err << "zkt-host: " << option << " takes a whole number from 1, not " << value << "\n";
            return false;
        }
        host.localTimeStep = units;
    } else if (option == "--time-scale" || option == "--time-step") {
        int32_t units = 0;
        if (!ParsePositive(value, units)) {
            err << "zkt-host: " << option << " takes a whole number from 1, not " << value << "\n";
            return false;
        }
        if (option == "--time-scale")
            host.timeScale = uint32_t(units);
        else
            host.timeStep = units;
    } else {
        return false;
    }
    return true;
}

// Frames of a PNG file (one for every time) or of a sequence, read once
// while they are in use. A sequence's frames can be read ahead on threads
// of their own while the effect renders. A frame that cannot be had keeps
// its reason until the render that asked for it says it.
class FrameSource {
public:
    explicit FrameSource(std::string pattern, std::string sizeOwner = "the clip's frames")
        : fPattern(std::move(pattern)), fSizeOwner(std::move(sizeOwner)) {}
    // Null when the frame cannot be had: Problem(frame) then says why.
    PngFrame* Load(int32_t frame) {
        const int32_t key = Key(frame);
        fUsed.insert(key);
        auto it = fImages.find(key);
        if (it != fImages.end())
            return it->second.image.get();
        auto ahead = fAhead.find(key);
        Read read = ahead != fAhead.end() ? ahead->second.get() : ReadFrame(frame, false);
        if (ahead != fAhead.end())
            fAhead.erase(ahead);
        return fImages.emplace(key, std::move(read)).first->second.image.get();
    }
    // Why the frame loaded gave no image: "no file ..." (Missing), the
    // reader's reason, or a size other than the frames'; empty otherwise.
    const std::string& Problem(int32_t frame) const {
        static const std::string none;
        auto it = fImages.find(Key(frame));
        return it == fImages.end() ? none : it->second.problem;
    }
    bool Missing(int32_t frame) const {
        auto it = fImages.find(Key(frame));
        return it != fImages.end() && it->second.missing;
    }
    // Every frame has this size; a file of another size gives no image.
    void SetSize(int32_t width, int32_t height) {
        fWidth = width;
        fHeight = height;
        for (auto& [key, read] : fImages)
            if (read.image && !FitsSize(*read.image, FramePath(fPattern, key), read.problem))
                read.image.reset();
    }
    // Starts reading the frames a sequence has not read yet, made ready at
    // the depth asked.
    void ReadAhead(const std::set<int32_t>& frames, bool deep) {
        if (!IsSequence(fPattern))
            return;
        for (int32_t frame : frames)
            if (!fImages.count(frame) && !fAhead.count(frame))
                fAhead.emplace(frame, std::async(std::launch::async, [this, frame, deep] {
                                   return ReadFrame(frame, deep);
                               }));
    }
    // The frames loaded since the last call; a sequence lets the others go
    // (read again when asked for), so that it keeps only what the effect
    // is using.
    std::set<int32_t> Release() {
        for (auto it = fImages.begin(); IsSequence(fPattern) && it != fImages.end();)
            it = it->second.image && !fUsed.count(it->first) ? fImages.erase(it) : std::next(it);
        return std::exchange(fUsed, {});
    }

private:
    struct Read {
        std::unique_ptr<PngFrame> image;
        std::string problem;
        bool missing = false;
    };
    int32_t Key(int32_t frame) const { return IsSequence(fPattern) ? frame : 0; }
    bool FitsSize(const PngFrame& image, const std::string& path, std::string& problem) const {
        if (fWidth <= 0 || (image.Width() == fWidth && image.Height() == fHeight))
            return true;
        problem = path + " is " + std::to_string(image.Width()) + "x" +
                  std::to_string(image.Height()) + ", " + fSizeOwner + " are " +
                  std::to_string(fWidth) + "x" + std::to_string(fHeight);
        return false;
    }
    // Touches nothing of the source but its pattern and size: it runs on
    // other threads, started after the size is set.
    Read ReadFrame(int32_t frame, bool deep) const {
        Read read;
        std::error_code ec;
        const std::string path = FramePath(fPattern, frame);
        if (IsSequence(fPattern) && !fs::exists(path, ec)) {
            read.problem = "no file " + path;
            read.missing = true;
            return read;
        }
        read.image = std::make_unique<PngFrame>();
        if (!read.image->Read(path, read.problem) || !FitsSize(*read.image, path, read.problem))
            read.image.reset();
        else if (IsSequence(fPattern))
            read.image->World(deep);
        return read;
    }

    std::string fPattern;
    std::string fSizeOwner;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::map<int32_t, Read> fImages;
    std::map<int32_t, std::future<Read>> fAhead;
    std::set<int32_t> fUsed;
};

// Whether a frame of the run would be written over the input or a layer's
// file (the same file by any name, a link too), said before anything is.
bool OverwritesAFileRead(const std::string& output, int64_t first, int64_t last,
                         const std::string& input,
                         const std::vector<std::pair<std::string, std::string>>& layers,
                         std::ostream& err) {
    struct Read {
        std::string path;
        std::string what;
    };
    std::map<std::pair<dev_t, ino_t>, Read> read;
    auto note = [&read](const std::string& pattern, const std::string& what) {
        std::vector<std::string> paths;
        if (IsSequence(pattern))
            for (int32_t n : SequenceNumbers(pattern))
                paths.push_back(FramePath(pattern, n));
        else
            paths.push_back(pattern);
        for (const std::string& path : paths) {
            struct stat file = {};
            if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode))
                read.emplace(std::make_pair(file.st_dev, file.st_ino), Read{path, what});
        }
    };
    note(input, IsSequence(input) ? "the input sequence's file" : "the input file");
    for (const auto& [name, pattern] : layers)
        note(pattern, "layer " + name + "'s file");
    // One output file when the output is no sequence.
    const int64_t end = IsSequence(output) ? last : first;
    for (int64_t frame = first; frame <= end; ++frame) {
        const std::string path = FramePath(output, int32_t(frame));
        struct stat file = {};
        if (::stat(path.c_str(), &file) != 0)
            continue;
        auto it = read.find(std::make_pair(file.st_dev, file.st_ino));
        if (it == read.end())
            continue;
        err << "zkt-host: -o " << path << " is " << it->second.what << " " << it->second.path
            << "; nothing is written\n";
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

// A render's stderr: a message first ends the progress line, so that it
// never runs into "rendered frame 2 of 5".
class MessageBuf : public std::streambuf {
public:
    explicit MessageBuf(std::ostream& to) : fTo(to) {}
    void Progress(const std::string& line) {
        fTo << "\r" << line << std::flush;
        fOpen = true;
    }
    void EndProgress() {
        if (fOpen)
            fTo << "\n" << std::flush;
        fOpen = false;
    }

protected:
    int overflow(int c) override {
        if (c == traits_type::eof())
            return 0;
        EndProgress();
        fTo.put(char(c));
        return fTo ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        EndProgress();
        fTo.write(text, n);
        return fTo ? n : 0;
    }
    int sync() override {
        fTo.flush();
        return 0;
    }

private:
    std::ostream& fTo;
    bool fOpen = false;
};

// The alerts an effect raises while it renders, kept for the render loop
// and then told in zkt-host's own lines (after the progress line): a stop
// alert means the frame has no picture, unless the effect went on without
// what failed (a fallback), which is a warning. Under Avid's wrapper the
// effect's messages to the host come as alerts too: they stand for the
// return message, except those marked as warnings (the warning icon), which
// are told as the frame's warnings and are never a failure's reason. They
// may come from the effect's worker threads.
struct AlertLog {
    // What a stretch of the render raised that is not yet told: its error
    // alerts and its messages to the host, each joined by "; ".
    struct Heard {
        std::string error;
        std::string message;
        void Add(const Heard& more) {
            Join(error, more.error);
            Join(message, more.message);
        }
        static void Join(std::string& to, const std::string& text) {
            if (!text.empty() && to.find(text) == std::string::npos)
                to += (to.empty() ? "" : "; ") + text;
        }
    };
    std::mutex lock;
    std::vector<std::tuple<std::string, std::string, uint32_t>> alerts;
    ZktAlertSink previous = nullptr;
    void* previousContext = nullptr;
    static void Collect(const char* caption, const char* text, uint32_t flags, void* context) {
        AlertLog* log = static_cast<AlertLog*>(context);
        std::lock_guard<std::mutex> hold(log->lock);
        log->alerts.emplace_back(caption, text, flags);
    }
    AlertLog() {
        zkt_alert_get_sink(&previous, &previousContext);
        zkt_alert_set_sink(Collect, this);
    }
    ~AlertLog() { zkt_alert_set_sink(previous, previousContext); }
    // Takes what came since the last call: a fallback or a message marked
    // as a warning is told as a warning of the frame named, other boxes (no
    // error of the effect's) go on to the sink as before; errors and
    // messages are answered, for the frame's one line.
    Heard Take(MessageBuf& messages, std::ostream& err, const std::string& frameName) {
        std::vector<std::tuple<std::string, std::string, uint32_t>> shown;
        {
            std::lock_guard<std::mutex> hold(lock);
            shown.swap(alerts);
        }
        Heard heard;
        std::set<std::string> warned;
        for (const auto& [caption, text, flags] : shown) {
            messages.EndProgress();
            const std::string words = text.empty() ? caption : text;
            if (flags & kZktAlertFallback) {
                err << "zkt-host: " << frameName << "warning: " << words
                    << " (the effect went on without it)\n";
            } else if ((flags & kZktAlertHostMessage) && (flags & kZktAlertIconWarning)) {
                // Once a frame, though each field's call warns.
                if (warned.insert(words).second)
                    err << "zkt-host: " << frameName << "warning: " << words << "\n";
            } else if (flags & kZktAlertHostMessage)
                Heard::Join(heard.message, words);
            else if (flags & kZktAlertIconStop)
                Heard::Join(heard.error, words);
            else
                previous(caption.c_str(), text.c_str(), flags, previousContext);
        }
        return heard;
    }
    // Tells all that came where no frame's line takes it.
    void Say(MessageBuf& messages, std::ostream& err, const std::string& frameName) {
        const Heard heard = Take(messages, err, frameName);
        if (!heard.message.empty())
            err << "zkt-host: " << frameName << heard.message << "\n";
        if (!heard.error.empty())
            err << "zkt-host: " << frameName << "the effect reported an error (" << heard.error
                << ")\n";
    }
};

int Render(const Settings& settings, std::ostream& out, std::ostream& rawErr) {
    MessageBuf messages(rawErr);
    std::ostream err(&messages);
    std::string input, output, frames, duration, time;
    bool logCheckouts = false, localStepGiven = false, timeGiven = false;
    std::string flattenAt, abortAfter;
    int bpc = 0; // unless told: the input's depth
    std::vector<std::string> sets;
    std::vector<std::string> masks;
    std::vector<std::pair<std::string, std::string>> layers;
    HostOptions host = settings.host;
    const std::vector<std::string>& w = settings.words;
    if (w.size() < 2) {
        err << "zkt-host: render needs an effect\n" << kUsage;
        return 2;
    }
    for (size_t i = 2; i < w.size(); ++i) {
        auto next = [&](std::string& v) {
            if (i + 1 >= w.size()) {
                err << "zkt-host: " << w[i] << " needs a value\n";
                return false;
            }
            v = w[++i];
            return true;
        };
        std::string v;
        if (w[i] == "-i") {
            if (!next(input))
                return 2;
        } else if (w[i] == "-o") {
            if (!next(output))
                return 2;
        } else if (w[i] == "--frames") {
            if (!next(frames))
                return 2;
        } else if (w[i] == "--duration") {
            if (!next(duration))
                return 2;
        } else if (w[i] == "--time") {
            if (!next(time))
                return 2;
            timeGiven = true;
        } else if (w[i] == "--flatten-at") {
            if (!next(flattenAt))
                return 2;
        } else if (w[i] == "--abort-after") {
            if (!next(abortAfter))
                return 2;
        } else if (w[i] == "--log-checkouts") {
            logCheckouts = true;
        } else if (w[i] == "--set") {
            if (!next(v))
                return 2;
            sets.push_back(v);
        } else if (w[i] == "--mask") {
            if (!next(v))
                return 2;
            masks.push_back(v);
        } else if (w[i] == "--bpc") {
            if (!next(v))
                return 2;
            if (v != "8" && v != "16") {
                err << "zkt-host: --bpc takes 8 or 16\n";
                return 2;
            }
            bpc = std::stoi(v);
        } else if (w[i] == "--layer") {
            if (!next(v))
                return 2;
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
                err << "zkt-host: --layer takes NAME=IN, not " << v << "\n";
                return 2;
            }
            layers.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (w[i] == "--downsample" || w[i] == "--fields" || w[i] == "--quality" ||
                   w[i] == "--aspect" || w[i] == "--time-scale" || w[i] == "--time-step" ||
                   w[i] == "--local-time-step") {
            const std::string option = w[i];
            if (!next(v) || !ParseHostOption(option, v, host, err))
                return 2;
            localStepGiven = localStepGiven || option == "--local-time-step";
        } else {
            err << "zkt-host: unknown render argument " << w[i] << DidYouMean(w[i], kRenderOptions)
                << "\n";
            return 2;
        }
    }
    if (input.empty() || output.empty()) {
        err << "zkt-host: render needs -i IN and -o OUT\n";
        return 2;
    }
    int64_t first = 0, last = 0;
    std::string error;
    if (!frames.empty() && !ParseFrameRange(frames, first, last, error)) {
        err << "zkt-host: " << error << "\n";
        return 2;
    }
    // A sequence's clip starts at its first file and ends at its last:
    // frames are numbered as its files, and its first file is at time 0.
    const auto span = SequenceSpan(input);
    const int64_t firstFrame = span ? span->first : 0;
    if (frames.empty())
        first = last = firstFrame;
    // Whole numbers from 0, digits only, as a single frame is given.
    int64_t flattenFrame = -1, abortReports = -1;
    for (auto [option, text, value] : {std::tuple<const char*, const std::string*, int64_t*>{
                                           "--flatten-at", &flattenAt, &flattenFrame},
                                       {"--abort-after", &abortAfter, &abortReports}}) {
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
    const int32_t timeStep = host.timeStep > 0 ? host.timeStep : 1;
    // Each field takes half a frame's step, in whole time units.
    if ((host.field == PF_Field_UPPER || host.field == PF_Field_LOWER) && timeStep % 2 != 0) {
        err << "zkt-host: --fields needs an even --time-step (a field takes half of it), not "
            << timeStep << "\n";
        return 2;
    }
    // One frame at a host time of its own: the frame it falls in names the
    // input's file and ends the clip by default.
    int32_t hostTime = 0;
    const bool atTime = timeGiven;
    if (atTime) {
        if (!frames.empty()) {
            err << "zkt-host: --time and --frames exclude each other\n";
            return 2;
        }
        if (!ParseHostTime(time, hostTime)) {
            err << "zkt-host: --time takes a whole number of time units (32 bits), not " << time
                << "\n";
            return 2;
        }
        first = last = int64_t(std::floor(double(hostTime) / double(timeStep))) + firstFrame;
    }
    int32_t firstTime = 0;
    if (last - firstFrame > LastFrameInHostTime(timeStep) ||
        !FrameTime(first - firstFrame, timeStep, firstTime)) {
        err << "zkt-host: frame "
            << (last - firstFrame > LastFrameInHostTime(timeStep) ? last : first)
            << " lies beyond the host's 32-bit time; frames go up to "
            << LastFrameInHostTime(timeStep) + firstFrame << "\n";
        return 2;
    }
    // Unless told, the clip is the sequence's, or it runs to the end of the
    // last frame rendered.
    const int64_t clipFrames =
        span ? int64_t(span->second) - span->first + 1 : std::max<int64_t>(last + 1, 1);
    int32_t totalTime =
        int32_t(std::min<int64_t>(clipFrames * timeStep, std::numeric_limits<int32_t>::max()));
    if (!duration.empty() && !ParseDuration(duration, timeStep, totalTime, error)) {
        err << "zkt-host: " << error << "\n";
        return 2;
    }
    if (last > first && !IsSequence(output)) {
        err << "zkt-host: several frames need an output pattern (#### or %04d)\n";
        return 2;
    }
    // A folder is no frame, for reading or for writing.
    auto isFolder = [&](const char* option, const std::string& pattern) {
        std::error_code ec;
        if (!fs::is_directory(FramePath(pattern, int32_t(first)), ec) && pattern.back() != '/')
            return false;
        err << "zkt-host: " << option << " " << pattern
            << " is a folder; give a PNG file or a #### / %04d pattern\n";
        return true;
    };
    if (isFolder("-i", input) || isFolder("-o", output))
        return 2;
    // Frames are written as PNG only: another name would hide what is in it.
    if (LowerText(fs::path(output).extension().string()) != ".png") {
        err << "zkt-host: -o " << output << ": only PNG is written; give a name ending in .png\n";
        return 2;
    }
    if (OverwritesAFileRead(output, first, last, input, layers, err))
        return 2;
    const std::string file = FindEffect(w[1], settings.pluginDir);
    if (file.empty()) {
        NoEffect(w[1], settings.pluginDir, err);
        return 2;
    }
    // A 16-bit plug-in finds its 8-bit twin beside itself, or below the
    // library folder when the user has set one.
    PluginModule module(file);
    if (!module.Loaded()) {
        err << "zkt-host: " << module.Error() << "\n";
        return 1;
    }
    if (!UnderWrapper(settings, file, err))
        return 1;
    const std::string effectName = DisplayName(file, module.Pipl());
    // The input: one frame for every time, or one file per frame.
    FrameSource inputFrames(input);
    auto load = [&](int32_t frame) { return inputFrames.Load(frame); };
    auto inSequence = [&](int32_t frame) {
        return !span || (frame >= span->first && frame <= span->second);
    };
    // What the effect met reading a file of the input or of a layer.
    auto readsFrame = [&](int32_t frame, const std::string& layer, const std::string& problem) {
        return effectName + " reads frame " + std::to_string(frame) +
               (layer.empty() ? std::string() : " of layer " + layer) + ": " + problem;
    };
    // A frame's own input (file), named with the frame when it cannot be
    // had; a file outside the sequence says the range the files give.
    auto noInput = [&](int64_t frame, int32_t file) {
        const std::string path = FramePath(input, file);
        std::error_code ec;
        err << "zkt-host: frame " << frame << ": ";
        if (fs::exists(path, ec))
            err << readsFrame(file, std::string(), inputFrames.Problem(file));
        else
            err << "no input image " << path;
        if (!inSequence(file))
            err << "; the sequence runs " << span->first << "-" << span->second;
        err << "\n";
    };
    // The sequence's first file sizes the clip, whatever the frames asked.
    const int32_t sizeFrame = span ? span->first : int32_t(first);
    PngFrame* firstImage = load(sizeFrame);
    if (!firstImage) {
        if (sizeFrame == first)
            noInput(first, sizeFrame);
        else
            err << "zkt-host: " << inputFrames.Problem(sizeFrame)
                << "; the sequence's first file sizes the clip\n";
        return 1;
    }
    inputFrames.SetSize(firstImage->Width(), firstImage->Height());
    // The first frame reads ahead from what it uses, not from this.
    inputFrames.Release();
    // Unless told, the input's depth, or 8 bits where the effect has no
    // 16-bit form.
    if (bpc == 0)
        bpc = firstImage->Bits() == 16 && module.Pipl() &&
                      (module.Pipl()->globalFlags & PF_OutFlag_DEEP_COLOR_AWARE)
                  ? 16
                  : 8;
    HostOptions options = host;
    options.width = firstImage->Width();
    options.height = firstImage->Height();
    options.deep = bpc == 16;
    options.timeStep = timeStep;
    if (!localStepGiven)
        options.localTimeStep = timeStep;
    options.duration = totalTime;
    options.firstFrame = int32_t(firstFrame);
    options.wrapper = settings.wrapper;
    EffectInstance instance(module.Entry(), options);
    // Layers have pixels only in the clip, from time 0 to its total time,
    // and at the frame being rendered (a render past the clip's end still
    // shows its layers).
    const int32_t localStep = options.localTimeStep, clipStart = options.firstFrame;
    auto inClip = [localStep, totalTime, clipStart, &instance](int32_t frame) {
        return (frame >= clipStart &&
                (int64_t(frame) - clipStart) * localStep < int64_t(totalTime)) ||
               frame == instance.FrameAt(instance.CurrentTime());
    };
    // What the frame being rendered could not read of the frames it checked
    // out: the frame fails with it, even where the effect went on without.
    std::vector<std::string> unread;
    auto unreadable = [&](int32_t frame, const std::string& layer, const std::string& problem) {
        std::string line = readsFrame(frame, layer, problem);
        if (std::find(unread.begin(), unread.end(), line) == unread.end())
            unread.push_back(std::move(line));
    };
    instance.SetLayerSource(0, [&](int32_t frame, bool deep) -> const PF_LayerDef* {
        if (!inClip(frame))
            return nullptr;
        PngFrame* image = load(frame);
        // Past the sequence's files the clip has no pixels, which is no
        // error, unless --duration declares a clip that has that frame.
        if (!image && (!inputFrames.Missing(frame) || inSequence(frame) || !duration.empty()))
            unreadable(frame, std::string(), inputFrames.Problem(frame));
        return image ? image->World(deep) : nullptr;
    });
    ClearUserAbort();
    std::optional<StopSignals> stopSignals;
    stopSignals.emplace();
    AlertLog alerts;
    int code = 0;
    int64_t current = -1; // the frame being rendered
    auto frameName = [&]() {
        return current >= 0 ? "frame " + std::to_string(current) + ": " : std::string();
    };
    int64_t written = 0; // the run's first frames, in order
    // The last frame is written on a thread of its own while the next
    // renders: one write at a time, in frame order. A frame counts as
    // written once its file is whole.
    struct Write {
        std::future<std::string> error;
        PF_LayerDef world = {};
        int64_t frame = -1;
    } writing;
    // Any message of the run comes after the last frame's write is told.
    // False when that write failed: the run stops at its frame, and what
    // the frame after it met is not told.
    auto finishWrite = [&]() {
        if (!writing.error.valid())
            return true;
        const std::string error = writing.error.get();
        HostUtilities().dispose_world(nullptr, &writing.world);
        if (!error.empty()) {
            err << "zkt-host: frame " << writing.frame << ": " << error << "\n";
            code = 1;
            return false;
        }
        ++written;
        if (last > first)
            messages.Progress("zkt-host: rendered frame " +
                              std::to_string(writing.frame - first + 1) + " of " +
                              std::to_string(last - first + 1));
        return true;
    };
    // The frames it could not read are the cause of a frame's failure.
    auto sayUnread = [&]() {
        for (const std::string& line : unread)
            err << "zkt-host: " << frameName() << line << "\n";
        return !unread.empty();
    };
    auto fail = [&](const char* what, PF_Err e, AlertLog::Heard heard = {}) {
        const bool wroteLast = finishWrite();
        heard.Add(alerts.Take(messages, err, frameName()));
        code = 1;
        if (!wroteLast || sayUnread())
            return;
        err << "zkt-host: " << frameName() << what << " failed with status " << e;
        // Under Avid's wrapper the effect's words come as an alert.
        const std::string message =
            heard.message.empty() ? instance.ReturnMessage() : heard.message;
        if (!message.empty())
            err << ": " << message;
        if (!heard.error.empty())
            err << " (the effect reported an error: " << heard.error << ")";
        err << "\n";
    };
    auto warn = [&]() {
        if (instance.LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE)
            err << "zkt-host: " << instance.ReturnMessage() << "\n";
    };
    PF_Err e = instance.Send(PF_Cmd_GLOBAL_SETUP);
    if (e) {
        fail("global set-up", e);
        return code;
    }
    if ((e = instance.Send(PF_Cmd_PARAMS_SETUP))) {
        ReportParamsSetupFailure(DisplayName(file, module.Pipl()), instance, e, err);
        code = 1;
    } else if ((e = instance.Send(PF_Cmd_SEQUENCE_SETUP))) {
        fail("set-up", e);
    }
    // Layer parameters by name: each shows its own frames.
    struct LayerFrames {
        std::string name;
        std::string pattern;
        std::optional<std::pair<int32_t, int32_t>> span; // a sequence's files
        std::unique_ptr<FrameSource> frames;
        // Between the sequence's first and last file (a PNG: everywhere).
        bool Covers(int32_t frame) const {
            return !span || (frame >= span->first && frame <= span->second);
        }
    };
    std::vector<LayerFrames> layerFrames;
    layerFrames.reserve(layers.size()); // their sources point at them
    for (const auto& [name, pattern] : layers) {
        if (code)
            break;
        ParamTimeline& params = instance.Params();
        const int32_t index = FindParam(params, name, true);
        if (index < 0) {
            err << "zkt-host: the effect has no layer parameter " << name
                << DidYouMean(name, ParamNames(params, true)) << "\n";
            code = 2;
            break;
        }
        layerFrames.push_back(
            LayerFrames{name, pattern, SequenceSpan(pattern),
                        std::make_unique<FrameSource>(pattern, "the layer's frames")});
        const LayerFrames* layer = &layerFrames.back();
        FrameSource* frames = layer->frames.get();
        // A layer sequence's first file sizes its frames.
        const int32_t layerSizeFrame = layer->span ? layer->span->first : int32_t(first);
        const PngFrame* sizer = frames->Load(layerSizeFrame);
        if (!sizer) {
            err << "zkt-host: no image " << FramePath(pattern, layerSizeFrame) << " for " << name;
            if (!frames->Missing(layerSizeFrame))
                err << ": " << frames->Problem(layerSizeFrame);
            err << "\n";
            code = 1;
            break;
        }
        frames->SetSize(sizer->Width(), sizer->Height());
        frames->Release();
        // Before a sequence's first file or past its last the layer has no
        // pixels, which is no error; a file missing between them is one.
        instance.SetLayerSource(
            index, [layer, inClip, &unreadable](int32_t frame, bool deep) -> const PF_LayerDef* {
                if (!inClip(frame))
                    return nullptr;
                PngFrame* image = layer->frames->Load(frame);
                if (!image && (!layer->frames->Missing(frame) || layer->Covers(frame)))
                    unreadable(frame, layer->name, layer->frames->Problem(frame));
                return image ? image->World(deep) : nullptr;
            });
    }
    for (const std::string& assignment : masks) {
        if (code)
            break;
        if (!ApplyMask(instance, assignment, err))
            code = 2;
    }
    if (code == 0) {
        PF_Err change = 0;
        if (!ApplyParamSettings(instance, sets, err, change))
            code = 2;
        else if (change)
            fail("parameter change", change);
    }
    alerts.Say(messages, err, frameName());
    // An OpenGL effect that is switched off draws its "Filter Disabled"
    // card and succeeds: said once, and the run exits 3.
    bool drewDisabledCard = false;
    zkt_take_disabled_render(nullptr, 0, nullptr, 0);
    auto noteDisabledCard = [&](int64_t frame) {
        char reason[512];
        char remedy[1024];
        if (!zkt_take_disabled_render(reason, sizeof reason, remedy, sizeof remedy) ||
            drewDisabledCard)
            return;
        drewDisabledCard = true;
        // The message stream ends a progress line first.
        err << "zkt-host: " << DisplayName(file, module.Pipl())
            << " drew its \"Filter Disabled\" card (frame " << frame << "): " << reason
            << "; to render it, " << remedy << "\n";
    };
    if (abortReports >= 0)
        instance.AbortAfterProgress(int32_t(abortReports));
    bool cancelled = false;
    PF_Err cancelStatus = 0;
    // A layer's own file at the frame being rendered, which the frame
    // shows, named when it cannot be had.
    auto noLayerFile = [&](int64_t frame, int32_t at, const LayerFrames& layer) {
        err << "zkt-host: frame " << frame << ": ";
        if (layer.frames->Missing(at)) {
            err << "no file " << FramePath(layer.pattern, at) << " for layer " << layer.name;
            if (!layer.Covers(at))
                err << "; its sequence runs " << layer.span->first << "-" << layer.span->second;
        } else {
            err << readsFrame(at, layer.name, layer.frames->Problem(at));
        }
        err << "\n";
    };
    // The frames each source used for the last frame, read ahead one and two
    // frames on.
    std::vector<FrameSource*> sources = {&inputFrames};
    for (const LayerFrames& layer : layerFrames)
        sources.push_back(layer.frames.get());
    std::vector<std::set<int32_t>> used(sources.size());
    for (int64_t frame = first; code == 0 && frame <= last; ++frame) {
        // After a stop signal no frame is begun.
        if (CaughtStopSignal())
            break;
        current = frame;
        unread.clear();
        instance.SetCurrentTime(atTime ? hostTime : int32_t((frame - firstFrame) * timeStep));
        // The frame's own input (its file by the layers' step), named when
        // it cannot be had.
        const int32_t own = instance.FrameAt(instance.CurrentTime());
        if (!load(own)) {
            if (finishWrite())
                noInput(frame, own);
            code = 1;
            break;
        }
        for (const LayerFrames& layer : layerFrames)
            if (!layer.frames->Load(own)) {
                if (finishWrite())
                    noLayerFile(frame, own, layer);
                code = 1;
                break;
            }
        if (code)
            break;
        for (size_t k = 0; k < sources.size() && frame < last; ++k) {
            std::set<int32_t> ahead = {
                instance.FrameAt(int32_t((frame + 1 - firstFrame) * timeStep))};
            for (int32_t f : used[k])
                ahead.insert({f + 1, f + 2});
            sources[k]->ReadAhead(ahead, options.deep);
        }
        if (frame == flattenFrame) {
            if ((e = instance.Send(PF_Cmd_SEQUENCE_FLATTEN))) {
                fail("sequence flatten", e);
                break;
            }
            if ((e = instance.Send(PF_Cmd_SEQUENCE_RESETUP))) {
                fail("sequence re-set-up", e);
                break;
            }
        }
        instance.ClearCalls();
        if ((e = instance.Send(PF_Cmd_FRAME_SETUP))) {
            fail("frame set-up", e);
            break;
        }
        int32_t width =
            instance.LastOutData().width > 0 ? instance.LastOutData().width : options.width;
        int32_t height =
            instance.LastOutData().height > 0 ? instance.LastOutData().height : options.height;
        PF_LayerDef world = {};
        if ((e = HostUtilities().new_world(nullptr, width, height,
                                           bpc == 16 ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world))) {
            fail("new output world", e);
            break;
        }
        e = instance.RenderFrame(&world);
        // A failure's message comes with its status.
        if (!e)
            warn();
        // Under Avid's wrapper the effect's messages come as alerts: without
        // an error status they warn, as a return message does.
        const AlertLog::Heard heard = alerts.Take(messages, err, frameName());
        if (!e && !heard.message.empty())
            err << "zkt-host: " << heard.message << "\n";
        noteDisabledCard(frame);
        if (logCheckouts)
            LogCheckouts(instance, out);
        // A cancelled frame, an error status or an error alert: the frame
        // has no picture, and no file is written for it.
        if (instance.Cancelled()) {
            cancelled = true;
            cancelStatus = e;
        } else if (e || !unread.empty()) {
            fail("render", e, heard);
        } else if (!heard.error.empty()) {
            if (finishWrite())
                err << "zkt-host: frame " << frame << ": the effect reported an error ("
                    << heard.error << "); the frame is not written\n";
            code = 1;
        } else {
            if (finishWrite()) {
                writing.world = std::exchange(world, PF_LayerDef{});
                writing.frame = frame;
                writing.error =
                    std::async(std::launch::async, [path = FramePath(output, int32_t(frame)),
                                                    w = writing.world] {
                        std::string error;
                        return PngFrame::Write(path, w, error, UserAbortRequested) ? std::string()
                                                                                   : error;
                    });
            }
        }
        if (world.data)
            HostUtilities().dispose_world(nullptr, &world);
        if (cancelled)
            break;
        if (code == 0 && (e = instance.Send(PF_Cmd_FRAME_SETDOWN)))
            fail("frame set-down", e);
        for (size_t k = 0; k < sources.size(); ++k)
            used[k] = sources[k]->Release();
    }
    finishWrite();
    current = -1;
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    alerts.Say(messages, err, frameName());
    // The run is over: from here a signal ends the process as the system
    // does, and one caught before is told below.
    stopSignals.reset();
    // A cancel or a stop signal, whatever its moment (a render, a write,
    // between frames, after the last), ends with what is on disk: the
    // run's first frames up to the one the finishing option starts at,
    // each whole, and none from it on.
    if (const int signal = CaughtStopSignal(); cancelled || signal) {
        err << "zkt-host: "
            << (signal ? std::string("interrupted by ") + StopSignalName(signal) : "cancelled");
        if (cancelStatus)
            err << " (status " << cancelStatus << ")";
        if (written == 0)
            err << "; no frame written";
        else if (written == 1)
            err << "; frame " << first << " written, complete";
        else
            err << "; frames " << first << "-" << first + written - 1 << " written, each complete";
        const int64_t next = first + written;
        if (next <= last && atTime)
            err << "; to finish: --time " << hostTime;
        else if (next <= last)
            err << "; to finish: --frames " << next
                << (next < last ? "-" + std::to_string(last) : std::string());
        err << "\n";
        // A shell tool's answer to a signal: 128 + its number.
        code = signal ? 128 + signal : 1;
    }
    messages.EndProgress();
    return code == 0 && drewDisabledCard ? kExitDisabledCard : code;
}

// --maker-host, anywhere after the effect: the records carry the marker of
// the maker's own host.
void TakeMakerHostFlag(Settings& settings) {
    std::vector<std::string>& w = settings.words;
    for (size_t i = 2; i < w.size();) {
        if (w[i] == "--maker-host") {
            settings.host.makerHost = true;
            w.erase(w.begin() + ptrdiff_t(i));
        } else {
            // The values of --set and the like are no flags.
            i += w[i].rfind("--", 0) == 0 && i + 1 < w.size() ? 2 : 1;
        }
    }
}

} // namespace

int RunHostCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Settings settings;
    if (!ParseArgs(args, settings, err))
        return 2;
    // A wrapper holds for this command only.
    struct WrapperScope {
        ~WrapperScope() { ClearHostWrapper(); }
    } wrapperScope;
    if (settings.words.empty() || settings.words[0] == "help") {
        (settings.words.empty() ? err : out) << kUsage;
        return settings.words.empty() ? 2 : 0;
    }
    if (settings.words[0] == "version") {
        out << "zkt-host " << ZKT_HOST_VERSION << "\n";
        return 0;
    }
    if (std::string why; !SeedFreshSettings(why))
        err << "zkt-host: the OpenGL options cannot be added to the user options: " << why << "\n";
    const std::string& command = settings.words[0];
    if (command == "render" || command == "params" || command == "event")
        TakeMakerHostFlag(settings);
    if (command == "list")
        return List(settings, out, err);
    if (command == "params")
        return Params(settings, out, err);
    if (command == "render")
        return Render(settings, out, err);
    if (command == "about")
        return About(settings, out, err);
    if (command == "event" || command == "dialog") {
        const bool named = settings.words.size() > 1;
        const std::string file = named ? FindEffect(settings.words[1], settings.pluginDir) : "";
        if (named && file.empty()) {
            NoEffect(settings.words[1], settings.pluginDir, err);
            return 2;
        }
        if (command == "dialog")
            return RunDialogCommand(settings.words, file, settings.host, out, err);
        auto set = [&err](EffectInstance& instance, const std::string& assignment) {
            int32_t changed = -1;
            return ApplyParamSetting(instance, assignment, err, changed);
        };
        return RunEventCommand(settings.words, file, settings.host, set, out, err);
    }
    err << "zkt-host: unknown command " << command << "\n" << kUsage;
    return 2;
}

} // namespace zkthost
