// The all-static facade of the 3D render system. So far: the one error
// code through which it reports failures, with its texts, and the last
// OpenGL error its operations keep.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class RenderSystem3d {
public:
    // 0 when there is no error; it stays until another code is set.
    static int GetError();
    // The text of a code; "unknown" outside 0 .. 15. The texts are static.
    static const char* GetErrorString(int code);

private:
    friend class RenderSystem3dTestAccess;

    // Stores the low byte of code and answers it.
    static int SetError(int code);
    // Keeps the result of glGetError; nothing reads it.
    static void KeepGLError(int error);

    static UInt8 fError;
    static int fLastGLError;
};

ZKT_END_NAMESPACE
