// EVENT calls of the effect-control window: the host draws a parameter's
// row, passes a click at a point in it and the drags that follow, adopts the
// parameter values the plug-in changed, and answers the plug-in's dialogs
// and popup menus from scripted replies.
#pragma once

#include "EffectInstance.h"
#include "PresetFiles.h"
#include "zkthost/EffectInterface.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <iosfwd>
#include <string>
#include <vector>

struct ZktWindow;

namespace zkthost {

// The window the instance's custom rows are drawn into: the rows stand one
// under the other, each as high as its declared ui_height (kDefaultRowHeight
// when it declares none), all as wide as the window.
class EffectWindow {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 1200;
    static constexpr int16_t kDefaultRowHeight = 20;

    EffectWindow();
    ~EffectWindow();
    EffectWindow(const EffectWindow&) = delete;
    EffectWindow& operator=(const EffectWindow&) = delete;

    // What the plug-in hands back to get_cgraf_data.
    void* Port() const { return fWindow; }
    ZktWindow* Window() const { return fWindow; }
    // Row index's frame, in window coordinates.
    PF_Rect RowFrame(const EffectInstance& instance, int32_t index) const;
    // The window's pixels (B, G, R, X rows, top first) inside the frame.
    std::vector<uint32_t> Pixels(const PF_Rect& frame) const;

private:
    ZktWindow* fWindow;
};

// The device context of a port that an EffectWindow made (selector
// PF_CGrafData_DC); -1 for anything else.
PF_Err EffectWindowGrafData(void* port, int32_t which, void** data);

struct EventRequest {
    int32_t type = PF_Event_DO_CLICK; // PF_Event_DRAW, PF_Event_DO_CLICK or PF_Event_DRAG
    int32_t paramIndex = 0;           // the row
    int32_t area = PF_Area_CONTROL;   // the part of the row
    int16_t h = 0, v = 0;             // the point, in the row
    int32_t clicks = 1;
    bool lastTime = false; // the final drag (the release)
    int32_t refcon[4] = {0, 0, 0, 0};
};

struct EventAnswer {
    PF_Err status = 0;
    PF_EventExtra extra = {}; // as the plug-in left it, without its context
    // Parameters the plug-in flagged as changed; their values are adopted.
    std::vector<int32_t> changed;
    // Parameters whose name the plug-in rewrote (adopted too).
    std::vector<int32_t> renamed;
    std::string message; // the return message, when the plug-in asked to show it
    bool shown = false;  // the plug-in asked to show it, even when it is empty
    // What the plug-in asked the desktop shell to open ("verb file" each).
    std::vector<std::string> opened;
};

// One EVENT call.
EventAnswer SendEvent(EffectInstance& instance, EffectWindow& window, const EventRequest& request);

// A click as a user makes it: the press, then, when the plug-in asks for
// drags, the release as a final drag at the same point carrying the
// press's continuation words.
std::vector<EventAnswer> Click(EffectInstance& instance, EffectWindow& window, int32_t paramIndex,
                               int16_t h, int16_t v);

// Queues a scripted reply given as CHANNEL=VALUE[:TEXT] (e.g.
// file-dialog=1:mine.zkp, popup-menu=2) on a channel the port reads; false
// with a reason otherwise (the nearest channel for an unknown one).
bool PushScriptedReply(const std::string& reply, std::string& error);

// The preset header row's buttons: load and save.
enum class PresetButton { kLoad, kSave };

// A press of the header row's (parameter 1's) button as a user makes it, its
// file dialog answered with path: the effect reads or writes the file itself.
// False with the reason in problem when the effect has no such row or
// button (no dialog opened), answered an error status or said why it failed.
bool PressPresetButton(EffectInstance& instance, EffectWindow& window, PresetButton button,
                       const std::string& path, EventAnswer& answer, std::string& problem);

// Loads the preset file at path into the instance through the effect's own
// load (the header row's load button), as a user who opens it: the effect
// decides what of another effect's preset it takes, as its header row's
// load does. False with the reason in problem; the values the effect
// changed are adopted.
bool LoadPresetFile(EffectInstance& instance, const std::string& path, EventAnswer& answer,
                    std::string& problem);

// Answers what a store lacks so that presets and manuals have homes: an
// unset "Presets" value names the data folder, an unset "Documentation" a
// folder below the settings folder that is there. The answers are never
// stored, so they follow each run's ZKT_HOME; values set in the store are
// the user's and kept. The library folder is not answered: unset, it is
// the data folder for the preset menu and each plug-in's own folder for
// its twin.
void AnswerPresetSettings();

// zkt-host's "event" command: words from the effect on, file the effect's
// plug-in; set applies the NAME=VALUEs given between two events as one
// list, as every command's --sets are (false when it cannot; status the
// effect's error).
using ParamSetter =
    std::function<bool(EffectInstance&, const std::vector<std::string>&, PF_Err& status)>;
int RunEventCommand(const std::vector<std::string>& words, const std::string& file,
                    const HostOptions& options, const ParamSetter& set, std::ostream& out,
                    std::ostream& err);

// The user options file's "key value" lines as the engine reads them, in
// the encodings it reads (UTF-8, UTF-16 with or without marks; none from a
// file that is no text): a return, a feed or a zero byte ends a line, the last one needs no line
// end, the first line of a key counts and a line that does not start with
// two numbers counts for nothing.
std::map<uint32_t, uint32_t> ParseUserOptions(std::istream& in);

// zkt-host's "dialog" command: DO_DIALOG with the replies queued, then the
// user options that changed, one "option KEY: OLD -> NEW" line each.
int RunDialogCommand(const std::vector<std::string>& words, const std::string& file,
                     const HostOptions& options, std::ostream& out, std::ostream& err);

} // namespace zkthost
