// A frame as renders leave them, for the benchmarks of zkt-host's frames.
#pragma once

#include "zkthost/EffectInterface.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchframes {

// A frame as renders leave them: smooth shading with a little grain, and
// opaque.
struct Frame {
    int width, height;
    // Chooses which of the two pixel vectors is filled; the other stays empty.
    bool deep;
    std::vector<PF_Pixel> pixels8;
    std::vector<PF_Pixel16> pixels16;
    // Its data pointer refers to this frame's own vector, so it is valid only while the Frame
    // lives and the vector is not resized. A copied Frame would still point at the original's
    // pixels.
    PF_LayerDef world = {};

    Frame(int w, int h, bool d) : width(w), height(h), deep(d) {
        const size_t n = size_t(w) * size_t(h);
        (deep ? pixels16.resize(n) : pixels8.resize(n));
        // A fixed seed gives the same grain, and so the same frame, on every run.
        uint32_t seed = 1;
        const double full = deep ? 32768.0 : 255.0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double c[3];
                for (int k = 0; k < 3; ++k) {
                    seed = seed * 1664525u + 1013904223u;
                    // The top eight bits of the seed become a grain from 0 to 0.004, about one
                    // step of an 8-bit channel.
                    const double grain = double(seed >> 24) / 255.0 * 0.004;
                    // The sum stays between 0.1 and 0.904, so the casts below need no clamp: in 8
                    // bits the largest sample is 230.
                    c[k] = 0.5 + 0.4 * std::sin(x * 0.004 * (k + 1) + y * 0.003) + grain;
                }
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                if (deep)
                    pixels16[i] = PF_Pixel16{0x8000, uint16_t(c[0] * full), uint16_t(c[1] * full),
                                             uint16_t(c[2] * full)};
                else
                    pixels8[i] = PF_Pixel{255, uint8_t(c[0] * full), uint8_t(c[1] * full),
                                          uint8_t(c[2] * full)};
            }
        world.width = w;
        world.height = h;
        // Rows are packed, matching the index used above: a width of 1920 gives 7680 bytes, or
        // 15360 when deep.
        world.rowbytes = w * (deep ? 8 : 4);
        world.world_flags = deep ? PF_WorldFlag_DEEP : 0;
        world.data = deep ? static_cast<void*>(pixels16.data()) : pixels8.data();
    }
};

} // namespace benchframes
