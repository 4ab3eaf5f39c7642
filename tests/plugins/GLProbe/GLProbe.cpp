// An OpenGL effect for end-to-end renders, with its own copy of the render
// thread: the input drawn opaque as one textured quad, read back, then
// composited with the input or the background layer as the popup says.
// When ZKT_GL_PROBE_LOG names a file, each render appends a line: the host
// thread, the thread it ran on (both GetCurrentThreadId), the system's id
// of that thread, the copy's render thread and the plug-in's name.
#include "EffectFrame.h"
#include "lights/common/OpenGLEffect.h"
#include "PluginEntry.h"

#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "rs3d/RS3dRendererAux.h"
#include "rs3d/RenderSystem3d.h"
#include "shell/FilterShell.h"

#include "zktport/Sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#ifndef GL_PROBE_NAME
#define GL_PROBE_NAME "ZKT GL Probe"
#define GL_PROBE_ID 9931
#endif

ZKT_BEGIN_NAMESPACE

namespace {

enum { kCompositor = 1, kBackground = 2, kAmount = 3 };

class GLProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return GL_PROBE_NAME; }
    SInt16 GetNumberOfParams() const override { return 4; }
    SInt32 About(char* text) const override {
        std::strcpy(text, GL_PROBE_NAME);
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    bool FilterUsesOpenGL() const override { return true; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(kCompositor,
                   new AEPopupControl(kCompositor, "Compositor",
                                      "None|Alpha Effect|Lens Flare Source|Lens Flare Alpha Effect",
                                      4, 1, 0x21, false));
        SetControl(kBackground, new AELayerControl(kBackground, "Background", 0, false));
        SetControl(kAmount, new AECustomFixSliderControl(kAmount, "Amount", 0.0f, 1.0f, 0.0f, 1.0f,
                                                         0.5f, 2, nullptr, nullptr, 0, false));
    }
    SInt32 DoDialog() override { return DoGLDialog(); }
    SInt32 GlobalSetdown() override {
        SetdownOpenGLEffect(this);
        return FilterShell::GlobalSetdown();
    }
    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        fHostThread = GetCurrentThreadId();
        return RenderOpenGLEffect(this, src, dst);
    }
    SInt32 RenderInternal(PixWorld& src, PixWorld& dst) override {
        Log();
        if (!OGLInitialize(dst))
            return 0;
        // In the source's row order: the texture takes the stored rows.
        std::vector<Pix32> pixels(size_t(src.Width()) * size_t(src.Height()));
        PixWorld opaque(src.Width(), src.IsBottomUp() ? -src.Height() : src.Height(),
                        src.Width() * 4, pixels.data());
        opaque.Duplicate(src);
        opaque.SetAlpha(255);
        RenderSystem3d::Begin(static_cast<XGWorld&>(dst), false, true);
        RenderSystem3d::OrthogonalProjection(true);
        DrawSource(opaque);
        RenderSystem3d::End(true);
        const SInt32 compositor = effectframe::Choice(*this, kCompositor);
        if (compositor == 0)
            return 0;
        const float amount = effectframe::FloatValue(*this, kAmount);
        PixWorld background;
        const ShortRect box{0, 0, SInt16(src.Height()), SInt16(src.Width())};
        GetResizeLayer(kBackground, background, box);
        const PixWorld& under = background.BaseAddress() ? background : src;
        if (compositor == 1)
            CompositeWithAlphaEffect(under, dst, src, amount);
        else if (compositor == 2)
            CompositeLensFlareSource(src, dst);
        else
            CompositeWithAlphaEffectForLensFlare(src, under, dst, amount);
        return 0;
    }

private:
    void Log() const {
        const char* path = std::getenv("ZKT_GL_PROBE_LOG");
        if (!path || !*path)
            return;
        if (FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%u %u %ld %u %s\n", unsigned(fHostThread),
                         unsigned(GetCurrentThreadId()), long(syscall(SYS_gettid)),
                         unsigned(RenderThreadID()), GL_PROBE_NAME);
            std::fclose(file);
        }
    }

    DWORD fHostThread = 0;
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GLProbeFilter;
}

const SInt32 gPluginFilterID = GL_PROBE_ID;

ZKT_END_NAMESPACE
