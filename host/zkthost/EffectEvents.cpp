#include "EffectEvents.h"

#include "NearNames.h"

#include "zktport/Alerts.h"
#include "zktport/DeviceContext.h"
#include "zktport/Dialogs.h"
#include "zktport/Registry.h"
#include "zktport/Settings.h"
#include "zktport/Replies.h"
#include "zktport/Shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

namespace zkthost {

namespace {

// The device context of every live window, by port.
std::map<void*, HDC>& Contexts() {
    static std::map<void*, HDC> contexts;
    return contexts;
}

uint32_t gEventClock = 0;

bool SameName(const char* a, const char* b) {
    return std::strncmp(a, b, PF_MAX_EFFECT_PARAM_NAME_LEN + 1) == 0;
}

// A changed value goes where the timeline keeps it: the keyframe at the
// current time when the parameter is keyframed, else its one value.
void Adopt(EffectInstance& instance, EventAnswer& answer) {
    ParamTimeline& params = instance.Params();
    const std::vector<PF_ParamDef>& call = instance.LastCallParams();
    for (int32_t i = 1; i < int32_t(call.size()) && params.Has(i); ++i) {
        const PF_ParamDef& def = call[size_t(i)];
        PF_ParamDef& mine = params.Definition(i);
        if ((def.uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) &&
            def.param_type != PF_Param_LAYER) {
            if (params.HasKeyframes(i))
                params.SetKeyframe(i, instance.CurrentTime(), def);
            else
                mine.u = def.u;
            answer.changed.push_back(i);
        }
        if (!SameName(def.name, mine.name)) {
            params.Rename(i, def.name);
            answer.renamed.push_back(i);
        }
    }
}

constexpr const char* kProductKey = "Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0\\";

void WriteValue(HKEY root, const char* key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

// Where temporary folders are made, as the library looks them up but that
// a variable set empty is one unset; with the variable that names it
// ("" for /tmp).
std::string TemporaryFolder(const char** variable = nullptr) {
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* value = std::getenv(name); value && *value) {
            if (variable)
                *variable = name;
            return value;
        }
    if (variable)
        *variable = "";
    return "/tmp";
}

// The temporary folder with the variable that names it: "/scratch (TMPDIR)".
std::string TemporaryFolderName() {
    const char* variable;
    const std::string folder = TemporaryFolder(&variable);
    return *variable ? folder + " (" + variable + ")" : folder;
}

// While it lives, the preset folders the header row's presses read (the
// "Presets" value of the dialogs, the library folder of the menu) name a
// private folder, held in memory, so that the folders the presses make for
// their dialogs and menu are made there and not in the user's preset tree;
// then the settings store and the folder are as they were.
class PrivatePresetTree {
public:
    PrivatePresetTree() {
        fFolder = (std::filesystem::path(TemporaryFolder()) / "zkt-host-preset-XXXXXX").string();
        if (!mkdtemp(fFolder.data())) {
            fProblem = "no private folder for the preset's load can be made in " +
                       TemporaryFolderName() + ": " + std::strerror(errno) +
                       "; let TMPDIR name a folder that can be written";
            fFolder.clear();
            return;
        }
        // Named through its descriptor: a short path, whatever $TMPDIR is,
        // as the effects take a preset folder of a few dozen bytes only.
        fHandle = open(fFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string named = "/proc/self/fd/" + std::to_string(fHandle);
        const std::string& folder =
            fHandle >= 0 && access(named.c_str(), W_OK) == 0 ? named : fFolder;
        zkt_registry_hold_changes(1);
        WriteValue(HKEY_LOCAL_MACHINE, kProductKey, "Presets", folder);
        WriteValue(HKEY_CLASSES_ROOT, "Vornak.ZKT\\DefaultLibraryPath", nullptr, folder);
    }
    ~PrivatePresetTree() {
        if (fFolder.empty())
            return;
        zkt_registry_hold_changes(0);
        if (fHandle >= 0)
            close(fHandle);
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
    }
    PrivatePresetTree(const PrivatePresetTree&) = delete;
    PrivatePresetTree& operator=(const PrivatePresetTree&) = delete;

    // False with the reason in problem when no private folder was made:
    // the presses would make their folders in the user's preset tree.
    bool Made(std::string& problem) const {
        problem = fProblem;
        return fProblem.empty();
    }

private:
    std::string fProblem;
    std::string fFolder;
    int fHandle = -1;
};

} // namespace

void AnswerPresetSettings() {
    // The longest "Presets" and "Documentation" texts the effects take. A
    // longer one would be refused with a warning and the effects go to the
    // data folder and the maker's site, as they do without one: answering
    // it would only warn on every command of a user whose folders lie deep.
    constexpr size_t kLongestPresets = 92;
    constexpr size_t kLongestDocumentation = 253;
    char settings[4096] = {0};
    char data[4096] = {0};
    const size_t settingsLength = zkt_settings_folder(settings, sizeof settings);
    const size_t dataLength = zkt_data_folder(data, sizeof data);
    // Answered, never stored: each run's own folders, so that a settings
    // folder copied or named from elsewhere keeps no other run's folder.
    zkt_registry_answer_unset(HKEY_LOCAL_MACHINE, kProductKey, "Presets",
                              dataLength > 0 && dataLength <= kLongestPresets ? data : nullptr);
    // A manuals' folder that is not there would only be told on every help
    // press; without one the maker's site has the manuals.
    const std::string documentation = std::string(settings) + "/Documentation";
    std::error_code ec;
    const bool manuals = settingsLength > 0 && settingsLength < sizeof settings &&
                         documentation.size() <= kLongestDocumentation &&
                         std::filesystem::is_directory(documentation, ec);
    zkt_registry_answer_unset(HKEY_LOCAL_MACHINE, kProductKey, "Documentation",
                              manuals ? documentation.c_str() : nullptr);
}

EffectWindow::EffectWindow() : fWindow(zkt_create_window(kWidth, kHeight)) {
    if (fWindow)
        Contexts()[fWindow] = GetDC(fWindow);
}

EffectWindow::~EffectWindow() {
    auto it = Contexts().find(fWindow);
    if (it != Contexts().end()) {
        ReleaseDC(fWindow, it->second);
        Contexts().erase(it);
    }
    if (fWindow)
        zkt_destroy_window(fWindow);
}

PF_Rect EffectWindow::RowFrame(const EffectInstance& instance, int32_t index) const {
    const ParamTimeline& params = instance.Params();
    int32_t top = 0;
    auto height = [&](int32_t i) -> int32_t {
        const int16_t h = params.Definition(i).ui_height;
        return h > 0 ? h : kDefaultRowHeight;
    };
    for (int32_t i = 0; i < index && params.Has(i); ++i)
        top += height(i);
    const int32_t bottom = params.Has(index) ? top + height(index) : top;
    return PF_Rect{int16_t(top), 0, int16_t(bottom), int16_t(kWidth)};
}

std::vector<uint32_t> EffectWindow::Pixels(const PF_Rect& frame) const {
    int width = 0, height = 0, rowBytes = 0;
    const uint8_t* pixels = zkt_window_pixels(fWindow, &width, &height, &rowBytes);
    std::vector<uint32_t> out;
    if (!pixels)
        return out;
    for (int y = frame.top; y < frame.bottom && y < height; ++y)
        for (int x = frame.left; x < frame.right && x < width; ++x) {
            uint32_t p = 0;
            std::memcpy(&p, pixels + size_t(y) * size_t(rowBytes) + size_t(x) * 4, 4);
            out.push_back(p);
        }
    return out;
}

PF_Err EffectWindowGrafData(void* port, int32_t which, void** data) {
    auto it = Contexts().find(port);
    if (which != PF_CGrafData_DC || !data || it == Contexts().end())
        return -1;
    *data = it->second;
    return 0;
}

EventAnswer SendEvent(EffectInstance& instance, EffectWindow& window, const EventRequest& request) {
    const PF_Rect frame = window.RowFrame(instance, request.paramIndex);
    PF_EventContext context = {PF_Window_EFFECT, request.paramIndex,
                               instance.CurrentTime() / std::max(1, instance.Options().timeStep),
                               0};
    PF_EventExtra extra = {};
    extra.context = &context;
    extra.e_type = request.type;
    extra.cgraf_port = window.Port();
    extra.frame = frame;
    extra.area = request.area;
    if (request.type == PF_Event_DRAW) {
        extra.u.draw.update_rect = frame;
        extra.u.draw.depth = 32;
    } else {
        PF_DoClickEventInfo& click = extra.u.do_click;
        click.when = ++gEventClock;
        click.screen_point =
            PF_Point{int16_t(frame.left + request.h), int16_t(frame.top + request.v)};
        click.num_clicks = request.clicks;
        std::memcpy(click.continue_refcon, request.refcon, sizeof click.continue_refcon);
        click.last_time = request.lastTime ? 1 : 0;
    }
    EventAnswer answer;
    zkt_shell_clear_requests();
    // During the event the effect window is the host's main window.
    void* const mainWindow = instance.MainWindow();
    instance.SetMainWindow(window.Window());
    answer.status = instance.Send(PF_Cmd_EVENT, &extra);
    instance.SetMainWindow(mainWindow);
    ZktShellRequest shell;
    for (size_t n = 0; zkt_shell_request(n, &shell); ++n)
        answer.opened.push_back(std::string(shell.verb) + " " + shell.file);
    answer.extra = extra;
    answer.extra.context = nullptr;
    answer.shown = instance.LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    if (answer.shown)
        answer.message = instance.ReturnMessage();
    Adopt(instance, answer);
    return answer;
}

std::vector<EventAnswer> Click(EffectInstance& instance, EffectWindow& window, int32_t paramIndex,
                               int16_t h, int16_t v) {
    std::vector<EventAnswer> answers;
    EventRequest press;
    press.type = PF_Event_DO_CLICK;
    press.paramIndex = paramIndex;
    press.h = h;
    press.v = v;
    answers.push_back(SendEvent(instance, window, press));
    const PF_DoClickEventInfo& pressed = answers.back().extra.u.do_click;
    if (answers.back().status == 0 && pressed.send_drag) {
        EventRequest release = press;
        release.type = PF_Event_DRAG;
        release.lastTime = true;
        std::memcpy(release.refcon, pressed.continue_refcon, sizeof release.refcon);
        answers.push_back(SendEvent(instance, window, release));
    }
    return answers;
}

bool PressPresetButton(EffectInstance& instance, EffectWindow& window, PresetButton button,
                       const std::string& path, EventAnswer& answer, std::string& problem) {
    // A point inside each button: load at (18, 5), save at (18, 25), 16 x 14.
    constexpr int16_t kLoadH = 10, kSaveH = 30, kButtonsV = 22;
    constexpr int32_t kHeaderRow = 1;
    const ParamTimeline& params = instance.Params();
    if (!params.Has(kHeaderRow) || !(params.Definition(kHeaderRow).ui_flags & PF_PUI_CONTROL)) {
        problem = "the effect has no preset header row";
        return false;
    }
    // A name without a folder would be taken in the dialog's own folder.
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    zkt_ClearReplies(ZKT_REPLY_FILE_DIALOG);
    zkt_take_kept_file(nullptr, 0, nullptr);
    if (ec || !zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, absolute.c_str())) {
        problem = "the path is too long for the effect's file dialog";
        return false;
    }
    const char* what = button == PresetButton::kLoad ? "load" : "save";
    const std::vector<EventAnswer> answers = Click(
        instance, window, kHeaderRow, button == PresetButton::kLoad ? kLoadH : kSaveH, kButtonsV);
    const bool opened = zkt_PendingReplies(ZKT_REPLY_FILE_DIALOG) == 0;
    zkt_ClearReplies(ZKT_REPLY_FILE_DIALOG);
    answer = answers.back();
    for (const EventAnswer& a : answers) {
        if (a.status) {
            problem = std::string("the header row's ") + what + " failed with status " +
                      std::to_string(a.status) + (a.message.empty() ? "" : ": " + a.message);
            return false;
        }
        // A message without words is still the effect's failure.
        if (a.shown) {
            problem = a.message.empty()
                          ? std::string("the effect's ") + what + " failed and gave no reason"
                          : a.message;
            return false;
        }
    }
    if (!opened) {
        problem = std::string("the effect's header row has no ") + what +
                  " button that opens a file dialog";
        return false;
    }
    // The save dialog asks before it replaces a file; nothing here says yes.
    char kept[4096];
    if (zkt_take_kept_file(kept, sizeof kept, nullptr)) {
        problem = std::string("the save is not made: ") + kept + " already exists";
        return false;
    }
    return true;
}

bool LoadPresetFile(EffectInstance& instance, const std::string& path, EventAnswer& answer,
                    std::string& problem) {
    PresetNames names;
    if (!ReadPresetNames(path, names, problem))
        return false;
    // Whose preset it is, and so what of it applies, the effect's own load
    // decides, as it does for the header row's load.
    EffectWindow window;
    PrivatePresetTree tree;
    if (!tree.Made(problem))
        return false;
    // The timeline keeps points in the layer's full-size pixels, which a
    // shell that places them by the frame it renders (Final Cut's) writes
    // only at full size: a draft scales them at its render.
    HostOptions& options = instance.Options();
    const PF_RationalScale across = options.downsampleX, down = options.downsampleY;
    options.downsampleX = options.downsampleY = {1, 1};
    const bool loaded =
        PressPresetButton(instance, window, PresetButton::kLoad, path, answer, problem);
    options.downsampleX = across;
    options.downsampleY = down;
    return loaded;
}

bool PushScriptedReply(const std::string& reply, std::string& error) {
    const size_t equals = reply.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "a reply is CHANNEL=VALUE[:TEXT], not " + reply;
        return false;
    }
    const std::string channel = reply.substr(0, equals);
    // A reply on a channel nothing reads would be lost without a word.
    static const std::vector<std::string> channels = {
        ZKT_REPLY_DIALOG,        ZKT_REPLY_DIALOG_COMMAND, ZKT_REPLY_FILE_DIALOG,
        ZKT_REPLY_FOLDER_DIALOG, ZKT_REPLY_MESSAGE_BOX,    ZKT_REPLY_POPUP_MENU};
    if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
        const std::string near = DidYouMean(channel, channels);
        error = "no reply channel " + channel + near;
        if (near.empty()) {
            error += "; the channels are";
            for (const std::string& known : channels)
                error += " " + known;
        }
        return false;
    }
    const std::string rest = reply.substr(equals + 1);
    const size_t colon = rest.find(':');
    const std::string number = rest.substr(0, colon);
    char* end = nullptr;
    const long value = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        error = "a reply's value is a number, not " + number;
        return false;
    }
    const std::string text = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    if (!zkt_PushReply(channel.c_str(), int32_t(value), text.c_str())) {
        error = "the reply's text is too long";
        return false;
    }
    return true;
}

} // namespace zkthost
