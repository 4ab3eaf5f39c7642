// Single-pixel reads of an image at 24.8 fixed-point positions: nearest and
// bilinear samples with a fixed treatment of the image's edges.
#pragma once

#include "BilinearFactors.h"
#include "PixWorld.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// The sampling quality the users choose by; 0 gives no pixel access.
enum FilterQuality : int {
    kFilterQualityNone = 0,
    kFilterQualityBilinear = 1,
    kFilterQualityNearest = 2
};

// The bilinear set-up of one 24.8 position: first is the row, second the column.
using Fixed24InterpMatrix = BilinearFactors;

// The cell of the 24.8 point (h, v): w01 weighs the second column of the
// first row, w10 the first column of the second row.
inline Fixed24InterpMatrix MakeInterpMatrix(SInt32 h, SInt32 v) {
    Fixed24InterpMatrix m;
    m.SetFixed(v, h);
    return m;
}

// Reads through a table of row starts over an image it does not own; the
// image must outlive it. Without a row table (quality 0, no image or no
// memory) the object is not valid and every sample is transparent. Samplers
// only read, so band jobs may share one object.
class FilterUtil {
public:
    FilterUtil();
    FilterUtil(const PixWorld& image, unsigned char fieldRendering, FilterQuality quality,
               bool opaque);
    // A sampling size within the image; a larger one is cut to the image.
    FilterUtil(const PixWorld& image, SInt32 height, SInt32 width, unsigned char fieldRendering,
               FilterQuality quality);
    // A size without pixels; the last argument is not used.
    FilterUtil(SInt32 height, SInt32 width, unsigned char fieldRendering, FilterQuality quality,
               unsigned char extra);
    virtual ~FilterUtil();

    // The row table belongs to one object.
    FilterUtil(const FilterUtil&) = delete;
    FilterUtil& operator=(const FilterUtil&) = delete;

    SInt32 Height() const { return fHeight; }
    SInt32 Width() const { return fWidth; }
    FilterQuality GetQuality() const { return fQuality; }
    bool Valid() const { return fValid; }
    bool Opaque() const { return fOpaque; }
    unsigned char GetFieldRendering() const { return fFieldRendering; }

    // No bounds check.
    EnginePixel Pixel(SInt32 row, SInt32 col) const { return fRows[row][col]; }
    EngineChannel Alpha(SInt32 row, SInt32 col) const { return fRows[row][col].alpha; }

    // Both bounds inclusive.
    bool PointinFrame(const Fixed24Point& p) const {
        return p.v >= 0 && p.v <= fMaxV && p.h >= 0 && p.h <= fMaxH;
    }
    void MakeDestPix(const Fixed24Point& p, EnginePixel* out) const;
    // The nearest pixel centre: (p + 128) / 256, truncated toward zero.
    void NearestNeighbor(Fixed24Point p, EnginePixel* out) const;
    EngineChannel NearestNeighborAlpha(Fixed24Point p) const;
    // p / 256 truncated, no half-pixel offset.
    void NearestNeighbor(SInt32 h, SInt32 v, EnginePixel* out) const;
    void NearestNeighborShift(Fixed24Point p, EnginePixel* out) const;
    // Outside neighbours become inside ones with alpha 0, so edges fade out
    // without darkening.
    void LinearInterp(const Fixed24Point& p, EnginePixel* out) const { Bilinear(p.v, p.h, out); }
    // Pixel centres at +0.5.
    void LinearInterpShift(const Fixed24Point& p, EnginePixel* out) const {
        Bilinear(p.v - 128, p.h - 128, out);
    }
    void LinearInterpEdgePixel(SInt32 h, SInt32 v, EnginePixel* out) const { Bilinear(v, h, out); }
    // Alpha-weighted; all four neighbours must lie inside (not checked).
    void LinearInterpInsidePixel(SInt32 h, SInt32 v, EnginePixel* out) const;
    // The bilinear alpha of a cell (first = row, second = column); full for
    // an opaque sampler. The inside form reads all four pixels unchecked;
    // the edge form counts the pixels outside the image as transparent.
    EngineChannel LinearInterpInsideAlpha(const Fixed24InterpMatrix& m) const;
    EngineChannel LinearInterpEdgeAlpha(const Fixed24InterpMatrix& m) const;
    // None of the four pixels around the position has alpha.
    bool GuessPixelTransparent(SInt32 h, SInt32 v) const;

private:
    void BuildRows(const PixWorld& image);
    bool Inside(SInt32 row, SInt32 col) const {
        return row >= 0 && row < fHeight && col >= 0 && col < fWidth;
    }
    void Nearest(SInt32 row, SInt32 col, EnginePixel* out) const;
    void Bilinear(SInt32 v, SInt32 h, EnginePixel* out) const;

    bool fOpaque = false;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    unsigned char fFieldRendering = 0;
    FilterQuality fQuality = kFilterQualityNone;
    SInt32 fMaxV = 0;
    SInt32 fMaxH = 0;
    bool fValid = false;
    std::unique_ptr<EnginePixel*[]> fRows;
};

ZKT_END_NAMESPACE
