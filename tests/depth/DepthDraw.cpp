// Compiled once per engine build; each copy defines its build's function.
#include "DepthDraw.h"

#include "render/paths/DrawTextMessage.h"

#include <cstring>

namespace depthtest {

using namespace zkt;

namespace {

int Widened(int v) {
#if ZKT_IS_16BIT
    return v;
#else
    return Channel8To16(UInt8(v));
#endif
}

} // namespace

#if ZKT_IS_16BIT
int To8Bits(int channel16) {
    return Channel16To8(UInt16(channel16));
}

Pixels DrawIn16Bits(const Message& m)
#else
Pixels DrawIn8Bits(const Message& m)
#endif
{
    const EnginePixel colour(Pix32(m.colour[0], m.colour[1], m.colour[2], m.colour[3]));
    PixWorld world(m.width, m.height);
    world.Fill(
        EnginePixel(Pix32(m.background[0], m.background[1], m.background[2], m.background[3])));
    TextMessageStyle style;
    style.styleFlags = m.styleFlags;
    style.size = m.size;
    style.placement = m.placement;
    DrawTextMessage(&world, &colour, SInt32(std::strlen(m.text)), m.text, &style);
    Pixels out;
    for (SInt32 y = 0; y < world.Height(); ++y)
        for (SInt32 x = 0; x < world.Width(); ++x) {
            const EnginePixel p = world.Pixel(y, x);
            out.push_back({Widened(p.alpha), Widened(p.red), Widened(p.green), Widened(p.blue)});
        }
    return out;
}

} // namespace depthtest
