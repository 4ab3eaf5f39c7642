// What the OpenGL light effects need around the render system: the lazy
// set-up from the user options and the "Filter Disabled" notice, the
// OpenGL options dialog (103), the render thread that runs their OpenGL
// work under Premiere Pro, and the drawing and 8-bit compositing helpers.
//
// One source, several copies: the engine compiles it and exports only
// DoGLDialog, ExecuteInRenderThread and RenderWorkInRenderThread; a plug-in
// that asks for a render thread of its own compiles it again
// (ZKT_RS3D_AUX_COPY) with every name hidden, so that its thread, events
// and command slot are its own while the render system stays the engine's.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <vector>

#if defined(ZKT_RS3D_AUX_COPY)
#define ZKT_RS3D_AUX_EXPORT __attribute__((visibility("hidden")))
#else
#define ZKT_RS3D_AUX_EXPORT __attribute__((visibility("default")))
#endif
#define ZKT_RS3D_AUX_LOCAL __attribute__((visibility("hidden")))

ZKT_BEGIN_NAMESPACE

class FilterShell;
class PixWorld;

enum RenderThreadCommand : UInt8 {
    eRTComQuit = 1,
    eRTComDialog = 2,
    eRTHwTest = 3,
    eRTChangeGLState = 4,
    eRTComRender = 5
};

// Below this much accessible texture memory OpenGL stays off.
constexpr unsigned long kRS3dMinimumTextureMemory = 16777216;

ZKT_RS3D_AUX_LOCAL void CheckGL();
// True when OpenGL effects may render; otherwise the notice is drawn.
ZKT_RS3D_AUX_LOCAL bool OGLInitialize(const PixWorld& destination);
ZKT_RS3D_AUX_LOCAL void HwTestFunc();
ZKT_RS3D_AUX_LOCAL void HwTest();
ZKT_RS3D_AUX_LOCAL bool IsOglOn();
ZKT_RS3D_AUX_LOCAL void ChangeOglStateFunc(bool on);
ZKT_RS3D_AUX_LOCAL void ChangeOglState(bool on);
ZKT_RS3D_AUX_LOCAL INT_PTR glDialogFunc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The last hardware report of HwTestFunc.
ZKT_RS3D_AUX_LOCAL const char* HardwareReport();

ZKT_RS3D_AUX_EXPORT SInt32 DoGLDialog();
// -108 when the render thread or its events cannot be made. No command
// but a render reads the filter.
ZKT_RS3D_AUX_EXPORT SInt32 ExecuteInRenderThread(FilterShell* filter, RenderThreadCommand command);
// A render command's work: its context's render of source into destination.
using RenderThreadWork = SInt32 (*)(void* context, PixWorld& source, PixWorld& destination);
// The work's status; a thrown exception is thrown again on the calling
// thread.
ZKT_RS3D_AUX_EXPORT SInt32 RenderWorkInRenderThread(RenderThreadWork work, void* context,
                                                    const PixWorld& source,
                                                    const PixWorld& destination);
// The filter's RenderInternal status, the same way. Written for any filter
// class so that the render system needs no shell type's definition.
template <class Filter>
SInt32 RenderInRenderThread(Filter* filter, const PixWorld& source, const PixWorld& destination) {
    return RenderWorkInRenderThread(
        [](void* context, PixWorld& from, PixWorld& to) {
            return static_cast<Filter*>(context)->RenderInternal(from, to);
        },
        filter, source, destination);
}
// This copy's render thread (GetCurrentThreadId), 0 before the first
// posted command.
ZKT_RS3D_AUX_LOCAL DWORD RenderThreadID();

// Drawing through the render system.
ZKT_RS3D_AUX_LOCAL void DrawSource(const PixWorld& source);
ZKT_RS3D_AUX_LOCAL void DrawRS3dPlane();
ZKT_RS3D_AUX_LOCAL void DrawRS3dTriangle();
ZKT_RS3D_AUX_LOCAL void DrawRS3dGrid(int rows, int columns);
// The grid's vertices (x, y, 0), normals and strip indices; false (and
// nothing made) below 2 rows or columns.
ZKT_RS3D_AUX_LOCAL bool BuildRS3dGrid(int rows, int columns, std::vector<float>& positions,
                                      std::vector<float>& normals, std::vector<int>& indices);

// 8-bit compositing of the OpenGL frame with the source.
ZKT_RS3D_AUX_LOCAL void CompositePixels2(const Pix32Base& under, const Pix32Base& over,
                                         Pix32Base& result);
ZKT_RS3D_AUX_LOCAL void CompositeWithAlphaEffect(const PixWorld& under, const PixWorld& destination,
                                                 const PixWorld& over, float amount);
ZKT_RS3D_AUX_LOCAL void CompositeLensFlareSource(const PixWorld& source,
                                                 const PixWorld& destination);
ZKT_RS3D_AUX_LOCAL void CompositeWithAlphaEffectForLensFlare(const PixWorld& over,
                                                             const PixWorld& under,
                                                             const PixWorld& destination,
                                                             float amount);

ZKT_END_NAMESPACE
