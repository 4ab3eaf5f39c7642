// How an OpenGL effect hands its work to the render system: under Premiere
// Pro to the render thread of the module it calls (the engine's, or the
// plug-in's own copy), elsewhere on the host's calling thread, always
// under the process-wide OpenGL lock.
#pragma once

#include "image/PixWorld.h"
#include "platform/HostKinds.h"
#include "rs3d/RS3dRendererAux.h"
#include "rs3d/RS3dScopedState.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

// The effect's Render: its RenderInternal's status either way.
inline SInt32 RenderOpenGLEffect(FilterShell* filter, PixWorld& source, PixWorld& destination) {
    RS3dPreserveContextState keep;
    if (xIsRunningPRM)
        return RenderInRenderThread(filter, source, destination);
    RS3dGLLock lock;
    return filter->RenderInternal(source, destination);
}

// The first step of the effect's global set-down.
inline void SetdownOpenGLEffect(FilterShell* filter) {
    if (xIsRunningPRM)
        ExecuteInRenderThread(filter, eRTComQuit);
}

ZKT_END_NAMESPACE
