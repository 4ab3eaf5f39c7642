// A window, a host whose device-context callback answers the window's
// context, and an effect whose control list a test builds and whose preset
// calls it records: custom rows are driven by EVENT calls through the
// shell and read back from the window's pixels.
#pragma once

#include "controls/AECustomControl.h"
#include "controls/ECWPopup.h"
#include "image/PixWorld.h"
#include "platform/ResourceImp.h"
#include "platform/StringUtilities.h"
#include "shell/FilterShell.h"

#include "zktport/DeviceContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace panetest {

using namespace zkt;

// Test pictures: a 300 x 20 separator whose pixels tell their place, a
// 40 x 16 button (green at rest, red pressed) and a blue 24 x 10 picture.
constexpr SInt16 kSeparatorPicture = 5990;
constexpr SInt16 kGreenPicture = 5991;
constexpr SInt16 kRedPicture = 5992;
constexpr SInt16 kBluePicture = 5993;
constexpr SInt16 kMissingPicture = 5999;
constexpr uint32_t kGreen = 0x11AA33;
constexpr uint32_t kRed = 0xCC2211;
constexpr uint32_t kBlue = 0x2244DD;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPaper = 0x102030; // what the window holds before a test draws

// The separator picture's pixel at (column, row), as 0xRRGGBB.
inline uint32_t SeparatorPixel(int column, int row) {
    return uint32_t(column % 256) << 16 | uint32_t(10 * row) << 8 | uint32_t(0x40 + column / 256);
}

inline EnginePixel Colour(UInt8 a, UInt8 r, UInt8 g, UInt8 b) {
    return EnginePixel(Pix32(a, r, g, b));
}

class PaneEffect : public FilterShell {
public:
    struct PopupCall {
        SInt32 item;
        SInt16 currentItem;
        SInt32 paramIndex;
        AEPresetType type;
    };

    std::function<void(PaneEffect&)> build;
    SInt16 count = 3;
    std::vector<UInt16> commands;
    bool commandAnswer = true;
    std::vector<PopupCall> popupCalls;
    bool popupAnswer = true;
    std::string presetName = "Current";
    std::vector<UInt32> nameKeys;
    PixWorld source;
    EnginePixel previewColour = Colour(255, 255, 0, 0);
    int previews = 0;

    const char* GetFilterName() const override { return "ZKT Pane Test"; }
    SInt16 GetNumberOfParams() const override { return count; }
    SInt32 About(char* text) const override {
        text[0] = 0;
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        if (build)
            build(*this);
    }
    bool CustomControlEventFilter(PF_EventExtra&, UInt16 command, bool*) override {
        commands.push_back(command);
        return commandAnswer;
    }
    bool HandlePresetPopupEvent(PF_EventExtra&, ECWPopup* popup, bool*, SInt32 item) override {
        popupCalls.push_back(
            {item, popup->GetCurrentItem(), popup->GetParamIndex(), popup->GetPresetType()});
        return popupAnswer;
    }
    void GetPresetName(UInt32 key, unsigned char* out) override {
        nameKeys.push_back(key);
        C2PString(presetName, out);
    }
    const PixWorld& CustomControlGetSource(UInt16) override { return source; }
    void RenderControlPixMap(const PixWorld& world) override {
        ++previews;
        world.Fill(previewColour);
    }
};

class PaneHost {
public:
    static constexpr int kRows = 8;

    explicit PaneHost(int width = 400, int height = 120) {
        window = zkt_create_window(width, height);
        dc = GetDC(window);
        answer = dc;
        utils.get_cgraf_data = &CGraf;
        utils.get_platform_data = &Platform;
        in.utils = &utils;
        in.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
        in.version.major = 13;
        in.inter.add_param = &AddParam;
        for (int i = 0; i < kRows; ++i)
            params[i] = &defs[i];
        event.context = &context;
        event.frame = PF_Rect{30, 50, 90, 350};
        event.cgraf_port = &port;
        Paint(kPaper);
    }
    ~PaneHost() {
        ReleaseDC(window, dc);
        zkt_destroy_window(window);
    }
    PaneHost(const PaneHost&) = delete;
    PaneHost& operator=(const PaneHost&) = delete;

