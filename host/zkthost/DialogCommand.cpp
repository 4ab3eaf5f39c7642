// zkt-host dialog EFFECT [--reply CHANNEL=VALUE[:TEXT]]...: the effect's
// options dialog (DO_DIALOG) with the clicks queued before it, then the
// user options it changed.
#include "EffectEvents.h"
#include "PluginModule.h"

#include "zktport/Replies.h"
#include "zktport/Settings.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

namespace zkthost {

namespace {

// The options file's; none when there is no file.
std::map<uint32_t, uint32_t> ReadUserOptions() {
    char folder[4096] = {0};
    const size_t length = zkt_settings_folder(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder)
        return {};
    std::ifstream file(std::string(folder) + "/VornakFX ZKT.ini");
    return ParseUserOptions(file);
}

void ReportChanges(const std::map<uint32_t, uint32_t>& before,
                   const std::map<uint32_t, uint32_t>& after, std::ostream& out) {
    for (const auto& [key, value] : after) {
        auto was = before.find(key);
        if (was == before.end())
            out << "option " << key << ": " << value << "\n";
        else if (was->second != value)
            out << "option " << key << ": " << was->second << " -> " << value << "\n";
    }
    for (const auto& [key, value] : before)
        if (!after.count(key))
            out << "option " << key << ": removed\n";
}

} // namespace

std::map<uint32_t, uint32_t> ParseUserOptions(std::istream& in) {
    // Read as the engine reads the file: a return, a feed or a zero byte
    // ends a line, and the first line of a key counts.
    std::map<uint32_t, uint32_t> options;
    std::string line;
    char c;
    auto take = [&] {
        std::istringstream words(line);
        uint32_t key = 0, value = 0;
        if (words >> key >> value)
            options.emplace(key, value);
        line.clear();
    };
    while (in.get(c)) {
        if (c == '\r' || c == '\n' || c == '\0')
            take();
        else
            line += c;
    }
    take();
    return options;
}

int RunDialogCommand(const std::vector<std::string>& words, const std::string& file,
                     const HostOptions& options, std::ostream& out, std::ostream& err) {
    if (words.size() < 2) {
        err << "zkt-host: dialog needs an effect\n";
        return 2;
    }
    if (file.empty()) {
        err << "zkt-host: no effect " << words[1] << "\n";
        return 2;
    }
    std::vector<std::string> replies;
    for (size_t i = 2; i < words.size(); i += 2) {
        if (words[i] != "--reply" || i + 1 >= words.size()) {
            err << "zkt-host: dialog takes only --reply CHANNEL=VALUE[:TEXT]\n";
            return 2;
        }
        replies.push_back(words[i + 1]);
    }
    PluginModule module(file);
    if (!module.Loaded()) {
        err << "zkt-host: " << module.Error() << "\n";
        return 1;
    }
    int code = 0;
    {
        EffectInstance instance(module.Entry(), options);
        zkt_ClearReplies(nullptr);
        PF_Err e = instance.Send(PF_Cmd_GLOBAL_SETUP);
        if (!e)
            e = instance.Send(PF_Cmd_PARAMS_SETUP);
        if (!e)
            e = instance.Send(PF_Cmd_SEQUENCE_SETUP);
        if (e) {
            err << "zkt-host: set-up failed with status " << e << "\n";
            return 1;
        }
        for (const std::string& reply : replies) {
            std::string error;
            if (!PushScriptedReply(reply, error)) {
                err << "zkt-host: " << error << "\n";
                code = 2;
                break;
            }
        }
        if (code == 0) {
            const auto before = ReadUserOptions();
            e = instance.Send(PF_Cmd_DO_DIALOG);
            out << "dialog: status " << e << "\n";
            ReportChanges(before, ReadUserOptions(), out);
            if (e)
                code = 1;
        }
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
        zkt_ClearReplies(nullptr);
    }
    return code;
}

} // namespace zkthost
