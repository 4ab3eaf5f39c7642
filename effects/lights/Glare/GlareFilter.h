// "ZKT Glare": over every bright area of the source a star of rays, a soft
// glow and an optional coloured ring, drawn by the engine's OpenGL glare
// over an optional background map, limited by the pixel chooser. Under
// Premiere Pro the render runs on the engine's render thread.
#pragma once

#include "lights/common/OpenGLLightEffect.h"

ZKT_BEGIN_NAMESPACE

namespace GlareFilterNS {

// The 65 rows: the input, the preset header, the glare's own rows, then
// the motion tracker's and the pixel chooser's.
AEParamInfo* sParamArray();
constexpr SInt16 kGlareParamCount = 65;

class GlareFilter : public OpenGLLightEffect {
public:
    GlareFilter();
    ~GlareFilter() override;

    SInt32 RenderInternal(PixWorld& src, PixWorld& dest) override;

private:
    void InitParameterMap();
};

} // namespace GlareFilterNS

ZKT_END_NAMESPACE
