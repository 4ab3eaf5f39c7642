// "ZKT Glitter": animated twinkling stars of rays scattered over the
// source, drawn by the engine's OpenGL glitter over an optional background
// map. Under Premiere Pro the render runs on the engine's render thread.
#pragma once

#include "lights/common/OpenGLLightEffect.h"

ZKT_BEGIN_NAMESPACE

namespace GlitterFilterNS {

// The 24 rows: the input, the preset header and the glitter's own.
AEParamInfo* sParamArray();
constexpr SInt16 kGlitterParamCount = 24;

class GlitterFilter : public OpenGLLightFrame<FilterShell> {
public:
    GlitterFilter();
    ~GlitterFilter() override;

    SInt32 RenderInternal(PixWorld& src, PixWorld& dest) override;

private:
    void InitParameterMap();
};

} // namespace GlitterFilterNS

ZKT_END_NAMESPACE
