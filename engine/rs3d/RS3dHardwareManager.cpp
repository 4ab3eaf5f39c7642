/*
 * Finds out what the graphics card can do and decides whether OpenGL may be used.
 * InitializeHardware is the way in: it runs QuantifyHardware, which reads the card's strings and
 * limits, takes the texture memory from the preferences or measures it, and lets
 * VerifyHardwareInfo judge the result. The state is static and shared with RenderSystem3d, whose
 * fAvailable and fUse are switched here. Critical errors mean that the root context does not work;
 * soft errors mean that the card, driver, memory or host is not supported. Work on textures and
 * lists happens with the root context current.
 */
#include "RS3dHardwareManager.h"

#include "RS3dDriverVersion.h"
#include "RS3dOffScreen.h"
#include "RS3dTextureCache.h"
#include "RenderSystem3d.h"
#include "files/CVkfAppInterface.h"
#include "platform/MillisecondTimer.h"
#include "platform/XGWorld.h"
#include "support/CLogger.h"
#include "zktport/Alerts.h"
#include "zktport/Windows.h"

#include <GL/gl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

ZKT_BEGIN_NAMESPACE

bool RS3dHardwareManager::fInitialized = false;
bool RS3dHardwareManager::fSupportsOffscreenRender = false;
// The frame size the fixed-size cache was last set up for; InitializeHardware compares new frames
// with it.
ShortPoint RS3dHardwareManager::fFavorDimensionForCache;
std::vector<UInt32> RS3dHardwareManager::fDisplayListIDs;
bool RS3dHardwareManager::fRecognized = true;
eRS3dHw_Error RS3dHardwareManager::fRecognizedErr = 0;
bool RS3dHardwareManager::fIsATI = false;
// Stays true until the rectangle texture extension has been found.
bool RS3dHardwareManager::fNeedsPower2Texture = true;
UInt32 RS3dHardwareManager::fMaxPower2Dimension = 0;
UInt32 RS3dHardwareManager::fMaxRectDimension = 0;
UInt32 RS3dHardwareManager::fAvailableTextureMem = 0;
LogString RS3dHardwareManager::fGLVersion;
LogString RS3dHardwareManager::fBoardManufacturer;
LogString RS3dHardwareManager::fDriverVersion;
// Cleared at the first failed check, which keeps later failures from showing the message again.
bool RS3dHardwareManager::fSoftErrorMessagePending = true;
bool RS3dHardwareManager::fCardMemoryUnset = true;
// The strings and limits of the card are read in the first successful run and kept for the later
// ones.
bool RS3dHardwareManager::fFirstQuantification = true;
bool RS3dHardwareManager::fDisabledMessageShown = false;
UInt32 RS3dHardwareManager::fTotalTextureMem = 0;
UInt32 RS3dHardwareManager::fTotalVideoMem = 0;
UInt32 RS3dHardwareManager::fTotalAGPMem = 0;

