#include "HostCommandLine.h"

#include "FreshSettings.h"

#include "CommandValues.h"
#include "EffectEvents.h"
#include "EffectFiles.h"
#include "EffectInstance.h"
#include "HostWrapper.h"
#include "LibraryFolder.h"
#include "NearNames.h"
#include "ParamReport.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "RenderCommand.h"

#include "zktport/ShownText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zkthost {

namespace {

namespace fs = std::filesystem;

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
    "  render ... --clip A-B  the clip is frames A to B, A at time 0, whatever files\n"
    "                       there are (a missing file a frame reads fails it); excludes\n"
    "                       --duration\n"
    "  render ... --time-scale N --time-step N  the host's time units per second and per\n"
    "                       frame (default 3000 and 100: 30 frames per second)\n"
    "  render ... --time T  render one frame at host time T (any 32-bit whole number, in\n"
    "                       time units)\n"
    "  render ... --local-time-step N  the layers' own time step (default the time step;\n"
    "                       twice it for field time)\n"
    "  render ... --log-checkouts  print every check-out and check-in: parameter, time,\n"
    "                       frame, pixels or none\n"
    "  render ... --flatten-at N  flatten the instance's sequence data and set it up again\n"
    "                       before frame N (as a host that saves the project)\n"
    "  render ... --abort-after N  the user cancels after N progress reports\n"
    "  render ... --preset FILE  load the preset FILE (.zkp) through the effect's header\n"
    "                       row before the first frame, as a user opens it; --sets\n"
    "                       apply after it\n"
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
    "  event ... --size WxH  the layer the instance runs on (default 320x240, each side\n"
    "                       1 to 30000): a preset keeps its points relative to it, so a\n"
    "                       look for a shot is made at the shot's size\n"
    "  dialog EFFECT [--reply dialog=ID[:toggle]]...\n"
    "                       the effect's options dialog, clicking the controls ID in\n"
    "                       order (toggle flips a check box first); prints the user\n"
    "                       options it changed\n";

struct Settings {
    std::string pluginDir;
    bool version = false;
    HostOptions host;
    HostWrapper wrapper = HostWrapper::kNone;
    bool json = false;
    std::vector<std::string> words;
};

std::string ExecutableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

// The plug-in folder: the option, else ZKT_PLUGIN_DIR, else the folder
// this program lies in. zkt-host's own program lies in its plug-in folder
// (zkt/ built, lib/zkt/ installed), whatever its name and whatever link
// leads to it; the working folder is never taken unasked. Empty when the
// program's own file cannot be read.
std::string DefaultPluginDir() {
    if (const char* env = std::getenv("ZKT_PLUGIN_DIR"); env && *env)
        return env;
    return ExecutableFolder();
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
    std::map<std::string, std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                err << "zkt-host: " << a << " needs a value\n";
                return false;
            }
            out = args[++i];
            return GivenOnce(given, a, out, err);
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
            // Read whole: --plugins after it names the folder it checks.
            settings.version = true;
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
    if (settings.version) {
        if (!settings.words.empty()) {
            err << "zkt-host: --version takes no argument, not " << settings.words[0] << "\n";
            return false;
        }
        settings.words.assign(1, "version");
    }
    if (settings.pluginDir.empty())
        settings.pluginDir = DefaultPluginDir();
    // Resolved as the command starts, where it takes every plug-in from.
    InstallFolder(settings.pluginDir);
    return true;
}

