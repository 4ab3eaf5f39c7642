// Scoped changes of one piece of OpenGL state, restored when the block
// ends, and the compile-when-stable display list.
#pragma once

#include "ZktConfig.h"
#include "zktport/Wgl.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class RS3dEnable {
public:
    explicit RS3dEnable(int capability);
    virtual ~RS3dEnable();
    RS3dEnable(const RS3dEnable&) = delete;
    RS3dEnable& operator=(const RS3dEnable&) = delete;

private:
    int fCapability;
    bool fWasEnabled;
};

class RS3dDepthEnable : public RS3dEnable {
public:
    RS3dDepthEnable();
};

class RS3dDepthFunc : public RS3dDepthEnable {
public:
    explicit RS3dDepthFunc(int function);
    ~RS3dDepthFunc() override;

private:
    int fSavedFunction;
};

class RS3dColor {
public:
    RS3dColor(float r, float g, float b);
    RS3dColor(float r, float g, float b, float a);
    RS3dColor(const RS3dColor&) = default;
    RS3dColor& operator=(const RS3dColor&) = default;
    ~RS3dColor();

private:
    float fSaved[4] = {1, 1, 1, 1};
};

// Held by the caller across frames.
struct RS3dDisplayListState {
    UInt32 list = 0;
    int version = 0;
    bool dirty = false;
};

// A new version is drawn once directly, compiled the next time it is used,
// then only called.
class RS3dDisplayList {
public:
    RS3dDisplayList(RS3dDisplayListState& state, int version);
    RS3dDisplayList(const RS3dDisplayList&) = default;
    RS3dDisplayList& operator=(const RS3dDisplayList&) = default;
    ~RS3dDisplayList();
    // The caller must issue its drawing now.
    bool Render() const { return fRender || fCompiling; }

private:
    bool fCompiling = false;
    bool fRender = false;
};

// Makes the context current at its making current again at its end.
class RS3dPreserveContextState {
public:
    RS3dPreserveContextState();
    ~RS3dPreserveContextState();
    RS3dPreserveContextState(const RS3dPreserveContextState&) = delete;
    RS3dPreserveContextState& operator=(const RS3dPreserveContextState&) = delete;

private:
    HDC fDC = nullptr;
    HGLRC fContext = nullptr;
    bool fSaved = false;
};

// Holds the process-wide OpenGL lock for one piece of OpenGL work: several
// threads drive the one render system.
class RS3dGLLock {
public:
    RS3dGLLock() { zkt_gl_lock(); }
    ~RS3dGLLock() { zkt_gl_unlock(); }
    RS3dGLLock(const RS3dGLLock&) = delete;
    RS3dGLLock& operator=(const RS3dGLLock&) = delete;
};

ZKT_END_NAMESPACE
