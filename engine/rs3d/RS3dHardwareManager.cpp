#include "RS3dHardwareManager.h"

#include "RS3dOffScreen.h"
#include "RenderSystem3d.h"
#include "files/CVkfAppInterface.h"
#include "support/CLogger.h"

#include <GL/gl.h>

#include <cstring>

ZKT_BEGIN_NAMESPACE

bool RS3dHardwareManager::fInitialized = false;
bool RS3dHardwareManager::fSupportsOffscreenRender = false;
ShortPoint RS3dHardwareManager::fFavorDimensionForCache;
std::vector<UInt32> RS3dHardwareManager::fDisplayListIDs;

bool RS3dHardwareManager::ActivateRootContext() {
    RS3dOffScreen& root = GetRootContext();
    HDC dc = root.AcquireDeviceContext(true);
    HGLRC context = root.GetGLContext();
    // Judged by the call itself: an error code left from earlier work says
    // nothing about the root context.
    if (!context || !wglMakeCurrent(dc, context))
        return false;
    ReleaseContextsAtUnload();
    return true;
}

SwitchToRootContext::SwitchToRootContext() : fValid(RS3dHardwareManager::ActivateRootContext()) {}

SwitchToRootContext::~SwitchToRootContext() {
    wglMakeCurrent(nullptr, nullptr);
}

bool RS3dHardwareManager::CheckExtension(const char* name) {
    const char* p = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!p || !name)
        return false;
    const size_t length = std::strlen(name);
    while (*p) {
        const char* end = std::strchr(p, ' ');
        const size_t token = end ? size_t(end - p) : std::strlen(p);
        if (token == length && std::strncmp(p, name, length) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

bool RS3dHardwareManager::isExtensionSupported(const char* extensions, const char* name) {
    if (!extensions || !name || !*name || std::strchr(name, ' '))
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const char after = at[length];
        if (starts && (after == ' ' || after == '\0'))
            return true;
    }
    return false;
}

bool RS3dHardwareManager::VerifyPixelFormat(void* descriptor) {
    const auto* pfd = static_cast<const PIXELFORMATDESCRIPTOR*>(descriptor);
    int error = 0;
    if (!pfd)
        error = 4;
    else if (!(pfd->dwFlags & PFD_SUPPORT_OPENGL))
        error = 3;
    else if (pfd->cColorBits < 24)
        error = 9;
    else if (pfd->cColorBits < 32 && pfd->cAlphaBits < 8)
        error = 10;
    else if (pfd->dwFlags & PFD_GENERIC_FORMAT)
        error = 7;
    else if (!(pfd->dwFlags & PFD_DOUBLEBUFFER))
        error = 6;
    else if (pfd->cDepthBits < 16)
        error = 8;
    if (error)
        RenderSystem3d::SetError(error);
    return error == 0;
}

void RS3dHardwareManager::SetCriticalErr(int error) {
    RenderSystem3d::fAvailableErr = UInt8(error);
    if (error == 1) {
        RenderSystem3d::fAvailable = true;
    } else {
        RenderSystem3d::fAvailable = false;
        RenderSystem3d::fUse = 0;
    }
}

int RS3dHardwareManager::GetCriticalErr() {
    return RenderSystem3d::fAvailableErr;
}

unsigned long RS3dHardwareManager::GenerateDisplayListID() {
    CLogger::Log("generating new display list");
    const GLuint id = glGenLists(1);
    if (!glIsList(id))
        return 0;
    fDisplayListIDs.push_back(id);
    return id;
}

void RS3dHardwareManager::ClearDisplayListIDs() {
    CLogger::Log("clearing out display lists");
    for (auto it = fDisplayListIDs.rbegin(); it != fDisplayListIDs.rend(); ++it)
        if (glIsList(*it))
            glDeleteLists(*it, 1);
    fDisplayListIDs.clear();
}

void RS3dHardwareManager::InitializeHardware(UInt8 usage) {
    ShortRect frame;
    if (RenderSystem3d::gVkfApp)
        frame = RenderSystem3d::gVkfApp->GetDestFrameBox();
    const SInt16 width = SInt16(frame.right - frame.left);
    const SInt16 height = SInt16(frame.bottom - frame.top);
    const UInt8 oldUse = RenderSystem3d::fUse;
    RenderSystem3d::fUse = RenderSystem3d::fAvailable ? usage : 0;
    if (RenderSystem3d::fUse == 0) {
        Clear();
        return;
    }
    if (!fInitialized) {
        SwitchToRootContext root;
        if (!root.Valid()) {
            SetCriticalErr(2);
            fSupportsOffscreenRender = false;
        } else {
            SetCriticalErr(1);
            fSupportsOffscreenRender = true;
            LoadPbufferExtensions(false);
        }
        fInitialized = true;
        if (!RenderSystem3d::fAvailable)
            return;
    }
    const bool frameChanged =
        width != 0 && height != 0 &&
        (width != fFavorDimensionForCache.h || height != fFavorDimensionForCache.v);
    if (!frameChanged && RenderSystem3d::fUse == oldUse && fDisplayListIDs.empty())
        return;
    SwitchToRootContext root;
    if (RenderSystem3d::fUse >= 2 && frameChanged)
        fFavorDimensionForCache = ShortPoint(height, width);
    ClearDisplayListIDs();
}

void RS3dHardwareManager::Clear() {
    if (fInitialized && RenderSystem3d::fUse != 0) {
        {
            SwitchToRootContext root;
            ClearDisplayListIDs();
            RS3dOffScreen* levels = RenderSystem3d::OffScreenContexts();
            for (int i = 0; i < RenderSystem3d::TotalOffScreenContexts(); ++i)
                levels[i].DestroyPBuffer();
            wglMakeCurrent(nullptr, nullptr);
            GetRootContext().DestroyPBuffer();
        }
    }
    fInitialized = false;
}

ZKT_END_NAMESPACE
