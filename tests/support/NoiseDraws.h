// A model of the pixel-noise draws for the noise tests: the C generator
// (state * 1103515245 + 12345, bits 16..30) and a row's sequence walked at
// reference positions ceil(i * stretch).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace noisetest {

struct Lcg {
    uint32_t state;
    long Next() {
        state = state * 1103515245u + 12345u;
        return long((state >> 16) & 0x7FFF);
    }
};

inline std::vector<long> Draws(long seed, int count, double stretch) {
    Lcg g{uint32_t(seed)};
    std::vector<long> all;
    const int last = int(std::ceil((count - 1) * stretch));
    for (int p = 0; p <= last; ++p)
        all.push_back(g.Next());
    std::vector<long> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = all[size_t(std::ceil(i * stretch))];
    return out;
}

} // namespace noisetest
