// zkt-host dialog EFFECT [--reply CHANNEL=VALUE[:TEXT]]...: the effect's
// options dialog (DO_DIALOG) with the clicks queued before it, then the
// user options it changed.
#include "EffectEvents.h"
#include "EffectFiles.h"
#include "PluginModule.h"

#include "zktport/Dialogs.h"
#include "zktport/Replies.h"
#include "zktport/Settings.h"
#include "zktport/SettingsFile.h"
#include "zktport/ShownText.h"

#include <cstdio>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>

namespace zkthost {

namespace {

// Read as the engine reads the file: a return, a feed or a zero byte ends
// a line, and the first line of a key counts.
std::map<uint32_t, uint32_t> ParseUserOptionsText(const std::string& text) {
    std::map<uint32_t, uint32_t> options;
    std::string line;
    auto take = [&] {
        std::istringstream words(line);
        uint32_t key = 0, value = 0;
        if (words >> key >> value)
            options.emplace(key, value);
        line.clear();
    };
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            take();
        else
            line += c;
    }
    take();
    return options;
}

// The options file's; none when there is no file or it cannot be read (a
// FIFO is refused, never waited on).
std::map<uint32_t, uint32_t> ReadUserOptions() {
    char folder[4096] = {0};
    const size_t length = zkt_settings_folder(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder)
        return {};
    std::string text;
    ZktTextForm form;
    if (!ZktReadSettingsText((std::string(folder) + "/" ZKT_USER_OPTIONS_FILE).c_str(), text, form))
        return {};
    return ParseUserOptionsText(text);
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

// "1 (OK), 2000 (Test) and 2001 (Enable)".
std::string ItemList(const ZktRefusedClick& refused) {
    std::string list;
    for (int i = 0; i < refused.count; ++i)
        list += std::string(i == 0                   ? ""
                            : i + 1 == refused.count ? " and "
                                                     : ", ") +
                std::to_string(refused.ids[i]) + " (" + refused.texts[i] + ")";
    return list;
}

constexpr PF_Err kNoDialog = 1;

// DO_DIALOG with the clicks queued: 2 when a click names no control of
// the dialog (then none is taken), 1 when there is no dialog, the dialog
// fails or a choice made in it cannot be written to the settings.
int RunDialog(EffectInstance& instance, const std::string& name, std::ostream& out,
              std::ostream& err) {
    const auto before = ReadUserOptions();
    zkt_take_settings_failure(nullptr, 0, nullptr, 0);
    zkt_take_refused_click(nullptr);
    zkt_check_dialog_clicks(1);
    const PF_Err e = instance.Send(PF_Cmd_DO_DIALOG);
    zkt_check_dialog_clicks(0);
    ZktRefusedClick refused;
    if (zkt_take_refused_click(&refused)) {
        err << "zkt-host: the options dialog of " << name << " has no control " << refused.id
            << "; its controls are " << ItemList(refused)
            << ", beside the system's commands 1 to 9 (2 cancels)\n";
        return 2;
    }
    // The shell's answer for an effect that shows no dialog.
    if (e == kNoDialog) {
        err << "zkt-host: " << name << " has no options dialog\n";
        return 1;
    }
    out << "dialog: status " << e << "\n";
    ReportChanges(before, ReadUserOptions(), out);
    if (e)
        return 1;
    char path[4096];
    char reason[1024];
    if (zkt_take_settings_failure(path, sizeof path, reason, sizeof reason)) {
        err << "zkt-host: the choice made in the options dialog is not kept: cannot write "
            << zktport::ShownText(path) << ": " << zktport::ShownText(reason) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

std::map<uint32_t, uint32_t> ParseUserOptions(std::istream& in) {
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ZktTextForm form;
    std::string text;
    if (!ZktDecodeSettingsText(bytes.data(), bytes.size(), text, form))
        return {};
    return ParseUserOptionsText(text);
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
    const std::string name = DisplayName(file, module.Pipl());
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
        if (code == 0)
            code = RunDialog(instance, name, out, err);
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
        zkt_ClearReplies(nullptr);
    }
    return code;
}

} // namespace zkthost
