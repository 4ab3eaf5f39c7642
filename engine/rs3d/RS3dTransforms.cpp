// Projections and the current transformation, for OpenGL and RenderMan.
#include "RS3dBaseView.h"
#include "RS3dGlu.h"
#include "RS3dOffScreen.h"
#include "RS3dRenderMan.h"
#include "RenderSystem3d.h"
#include "support/CLogger.h"
#include "support/LogString.h"
#include "support/RS3dMatrix.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

// The same numbers as the modes that RenderSystem3d::RenderMode() returns. RenderModeValid relies
// on them being consecutive.
enum : UInt8 { kRenderMan = 1, kOffScreen = 2, kView = 3, kPick = 4 };

// The far distance of the latest OpenGL projection, kept because the projection calls set it in
// passing.
double sFarPlane = 10000.0;
// Writable arrays rather than literals, since the RenderMan interface takes its tokens as plain
// char pointers.
char sPerspectiveToken[] = "perspective";
char sFovToken[] = "fov";

int WidthOf(const RS3dRect& r) {
    return std::abs(r.left - r.right);
}

int HeightOf(const RS3dRect& r) {
    return std::abs(r.bottom - r.top);
}

using namespace RiEntryPoints;
using ScaleProc = void (*)(RtFloat, RtFloat, RtFloat);
using MatrixProc = void (*)(RtFloat (*)[4]);
using ProjectionProc = void (*)(RtToken, ...);

// Passes the sixteen consecutive floats on as four rows of four without transposing them: m[6]
// becomes matrix[1][2].
void ConcatTransform(const float* m) {
    RtFloat matrix[4][4];
    for (int i = 0; i < 16; ++i)
        matrix[i / 4][i % 4] = m[i];
    Get<MatrixProc>(kRiConcatTransform)(matrix);
    CLogger::Log(LogString("ConcatTransform [%.2f %.2f %.2f %.2f   %.2f %.2f %.2f %.2f   %.2f %.2f "
                           "%.2f %.2f   %.2f %.2f %.2f %.2f]",
                           m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11],
                           m[12], m[13], m[14], m[15]));
}

void LogMatrix(const double* m, bool upperLeft3x3) {
    for (int r = 0; r < (upperLeft3x3 ? 3 : 4); ++r) {
        // Steps by four values in the 3x3 form too, as the fourth of each group is skipped rather
        // than absent. OpenGL hands matrices out by columns, so a printed line is one column.
        const double* p = m + 4 * r;
        if (upperLeft3x3)
            CLogger::Log(LogString("%02.2f %02.2f %02.2f", p[0], p[1], p[2]));
        else
            CLogger::Log(LogString("%02.2f %02.2f %02.2f %02.2f", p[0], p[1], p[2], p[3]));
    }
}

} // namespace

// The gate in front of the projection and matrix calls: with no render open it records error 1 and
// the caller returns without touching any state.
bool RenderSystem3d::RenderModeValid() {
    const UInt8 mode = RenderMode();
    if (mode >= kRenderMan && mode <= kPick)
        return true;
    SetError(1);
    return false;
}

// The view must ask for extended bounds, and the render area must lie inside the display area;
// shared edges count as inside.
bool RenderSystem3d::ViewExtended(const RS3dBaseView& view) {
    const RS3dRect& d = view.DisplayBounds();
    const RS3dRect& r = view.RenderBounds();
    return view.ExtendedRenderBounds() && r.top >= d.top && r.bottom <= d.bottom &&
           r.left >= d.left && r.right <= d.right;
}

