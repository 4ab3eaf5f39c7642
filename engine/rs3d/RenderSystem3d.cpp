#include "RenderSystem3d.h"

ZKT_BEGIN_NAMESPACE

UInt8 RenderSystem3d::fError = 0;
int RenderSystem3d::fLastGLError = 0;

int RenderSystem3d::GetError() {
    return fError;
}

int RenderSystem3d::SetError(int code) {
    fError = static_cast<UInt8>(code & 0xFF);
    return fError;
}

void RenderSystem3d::KeepGLError(int error) {
    fLastGLError = error;
}

const char* RenderSystem3d::GetErrorString(int code) {
    static const char* const kTexts[] = {
        "no error",
        "Renderer is in an invalid state",
        "Geometric Primitive files not found",
        "Unable to create gl overlay window",
        "Incompatible hardware or settings: The pixel format is invalid",
        "Incompatible hardware or settings: Cannot obtain openGL Renderer",
        "Incompatible hardware or settings: no double buffer",
        "Incompatible hardware or settings: no gl acceleration",
        "Incompatible hardware or settings: insufficient z buffer",
        "Incompatible hardware or settings: insufficient color depth",
        "Incompatible hardware or settings: insufficient alpha depth",
        "Unable to apply valid pixel format",
        "Unable to create gl context",
        "Unable to create gl context",
        "Hardware not Supported",
        "Invalid Error ID",
    };
    if (code < 0 || code >= static_cast<int>(sizeof kTexts / sizeof kTexts[0]))
        return "unknown";
    return kTexts[code];
}

ZKT_END_NAMESPACE
