// Exact-area anti-aliasing: box sampling of fractional source rectangles,
// the one-pixel "over" of unpremultiplied pixels, and polygon fills with
// per-pixel area coverage. Polygon corners are Vector2s, row (y) first.
#pragma once

#include "PixWorld.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

// Averages of an image over rectangles with fractional (16.16) edges.
class PixelArea {
public:
    // Weighted sums over one row from start for length (16.16 columns);
    // weights are in 1/256 of a pixel (in the 16-bit build a whole pixel
    // adds its value, a partial one value * weight >> 8).
    static Pix128 PixelSegment(const EnginePixel* row, SInt32 start, SInt32 length);
    // Average colour over the rectangle. The rectangle must lie inside the
    // image: nothing is clipped here.
    static EnginePixel GetPixelArea(const PixLine& line, SInt32 hStart, SInt32 hLength,
                                    SInt32 vStart, SInt32 vLength);
    // Average over the bounding box of the four points, kept inside the
    // image; opaque black when the box is degenerate or the image empty.
    static EnginePixel GetPixel(const PixWorld& world, Vector2 p0, Vector2 p1, Vector2 p2,
                                Vector2 p3);
};

// The index of the topmost corner (the first of equals) and the largest y
// of the polygon: where both edge chains of a scan start and end.
inline SInt32 TopCorner(const Vector2* corners, SInt32 count, float& vmax) {
    SInt32 top = 0;
    vmax = corners[0].y;
    for (SInt32 i = 1; i < count; ++i) {
        if (corners[i].y < corners[top].y)
            top = i;
        vmax = corners[i].y > vmax ? corners[i].y : vmax;
    }
    return top;
}

// src over dst in place, both unpremultiplied.
inline void CompositePixelOver(EnginePixel& dst, const EnginePixel& src) {
    const UInt32 a = src.alpha;
    if (a == 0)
        return;
    const UInt32 b = dst.alpha;
#if ZKT_IS_16BIT
    if (a == 0x8000 || b == 0) {
        dst = src;
        return;
    }
    if (b == 0x8000) {
        const SInt32 sa = SInt32(a);
        dst.red = UInt16(dst.red + ((SInt32(src.red) - dst.red) * sa >> 15));
        dst.green = UInt16(dst.green + ((SInt32(src.green) - dst.green) * sa >> 15));
        dst.blue = UInt16(dst.blue + ((SInt32(src.blue) - dst.blue) * sa >> 15));
        return;
    }
    const UInt32 c = ((0x8000 - a) * b) >> 15;
    const UInt32 t = a + c;
    dst.red = UInt16((src.red * a + dst.red * c) / t);
    dst.green = UInt16((src.green * a + dst.green * c) / t);
    dst.blue = UInt16((src.blue * a + dst.blue * c) / t);
    dst.alpha = UInt16(t);
#else
    if (a == 255 || b == 0) {
        dst = src;
        return;
    }
    if (b == 255) {
        const SInt32 sa = SInt32(a);
        dst.red = UInt8(dst.red + ((SInt32(src.red) - dst.red) * sa >> 8));
        dst.green = UInt8(dst.green + ((SInt32(src.green) - dst.green) * sa >> 8));
        dst.blue = UInt8(dst.blue + ((SInt32(src.blue) - dst.blue) * sa >> 8));
        return;
    }
    const UInt32 c = ((255 - a) * b) >> 8;
    const UInt32 t = a + c;
    const UInt32 k = 0x10000 / t;
    dst.red = UInt8((k * (src.red * a + dst.red * c)) >> 16);
    dst.green = UInt8((k * (src.green * a + dst.green * c)) >> 16);
    dst.blue = UInt8((k * (src.blue * a + dst.blue * c)) >> 16);
    dst.alpha = UInt8(t);
#endif
}

// Fills a simple polygon with one colour at exact coverage, band by band.
// Everything happens in the constructor. Opacity is the weight of full
// coverage (255, or 0x8000 in the 16-bit build). With a mask, each weight is
// scaled by the mask's alpha at the same row and column (outside the mask
// nothing is written). Composite 0 writes the weights into alpha only.
class PolygonPainter : public HostDependent {
public:
    PolygonPainter(Host* host, const PixWorld& dst, const Vector2* corners, SInt32 count,
                   EnginePixel colour, UInt32 opacity, PixWorld* mask, UInt8 composite);
    ~PolygonPainter() override = default;

    void FillBand(EnginePixel* row, const EnginePixel* maskRow, SInt16 leftBound,
                  SInt16 rightBound);
    void WritePixel(EnginePixel* row, const EnginePixel* maskRow, SInt32 column, SInt32 weight);

private:
    UInt32 fOpacity;
    EnginePixel fColour;
    float fBandHeight = 0;
    UInt8 fComposite;
    SInt32 fCount;
    float fLeftTop = 0;
    float fLeftBottom = 0;
    float fRightTop = 0;
    float fRightBottom = 0;
};

// The whole pixel columns of one band of height h between a left edge that
// runs across leftMin..leftMax and a right edge across rightMin..rightMax
// (runs are the edges' horizontal extents). Column answers the height the
// band reaches at the right side of column x, given the height before it,
// and stores the column's covered area in cov.
struct BandColumns {
    float h, leftMin, leftMax, leftRun, rightMin, rightMax, rightRun;

    float Column(float x, float before, float& cov) const {
        const float x1 = x + 1;
        if (leftMax != leftMin && leftMin <= x && x <= leftMax) {
            if (x1 <= leftMax) {
                const float next = h * (x1 - leftMin) / leftRun;
                cov = (before + next) / 2;
                return next;
            }
            cov = h - (h - before) * (leftMax - x) / 2;
            return h;
        }
        if (!(rightMax != rightMin && rightMin <= x1 && x1 <= rightMax)) {
            cov = h;
            return h;
        }
        if (!(rightMin <= x && x <= rightMax)) {
            const float t = h * (x1 - rightMin) / rightRun;
            cov = h - (x1 - rightMin) * t / 2;
            return h - t;
        }
        const float next = h * (rightMax - x1) / rightRun;
        cov = (before + next) / 2;
        return next;
    }
};

ZKT_END_NAMESPACE
