#include "RS3dHardwareManager.h"

#include "RS3dDriverVersion.h"
#include "RS3dOffScreen.h"
#include "RenderSystem3d.h"
#include "files/CVkfAppInterface.h"
#include "support/CLogger.h"

#include <GL/gl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

ZKT_BEGIN_NAMESPACE

bool RS3dHardwareManager::fInitialized = false;
bool RS3dHardwareManager::fSupportsOffscreenRender = false;
ShortPoint RS3dHardwareManager::fFavorDimensionForCache;
std::vector<UInt32> RS3dHardwareManager::fDisplayListIDs;
bool RS3dHardwareManager::fRecognized = true;
eRS3dHw_Error RS3dHardwareManager::fRecognizedErr = 0;
bool RS3dHardwareManager::fIsATI = false;
bool RS3dHardwareManager::fNeedsPower2Texture = true;
UInt32 RS3dHardwareManager::fMaxPower2Dimension = 0;
UInt32 RS3dHardwareManager::fMaxRectDimension = 0;
UInt32 RS3dHardwareManager::fAvailableTextureMem = 0;
LogString RS3dHardwareManager::fGLVersion;
LogString RS3dHardwareManager::fBoardManufacturer;
LogString RS3dHardwareManager::fDriverVersion;
bool RS3dHardwareManager::fSoftErrorMessagePending = true;

namespace {

const char kUnsupportedText[] =
    "A component of your system has been detected which is not officially supported by Vornak FX "
    "for OpenGL renders. This means that you cannot use the OpenGL filters (ZKT Glare, ZKT Glint, "
    "ZKT Glitter and ZKT Lens Flare, ZKT Lens Flare Adv).";
const char kManualEnableText[] =
    "However, you can manually enable OpenGL by choosing Enabled from the OpenGL menu in the "
    "General Controls parameter group. In certain instances, nonsupported hardware may be able to "
    "correctly render the OpenGL filters. If you choose this option and your system displays "
    "distorted frames, you will not be able to use the OpenGL accelerated filters.";

const int kNVidiaMinimum[4] = {6, 13, 10, 2963};
const int kATIMinimum[4] = {6, 14, 10, 4010};
const int kMatroxMinimum[4] = {1, 4, 3, 5};

UInt32 HardwareTestedOption() {
    CVkfAppInterface* app = RenderSystem3d::gVkfApp;
    return app ? app->GetUserPrefsOption(app->WeAreAPlugin() ? 3 : 0) : 0;
}

} // namespace

int RS3dHardwareManager::GetSoftErr() {
    return fRecognizedErr;
}

void RS3dHardwareManager::SetSoftErr(eRS3dHw_Error error) {
    fRecognizedErr = error;
    fRecognized = error == 4;
}

const char* RS3dHardwareManager::GetErrorString(int id) {
    static const char* const kTexts[] = {
        "No reported errors.",
        "Successful.",
        "CRITICAL ERROR - Unable to activate OpenGL",
        "Invalid Critical Error ID.",
        "Supported",
        "Your system's video card manufacturer is not supported by VornakFX.",
        "Your system's video card model is not supported by VornakFX.",
        "Your system's video card driver version is not supported by VornakFX.",
        "Insufficient available texture memory.",
        "OpenGL use is not recommended inside this host. ",
        "Invalid Error ID.",
        "Invalid Soft Error ID.",
    };
    if (id < 0 || id >= int(sizeof kTexts / sizeof kTexts[0]))
        return "Internal Error";
    return kTexts[id];
}

UInt32 RS3dHardwareManager::SlowTransferThreshold(UInt32 smallestCopyMs) {
    const UInt64 threshold = UInt64(smallestCopyMs) * 3 / 4;
    return threshold < 1 ? 1 : UInt32(threshold);
}