namespace {

const char kUnsupportedText[] =
    "A component of your system has been detected which is not officially supported by Vornak FX "
    "for OpenGL renders. This means that you cannot use the OpenGL filters (ZKT Glare, ZKT Glint, "
    "ZKT Glitter and ZKT Lens Flare, ZKT Lens Flare Adv).";
const char kManualEnableText[] =
    "However, you can manually enable OpenGL by ticking Enable OpenGL Filters in the effect's "
    "Options dialog, beside Test OpenGL Hardware. In certain instances, nonsupported hardware may "
    "be able to correctly render the OpenGL filters. If you choose this option and your system "
    "displays distorted frames, you will not be able to use the OpenGL accelerated filters.";

const int kNVidiaMinimum[4] = {6, 13, 10, 2963};
const int kATIMinimum[4] = {6, 14, 10, 4010};
const int kMatroxMinimum[4] = {1, 4, 3, 5};

// Plug-ins and hosts keep the same setting under different keys. Without an application the answer
// is 0, which counts as not tested yet.
UInt32 HardwareTestedOption() {
    CVkfAppInterface* app = RenderSystem3d::gVkfApp;
    return app ? app->GetUserPrefsOption(app->WeAreAPlugin() ? 3 : 0) : 0;
}

UInt32 TextureMemoryOption() {
    CVkfAppInterface* app = RenderSystem3d::gVkfApp;
    return app ? app->GetUserPrefsOption(app->WeAreAPlugin() ? 4 : 1) : 0;
}

void SetOption(UInt32 pluginKey, UInt32 hostKey, UInt32 value) {
    if (CVkfAppInterface* app = RenderSystem3d::gVkfApp)
        app->SetUserPrefsOption(app->WeAreAPlugin() ? pluginKey : hostKey, value);
}

const char kNVidiaTooNewText[] = "An NVidia driver dll was found later then 6.14.10.4523\nThis may "
                                 "cause instability. ";

// Without a too-new driver there is no question, and the answer is false.
bool UserDeclinesNewNVidiaDriver(const char* question) {
    if (!NVidiaDriverTooNew())
        return false;
    const std::string text = std::string(kNVidiaTooNewText) + question;
    return MessageBoxA(nullptr, text.c_str(), "VornakFX Warning", MB_YESNO | MB_ICONEXCLAMATION) ==
           IDNO;
}

// Software renderers keep textures in system memory: nothing pages, and a
// draw's time says nothing about memory.
bool TexturesInSystemMemory(const char* renderer) {
    std::string text(renderer ? renderer : "");
    // The cast matters: tolower is undefined for a negative char.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

void DrawTestPolygon() {
    glBegin(GL_POLYGON);
    glVertex3f(0, 0, 0);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(32, 0, 0);
    glNormal3f(0, 0, 1);
    glTexCoord2f(1, 0);
    glVertex3f(32, 32, 0);
    glNormal3f(0, 0, 1);
    glTexCoord2f(1, 1);
    glVertex3f(0, 32, 0);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 1);
    glEnd();
}

// The default minifying filter expects mipmaps. These textures have only one level and would count
// as incomplete with it, so the filter is set before the drawing.
void SetNearestRepeat() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

} // namespace

int RS3dHardwareManager::GetSoftErr() {
    return fRecognizedErr;
}

void RS3dHardwareManager::SetSoftErr(eRS3dHw_Error error) {
    fRecognizedErr = error;
    // 4 is the index of "Supported" in the text table; it is the one code that counts as
    // recognized.
    fRecognized = error == 4;
}

// Critical and soft errors share this table: critical codes 1 and 2 and soft codes 4 to 9 index it
// directly, so the order of the texts must not change.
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
    // Three quarters of the fastest copy, but at least 1: 8 ms give 6, and 1 ms would give 0 and
    // is raised to 1. The 64-bit product cannot overflow.
    const UInt64 threshold = UInt64(smallestCopyMs) * 3 / 4;
    return threshold < 1 ? 1 : UInt32(threshold);
}

// Rates the card by words in its lower-case renderer name, then the driver version, the texture
// memory and the host. The memory test runs only when the earlier ones passed, so it does not hide
// their error. The host test comes last and replaces any earlier code.
bool RS3dHardwareManager::VerifyHardwareInfo() {
    std::string renderer(static_cast<const char*>(fBoardManufacturer));
    for (char& c : renderer)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto holds = [&](const char* word) { return renderer.find(word) != std::string::npos; };
    const char* version = fDriverVersion;

    int softError = 0;
    // Set only for cards that need a version comparison; it stays null when the model itself is
    // already refused.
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
            // Skips the six letters of the word and any spaces, then reads the model number: 9800
            // goes on to the version comparison, 7500 is refused.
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
    // Whole megabytes are compared, so 33554431 bytes count as 31 and fail.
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
        // Once the hardware has been marked as tested, a failure is recorded without a message.
        if (HardwareTestedOption() == 0)
            ShowSoftErrorMessageDisableRS3d();
    }
    return result;
}

