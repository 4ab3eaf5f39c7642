/*
 * Makes an image the current texture, either by binding the object the hardware manager keeps for
 * it or by uploading the pixels directly. SetPixMap tries the bind first and falls back to the
 * upload when the image is not cachable, has mode 2 or the bind fails. Direct uploads reuse one
 * texture object per target, and images larger than the card's limit first pass through a shared
 * scratch world. A current OpenGL context is needed throughout.
 */
#include "PixWorldTexture.h"

#include "AcceleratedPixMap.h"
#include "RS3dHardwareManager.h"
#include "RS3dOffScreen.h"
#include "RS3dPixWorld.h"
#include "RenderSystem3d.h"
#include "support/CLogger.h"

#include <GL/gl.h>

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

unsigned long sUploads = 0;

// One world serves all scaled uploads, so a pointer from ScaledPixels holds only until the next
// call.
XGWorld& Scratch() {
    static XGWorld world;
    return world;
}

// The image scaled by nearest neighbour into the scratch world.
const void* ScaledPixels(const RS3dPixWorld& image, int width, int height) {
    XGWorld& scratch = Scratch();
    const Rect r{0, 0, SInt16(height), SInt16(width)};
    scratch.ReSize(r);
    AcceleratedPixMap(image.PixMap()).Scale(scratch, 0);
    // The row length counts pixels of 4 bytes. It replaces the value SetPixMap set for the
    // unscaled image, so the scaling has to come after that and before the upload that reads the
    // scratch world.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, scratch.RowBytes() / 4);
    return scratch.BaseAddress();
}

// The object direct uploads go into, one per target. Not the default
// object 0: Mesa keeps that one in the share group and reads freed memory
// through it once a context of the group has been made again.
// Names are kept with the root context whose objects they are: a name of
// an earlier root may stand for another texture now.
GLuint UploadTexture(GLenum target) {
    static GLuint names[2] = {0, 0};
    static HGLRC owners[2] = {nullptr, nullptr};
    const int i = target == GL_TEXTURE_2D ? 0 : 1;
    const HGLRC root = RS3dHardwareManager::GetRootContext().GetGLContext();
    // glIsTexture denies a name that was generated but not yet bound, so the caller must bind the
    // result before it asks again.
    if (names[i] == 0 || owners[i] != root || !glIsTexture(names[i])) {
        glGenTextures(1, &names[i]);
        owners[i] = root;
    }
    return names[i];
}

} // namespace

unsigned long PixWorldTexture::Uploads() {
    return sUploads;
}

void PixWorldTexture::DisableTexture() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GLenum(RS3dHardwareManager::GetTextureTarget()));
    for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(gen);
}

unsigned long PixWorldTexture::SetPixMap(const RS3dPixWorld& image) {
    if (CLogger::Level() > 1)
        CLogger::Log(Timer::GetDeltaTime(), " PixWorldTexture::SetPixMap");
    RS3dTextureParam p = image.TextureParam();
    bool bound = false;
    if (image.CachableOnGraphicsHw() && p.fMode != 2) {
        bound = RS3dHardwareManager::BindToHardwareTextureObj(image);
        if (!bound) {
            RS3dHardwareManager::UpdateTextureParam(p, false);
            CLogger::Log("attempted binding failed, blast texture");
        } else if (CLogger::Level() > 1) {
            CLogger::Log("cached pixmap rebound");
        }
    }
    if (!bound) {
        const int m = int(RS3dHardwareManager::GetMaxDimension(true));
        const int w = SInt16(image.Width()), h = SInt16(image.Height());
        RS3dHardwareManager::ApplyTextureTransforms(RS3dPixWorldDim(image.Width(), image.Height()),
                                                    p);
        // Each side is limited by itself: with a limit of 2048, an image of 3000 x 1000 becomes
        // 2048 x 1000. ShortPoint takes the vertical value first, hence (ch, cw).
        const int cw = std::min(w, m), ch = std::min(h, m);
        const ShortPoint pow2 = p.fMode == 2
                                    ? RS3dHardwareManager::GetClosestPow2(ShortPoint(ch, cw))
                                    : RS3dHardwareManager::GetPow2(ShortPoint(ch, cw));
        const int pw = pow2.h, ph = pow2.v;
        const int tw = p.fPowerOf2 ? pw : cw, th = p.fPowerOf2 ? ph : ch;
        glBindTexture(p.fTarget, UploadTexture(p.fTarget));
        // Rectangle textures do not accept GL_REPEAT.
        const GLint wrap = p.fPowerOf2 ? GL_REPEAT : GL_CLAMP;
        glTexParameteri(p.fTarget, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(p.fTarget, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(p.fTarget, GL_TEXTURE_MAG_FILTER, GLint(p.fFilter));
        glTexParameteri(p.fTarget, GL_TEXTURE_MIN_FILTER, GLint(p.fFilter));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(image.RowBytes() / 4));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLenum type = GLenum(RenderSystem3d::fPixelType);
        // True when nothing had to be limited; the image's own memory is then uploaded without a
        // copy.
        const bool exact = cw == w && ch == h;
        if (p.fMode == 2) {
            const void* pixels = exact ? image.Data() : ScaledPixels(image, pw, ph);
            glTexImage2D(p.fTarget, 0, GL_RGBA8, exact ? w : tw, exact ? h : th, 0, GL_BGRA, type,
                         pixels);
        } else if (!p.fPowerOf2) {
            const void* pixels = exact ? image.Data() : ScaledPixels(image, cw, ch);
            glTexImage2D(p.fTarget, 0, GL_RGBA8, tw, th, 0, GL_BGRA, type, pixels);
        } else {
            // A null pointer only reserves the texture. The image then fills its cw x ch corner,
            // and the rest of the power-of-two area stays undefined.
            glTexImage2D(p.fTarget, 0, GL_RGBA8, tw, th, 0, GL_BGRA, type, nullptr);
            const void* pixels = exact ? image.Data() : ScaledPixels(image, cw, ch);
            if (cw > 0 && ch > 0)
                glTexSubImage2D(p.fTarget, 0, 0, 0, cw, ch, GL_BGRA, type, pixels);
        }
        ++sUploads;
        // An upload error is only kept.
        RenderSystem3d::KeepGLError(glGetError());
        if (CLogger::Level() > 1)
            CLogger::Log("texture blasted to card");
    }
    // Callers find the modelview matrix selected on both paths.
    glMatrixMode(GL_MODELVIEW);
    return image.HwID();
}

ZKT_END_NAMESPACE
