// Whole images between memory and the frame buffer: blits through a
// texture, the zoomed sub-region, the capture of a view and the background.
#include "AcceleratedPixMap.h"
#include "RS3dBaseView.h"
#include "RS3dMaterial.h"
#include "RS3dPixWorld.h"
#include "RS3dScopedState.h"
#include "RenderSystem3d.h"

#include "files/CVkfAppInterface.h"
#include "support/CLogger.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kBackgroundChoice = 0x03E7007F;
constexpr UInt32 kBackgroundColor = 0x03E70080;
constexpr UInt8 kModeView = 3;

// An unlit material whose preview texture is the world, unflipped and
// nearest-filtered.
class BlitMaterial {
public:
    // The constructor already makes the material current, so the object has to exist before the
    // quad is drawn; the callers keep it in scope until the drawing is done.
    explicit BlitMaterial(const XGWorld& world) {
        fMaterial.SetTextureData(world, RS3dTextureParam(1, 0, false), SH_DIFFUSE_TEXTURE);
        fMaterial.fLightingMode = 0;
        RenderSystem3d::ApplyMaterial(fMaterial, false);
    }

private:
    RS3dMaterial fMaterial;
};

// The texture's vertical coordinate is 1 at the top edge and 0 at the bottom edge.
void Quad(float left, float top, float right, float bottom) {
    const p3f n(0.0f, 0.0f, 1.0f);
    RenderSystem3d::ObjectBegin(6);
    RenderSystem3d::Point(p3f(left, top, 0.0f), n, p3f(0.0f, 1.0f, 0.0f));
    RenderSystem3d::Point(p3f(right, top, 0.0f), n, p3f(1.0f, 1.0f, 0.0f));
    RenderSystem3d::Point(p3f(right, bottom, 0.0f), n, p3f(1.0f, 0.0f, 0.0f));
    RenderSystem3d::Point(p3f(left, bottom, 0.0f), n, p3f(0.0f, 0.0f, 0.0f));
    RenderSystem3d::ObjectEnd();
}

void LogElapsed(const char* text) {
    if (CLogger::Level() > 3)
        CLogger::Log(Timer::GetDeltaTime(), text);
}

// The part of [a, b) (in either order) inside [0, limit).
void Clip(SInt32 a, SInt32 b, SInt32 limit, SInt32& from, SInt32& to) {
    // With a limit of 40, the pair 50 and -10 gives 0 to 40.
    from = std::max<SInt32>(std::min(a, b), 0);
    to = std::min<SInt32>(std::max(a, b), limit);
    // A range wholly outside becomes empty instead of negative: 50 to 60 with a limit of 40 gives
    // 50 to 50.
    if (to < from)
        to = from;
}

} // namespace

// Kept between calls, so that repeated zooms of one size need no new allocation.
XGWorld& RenderSystem3d::ZoomScratch() {
    static XGWorld world;
    return world;
}

XGWorld& RenderSystem3d::CaptureScratch() {
    static XGWorld world;
    return world;
}

void RenderSystem3d::DrawBackground() {
    ClearBuffer(GL_COLOR_BUFFER_BIT);
    ClearBuffer(GL_DEPTH_BUFFER_BIT);
    Pix32 first(255, 204, 204, 204);
    Pix32 second(255, 255, 255, 255);
    ShortRect frame;
    if (gVkfApp) {
        // Two equal colours turn the checker pattern into a plain area.
        if (gVkfApp->GetUserPrefsOption(kBackgroundChoice) == 2)
            first = second = gVkfApp->GetUserPrefsParamPix32(kBackgroundColor);
        frame = gVkfApp->GetDestFrameBox();
    }
    DrawCheckerBackground(first, second, frame);
}