void RS3dHardwareManager::ShowSoftErrorMessageDisableRS3d() {
    LogString message;
    // With a working OpenGL the soft error is the reason and the user is told how to enable it by
    // hand; otherwise the critical error is shown and that hint is left out.
    if (RenderSystem3d::fAvailable)
        message.Format("%s\n\nSTATUS: %s\n\n%s\n\n", kUnsupportedText, GetErrorString(GetSoftErr()),
                       kManualEnableText);
    else
        message.Format("%s\n\nSTATUS: %s\n\n", kUnsupportedText, GetErrorString(GetCriticalErr()));
    CVkfAppInterface* app = RenderSystem3d::gVkfApp;
    // ShowErrorMessage receives a pointer to writable characters, so the text is copied into a
    // string first.
    std::string text(static_cast<const char*>(message));
    if (app)
        app->ShowErrorMessage(&text[0]);
    RenderSystem3d::fUse = 0;
    if (app)
        app->SetOGLRenderState(0);
}

unsigned long RS3dHardwareManager::GetCardMemorySize() {
    if (!RenderSystem3d::fAvailable)
        return 0;
    // The card is not asked: the first call with OpenGL available sets a fixed 256 MB, which also
    // bounds the measurement in QuantifyHardware.
    if (fCardMemoryUnset) {
        fCardMemoryUnset = false;
        fTotalTextureMem = 268435456;
        fTotalAGPMem = fTotalVideoMem = 0;
    }
    return fTotalTextureMem;
}

unsigned long RS3dHardwareManager::GetAccesibleSpace() {
    // Until the hardware is initialized, the value is fetched from the preferences on every call.
    if (!fInitialized)
        fAvailableTextureMem = TextureMemoryOption();
    return fAvailableTextureMem;
}

unsigned long RS3dHardwareManager::TimeMemoryTransfer(unsigned long texture) {
    UInt32 elapsed = 0;
    {
        // The inner block ends the timer's life before elapsed is returned.
        MillisecondTimer timer(&elapsed);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        SetNearestRepeat();
        DrawTestPolygon();
    }
    return elapsed;
}

