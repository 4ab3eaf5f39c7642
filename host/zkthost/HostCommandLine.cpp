#include "HostCommandLine.h"

#include "EffectInstance.h"
#include "ParamReport.h"
#include "PluginModule.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace zkthost {

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: zkt-host [--plugins DIR] [--app CODE] [--spec MAJOR.MINOR] [--json] COMMAND\n"
    "  list [FOLDER]        the effects of a plug-in folder\n"
    "  params EFFECT        an effect's parameters (EFFECT: a file, or a name in the folder)\n"
    "  render EFFECT ...    render frames (not available yet)\n";

struct Settings {
    std::string pluginDir;
    HostOptions host;
    bool json = false;
    std::vector<std::string> words;
};

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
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

bool ParseSpec(const std::string& text, HostOptions& host) {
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
        } else if (a == "--spec") {
            if (!value(v))
                return false;
            if (!ParseSpec(v, settings.host)) {
                err << "zkt-host: --spec takes MAJOR.MINOR, e.g. 13.0\n";
                return false;
            }
        } else if (a == "-h" || a == "--help") {
            settings.words.assign(1, "help");
            return true;
        } else if (a.size() > 1 && a[0] == '-' && !settings.words.empty() &&
                   settings.words[0] == "render") {
            settings.words.push_back(a); // render's own options
        } else if (a.size() > 1 && a[0] == '-') {
            err << "zkt-host: unknown option " << a << "\n";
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
    const std::string wanted = Lower(effect);
    for (const std::string& file : ListPluginFiles(folder)) {
        const std::string stem = Lower(fs::path(file).stem().string());
        const std::optional<PiplInfo> pipl = ReadPluginPipl(file);
        if ((pipl && Lower(pipl->name) == wanted) || stem == wanted || stem == "zkt " + wanted)
            return file;
    }
    return std::string();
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

int Params(const Settings& settings, std::ostream& out, std::ostream& err) {
    if (settings.words.size() < 2) {
        err << "zkt-host: params needs an effect\n" << kUsage;
        return 2;
    }
    const std::string file = FindEffect(settings.words[1], settings.pluginDir);
    if (file.empty()) {
        err << "zkt-host: no effect " << settings.words[1] << " in " << settings.pluginDir << "\n";
        return 1;
    }
    PluginModule module(file);
    if (!module.Loaded()) {
        err << "zkt-host: " << module.Error() << "\n";
        return 1;
    }
    EffectInstance instance(module.Entry(), settings.host);
    if (PF_Err e = instance.Send(PF_Cmd_GLOBAL_SETUP)) {
        err << "zkt-host: global set-up failed (" << e << ") " << instance.ReturnMessage() << "\n";
        return 1;
    }
    PF_Err e = instance.Send(PF_Cmd_PARAMS_SETUP);
    if (e != 0) {
        err << "zkt-host: parameter set-up failed (" << e << ") " << instance.ReturnMessage()
            << "\n";
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
        return 1;
    }
    const std::vector<ParamReport> params = ReportParams(instance.Params());
    out << (settings.json ? ParamsJson(file, module.Pipl(), params)
                          : ParamsText(file, module.Pipl(), params));
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return 0;
}

} // namespace

int RunHostCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Settings settings;
    if (!ParseArgs(args, settings, err))
        return 2;
    if (settings.words.empty() || settings.words[0] == "help") {
        (settings.words.empty() ? err : out) << kUsage;
        return settings.words.empty() ? 2 : 0;
    }
    const std::string& command = settings.words[0];
    if (command == "list")
        return List(settings, out, err);
    if (command == "params")
        return Params(settings, out, err);
    if (command == "render") {
        err << "zkt-host: render is not available yet: this build has no render driver\n";
        return 2;
    }
    err << "zkt-host: unknown command " << command << "\n" << kUsage;
    return 2;
}

} // namespace zkthost
