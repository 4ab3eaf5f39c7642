/*
 * The enable, depth and colour objects save a value in the constructor, set a new one and put the
 * old one back in the destructor. The context object changes nothing itself and only makes the
 * remembered context current again. The display list object carries its progress between uses in
 * the caller's state record, and its destructor closes the list its constructor opened.
 */
#include "RS3dScopedState.h"

#include "RS3dHardwareManager.h"
#include "RenderSystem3d.h"

#include <GL/gl.h>

ZKT_BEGIN_NAMESPACE

RS3dEnable::RS3dEnable(int capability)
    : fCapability(capability), fWasEnabled(RenderSystem3d::Enabled(capability)) {
    RenderSystem3d::Enable(capability);
}

RS3dEnable::~RS3dEnable() {
    if (fWasEnabled)
        RenderSystem3d::Enable(fCapability);
    else
        RenderSystem3d::Disable(fCapability);
}

RS3dDepthEnable::RS3dDepthEnable() : RS3dEnable(RenderSystem3d::fDepthTest) {}

// The base turns the depth test on first; at the end the function is restored before the base
// restores the test.
RS3dDepthFunc::RS3dDepthFunc(int function)
    : fSavedFunction(RenderSystem3d::GetVal(RenderSystem3d::fDepthFunc)) {
    RenderSystem3d::SetVal(RenderSystem3d::fDepthFunc, function);
}

RS3dDepthFunc::~RS3dDepthFunc() {
    RenderSystem3d::SetVal(RenderSystem3d::fDepthFunc, fSavedFunction);
}

RS3dColor::RS3dColor(float r, float g, float b) : RS3dColor(r, g, b, 1.0f) {}

RS3dColor::RS3dColor(float r, float g, float b, float a) {
    glGetFloatv(GL_CURRENT_COLOR, fSaved);
    RenderSystem3d::ApplyColor(r, g, b, a);
}

RS3dColor::~RS3dColor() {
    RenderSystem3d::ApplyColor(fSaved[0], fSaved[1], fSaved[2], fSaved[3]);
}

RS3dDisplayList::RS3dDisplayList(RS3dDisplayListState& state, int version) {
    if (state.list == 0 || !glIsList(state.list)) {
        state.list = UInt32(RS3dHardwareManager::GenerateDisplayListID());
        RenderSystem3d::KeepGLError(glGetError());
        state.version = 0;
    }
    if (!state.dirty && state.version == version) {
        glCallList(state.list);
        RenderSystem3d::KeepGLError(glGetError());
        return;
    }
    // From an empty state with version 1, the first use sets dirty and draws directly, the second
    // finds the version unchanged and compiles while drawing, and the third takes the early return
    // above.
    state.dirty = state.version != version;
    fRender = state.dirty;
    state.version = version;
    if (!state.dirty) {
        glNewList(state.list, GL_COMPILE_AND_EXECUTE);
        RenderSystem3d::KeepGLError(glGetError());
        fCompiling = true;
    }
}

RS3dDisplayList::~RS3dDisplayList() {
    if (fCompiling)
        glEndList();
    RenderSystem3d::KeepGLError(glGetError());
}

RS3dPreserveContextState::RS3dPreserveContextState() {
    if (RenderSystem3d::fAvailable && RenderSystem3d::fUse != 0) {
        fDC = wglGetCurrentDC();
        fContext = wglGetCurrentContext();
        fSaved = true;
    }
}

RS3dPreserveContextState::~RS3dPreserveContextState() {
    if (RenderSystem3d::fAvailable && RenderSystem3d::fUse != 0 && fSaved)
        wglMakeCurrent(fDC, fContext);
}

ZKT_END_NAMESPACE
