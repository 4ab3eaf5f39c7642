// Capabilities, values, blending and the current colour.
#include "PixWorldTexture.h"
#include "RS3dRenderMan.h"
#include "RenderSystem3d.h"
#include "support/CLogger.h"
#include "support/LogString.h"

#include <GL/gl.h>

ZKT_BEGIN_NAMESPACE

namespace {

enum : UInt8 { kRenderMan = 1, kOffScreen = 2, kView = 3, kPick = 4 };

using ColorProc = void (*)(RtFloat*);

} // namespace

// Wire frame has no glEnable capability here: it is turned on by drawing both faces as lines, and
// Disable goes back to filled polygons.
void RenderSystem3d::Enable(int capability) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    if (capability == fWireFrame)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    else
        glEnable(GLenum(capability));
    KeepGLError(glGetError());
}

void RenderSystem3d::Disable(int capability) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    if (capability == fWireFrame)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    else
        glDisable(GLenum(capability));
    KeepGLError(glGetError());
}

bool RenderSystem3d::Enabled(int capability) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return false;
    return glIsEnabled(GLenum(capability)) == GL_TRUE;
}

// Under RenderMan this gives 0 and SetVal does nothing, so a scope that saves and restores through
// the two has no effect there.
int RenderSystem3d::GetVal(int name) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return 0;
    // glGetIntegerv writes as many values as the name has, 16 for a matrix, so the array must be
    // larger than the one value returned.
    GLint values[16] = {};
    glGetIntegerv(GLenum(name), values);
    return values[0];
}

float RenderSystem3d::GetFloatVal(int name) {
    if (!RenderModeValid() || RenderMode() == kRenderMan || name != fLineWidth)
        return 0;
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

void RenderSystem3d::SetVal(int name, int value) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    if (name == fCullFaceMode)
        glCullFace(GLenum(value));
    else if (name == fDepthFunc)
        glDepthFunc(GLenum(value));
    else if (name == fColorLogicOp)
        glLogicOp(GLenum(value));
}

// The argument's type picks the overload: SetVal(fLineWidth, 2.0f) sets the width, while
// SetVal(fLineWidth, 2) goes to the int version, which ignores that name.
void RenderSystem3d::SetVal(int name, float value) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    if (name == fLineWidth)
        glLineWidth(value);
}

void RenderSystem3d::BlendFunc(int src, int dst) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    glBlendFunc(GLenum(src), GLenum(dst));
}

void RenderSystem3d::ApplyColor(float r, float g, float b, float a) {
    if (!RenderModeValid())
        return;
    const UInt8 mode = RenderMode();
    if (mode == kRenderMan) {
        using namespace RiEntryPoints;
        RtFloat color[3] = {r, g, b};
        Get<ColorProc>(kRiColor)(color);
        CLogger::Log(LogString("Color [%.2f %.2f %.2f]", double(r), double(g), double(b)));
        // RenderMan keeps the last opacity, so one is sent with each colour; otherwise an opaque
        // colour would inherit an earlier translucent one.
        RtFloat opacity[3] = {1, 1, 1};
        if (a < 1) {
            opacity[0] = r * a;
            opacity[1] = g * a;
            opacity[2] = b * a;
        }
        Get<ColorProc>(kRiOpacity)(opacity);
        CLogger::Log(LogString("Opacity [%.2f %.2f %.2f]", double(opacity[0]), double(opacity[1]),
                               double(opacity[2])));
        return;
    }
    // Picking leaves the current colour, texturing and lighting as they are.
    if (mode == kPick)
        return;
    // An active texture would alter the plain colour, and with lighting on glColor is not the
    // final colour, so both are dealt with first; lighting is left alone when PointMode() is not
    // 0.
    PixWorldTexture::DisableTexture();
    if (PointMode() == 0)
        glDisable(GL_LIGHTING);
    glColor4f(r, g, b, a);
}

ZKT_END_NAMESPACE