int List(const Settings& settings, std::ostream& out, std::ostream& err) {
    const std::string folder = settings.words.size() > 1 ? settings.words[1] : settings.pluginDir;
    const std::optional<std::vector<std::string>> files = CheckedPluginFiles(folder, err);
    if (!files)
        return 1;
    const std::string library = LibraryFolderSetting();
    if (settings.json)
        out << "[";
    bool first = true;
    int code = 0;
    std::vector<std::optional<PiplInfo>> pipls;
    for (const std::string& file : *files)
        pipls.push_back(ReadPluginPipl(file));
    for (size_t i = 0; i < files->size(); ++i) {
        const std::string& file = (*files)[i];
        if (const std::optional<std::string> problem = ModuleProblem(file)) {
            err << "zkt-host: " << zktport::ShownText(*problem) << "; it cannot be loaded\n";
            code = 1;
            continue;
        }
        const std::optional<PiplInfo>& pipl = pipls[i];
        // Listed, though it renders its 8-bit frames unlike its install.
        if (const std::optional<std::string> twin = TwinProblem(file, pipl, library)) {
            err << "zkt-host: " << zktport::ShownText(*twin) << "\n";
            code = 1;
        }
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
    // Listed each by its file, though a command that names the effect
    // picks neither.
    for (const std::string& shared : SharedEffectNames(folder, *files, pipls)) {
        err << "zkt-host: " << shared << "\n";
        code = 1;
    }
    return code;
}

// The version, and a health check: the program's folder or the one
// --plugins or ZKT_PLUGIN_DIR names, as every command would use it, holds
// each file of the build (MissingBuildFiles), and what list refuses or
// names (a plug-in of another build, cut short, a dangling link, one this
// user may not read, one whose engine LD_LIBRARY_PATH lends of another
// build, a twin missing, cut or out of its plug-in's reach where it looks
// for it), and a name several plug-in files declare, makes no install that
// renders as its build does.
int Version(const Settings& settings, std::ostream& out, std::ostream& err) {
    out << "zkt-host " << ZKT_HOST_VERSION << "\n";
    const std::optional<std::vector<std::string>> files =
        CheckedPluginFiles(settings.pluginDir, err);
    if (!files)
        return 1;
    int code = 0;
    for (const std::string& missing : MissingBuildFiles(settings.pluginDir)) {
        err << "zkt-host: " << zktport::ShownText(missing) << "\n";
        code = 1;
    }
    const std::string library = LibraryFolderSetting();
    std::vector<std::optional<PiplInfo>> pipls;
    for (const std::string& file : *files) {
        pipls.push_back(ReadPluginPipl(file));
        std::optional<std::string> problem = ModuleProblem(file);
        if (!problem)
            problem = TwinProblem(file, pipls.back(), library);
        if (problem) {
            err << "zkt-host: " << zktport::ShownText(*problem) << "\n";
            code = 1;
        }
    }
    for (const std::string& shared : SharedEffectNames(settings.pluginDir, *files, pipls)) {
        err << "zkt-host: " << shared << "\n";
        code = 1;
    }
    return code;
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
    if (file.empty())
        return NoEffect(settings.words[1], settings.pluginDir, err);
    PluginModule module(file);
    if (!module.Loaded()) {
        err << "zkt-host: " << zktport::ShownText(module.Error()) << "\n";
        return 1;
    }
    if (!UnderWrapper(settings.wrapper, file, err))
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

const char* HostUsage() {
    return kUsage;
}

namespace {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
    if (settings.words[0] == "version")
        return Version(settings, out, err);
    if (std::string why; !UsableUserFolders(why)) {
        err << "zkt-host: " << zktport::ShownText(why) << "\n";
        return 2;
    }
    TellUserFolderTildes(err);
    if (std::string why; !SeedFreshSettings(why))
        err << "zkt-host: the OpenGL options cannot be added to the user options: "
            << zktport::ShownText(why) << "\n";
    const std::string& command = settings.words[0];
    // A look made or an effect listed as if under a wrapper would not be.
    if (settings.wrapper != HostWrapper::kNone &&
        (command == "list" || command == "event" || command == "dialog")) {
        err << "zkt-host: --wrapper applies to params, render and about, not " << command << "\n";
        return 2;
    }
    if (command == "render" || command == "params" || command == "event")
        TakeMakerHostFlag(settings);
    if (command == "list")
        return List(settings, out, err);
    if (command == "params")
        return Params(settings, out, err);
    if (command == "render") {
        // A render leaves the settings store as it was.
        HeldSettingsStore held;
        return RunRenderCommand(settings.words, settings.pluginDir, settings.wrapper, settings.host,
                                out, err);
    }
    if (command == "about")
        return About(settings, out, err);
    if (command == "event" || command == "dialog") {
        const bool named = settings.words.size() > 1;
        const std::string file = named ? FindEffect(settings.words[1], settings.pluginDir) : "";
        if (named && file.empty())
            return NoEffect(settings.words[1], settings.pluginDir, err);
        if (command == "dialog")
            return RunDialogCommand(settings.words, file, settings.host, out, err);
        auto set = [&err](EffectInstance& instance, const std::vector<std::string>& assignments,
                          PF_Err& status) {
            return ApplyParamSettings(instance, assignments, err, status);
        };
        return RunEventCommand(settings.words, file, settings.host, set, out, err);
    }
    err << "zkt-host: unknown command " << command << "\n" << kUsage;
    return 2;
}

} // namespace

int RunHostCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ForgetUnkeptSettings();
    const int code = RunCommand(args, out, err);
    TellUnkeptSettings(err);
    return code;
}

} // namespace zkthost
