#include "EffectFiles.h"

#include "CommandValues.h"
#include "NearNames.h"
#include "PluginModule.h"

#include <filesystem>

namespace zkthost {

namespace fs = std::filesystem;

bool UnderWrapper(HostWrapper wrapper, const std::string& file, std::ostream& err) {
    std::string error;
    if (ApplyHostWrapper(wrapper, file, error))
        return true;
    err << "zkt-host: " << error << "\n";
    return false;
}

std::string DisplayName(const std::string& path, const std::optional<PiplInfo>& pipl) {
    if (pipl && !pipl->name.empty())
        return pipl->name;
    return fs::path(path).stem().string();
}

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

} // namespace zkthost