// Leaves the error state, the card data and the available texture memory up to date. With measure
// it fills the card with 8 MB textures until drawing slows down or memory runs out, which replaces
// the stored preference; without it that preference is used.
void RS3dHardwareManager::QuantifyHardware(bool measure) {
    // Keeps the root context current for the queries and leaves no context current on return.
    SwitchToRootContext root;
    if (!root.Valid()) {
        SetCriticalErr(2);
        fSupportsOffscreenRender = false;
        fGLVersion = fDriverVersion = fBoardManufacturer = LogString("error");
        return;
    }
    SetCriticalErr(1);
    fSupportsOffscreenRender = true;
    if (fFirstQuantification) {
        LoadPbufferExtensions(false);
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        std::string leading;
        // Keeps the leading digits and dots, at most 32 characters: "4.6.0 Compatibility" becomes
        // "4.6.0".
        for (const char* p = version; p && *p && leading.size() < 32 &&
                                      (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.');
             ++p)
            leading += *p;
        fGLVersion = LogString("%s", leading.c_str());
        // Starts empty, so a failed search leads to an empty path.
        char path[128] = {};
        FindOpenGLDriverDll(path, sizeof path);
        RS3dFileVersionInfo info;
        ReadFileVersionInfo(path, info);
        fDriverVersion = LogString("%s", info.fFileVersion);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        fBoardManufacturer = LogString("%s", renderer ? renderer : "");
        fNeedsPower2Texture = !CheckExtension("GL_NV_texture_rectangle");
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        fMaxPower2Dimension = UInt32(size);
        // Without rectangle textures the query is skipped and the rectangle limit is 0.
        size = 0;
        if (!fNeedsPower2Texture)
            glGetIntegerv(0x84F8 /* GL_MAX_RECTANGLE_TEXTURE_SIZE_NV */, &size);
        fMaxRectDimension = UInt32(size);
        // Drops an error the queries may have left, so that later checks do not see it.
        glGetError();
    }
    if (!measure) {
        fAvailableTextureMem = TextureMemoryOption();
    } else {
        // 2048 x 1024 pixels of 4 bytes are 8388608 bytes, the 8 MB unit used for the rest of the
        // measurement.
        XGWorld a(2048, 1024), b(2048, 1024);
        RS3dOffScreen& level = RenderSystem3d::OffScreenContexts()[0];
        HGLRC context = level.InitForWorld(a);
        HDC dc = level.AcquireDeviceContext(true);
        // The test textures belong to this context, so it has to stay current until they are
        // deleted below.
        wglMakeCurrent(dc, context);
        const size_t bytes = size_t(a.RowBytes()) * 1024;
        // The fastest of five copies counts, as the others may have been disturbed. The start
        // value loses to any real time.
        UInt32 smallest = 0xFFFFFFFF;
        for (int k = 0; k < 5; ++k) {
            UInt32 ms = 0;
            {
                MillisecondTimer timer(&ms);
                if (a.BaseAddress() && b.BaseAddress() && b.RowBytes() == a.RowBytes())
                    std::memcpy(b.BaseAddress(), a.BaseAddress(), bytes);
            }
            CLogger::Log(LogString("System copy of %d Mb: %d", 8, int(ms)));
            if (ms < smallest)
                smallest = ms;
        }
        const UInt32 threshold = SlowTransferThreshold(smallest);
        // 268435456 bytes are 256 MB, which makes 32 textures of 8 MB.
        const GLsizei n = GLsizei((GetCardMemorySize() / 1048576) / 8);
        std::vector<GLuint> names(size_t(n > 0 ? n : 0));
        if (n > 0)
            glGenTextures(n, names.data());
        glEnable(GL_DEPTH_TEST);
        // The polygons lie at the same depth, so each must pass the depth test whatever was drawn
        // before.
        glDepthFunc(GL_ALWAYS);
        glViewport(0, 0, 32, 32);
        glEnable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 32, 32, 0, 0, 10000);
        glTranslatef(-1, 0, 0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Such a renderer is rated by what it can hold: the textures it
        // allocates before it runs out of memory.
        const bool systemMemory = TexturesInSystemMemory(fBoardManufacturer);
        // Counts the textures that passed. The breaks leave the loop before the increment, so the
        // texture that failed is not included.
        int i = 0;
        bool slow = false;
        for (; i < n && !slow; ++i) {
            glBindTexture(GL_TEXTURE_2D, names[size_t(i)]);
            // Clears older errors, so that the check after the upload judges this texture alone.
            glGetError();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2048, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         a.BaseAddress());
            if (systemMemory) {
                if (glGetError() == GL_OUT_OF_MEMORY) {
                    slow = true;
                    break;
                }
                continue;
            }
            SetNearestRepeat();
            DrawTestPolygon();
            // After each new texture all earlier ones are drawn again, newest first. One that was
            // moved out of card memory has to be brought back, and its draw exceeds the threshold.
            for (int j = i; j >= 0; --j)
                if (TimeMemoryTransfer(names[size_t(j)]) > threshold) {
                    slow = true;
                    break;
                }
            if (slow)
                break;
        }
        // If the texture with index 12 is the first to fail, 12 x 8388608 bytes, or 96 MB, are
        // available. If none fails, the card's full size is taken.
        if (i < 1)
            fAvailableTextureMem = 0;
        else if (slow)
            fAvailableTextureMem = UInt32(i) * 8388608u;
        else
            fAvailableTextureMem = fTotalTextureMem;
        if (n > 0)
            glDeleteTextures(n, names.data());
        glGetError();
        // Saved so that later starts can skip the measurement and read this value.
        SetOption(4, 1, fAvailableTextureMem);
        VerifyHardwareInfo();
        // The images go with this block; the level must not read back into them.
        level.ForgetWorld();
    }
    // Also covers a first run without measurement, which has not been judged yet. After a measured
    // first run it repeats the judgement with the same data.
    if (fFirstQuantification) {
        VerifyHardwareInfo();
        fFirstQuantification = false;
    }
}

