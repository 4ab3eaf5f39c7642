// Compiled once per engine build; each copy defines its build's function.
#include "DepthDraw.h"

#include "render/paths/DrawTextMessage.h"
#include "render/stylize/SimpleShadow.h"

#include <cmath>
#include <cstring>

namespace depthtest {

using namespace zkt;

namespace {

// Brings one channel to the 16-bit scale the builds are compared on: the 8-bit build converts it,
// the 16-bit build passes it through.
int Widened(int v) {
#if ZKT_IS_16BIT
    return v;
#else
    return Channel8To16(UInt8(v));
#endif
}

// Goes row by row, so pixel (y, x) lands at index y * width + x in both builds and frames can be
// compared index by index.
Pixels Widened(const PixWorld& world) {
    Pixels out;
    for (SInt32 y = 0; y < world.Height(); ++y)
        for (SInt32 x = 0; x < world.Width(); ++x) {
            const EnginePixel p = world.Pixel(y, x);
            out.push_back({Widened(p.alpha), Widened(p.red), Widened(p.green), Widened(p.blue)});
        }
    return out;
}

} // namespace

#if ZKT_IS_16BIT
// The signature is the same in both builds, so only the 16-bit copy defines it; a second
// definition would clash at link time.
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
    return Widened(world);
}

#if ZKT_IS_16BIT
Pixels ShadowIn16Bits(const Shadow& s)
#else
Pixels ShadowIn8Bits(const Shadow& s)
#endif
{
    // A disc whose alpha falls off over its outer third, colours varying.
    const SInt32 size = 48;
    PixWorld layer(size, size);
    for (SInt32 y = 0; y < size; ++y)
        for (SInt32 x = 0; x < size; ++x) {
            // Distance from the centre (20, 20) in units of the 16-pixel radius. At 14 pixels out
            // d is 0.875, a is 0.125 / 0.34 = 0.37 and the stored alpha is 94.
            const double d = std::hypot(y - 20.0, x - 20.0) / 16.0;
            const double a = d < 0.66 ? 1.0 : d < 1.0 ? (1.0 - d) / 0.34 : 0.0;
            // The largest red and green, 47 * 5 = 235, and the smallest blue, 200 - 94 = 106, fit
            // a byte, so no colour wraps.
            layer.PixelPtr(y, x)[0] = EnginePixel(
                Pix32(UInt8(255.0 * a + 0.5), UInt8(x * 5), UInt8(y * 5), UInt8(200 - x - y)));
        }
    PixWorld shadow(size, size);
    const Pix32 colour(230, 30, 60, 160);
    // No host: whole-pixel placement and the blurs without a job queue.
    SimpleShadow simple(nullptr, layer, shadow, colour, s.down, s.right, 0, 0, s.opacity,
                        s.blurRadius, s.composite, nullptr, ePyramid, s.gamma);
    if (s.composite)
        simple.RenderComposite(layer, 200);
    else
        simple.Render();
    return Widened(shadow);
}

} // namespace depthtest
