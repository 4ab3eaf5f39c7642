// Glyph outlines read back from their stored paths, for comparing with
// independently computed points.
#pragma once

#include "render/paths/TrueTypeGlyphSource.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace glyphtest {

using namespace zkt;

constexpr SInt32 kUnit = 4096; // one font unit at 2048 per em, 16.16 at 128 per em

// Coordinates are 16.16 fixed point, as kUnit is; off marks a point whose flag bit is set in the
// stored path.
struct OutPoint {
    SInt32 x, y;
    bool off;
};
using Outline = std::vector<std::vector<OutPoint>>;

// Walks the path block by byte offsets. After the 4-byte contour count, a contour is its point
// count n, then n flag bits rounded up to whole words, then n pairs of 4-byte coordinates. With n
// = 33 the flags take (33 + 31) / 32 = 2 words.
inline Outline StoredOutline(const FixedPath* path) {
    Outline outline;
    const auto* bytes = reinterpret_cast<const unsigned char*>(path);
    auto word = [&](size_t at) {
        SInt32 v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    size_t at = 4;
    for (SInt32 c = 0; c < path->contourCount; ++c) {
        const SInt32 n = word(at);
        const size_t bits = at + 4;
        at = bits + 4 * size_t((n + 31) / 32);
        std::vector<OutPoint> contour;
        for (SInt32 i = 0; i < n; ++i, at += 8) {
            // Flags run from the top bit down: point 0 is bit 31 of the first word, point 33 bit
            // 30 of the second. The unsigned cast keeps the shift from copying the sign bit.
            const bool off = (UInt32(word(bits + 4 * size_t(i / 32))) >> (31 - i % 32)) & 1;
            contour.push_back({word(at), word(at + 4), off});
        }
        outline.push_back(contour);
    }
    return outline;
}

inline Outline GlyphOutline(TrueTypeGlyphSource& source, UInt16 glyph) {
    return StoredOutline(source.GetGlyphBlock(glyph)->Path());
}

inline std::string Describe(const Outline& outline) {
    std::string s;
    for (const auto& contour : outline) {
        s += "[";
        for (const auto& p : contour)
            s += " " + std::to_string(p.x / double(kUnit)) + "," +
                 std::to_string(p.y / double(kUnit)) + (p.off ? "~" : "");
        s += " ]";
    }
    return s;
}

// Points are compared in stored order, so the same shape started at another point differs. The
// tolerance is inclusive, in 16.16 units.
inline bool SameOutline(const Outline& a, const Outline& b, SInt32 tolerance) {
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size())
            return false;
        for (size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i].off != b[c][i].off || std::abs(a[c][i].x - b[c][i].x) > tolerance ||
                std::abs(a[c][i].y - b[c][i].y) > tolerance)
                return false;
    }
    return true;
}

} // namespace glyphtest