void RS3dHardwareManager::HardwareInfoString(LogString& out) {
    // When the user declines, out is returned unchanged.
    if (UserDeclinesNewNVidiaDriver("Do you want to proceed with this OpenGL test?"))
        return;
    QuantifyHardware(true);
    AppendHardwareReport(out);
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
    // 4 is "Supported" and 1 is "Successful."; any other pair adds the explanation to the report.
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
    // Reached only with the root context made current.
    ReleaseContextsAtUnload();
    return true;
}

SwitchToRootContext::SwitchToRootContext() : fValid(RS3dHardwareManager::ActivateRootContext()) {}

// The context that was current before the switch is not restored; callers must make their own
// current again.
SwitchToRootContext::~SwitchToRootContext() {
    wglMakeCurrent(nullptr, nullptr);
}

// Needs a current context, as glGetString gives null without one and the answer is then false.
bool RS3dHardwareManager::CheckExtension(const char* name) {
    const char* p = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!p || !name)
        return false;
    const size_t length = std::strlen(name);
    while (*p) {
        const char* end = std::strchr(p, ' ');
        const size_t token = end ? size_t(end - p) : std::strlen(p);
        // Whole names are compared, so a name that only begins like the wanted one does not match.
        if (token == length && std::strncmp(p, name, length) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

bool RS3dHardwareManager::isExtensionSupported(const char* extensions, const char* name) {
    // A name with a space could match across two neighbouring entries, and an empty one would
    // match anywhere.
    if (!extensions || !name || !*name || std::strchr(name, ' '))
        return false;
    const size_t length = std::strlen(name);
    // A hit inside a longer name is passed over, and the search goes on one character further.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const char after = at[length];
        if (starts && (after == ' ' || after == '\0'))
            return true;
    }
    return false;
}

// The first failed test sets the error, so the order decides which one is reported. A format of 24
// colour bits needs 8 alpha bits, while one of 32 passes without them.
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
    // 1 is the only code that makes OpenGL available. Any other also switches its use off, and a
    // later success does not switch it on again.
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
    // glGenLists gives 0 on failure, which is not a list; such an ID is not recorded.
    if (!glIsList(id))
        return 0;
    fDisplayListIDs.push_back(id);
    return id;
}

unsigned long RS3dHardwareManager::MeasureVARMemory(float priority) {
    using AllocateProc = void* (*)(GLsizei, GLfloat, GLfloat, GLfloat);
    using FreeProc = void (*)(void*);
    Timer::ResetTime();
    auto allocate = reinterpret_cast<AllocateProc>(wglGetProcAddress("wglAllocateMemoryNV"));
    auto release = reinterpret_cast<FreeProc>(wglGetProcAddress("wglFreeMemoryNV"));
    if (!allocate || !release)
        return 0;
    unsigned long low = 0, high = 268435456, granted = 0;
    // Halves the range from 256 MB down to 1 MB in eight steps. If every request is granted, the
    // result is 255 MB; if none is, it is 0.
    while (high - low > 1048576) {
        const unsigned long mid = (low + high) / 2;
        if (void* p = allocate(GLsizei(mid), 0.0f, 0.0f, priority)) {
            // Freed at once, so that the next request is tried against the full memory.
            release(p);
            low = granted = mid;
        } else {
            high = mid;
        }
    }
    return granted;
}

void RS3dHardwareManager::ClearDisplayListIDs() {
    CLogger::Log("clearing out display lists");
    // Newest first; IDs the current context does not know are skipped. The callers here have the
    // root context current.
    for (auto it = fDisplayListIDs.rbegin(); it != fDisplayListIDs.rend(); ++it)
        if (glIsList(*it))
            glDeleteLists(*it, 1);
    fDisplayListIDs.clear();
}