// The matrix and the attributes are saved first and restored last; the inner block ends the life
// of the depth and material objects before that.
void RenderSystem3d::Blit(const XGWorld& world, bool drawBackground, bool renderBoundsOrigin,
                          const RS3dRect& r) {
    PushMatrix();
    PushAttrib();
    {
        RS3dDepthFunc depth(fAlways);
        if (drawBackground)
            DrawBackground();
        else
            ClearBuffer(GL_DEPTH_BUFFER_BIT);
        OrthogonalProjection(renderBoundsOrigin);
        {
            BlitMaterial material(world);
            // The size comes from the displayed area only in view mode, with a view and without
            // the render-bounds origin.
            const RS3dRect bounds = !renderBoundsOrigin && RenderMode() == kModeView && GetView()
                                        ? GetView()->DisplayBounds()
                                        : GetRenderBounds();
            const float w = bounds.Width();
            const float h = bounds.Height();
            // The right and bottom of r are added to the size, so a zero r fills the area. For 720
            // x 480, an r of 10, 10, -10, -10 draws from (10, 10) to (710, 470).
            Quad(r.left, r.top, w + r.right, h + r.bottom);
            LogElapsed("finished RenderSystem3d::Blit");
        }
    }
    PopAttrib();
    PopMatrix();
}

void RenderSystem3d::BlitZoomSubRegion(const XGWorld& world, const RS3dRect& src,
                                       const RS3dRect& dst) {
    PushMatrix();
    PushAttrib();
    {
        RS3dDepthFunc depth(fAlways);
        OrthogonalProjection(true);
        XGWorld& scratch = ZoomScratch();
        SInt32 left, right, top, bottom;
        const bool image = world.BaseAddress() != nullptr;
        // An image without memory gets the limit 0, which makes the region empty and skips the
        // drawing.
        Clip(src.left, src.right, image ? world.Width() : 0, left, right);
        Clip(src.top, src.bottom, image ? world.Height() : 0, top, bottom);
        const SInt32 w = right - left;
        const SInt32 h = bottom - top;
        if (w >= 1 && h >= 1) {
            if (scratch.Width() != w || scratch.Height() != h || !scratch.BaseAddress()) {
                const Rect size{0, 0, SInt16(h), SInt16(w)};
                scratch.ReSize(size);
            }
            // The resize may have left no memory; then nothing is drawn.
            if (scratch.BaseAddress()) {
                const SInt32 rows = std::min(scratch.Height(), h);
                const size_t bytes = 4 * size_t(std::min(scratch.Width(), w));
                const auto* from = static_cast<const char*>(world.BaseAddress());
                auto* to = static_cast<char*>(scratch.BaseAddress());
                // Copied row by row because the two worlds may have different row lengths. A pixel
                // has 4 bytes, so a left edge of 10 starts at byte 40 of the row.
                for (SInt32 k = 0; k < rows; ++k)
                    std::memcpy(to + ptrdiff_t(scratch.RowBytes()) * k,
                                from + ptrdiff_t(world.RowBytes()) * (top + k) + 4 * left, bytes);
                BlitMaterial material(scratch);
                Quad(dst.left, dst.top, dst.right, dst.bottom);
                LogElapsed("finished RenderSystem3d::Blit");
            }
        }
    }
    PopAttrib();
    PopMatrix();
}

// Reads the render area into a scratch world of the same size, then scales that into dest. Without
// a view, outside view mode or for an empty area, dest keeps its content.
void RenderSystem3d::Capture(XGWorld& dest, UInt8 interpolation, bool) {
    RS3dBaseView* view = GetView();
    if (!view || RenderMode() != kModeView)
        return;
    XGWorld& scratch = CaptureScratch();
    const RS3dRect r = view->RenderBounds();
    const SInt32 w = r.Width();
    const SInt32 h = r.Height();
    if (w < 1 || h < 1)
        return;
    if (scratch.Width() != w || scratch.Height() != h || !scratch.BaseAddress()) {
        const Rect size{0, 0, SInt16(h), SInt16(w)};
        scratch.ReSize(size);
    }
    if (!scratch.BaseAddress())
        return;
    // OpenGL counts the row length in pixels, while RowBytes counts bytes. Without it a padded
    // scratch row would shift each following row.
    glPixelStorei(GL_PACK_ROW_LENGTH, scratch.RowBytes() / 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(std::min(r.left, r.right), std::min(r.top, r.bottom), w, h, GL_BGRA, fPixelType,
                 scratch.BaseAddress());
    KeepGLError(glGetError());
    LogElapsed("finished glReadPixels");
    AcceleratedPixMap map(scratch);
    map.Scale(dest, interpolation);
    LogElapsed("AcceleratedPixMap Scale");
}

ZKT_END_NAMESPACE
