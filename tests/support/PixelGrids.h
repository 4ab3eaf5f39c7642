// Small helpers for image tests: pixels as channel arrays, writing pixels
// through row access, images of the other pixel depth.
#pragma once

#include "image/PixWorld.h"
#include "platform/XIImageNative.h"

#include <array>
#include <vector>

namespace pixtest {

using zkt::EnginePixel;
using zkt::PixWorld;
using Channel = decltype(EnginePixel::alpha);
using Argb = std::array<int, 4>;

constexpr int kFull = zkt::kEngineChannelMax;

inline Argb Channels(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
inline Argb Channels(const zkt::Pix32Base& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
inline Argb Channels(const zkt::Pix64Base& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
inline EnginePixel Pixel(const Argb& c) {
    return EnginePixel(Channel(c[0]), Channel(c[1]), Channel(c[2]), Channel(c[3]));
}

inline void Put(const PixWorld& w, SInt32 y, SInt32 x, const EnginePixel& p) {
    w.Line(y)[x] = p;
}
inline void FillWorld(const PixWorld& w, const EnginePixel& p) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            Put(w, y, x, p);
}
inline Argb At(const PixWorld& w, SInt32 y, SInt32 x) {
    return Channels(w.Line(y)[x]);
}

// How many pixels have any alpha.
inline int InkedPixels(const PixWorld& w) {
    int n = 0;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            n += w.Line(y)[x].alpha != 0;
    return n;
}

using Grid = std::vector<std::vector<int>>;
// One channel (0 alpha .. 3 blue) of every pixel.
inline Grid ChannelGrid(const PixWorld& w, int channel) {
    Grid g(w.Height(), std::vector<int>(w.Width()));
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            g[y][x] = Channels(w.Line(y)[x])[channel];
    return g;
}

// A counted image of the given bit depth, zero-filled and bottom-up.
inline PixWorld* NewWorldOfDepth(SInt32 depth, SInt32 width, SInt32 height) {
    return new PixWorld(
        static_cast<zkt::XIImageAlloc*>(new zkt::XIImageNative(depth, width, height)));
}

// Pixel (y, x) of an image of the other depth than this build's.
template <class P> P& OtherPixelAt(const PixWorld& w, SInt32 y, SInt32 x) {
    const SInt32 stored = w.IsBottomUp() ? w.Height() - 1 - y : y;
    return reinterpret_cast<P*>(static_cast<char*>(w.BaseAddress()) + stored * w.RowBytes())[x];
}

} // namespace pixtest
