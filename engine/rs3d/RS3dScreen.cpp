// Screen text, the checker background and the unit quad.
#include "RS3dHardwareManager.h"
#include "RS3dMaterial.h"
#include "RS3dOffScreen.h"
#include "RS3dPixWorld.h"
#include "RS3dScopedState.h"
#include "RenderSystem3d.h"
#include "platform/XGWorld.h"

#include "zktport/DeviceContext.h"
#include "zktport/Wgl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace {

// Each range covers codes 0 to 254; making, filling and deleting a range must use the same count.
constexpr int kGlyphs = 255;

// First list of each glyph range; 0 means not built, which DrawTextA checks.
GLuint sArialText = 0;
GLuint sSystemText = 0;
RS3dDisplayListState sQuadList{0, 0, true};

XGWorld& CheckerWorld() {
    static const std::unique_ptr<XGWorld> world(new XGWorld(32, 32));
    return *world;
}

struct MatrixGuard {
    MatrixGuard() { RenderSystem3d::PushMatrix(); }
    ~MatrixGuard() { RenderSystem3d::PopMatrix(); }
    MatrixGuard(const MatrixGuard&) = delete;
    MatrixGuard& operator=(const MatrixGuard&) = delete;
};

struct AttribGuard {
    AttribGuard() { RenderSystem3d::PushAttrib(); }
    ~AttribGuard() { RenderSystem3d::PopAttrib(); }
    AttribGuard(const AttribGuard&) = delete;
    AttribGuard& operator=(const AttribGuard&) = delete;
};

// The list base is added to each byte, so 'A' (65) calls list range + 65.
void CallGlyphs(GLuint range, const std::string& codes) {
    glListBase(range);
    glCallLists(GLsizei(codes.size()), GL_UNSIGNED_BYTE, codes.data());
}

} // namespace

void RenderSystem3d::ClearScreenText() {
    if (sArialText)
        glDeleteLists(sArialText, kGlyphs);
    if (sSystemText)
        glDeleteLists(sSystemText, kGlyphs);
    sArialText = sSystemText = 0;
}

// wglUseFontBitmapsA takes its glyphs from the font selected in dc, so each SelectObject must come
// before its call. Old ranges are deleted first, so a repeated call does not leave them behind.
void RenderSystem3d::InitScreenText() {
    ClearScreenText();
    sArialText = glGenLists(kGlyphs);
    sSystemText = glGenLists(kGlyphs);
    HDC dc = RS3dHardwareManager::GetRootContext().AcquireDeviceContext(true);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    wglUseFontBitmapsA(dc, 0, kGlyphs, sSystemText);
    HFONT arial = CreateFontA(13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // If the font cannot be made, the system font stays selected and fills the Arial range too.
    if (arial)
        SelectObject(dc, arial);
    wglUseFontBitmapsA(dc, 0, kGlyphs, sArialText);
    if (arial) {
        // GDI does not delete a font that is still selected in a device context, so another is
        // selected first.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(arial);
    }
    KeepGLError(glGetError());
}

void RenderSystem3d::DrawTextA(const char* text, p2f position, bool shadow, bool arial) {
    const GLuint range = arial ? sArialText : sSystemText;
    // Nothing to draw with before the glyphs are built; code 255 has no
    // glyph in a range.
    if (!text || range == 0)
        return;
    std::string codes(text);
    codes.erase(std::remove(codes.begin(), codes.end(), '\xff'), codes.end());
    RS3dDepthFunc depth(GL_ALWAYS);
    MatrixGuard matrix;
    if (shadow) {
        GLfloat kept[4] = {1, 1, 1, 1};
        glGetFloatv(GL_CURRENT_COLOR, kept);
        // glRasterPos latches the current colour, so the grey is set before the shadow's position
        // and the kept colour is put back before the text's own position.
        glColor4f(0.3f, 0.3f, 0.3f, 1.0f);
        glRasterPos2f(position.x + 1.3f, position.y + 0.9f);
        CallGlyphs(range, codes);
        glColor4fv(kept);
    }
    glRasterPos2f(position.x, position.y);
    CallGlyphs(range, codes);
    KeepGLError(glGetError());
}

UInt32 RenderSystem3d::QuadList() {
    return sQuadList.list;
}

void RenderSystem3d::DrawQuad() {
    // The object has to live past glEnd, because its destructor ends the list being compiled.
    // Texture s runs against x: x = 1 has s = 0 and x = -1 has s = 1.
    RS3dDisplayList list(sQuadList, 1);
    if (!list.Render())
        return;
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(-1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(1, 1, 0);
    glEnd();
}

void RenderSystem3d::DrawCheckerBackground(Pix32 first, Pix32 second, const ShortRect& frame) {
    const RS3dRect bounds = GetRenderBounds();
    const float width = float(std::abs(bounds.left - bounds.right));
    const float height = float(std::abs(bounds.bottom - bounds.top));
    MatrixGuard matrix;
    AttribGuard attrib;
    OrthogonalProjection(true);

    XGWorld& world = CheckerWorld();
    auto* base = static_cast<UInt8*>(world.BaseAddress());
    for (int y = 0; y < 32; ++y) {
        auto* row = reinterpret_cast<Pix32*>(base + y * world.RowBytes());
        // Cells are 16 pixels wide and high: (0, 0) gives 0 and first, (16, 0) gives 1 and second,
        // (16, 16) gives 2, whose low bit is 0, so first again.
        for (int x = 0; x < 32; ++x)
            row[x] = ((x / 16 + y / 16) & 1) ? second : first;
    }
    {
        RS3dMaterial material;
        material.SetTextureData(world, RS3dTextureParam(2, 0, false), SH_DIFFUSE_TEXTURE);
        material.fLightingMode = 0;
        ApplyMaterial(material, false);

        // The quad's size comes from the render bounds but its texture range from frame: a frame
        // width of 320 gives sx = 20, and one texture unit holds two cells.
        const float sx = float(std::abs(frame.right - frame.left)) / 16.0f;
        const float sy = float(std::abs(frame.bottom - frame.top)) / 16.0f;
        Translate(1, 0, 0);
        const p3f normal(0.0f, 0.0f, 1.0f);
        ObjectBegin(6);
        Point(p3f(0.0f, 0.0f, 0.0f), normal, p3f(0.0f, 0.0f, 0.0f));
        Point(p3f(width, 0.0f, 0.0f), normal, p3f(sx, 0.0f, 0.0f));
        Point(p3f(width, height, 0.0f), normal, p3f(sx, sy, 0.0f));
        Point(p3f(0.0f, height, 0.0f), normal, p3f(0.0f, sy, 0.0f));
        ObjectEnd();
        // Clearing the depth keeps the background from hiding what is drawn after it.
        glClear(GL_DEPTH_BUFFER_BIT);
        KeepGLError(glGetError());
    }
}

ZKT_END_NAMESPACE