// Sets the usage and prepares the hardware on the first call that wants it. Later calls empty the
// texture caches and display lists only when the frame size or the usage has changed.
void RS3dHardwareManager::InitializeHardware(UInt8 usage) {
    ShortRect frame;
    if (RenderSystem3d::gVkfApp)
        frame = RenderSystem3d::gVkfApp->GetDestFrameBox();
    const SInt16 width = SInt16(frame.right - frame.left);
    const SInt16 height = SInt16(frame.bottom - frame.top);
    // Remembered before the change, for the comparison further down.
    const UInt8 oldUse = RenderSystem3d::fUse;
    RenderSystem3d::fUse = RenderSystem3d::fAvailable ? usage : 0;
    if (RenderSystem3d::fUse == 0) {
        Clear();
        return;
    }
    if (!fInitialized) {
        bool allowed = true;
        const UInt32 tested = HardwareTestedOption();
        if (tested == 0) {
            CVkfAppInterface* app = RenderSystem3d::gVkfApp;
            if (app && app->CriticalHostRS3dEngine()) {
                SetSoftErr(9);
                ShowSoftErrorMessageDisableRS3d();
                allowed = false;
            } else if (UserDeclinesNewNVidiaDriver("Are you sure you want to use OpenGL?")) {
                RenderSystem3d::fUse = 0;
                allowed = false;
            }
        }
        // Measures only while the hardware is not marked as tested; otherwise the stored memory
        // size is enough.
        if (allowed)
            QuantifyHardware(tested == 0);
        SetOption(3, 0, 1);
        // A root context that could not be activated leaves nothing set up:
        // a later call (the Test button) tries again.
        fInitialized = allowed && RenderSystem3d::fAvailable;
        // OpenGL itself works, but the user, the host or the hardware check has switched its use
        // off.
        if (RenderSystem3d::fAvailable && RenderSystem3d::fUse == 0)
            return;
        if (!RenderSystem3d::fAvailable) {
            if (RenderSystem3d::GetError() != 0 && !fDisabledMessageShown) {
                LogString text("Disabling OpenGL:\n%s",
                               RenderSystem3d::GetErrorString(RenderSystem3d::GetError()));
                std::string message(static_cast<const char*>(text));
                // Set before the message is shown, so it appears once even when later calls fail
                // too.
                fDisabledMessageShown = true;
                RenderSystem3d::fUse = 0;
                if (RenderSystem3d::gVkfApp) {
                    RenderSystem3d::gVkfApp->ShowErrorMessage(&message[0]);
                    RenderSystem3d::gVkfApp->SetOGLRenderState(0);
                }
            }
            return;
        }
    }
    // A side of 0, as without an application, does not count as a change.
    const bool frameChanged =
        width != 0 && height != 0 &&
        (width != fFavorDimensionForCache.h || height != fFavorDimensionForCache.v);
    // The same frame and usage keep the caches.
    if (!frameChanged && RenderSystem3d::fUse == oldUse)
        return;
    // Textures and display lists can only be deleted with their context current.
    SwitchToRootContext root;
    if (RenderSystem3d::fAvailable)
        ClearTextureMemory();
    if (RenderSystem3d::fUse >= 2) {
        // From usage 2 on the cache holds textures of the frame's size, so its format follows the
        // frame.
        FixedSizeCache().SetFormat(HardwareTextureInfo(width, height));
        if (frameChanged)
            fFavorDimensionForCache = ShortPoint(height, width);
    }
    ClearDisplayListIDs();
}

void RS3dHardwareManager::Clear() {
    if (fInitialized && RenderSystem3d::fUse != 0) {
        {
            SwitchToRootContext root;
            if (RenderSystem3d::fAvailable)
                ClearTextureMemory();
            ClearDisplayListIDs();
            // The levels' buffers go first, while the root context is still current.
            RS3dOffScreen* levels = RenderSystem3d::OffScreenContexts();
            for (int i = 0; i < RenderSystem3d::TotalOffScreenContexts(); ++i)
                levels[i].DestroyPBuffer();
            // The root context is released before its own buffer is destroyed. The release when
            // root leaves its scope then finds nothing current.
            wglMakeCurrent(nullptr, nullptr);
            GetRootContext().DestroyPBuffer();
        }
    }
    // The next InitializeHardware with a usage goes through the whole setup again.
    fInitialized = false;
}

ZKT_END_NAMESPACE
