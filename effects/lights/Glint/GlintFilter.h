// "ZKT Glint": a star of coloured rays with a soft glow on every bright
// area of the source, drawn with OpenGL, over an optional background map,
// limited by the pixel chooser. Under Premiere Pro the render runs on the
// plug-in's own render thread.
#pragma once

#include "lights/common/OpenGLLightEffect.h"

ZKT_BEGIN_NAMESPACE

namespace GlintFilterNS {

// The 59 rows: the input, the preset header, the glint's own rows, then
// the motion tracker's and the pixel chooser's.
AEParamInfo* sParamArray();
constexpr SInt16 kGlintParamCount = 59;

class GlintFilter : public OpenGLLightEffect {
public:
    GlintFilter();
    ~GlintFilter() override;

    SInt32 RenderInternal(PixWorld& src, PixWorld& dest) override;

private:
    void InitParameterMap();
};

} // namespace GlintFilterNS

ZKT_END_NAMESPACE
