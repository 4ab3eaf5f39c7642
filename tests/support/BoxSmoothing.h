// The soft steps of a level table as the tests expect them: a box of a
// fractional radius (at most half the table), its two outermost taps
// weighted by the fraction, the window cut at both ends, truncated.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

inline std::vector<long> BoxSmoothed(const std::vector<long>& table, double radius, long top) {
    const int n = int(table.size());
    radius = std::min(radius, double(n / 2));
    if (radius < 1.0)
        return table;
    const int c = int(radius);
    const double f = radius - c;
    std::vector<long> out(table.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0, weight = 0;
        for (int o = -c; o <= c; ++o) {
            if (i + o < 0 || i + o >= n)
                continue;
            const double w = std::abs(o) == c ? f : 1.0;
            sum += w * double(table[size_t(i + o)]);
            weight += w;
        }
        out[size_t(i)] = long(std::clamp(sum / weight, 0.0, double(top)));
    }
    return out;
}