    // A host call of command on the effect, whose controls the first call
    // builds.
    void Begin(PaneEffect& effect, SInt32 command = PF_Cmd_EVENT) {
        effect.WeakInit(command, &in, &out, params, nullptr, &event);
        effect.PrepareParams();
    }
    // An EVENT call for the row with host index row; answers the shell's
    // result.
    SInt32 Send(PaneEffect& effect, int row, int type, int area = PF_Area_CONTROL) {
        context.param_index = row;
        event.e_type = type;
        event.area = area;
        event.evt_out_flags = 0; // each event comes with fresh out flags
        effect.WeakInit(PF_Cmd_EVENT, &in, &out, params, nullptr, &event);
        return effect.HandleFilterEvent();
    }
    // The press and the events the host sends after it, at window points.
    SInt32 Press(PaneEffect& effect, int row, int v, int h, uint32_t when, int clicks = 1) {
        PointAt(v, h, when);
        event.u.do_click.num_clicks = clicks;
        event.u.do_click.last_time = false;
        event.u.do_click.send_drag = false;
        return Send(effect, row, PF_Event_DO_CLICK);
    }
    SInt32 Drag(PaneEffect& effect, int row, int v, int h, uint32_t when, bool last) {
        PointAt(v, h, when);
        event.u.drag.last_time = last;
        return Send(effect, row, PF_Event_DRAG);
    }
    SInt32 Draw(PaneEffect& effect, int row) { return Send(effect, row, PF_Event_DRAW); }

    uint32_t Pixel(int x, int y) const {
        int w = 0, h = 0, rowBytes = 0;
        const uint8_t* p = zkt_window_pixels(window, &w, &h, &rowBytes);
        const uint8_t* q = p + static_cast<ptrdiff_t>(y) * rowBytes + x * 4;
        return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    }
    void Paint(uint32_t rgb) {
        RECT all{0, 0, 4000, 4000};
        HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    bool Handled() const { return (event.evt_out_flags & PF_EventOut_HANDLED) != 0; }
    SInt32 ChangeFlags(int hostIndex) const { return defs[hostIndex].uu.change_flags; }

    HWND window = nullptr;
    HDC dc = nullptr;
    HDC answer = nullptr;  // the context the callback answers
    PF_Err cgrafError = 0; // or this error
    int cgrafCalls = 0;
    std::vector<void*> portsAsked;
    HWND mainWindow = nullptr; // the host's main window
    int port = 0;              // stands for the window's drawing port
    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};
    PF_EventContext context{PF_Window_EFFECT, 1, 0, 0};
    PF_EventExtra event{};
    PF_ParamDef defs[kRows]{};
    PF_ParamDef* params[kRows]{};
    std::vector<PF_ParamDef> added;

private:
    void PointAt(int v, int h, uint32_t when) {
        event.u.do_click.screen_point.v = static_cast<int16_t>(v);
        event.u.do_click.screen_point.h = static_cast<int16_t>(h);
        event.u.do_click.when = when;
    }
    static PaneHost& Of(PF_ProgPtr ref) { return *reinterpret_cast<PaneHost*>(ref); }
    static PF_Err CGraf(PF_ProgPtr ref, void* what, int32_t which, void** data) {
        PaneHost& host = Of(ref);
        ++host.cgrafCalls;
        host.portsAsked.push_back(what);
        EXPECT_EQ(PF_CGrafData_DC, which);
        if (host.cgrafError)
            return host.cgrafError;
        *data = host.answer;
        return 0;
    }
    static PF_Err Platform(PF_ProgPtr ref, int32_t which, void* data) {
        EXPECT_EQ(PF_PlatData_MAIN_WND, which);
        *static_cast<HWND*>(data) = Of(ref).mainWindow;
        return 0;
    }
    static PF_Err AddParam(PF_ProgPtr ref, int32_t, PF_ParamDef* def) {
        Of(ref).added.push_back(*def);
        return 0;
    }
};

// No host flags, and pictures from the test program's own resources,
// whatever an earlier test of the process left behind.
class HostFlags {
public:
    HostFlags() : fResources(GetResourceInstance()) {
        Clear();
        SetResourceInstance(nullptr);
    }
    ~HostFlags() {
        Clear();
        SetResourceInstance(fResources);
    }
    HostFlags(const HostFlags&) = delete;
    HostFlags& operator=(const HostFlags&) = delete;

private:
    static void Clear() { xIsRunningVKF = xIsRunningPRM = xIsRunningAVX = false; }
    HINSTANCE fResources;
};

} // namespace panetest
