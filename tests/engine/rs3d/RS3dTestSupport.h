// What the render system's tests share: an application interface with
// seeded OpenGL options, a host's view over a window of its own, and the
// bytes of a stored pixel.
#pragma once

#include "files/CVkfAppInterface.h"
#include "platform/XGWorld.h"
#include "rs3d/RS3dBaseView.h"

#include "zktport/DeviceContext.h"
#include "zktport/Wgl.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rs3dtest {

using namespace zkt;

class FakeApp : public CVkfAppInterface {
public:
    ShortRect GetDestFrameBox() override { return frame; }
    bool GetFlipGLOffScreen() override { return false; }
    eChannelOrder GetChannelOrder() override { return order; }
    // Indexing the map inserts a zero for a key not yet present, so an option that was never
    // seeded reads as 0 instead of failing.
    UInt32 GetUserPrefsOption(UInt32 key) override { return options[key]; }
    Pix32 GetUserPrefsParamPix32(UInt32) override { return Pix32{}; }
    void SetUserPrefsOption(UInt32 key, UInt32 value) override { options[key] = value; }
    bool CriticalHostRS3dEngine() override { return criticalHost; }
    // The render state shares slot 5 with the options, so a write through either setter shows in
    // both getters; it reads 3 until one is made.
    void SetOGLRenderState(UInt32 state) override { options[5] = state; }
    UInt32 GetOGLRenderState() override { return options[5]; }
    bool WeAreAPlugin() override { return true; }
    void ShowErrorMessage(char* text) override { messages.push_back(text); }
    void* GetVkfRenderTree() override { return nullptr; }

    bool criticalHost = false;
    std::vector<std::string> messages;
    ShortRect frame{0, 0, 48, 64};
    eChannelOrder order = kChannelOrderPix32;
    std::map<UInt32, UInt32> options{{3, 1}, {4, 268435456}, {5, 3}};
};

class TestView : public RS3dBaseView {
public:
    TestView(int width, int height) {
        fWindow = zkt_create_window(width, height);
        fDC = ::GetDC(fWindow);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        // A window's pixel format has to be set before an OpenGL context can be created on its
        // device context.
        SetPixelFormat(fDC, ChoosePixelFormat(fDC, &pfd), &pfd);
        // Height comes before width because the order is top, left, bottom, right; both must fit
        // in 16 signed bits.
        const Rect all{0, 0, SInt16(height), SInt16(width)};
        SetWindowBounds(all);
        SetDisplayBounds(all);
        SetRenderBounds(all);
    }
    ~TestView() override { zkt_destroy_window(fWindow); }
    // A copy would destroy the same window a second time.
    TestView(const TestView&) = delete;
    TestView& operator=(const TestView&) = delete;
};

using Bytes = std::array<int, 4>;

inline Bytes StoredBytes(const XGWorld& world, int storedRow, int x) {
    // Rows are stepped by RowBytes, not by width: with 64-byte rows, row 2 and x 3 give offset 128
    // + 12 = 140. Neither index is checked.
    const auto* p =
        static_cast<const uint8_t*>(world.BaseAddress()) + storedRow * world.RowBytes() + 4 * x;
    // Bytes keep their memory order, alpha first, so opaque red reads 255, 255, 0, 0.
    return Bytes{p[0], p[1], p[2], p[3]};
}

} // namespace rs3dtest