bool RS3dHardwareManager::VerifyHardwareInfo() {
    std::string renderer(static_cast<const char*>(fBoardManufacturer));
    for (char& c : renderer)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto holds = [&](const char* word) { return renderer.find(word) != std::string::npos; };
    const char* version = fDriverVersion;

    int softError = 0;
    const int* minimum = nullptr;
    if (holds("geforce") || holds("quadro") || holds("nvidia opengl engine")) {
        if (holds("geforce2"))
            softError = 6;
        else if (NVidiaDriverTooNew())
            softError = 7;
        else
            minimum = kNVidiaMinimum;
    } else if (holds("ati") || holds("firegl") || holds("radeon") || holds("rage 128")) {
        const bool fireGL = holds("firegl");
        const size_t radeon = renderer.find("radeon");
        if (fireGL || radeon != std::string::npos)
            fIsATI = true;
        if (radeon != std::string::npos) {
            const char* p = renderer.c_str() + radeon + 6;
            while (*p == ' ')
                ++p;
            const long model = std::strtol(p, nullptr, 10);
            if (model >= 8500)
                minimum = kATIMinimum;
            else
                softError = 6;
        } else if (fireGL) {
            minimum = kATIMinimum;
        } else {
            softError = 6;
        }
    } else if (holds("matrox") || holds("parhelia")) {
        if (holds("parhelia"))
            minimum = kMatroxMinimum;
        else
            softError = 6;
    } else {
        softError = 5;
    }
    if (minimum && !ValidateDriverVersion(version, minimum, nullptr))
        softError = 7;
    bool result = softError == 0;
    if (softError)
        SetSoftErr(eRS3dHw_Error(softError));
    if (result && fAvailableTextureMem / 1048576 < 32) {
        SetSoftErr(8);
        result = false;
    }
    if (RenderSystem3d::gVkfApp && RenderSystem3d::gVkfApp->CriticalHostRS3dEngine()) {
        SetSoftErr(9);
        result = false;
    }
    if (result)
        SetSoftErr(4);
    if (!result && fSoftErrorMessagePending) {
        fSoftErrorMessagePending = false;
        if (HardwareTestedOption() == 0)
            ShowSoftErrorMessageDisableRS3d();
    }
    return result;
}

void RS3dHardwareManager::ShowSoftErrorMessageDisableRS3d() {
    LogString message;
    if (RenderSystem3d::fAvailable)
        message.Format("%s\n\nSTATUS: %s\n\n%s\n\n", kUnsupportedText, GetErrorString(GetSoftErr()),
                       kManualEnableText);
    else
        message.Format("%s\n\nSTATUS: %s\n\n", kUnsupportedText, GetErrorString(GetCriticalErr()));
    CVkfAppInterface* app = RenderSystem3d::gVkfApp;
    std::string text(static_cast<const char*>(message));
    if (app)
        app->ShowErrorMessage(&text[0]);
    RenderSystem3d::fUse = 0;
    if (app)
        app->SetOGLRenderState(0);
}

void RS3dHardwareManager::AppendHardwareReport(LogString& out) {
    out += LogString("Graphics Card:  %s \n", static_cast<const char*>(fBoardManufacturer));
    out += LogString("OpenGL Version:  %s \n", static_cast<const char*>(fGLVersion));
    out += LogString("Driver Version:  %s \n", static_cast<const char*>(fDriverVersion));
    out += LogString("Texture Rectangle:  %s \n", fNeedsPower2Texture ? "false" : "true");
    out += LogString("Texture Memory:  %d MB \n", int(fAvailableTextureMem / 1048576));
    out += LogString("Texture Dimension:  %d x %d\n", int(fMaxPower2Dimension),
                     int(fMaxPower2Dimension));
    out += LogString("\nHardware Status:  %s \n", GetErrorString(GetSoftErr()));
    out += LogString("Critical Testing:  %s", GetErrorString(GetCriticalErr()));
    if (GetSoftErr() != 4 || GetCriticalErr() != 1) {
        out += LogString("\n\n%s", kUnsupportedText);
        if (GetCriticalErr() == 1)
            out += LogString("\n%s", kManualEnableText);
    }
}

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
