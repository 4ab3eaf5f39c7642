// Vertices, vertex arrays and picking, for OpenGL and RenderMan.
#include "IndexPool.h"
#include "RS3dBaseView.h"
#include "RS3dGlu.h"
#include "RS3dOffScreen.h"
#include "RS3dRenderMan.h"
#include "RenderSystem3d.h"
#include "support/CLogger.h"
#include "support/SharedArrays.h"

#include <GL/gl.h>

#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

// Apart from kPick, which BeginPick sets, the drawing code here tests just for kRenderMan: any
// other valid mode goes to OpenGL.
enum : UInt8 { kRenderMan = 1, kOffScreen = 2, kView = 3, kPick = 4 };

// Indexed by the point mode, 1 to 6, so 4 gives a triangle strip and 5 gives quads. Slot 0 is a
// placeholder that ObjectBegin's range test keeps away from glBegin.
const GLenum kPrimitives[7] = {0,        GL_LINES,  GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                               GL_QUADS, GL_POLYGON};

// Writable arrays rather than literals, because RtToken is a plain char* and a string literal does
// not convert to that.
char sPositionToken[] = "P";
char sNormalToken[] = "N";
char sTextureToken[] = "st";

using namespace RiEntryPoints;
using PolygonProc = void (*)(RtInt, ...);
using PointsPolygonsProc = void (*)(RtInt, RtInt*, RtInt*, ...);

// Null or empty arrays give null instead of the address of an element that does not exist.
float* Data(farray* a) {
    return a && a->size() > 0 ? &(*a)[0] : nullptr;
}

} // namespace

// The mode is stored before the render mode is tested, so PointMode is right even when no OpenGL
// primitive is opened. Vertices go between this and ObjectEnd.
void RenderSystem3d::ObjectBegin(eRS3DPointMode mode) {
    PointMode() = mode;
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    if (mode >= 1 && mode <= 6)
        glBegin(kPrimitives[mode]);
}

void RenderSystem3d::ObjectEnd() {
    PointMode() = 0;
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    glEnd();
    // The error is read after glEnd because glGetError is itself illegal between glBegin and
    // glEnd.
    KeepGLError(glGetError());
}

void RenderSystem3d::Point(float x, float y) {
    if (RenderModeValid() && RenderMode() != kRenderMan)
        glVertex2f(x, y);
}

void RenderSystem3d::Point(float x, float y, float z) {
    if (RenderModeValid() && RenderMode() != kRenderMan)
        glVertex3f(x, y, z);
}

void RenderSystem3d::Point(const p3f& p) {
    if (RenderModeValid() && RenderMode() != kRenderMan)
        glVertex3fv(&p.x);
}

void RenderSystem3d::Point(const p3f& p, const p3f& n) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    // The normal goes first: glVertex captures the current normal, so one set afterwards would
    // belong to the next vertex.
    glNormal3fv(&n.x);
    glVertex3fv(&p.x);
}

void RenderSystem3d::Point(const p3f& p, const p3f& n, const p3f& t) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    // Two floats are read from t, its x and y; z is ignored. As with the normal, the coordinate
    // must be current before the vertex is issued.
    glTexCoord2fv(&t.x);
    glNormal3fv(&n.x);
    glVertex3fv(&p.x);
}

void RenderSystem3d::Points(farray* p, eRS3DPointMode) {
    // Three floats make a vertex and a remainder is dropped: 10 floats give 3 vertices. The mode
    // argument is ignored, as the whole array is one polygon on both paths.
    const int v = p ? p->size() / 3 : 0;
    if (v == 0)
        return;
    if (!RenderModeValid())
        return;
    if (RenderMode() == kRenderMan) {
        // The Ri call takes token and value pairs after the count, and the closing null ends that
        // list.
        Get<PolygonProc>(kRiPolygon)(v, sPositionToken, Data(p), nullptr);
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Data(p));
    glDrawArrays(GL_POLYGON, 0, v);
    glDisableClientState(GL_VERTEX_ARRAY);
    KeepGLError(glGetError());
}

void RenderSystem3d::Points(farray* p, farray* n, eRS3DPointMode mode) {
    Points(p, n, nullptr, mode);
}

// With t null: positions and normals only.
void RenderSystem3d::Points(farray* p, farray* n, farray* t, eRS3DPointMode) {
    if (!RenderModeValid())
        return;
    const int v = p ? p->size() / 3 : 0;
    if (RenderMode() == kRenderMan) {
        // Nine floats make a triangle: 18 floats give 2 polygons and 6 vertices, so room is asked
        // for 2 counts and 6 indices.
        const int f = p ? p->size() / 9 : 0;
        RtInt* counts = IndexPool::Counts().Acquire(f);
        RtInt* indices = IndexPool::Indices().Acquire(v);
        if (t)
            Get<PointsPolygonsProc>(kRiPointsPolygons)(f, counts, indices, sPositionToken, Data(p),
                                                       sNormalToken, Data(n), sTextureToken,
                                                       Data(t), nullptr);
        else
            Get<PointsPolygonsProc>(kRiPointsPolygons)(f, counts, indices, sPositionToken, Data(p),
                                                       sNormalToken, Data(n), nullptr);
        return;
    }
    if (v == 0)
        return;
    // Drawing from normal and texture arrays leaves the current normal and texture coordinate
    // undefined, so they are saved here and restored by glPopAttrib. The array enables are client
    // state, which this does not cover, hence the explicit disabling below.
    glPushAttrib(GL_CURRENT_BIT);
    if (t) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, Data(t));
    }
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Data(p));
    // Stride 0 means tightly packed. glDrawArrays reads v entries from every enabled array, so n
    // must hold 3 floats per vertex and t, when given, 2.
    glNormalPointer(GL_FLOAT, 0, Data(n));
    glDrawArrays(GL_TRIANGLES, 0, v);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (t)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopAttrib();
    KeepGLError(glGetError());
}