namespace {

// The shared steps of both perspective forms; frustum sets the projection.
template <typename Frustum>
void Perspective(UInt8 mode, const int* viewport, bool extended, float zFar, float fov,
                 float aspect, p2f scale, bool firstForm, Frustum frustum) {
    // In RenderMan the frame ratio and projection are options that must be given before
    // WorldBegin, so this branch also opens the world; RenderSystem3d::End closes it.
    if (mode == kRenderMan) {
        Get<FloatProc>(kRiFrameAspectRatio)(aspect);
        RtFloat angle = fov;
        // The parameter list has no count; the null pointer ends it.
        Get<ProjectionProc>(kRiProjection)(sPerspectiveToken, sFovToken, &angle, nullptr);
        CLogger::Log(
            LogString("Projection \"%s\" \"%s\" %.1f", sPerspectiveToken, sFovToken, double(fov)));
        Get<VoidProc>(kRiWorldBegin)();
        CLogger::Log("WorldBegin");
        // RenderMan's camera looks along positive z and OpenGL's along negative z. The flip lets
        // the same scene coordinates serve both.
        RenderSystem3d::Scale(1, 1, -1);
        return;
    }
    RS3dBaseView* view = RenderSystem3d::GetView();
    // Without a view there are no display bounds to work from, so a view or pick mode then takes
    // the off-screen path too.
    if (mode == kOffScreen || !view) {
        const RS3dRect bounds = RenderSystem3d::GetRenderBounds();
        glViewport(0, 0, bounds.right, bounds.bottom);
        glMatrixMode(GL_PROJECTION);
        // frustum() multiplies onto the current matrix, so the previous projection has to be
        // cleared first.
        glLoadIdentity();
        sFarPlane = zFar;
        frustum();
        // Turns the picture upside down for hosts that expect the opposite row order.
        if (RenderSystem3d::fFlipOffscreen)
            glScaled(1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    const RS3dRect& d = view->DisplayBounds();
    const RS3dRect& r = view->RenderBounds();
    // An extended view draws over the whole display area instead of just the render area. The
    // scaling after the frustum makes up for the larger viewport.
    if (extended)
        glViewport(d.left, d.top, WidthOf(d), HeightOf(d));
    else
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    sFarPlane = zFar;
    frustum();
    if (extended) {
        const p2f dest = view->GetDestDimension();
        // Comparisons with NaN are false, so it is tested for separately; an undefined destination
        // size counts as tall.
        const bool tall = dest.y > dest.x || std::isnan(dest.x) || std::isnan(dest.y);
        const float wr = float(WidthOf(r)), hr = float(HeightOf(r));
        const float wd = float(WidthOf(d)), hd = float(HeightOf(d));
        if (firstForm && tall)
            glScalef(hr / wd, wr / hd, 1);
        else
            glScalef(wr / wd, hr / hd, 1);
    }
    glScalef(scale.x, scale.y, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (mode == kView) {
        // OpenGL transforms a light's position by the modelview matrix of the moment, so this must
        // follow glLoadIdentity to fix the light to the camera. A display of 800 by 600 puts it at
        // 1600, 1200, -800.
        const GLfloat light[4] = {2.0f * WidthOf(d), 2.0f * HeightOf(d), -float(WidthOf(d)), 1};
        glLightfv(GLenum(RenderSystem3d::fCameraLight), GL_POSITION, light);
    }
}

} // namespace

// The caller gives the frustum's edges directly; fov and aspect serve RenderMan alone.
void RenderSystem3d::PerspectiveProjection(float left, float right, float bottom, float top,
                                           float zNear, float zFar, float fov, float aspect,
                                           p2f scale) {
    if (!RenderModeValid())
        return;
    // GetView() is tested first because off-screen rendering may have no view to ask.
    const bool extended = GetView() && ViewExtended(*GetView());
    Perspective(RenderMode(), ViewViewport(), extended, zFar, fov, aspect, scale, true,
                [&] { glFrustum(left, right, bottom, top, zNear, zFar); });
    KeepGLError(glGetError());
}

// Here the angle and aspect define the OpenGL frustum as well as the RenderMan projection.
void RenderSystem3d::PerspectiveProjection(float fovy, float aspect, float zNear, float zFar,
                                           p2f scale) {
    if (!RenderModeValid())
        return;
    const bool extended = GetView() && ViewExtended(*GetView());
    Perspective(RenderMode(), ViewViewport(), extended, zFar, fovy, aspect, scale, false,
                [&] { RS3dPerspective(fovy, aspect, zNear, zFar); });
    KeepGLError(glGetError());
}

// Sets up drawing in pixels with y running downwards, as the bottom edge is passed as the height
// and the top as 0. RenderMan output has no such form and is left alone.
void RenderSystem3d::OrthogonalProjection(bool translateToRenderBounds) {
    if (!RenderModeValid())
        return;
    const UInt8 mode = RenderMode();
    if (mode == kRenderMan)
        return;
    RS3dBaseView* view = GetView();
    if (mode == kOffScreen || !view) {
        const RS3dRect bounds = GetRenderBounds();
        // Off-screen bounds start at 0, 0, so the right and bottom edges are the width and height.
        const int w = bounds.right, h = bounds.bottom;
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        sFarPlane = 10000.0;
        // A side of one pixel still maps its pixel: OpenGL refuses an empty
        // range and would leave the identity.
        glOrtho(0, std::max(w - 1, 1), std::max(h - 1, 1), 0, 0, 10000);
        if (fFlipOffscreen)
            glScaled(1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        KeepGLError(glGetError());
        return;
    }
    const RS3dRect& d = view->DisplayBounds();
    const RS3dRect& r = view->RenderBounds();
    glViewport(d.left, d.top, WidthOf(d), HeightOf(d));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    sFarPlane = 10000.0;
    glOrtho(0, WidthOf(d), HeightOf(d), 0, 0, sFarPlane);
    // Moves the origin to the corner of the render area. It goes into the projection matrix, so
    // the modelview can still start from the identity.
    if (translateToRenderBounds)
        glTranslatef(r.left, r.top, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (mode == kView) {
        // As in the perspective views, but further away: a display 800 wide puts the light at z =
        // -4000.
        const GLfloat light[4] = {2.0f * WidthOf(d), 2.0f * HeightOf(d), -5.0f * WidthOf(d), 1};
        glLightfv(GLenum(fCameraLight), GL_POSITION, light);
    }
    KeepGLError(glGetError());
}

// Both branches read sixteen floats through the conversion, so this type too must supply a
// complete 4x4 matrix.
void RenderSystem3d::MultMatrix(const m33f& m) {
    if (!RenderModeValid())
        return;
    const float* values = m;
    if (RenderMode() == kRenderMan)
        ConcatTransform(values);
    else
        glMultMatrixf(values);
}

void RenderSystem3d::MultMatrix(const m44f& m) {
    if (!RenderModeValid())
        return;
    const float* values = m;
    if (RenderMode() == kRenderMan)
        ConcatTransform(values);
    else
        glMultMatrixf(values);
}

void RenderSystem3d::Rotate(float x, float y, float z) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    // The call nearest the drawing acts first, so points turn about x, then y, then z. Changing
    // the order changes the result. The negative z and y axes reverse the sense of those two
    // angles.
    glRotatef(z, 0, 0, -1);
    glRotatef(y, 0, -1, 0);
    glRotatef(x, 1, 0, 0);
}

// Works on whichever OpenGL matrix is selected at the time, as do Translate, Rotate and
// LoadIdentity. In RenderMan mode the call goes to the renderer and into the log.
void RenderSystem3d::Scale(float x, float y, float z) {
    if (!RenderModeValid())
        return;
    if (RenderMode() == kRenderMan) {
        Get<ScaleProc>(kRiScale)(x, y, z);
        CLogger::Log(LogString("Scale %.3f %.3f %.3f", double(x), double(y), double(z)));
    } else {
        glScalef(x, y, z);
    }
}

void RenderSystem3d::Translate(float x, float y, float z) {
    if (!RenderModeValid())
        return;
    if (RenderMode() == kRenderMan) {
        Get<ScaleProc>(kRiTranslate)(x, y, z);
        CLogger::Log(LogString("Translate %.3f %.3f %.3f", double(x), double(y), double(z)));
    } else {
        glTranslatef(x, y, z);
    }
}

// Must be paired with PopMatrix in the same mode, because RenderMan blocks and the OpenGL stack
// are separate.
void RenderSystem3d::PushMatrix() {
    if (!RenderModeValid())
        return;
    if (RenderMode() == kRenderMan) {
        Get<VoidProc>(kRiTransformBegin)();
        CLogger::Log("TransformBegin");
        return;
    }
    // Selected explicitly, since setting up a texture leaves the texture matrix current.
    // Transformations that follow then reach the model.
    glMatrixMode(GL_MODELVIEW);
    // Scaling inside the saved level would also stretch the normals and falsify the lighting;
    // OpenGL now brings them back to unit length.
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    KeepGLError(glGetError());
}

void RenderSystem3d::PopMatrix() {
    if (!RenderModeValid())
        return;
    if (RenderMode() == kRenderMan) {
        Get<VoidProc>(kRiTransformEnd)();
        CLogger::Log("TransformEnd");
        return;
    }
    // The matrix mode may have changed since PushMatrix, and popping another stack would leave the
    // model transformed.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    KeepGLError(glGetError());
}

// Acts in RenderMan mode alone; OpenGL attributes are not saved here.
void RenderSystem3d::PushAttrib() {
    if (!RenderModeValid() || RenderMode() != kRenderMan)
        return;
    Get<VoidProc>(kRiAttributeBegin)();
    CLogger::Log("AttributeBegin");
}

void RenderSystem3d::PopAttrib() {
    if (!RenderModeValid() || RenderMode() != kRenderMan)
        return;
    Get<VoidProc>(kRiAttributeEnd)();
    CLogger::Log("AttributeEnd");
}

void RenderSystem3d::LoadIdentity() {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    glLoadIdentity();
}

// Reads OpenGL's matrices, so it needs a current context and tells nothing about RenderMan
// transformations. The arrays start at zero in case the queries write nothing.
void RenderSystem3d::DumpMatrix(const char* title, bool upperLeft3x3) {
    double projection[16] = {}, model[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    CLogger::Log(title ? title : "");
    LogMatrix(projection, upperLeft3x3);
    CLogger::Log("model:");
    LogMatrix(model, upperLeft3x3);
}

ZKT_END_NAMESPACE
