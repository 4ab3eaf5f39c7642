// Compiled once per engine build; each copy defines its build's function.
#include "ChooserDepth.h"

#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

namespace depthtest {

using namespace zkt;

#if ZKT_IS_16BIT
std::vector<int> ChooserBlendsIn16Bits(const ChooserCase& c, const Pixels8& pixels)
#else
std::vector<int> ChooserBlendsIn8Bits(const ChooserCase& c, const Pixels8& pixels)
#endif
{
    PixWorld source(SInt32(pixels.size()), 1);
    for (size_t x = 0; x < pixels.size(); ++x) {
        const auto& p = pixels[x];
        source.LineStart(0)[x] = EnginePixel(Pix32(p[0], p[1], p[2], p[3]));
    }
    PcParms parms;
    parms.mode = c.mode;
    parms.low = c.low;
    parms.high = c.high;
    parms.softness = c.softness;
    parms.invert = c.invert;
    parms.color = Pix32(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
    PixelChooser chooser(0, parms, source, nullptr, 100.0f, nullptr);
    chooser.ComputeLineBlends(0);
    // Copied into a vector, one blend per input pixel, because the chooser and the source image
    // end with this function.
    return std::vector<int>(chooser.GetLineBlends(), chooser.GetLineBlends() + pixels.size());
}

} // namespace depthtest