void RenderSystem3d::Points(farray* p, farray* n, iarray* idx, int start, int count,
                            eRS3DPointMode) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    // The strip mode is fixed here, whatever mode the caller passes; the textured overload below
    // uses the caller's.
    ObjectBegin(4);
    const float* positions = Data(p);
    const float* normals = Data(n);
    for (int i = start; i < start + count; ++i) {
        // start and count select a run of idx, not of the vertices. Nothing is range checked: idx
        // must hold start + count entries, and each value k used needs 3 floats at 3 * k in both
        // arrays.
        const int k = (*idx)[i];
        glNormal3fv(normals + 3 * k);
        glVertex3fv(positions + 3 * k);
    }
    ObjectEnd();
}

void RenderSystem3d::Points(farray* p, farray* n, farray* t, iarray* idx, int start, int count,
                            eRS3DPointMode mode) {
    if (!RenderModeValid() || RenderMode() == kRenderMan)
        return;
    ObjectBegin(mode);
    const float* positions = Data(p);
    const float* normals = Data(n);
    const float* textures = Data(t);
    for (int i = start; i < start + count; ++i) {
        const int k = (*idx)[i];
        // Texture coordinates advance by 2 floats per vertex while normals and positions advance
        // by 3.
        glTexCoord2fv(textures + 2 * k);
        glNormal3fv(normals + 3 * k);
        glVertex3fv(positions + 3 * k);
    }
    ObjectEnd();
}

void RenderSystem3d::BeginPick(RS3dBaseView& view) {
    // The level is an index into the contexts: with 4 of them, level 2 may still rise to 3, and at
    // 3 the call sets error 12 and changes nothing else.
    if (fNestingLevel >= TotalOffScreenContexts() - 1) {
        // Every level is in use.
        SetError(12);
        return;
    }
    ++fNestingLevel;
    SelectionBuffer();
    SetCurrentView(&view);
    const RS3dRect& r = view.RenderBounds();
    int* viewport = ViewViewport();
    viewport[0] = r.left;
    // OpenGL counts y from the bottom, the view from the top. With a screen height of 600 and a
    // rectangle from top 100 to bottom 400, the viewport starts at 200 and is 300 high.
    viewport[1] = view.ScreenHeight() - r.bottom;
    viewport[2] = std::abs(r.left - r.right);
    viewport[3] = std::abs(r.bottom - r.top);
    RS3dOffScreen& level = OffScreenContexts()[fNestingLevel];
    const RS3dRect& d = view.DisplayBounds();
    SetCurrentContext(level.InitForRect(ShortRect(d.top, d.left, d.bottom, d.right)));
    wglMakeCurrent(level.AcquireDeviceContext(true), level.GetGLContext());
    ResetGLState();
    SetRenderMode(kPick);
}

void RenderSystem3d::PrePick(int x, int y) {
    glDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    UInt32* buffer = SelectionBuffer();
    for (int i = 0; i < 512; ++i)
        buffer[i] = 0;
    // The buffer must be registered before selection mode is entered; OpenGL refuses GL_SELECT
    // without one.
    glSelectBuffer(512, buffer);
    // Names count only in selection mode: enter it before naming.
    glRenderMode(GL_SELECT);
    glInitNames();
    // A base name, so that a hit on something drawn without a name of its own still has one; it
    // comes out of CollectPickHits as -1.
    glPushName(0xFFFFFFFF);
    double projection[16] = {};
    // The projection is saved before the identity replaces it, then multiplied back after the pick
    // matrix. Vertices are thus projected first and the small region round the cursor is then
    // enlarged to fill the clip volume.
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    RS3dBaseView* view = GetView();
    if (view && ViewExtended(*view))
        RS3dPickMatrix(x + 1, y + 1, 1, 1, ViewViewport());
    else
        RS3dPickMatrix(x, y, 4, 4, ViewViewport());
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    KeepGLError(glGetError());
}

void RenderSystem3d::PushPickName(int name) {
    glPushName(GLuint(name));
}

void RenderSystem3d::PopPickName() {
    glPopName();
}

int RenderSystem3d::PostPick(intVector& names) {
    names.clear();
    glFinish();
    // Leaving selection mode returns the number of hit records, or -1 if the buffer overflowed.
    // CollectPickHits then runs no loop and returns 0.
    const int hits = glRenderMode(GL_RENDER);
    KeepGLError(glGetError());
    return CollectPickHits(SelectionBuffer(), hits, names);
}

int RenderSystem3d::CollectPickHits(const UInt32* buffer, int hits, intVector& names) {
    names.clear();
    UInt32 nearest = 0xFFFFFFFF;
    int at = 0;
    // A record is a name count, the least and greatest depth, then the names from the bottom of
    // the stack up. The test on at keeps the three leading words inside the 512.
    for (int h = 0; h < hits && at + 3 <= 512; ++h) {
        const UInt32 count = buffer[at];
        // A name is kept when its hit is at least as near as the nearest so far. Depths 50, 80, 30
        // add the first and third names, so the last entry is the nearest, and on equal depth the
        // later hit wins.
        if (count > 0 && at + 3 + int(count) <= 512 && buffer[at + 1] <= nearest) {
            nearest = buffer[at + 1];
            // The names start at at + 3, so at + 2 + count is the last one: the innermost name
            // pushed.
            names.push_back(int(buffer[at + 2 + count]));
        }
        at += 3 + int(count);
    }
    return names.size();
}

ZKT_END_NAMESPACE
