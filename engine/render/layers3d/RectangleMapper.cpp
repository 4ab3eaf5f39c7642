/*
 * Turns a placed source rectangle into per-line and per-column offset tables, then answers span
 * and position queries for one destination line at a time. Build classifies the quad, derives four
 * affine steps and fills the tables. MapPoint sets the current line's source position and
 * SetupLine its spans, and a pixel's position is the line part plus the column table's entry.
 * Those current-line fields are mutable state that Build itself also uses, so a line has to be set
 * after Build before pixels are read.
 */
#include "RectangleMapper.h"

#include "foundation/FloatToInt.h"
#include "foundation/PolygonHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

// Truncate, plus 1 for a positive value with a fractional part.
SInt32 Ceiling(float v) {
    // Truncation already rounds negative values up, so only positive fractions need the extra 1:
    // 2.25 gives 3, -2.25 gives -2 and 3.0 stays 3.
    const SInt32 t = TruncToSInt32(v);
    return (v > 0 && float(t) != v) ? t + 1 : t;
}

SInt32 Fixed24(float v) {
    return TruncToSInt32(v * 256.0f);
}

bool IsWhole(float v) {
    return std::fabs(std::fmod(v, 1.0f)) < 0.008f;
}

// A fraction of a pixel as a 0..256 weight, by the two scale factors.
SInt32 ShiftWeight(float offset, float coordinate) {
    // The offset is the floor of the negated coordinate, so the sum lies between -1 and 0. For
    // 2.25 the offset is -3, the sum -0.75, the product -192.375, truncated to -192, and the
    // weight 64, a quarter of 256.
    return TruncToSInt32(double(offset + coordinate) * 100 * 2.565) + 256;
}

} // namespace

RectangleMapper::RectangleMapper() = default;

// The clamp and shift flags are set before Build runs because Build reads both. A
// default-constructed mapper that calls Build directly has neither flag set.
RectangleMapper::RectangleMapper(const Vector2* corners, float cropLeft, float cropTop,
                                 float cropRight, float cropBottom, SInt32 destHeight,
                                 SInt32 destWidth, bool best, bool boxClamp, bool noShift)
    : fBoxClamp(boxClamp ? 1 : 0), fNoShift(noShift ? 1 : 0) {
    Build(corners, cropLeft, cropTop, cropRight, cropBottom, destHeight, destWidth, best, true,
          true);
}

RectangleMapper::~RectangleMapper() = default;

void RectangleMapper::Build(const Vector2* corners, float cropLeft, float cropTop, float cropRight,
                            float cropBottom, SInt32 destHeight, SInt32 destWidth, bool best,
                            bool lineTables, bool centreTables) {
    // Negative sizes become 0, so each table still has at least its one extra entry.
    destWidth = std::max<SInt32>(destWidth, 0);
    destHeight = std::max<SInt32>(destHeight, 0);
    fWidth = destWidth;
    fWidthPlusOne = destWidth + 1;
    fHeight = destHeight;
    fBest = best ? 1 : 0;
    fCropLeft = cropLeft;
    fCropTop = cropTop;
    fCropRight = cropRight;
    fCropBottom = cropBottom;
    for (int i = 0; i < 4; ++i)
        fCorners[i] = corners[i];
    const float sourceWidth = cropRight - cropLeft;
    const float sourceHeight = cropBottom - cropTop;

    const size_t columns = size_t(fWidthPlusOne);
    // Every Build allocates new tables instead of refilling the old ones, so copies that share the
    // old ones keep them intact. The zero fill matters: an axis-aligned map never writes the row
    // offsets, yet RowAt adds them.
    fColumnOffset.reset(new SInt32[columns]());
    fColumnBoxEnd.reset(new SInt32[columns]());
    fRowOffset.reset(new SInt32[columns]());
    fColumnOffsetF.reset(new float[columns]());
    fRowOffsetF.reset(new float[columns]());
    if (centreTables) {
        fCentreColumnOffset.reset(new SInt32[columns]());
        fCentreRowOffset.reset(new SInt32[columns]());
        fCentreLineColumns.reset(new SInt32[size_t(destHeight) + 1]());
        fCentreLineRows.reset(new SInt32[size_t(destHeight) + 1]());
    }

    // Row first, as with the corners. The default step of 256 is one source pixel in 24.8.
    SInt32 steps[2] = {256, 256};
    float starts[2] = {0, 0};
    fMappingClass = UInt8(ComputeQuadMapping(
        corners, FloatRect(cropLeft, cropTop, cropRight, cropBottom), steps, starts, best));
    fBoxHeight = steps[0];
    fBoxWidth = steps[1];
    fBoxRowOffset = fBoxClamp ? 0.0f : starts[0];
    fBoxColumnOffset = fBoxClamp ? 0.0f : starts[1];
    fQuadClass = UInt8(ClassifyQuad(corners, 0.0001f, 0.001f));

    // The product is taken in 64 bits because two large 24.8 sides can overflow 32. Both sides
    // shrink by the same factor: 5120 x 5120 gives a factor of about 0.548 and a box of 2804 x
    // 2804. A side is never cut below one source pixel (256), so a long thin box can stay above
    // the limit.
    const int64_t boxArea = int64_t(fBoxWidth) * int64_t(fBoxHeight);
    if (boxArea > kBoxAreaLimit) {
        const float f = float(std::sqrt(double(kBoxAreaLimit) / double(boxArea)));
        fBoxWidth = std::max<SInt32>(TruncToSInt32(float(fBoxWidth) * f), 256);
        fBoxHeight = std::max<SInt32>(TruncToSInt32(float(fBoxHeight) * f), 256);
    }

    const float v0 = fCorners[0].y, h0 = fCorners[0].x;
    const float centreH = h0;
    // Distance from corner 0, at the pixel's edge with best and at its centre without. MapPoint
    // makes the same choice for lines, and the two must agree or rows and columns would be sampled
    // half a pixel apart. With h0 = 10 and a step of 0.5, column 12 gives 1.0 with best and 1.25
    // without.
    auto t = [&](SInt32 x) { return best ? float(x) - h0 : float(x) + 0.5f - h0; };
    auto centre = [&](SInt32 x) { return float(x) + 0.5f - centreH; };
    // Computed after the box limit because it needs the final width: a crop right of 100 and a box
    // of 512 give 25600 - 512 = 25088.
    const SInt32 clampRight = TruncToSInt32(cropRight * 256.0f) - fBoxWidth;

    fRotated = 0;
    // Build overwrites whatever SetEmpty stored, so SetEmpty has to follow it.
    fEmpty = fQuadClass == kQuadGeneral ? 1 : 0;
    fLineRowStep = fLineColumnStep = fColumnRowStep = fColumnColumnStep = 0;
    switch (fQuadClass) {
    case kQuadAxisAligned:
    case kQuadAxisTransposed: {
        // A degenerate rectangle is widened to one pixel.
        if (std::fabs(v0 - fCorners[2].y) < 1.0f)
            fCorners[2].y = v0 + 1.0f;
        if (std::fabs(h0 - fCorners[2].x) < 1.0f)
            fCorners[2].x = h0 + 1.0f;
        // Signed extents: a flipped rectangle gets negative steps. The widening above keeps both
        // at least 1 in magnitude, so the divisions are defined, and it changed the mapper's own
        // corners, so the spans below cover the widened rectangle.
        const float dv = fCorners[2].y - v0, dh = fCorners[2].x - h0;
        const bool axis = fQuadClass == kQuadAxisAligned;
        if (axis) {
            fLineRowStep = sourceHeight / dv;
            fColumnColumnStep = sourceWidth / dh;
        } else {
            // Quarter turn: the source column advances with the destination line and the source
            // row with the destination column.
            fLineColumnStep = sourceWidth / dv;
            fColumnRowStep = sourceHeight / dh;
        }
        for (SInt32 x = 0; x <= destWidth; ++x) {
            if (axis) {
                fColumnOffsetF[x] = t(x) * fColumnColumnStep;
                fColumnOffset[x] = Fixed24(fColumnOffsetF[x]);
                if (centreTables)
                    fCentreColumnOffset[x] = Fixed24(centre(x) * fColumnColumnStep);
                if (fBoxClamp && x < destWidth)
                    fColumnOffset[x] = std::min(fColumnOffset[x], clampRight);
            } else {
                fRowOffsetF[x] = t(x) * fColumnRowStep;
                fRowOffset[x] = Fixed24(fRowOffsetF[x]);
                if (centreTables)
                    fCentreRowOffset[x] = Fixed24(centre(x) * fColumnRowStep);
            }
            fColumnBoxEnd[x] = fColumnOffset[x] + fBoxWidth;
        }
        BuildShift();
        break;
    }
    case kQuadRotatedRect: {
        // Corner 0 to corner 1 runs along the source width and corner 0 to corner 3 along its
        // height. The four steps are the inverse of the 2 x 2 matrix of these edges, scaled by the
        // source size. The lower bound on the determinant keeps the steps finite for a collapsed
        // quad.
        const float a = fCorners[3].x - h0, b = fCorners[1].x - h0;
        const float c = fCorners[3].y - v0, d = fCorners[1].y - v0;
        float det = c * b - a * d;
        if (std::fabs(det) < 2.0f)
            det = 2.0f;
        fLineRowStep = sourceHeight * b / det;
        fLineColumnStep = -(sourceWidth * a) / det;
        fColumnColumnStep = sourceWidth * c / det;
        fColumnRowStep = -(sourceHeight * d) / det;
        for (SInt32 x = 0; x <= destWidth; ++x) {
            fColumnOffsetF[x] = t(x) * fColumnColumnStep;
            fRowOffsetF[x] = t(x) * fColumnRowStep;
            fColumnOffset[x] = Fixed24(fColumnOffsetF[x]);
            fRowOffset[x] = Fixed24(fRowOffsetF[x]);
            fColumnBoxEnd[x] = fColumnOffset[x] + fBoxWidth;
            if (centreTables) {
                fCentreColumnOffset[x] = Fixed24(centre(x) * fColumnColumnStep);
                fCentreRowOffset[x] = Fixed24(centre(x) * fColumnRowStep);
            }
        }
        fRotated = 1;
        break;
    }
    default:
        // General quadrilaterals have no affine map: the mapper touches
        // nothing rather than answer from tables it never filled.
        break;
    }

    // Unrotated spans are the same for each covered row, so they are clipped to the destination
    // once here; SetupLine works out rotated ones per line. Columns 2.25 to 5.5 give a touched
    // span of [2, 6) and an inner span of [3, 5). A rectangle beside the destination leaves start
    // at or past end, which means empty.
    if (fQuadClass != kQuadRotatedRect) {
        const float v2 = fCorners[2].y, h2 = fCorners[2].x;
        fMinColumn = std::max(std::min(h0, h2), 0.0f);
        fFirstColumn = TruncToSInt32(fMinColumn);
        fMaxColumn = std::min(std::max(h0, h2), float(destWidth));
        fEndColumn = Ceiling(fMaxColumn);
        fMinRow = std::max(std::min(v0, v2), 0.0f);
        fFirstRow = TruncToSInt32(fMinRow);
        fMaxRow = std::min(std::max(v0, v2), float(destHeight));
        fEndRow = Ceiling(fMaxRow);
    }

    if (lineTables) {
        const size_t lines = size_t(destHeight) + 1;
        fLineColumns.reset(new SInt32[lines]);
        fLineRows.reset(new SInt32[lines]);
        fLineColumnsF.reset(new float[lines]);
        fLineRowsF.reset(new float[lines]);
        // MapPoint serves as the calculator, so the steps and box offsets must be final by now,
        // and the current line is left at the last entry.
        for (SInt32 y = 0; y <= destHeight; ++y) {
            MapPoint(y, false);
            fLineColumns[y] = fLineColumn;
            fLineRows[y] = fLineRow;
            fLineColumnsF[y] = fLineColumnF;
            fLineRowsF[y] = fLineRowF;
            if (centreTables) {
                MapPoint(y, true);
                fCentreLineColumns[y] = fLineColumn;
                fCentreLineRows[y] = fLineRow;
            }
        }
    }
}

void RectangleMapper::BuildShift() {
    fShiftKind = 0;
    if (fNoShift)
        return;
    const float v0 = fCorners[0].y, h0 = fCorners[0].x;
    fVerticalFlip = fCorners[2].y < v0 ? 1 : 0;
    fHorizontalFlip = fCorners[2].x < h0 ? 1 : 0;
    // Whole-pixel or weighted copying needs an upright map of class 0; anything else keeps kind 0.
    if (fVerticalFlip || fHorizontalFlip || fMappingClass != 0)
        return;
    const bool rowWhole = IsWhole(v0), columnWhole = IsWhole(h0);
    if (rowWhole)
        fWholeRowOffset = TruncToSInt32(-v0);
    else {
        // The floor picks the first of the two source rows a destination row overlaps. With v0 =
        // 2.25 the offset is -3: destination row 3 covers source 0.75 to 1.75, a quarter of row 0,
        // which matches the weight of 64.
        fFractionalRowOffset = SInt32(std::floor(-v0));
        fRowWeight = ShiftWeight(float(fFractionalRowOffset), v0);
    }
    if (columnWhole)
        fWholeColumnOffset = TruncToSInt32(-h0);
    else {
        fFractionalColumnOffset = SInt32(std::floor(-h0));
        fColumnWeight = ShiftWeight(float(fFractionalColumnOffset), h0);
    }
    if (rowWhole && columnWhole) {
        fShiftKind = 1;
    } else if (columnWhole) {
        fShiftKind = 2;
    } else if (rowWhole) {
        fShiftKind = 3;
    } else {
        fShiftKind = 4;
        // The other three weights are derived from the truncated product, so the four always sum
        // to 256. Row weight 64 and column weight 128 give 32, 32, 96 and 96.
        const SInt32 both = (fRowWeight * fColumnWeight) >> 8;
        fBilinear[0] = both;
        fBilinear[1] = fRowWeight - both;
        fBilinear[2] = fColumnWeight - both;
        fBilinear[3] = 256 - fRowWeight - fColumnWeight + both;
    }
}

void RectangleMapper::MapPoint(SInt32 line, bool centre) {
    const float v0 = fCorners[0].y;
    const float s = (!fBest || centre) ? float(line) + 0.5f - v0 : float(line) - v0;
    fLineRowF = s * fLineRowStep + fBoxRowOffset;
    fLineColumnF = s * fLineColumnStep + fBoxColumnOffset;
    fLineRow = Fixed24(fLineRowF);
    fLineColumn = Fixed24(fLineColumnF);
    // The cap precedes the box end so that the two stay consistent; the float row keeps the
    // uncapped value.
    if (fBoxClamp)
        fLineRow = std::min(fLineRow, TruncToSInt32(fCropBottom * 256.0f) - fBoxHeight);
    fLineRowBoxEnd = fLineRow + fBoxHeight;
}

void RectangleMapper::SetupLine(SInt32 line) {
    // Start at the width and end at 0 is the empty span, kept when the line misses the rectangle.
    fSpanStart = fInnerStart = fWidth;
    fSpanEnd = fInnerEnd = 0;
    if (fEmpty)
        return;
    if (!fRotated) {
        if (fFirstRow <= line && line < fEndRow) {
            fSpanStart = fFirstColumn;
            fSpanEnd = fEndColumn;
        }
        if (fMinRow <= float(line) && float(line) < fMaxRow) {
            fInnerStart = Ceiling(fMinColumn);
            fInnerEnd = TruncToSInt32(fMaxColumn);
        }
        return;
    }
    float top[2], bottom[2];
    bool hitTop = false, hitBottom = false;
    // A rotated quad is cut at the row's upper and lower boundaries. The touched span is the union
    // of the two cuts and the inner span their overlap: 3.2 to 8.7 and 2.6 to 9.4 give [2, 10) and
    // [4, 8).
    QuadLineExtent(fCorners, top, line, 0, hitTop);
    QuadLineExtent(fCorners, bottom, line + 1, 0, hitBottom);
    if (!hitTop && !hitBottom)
        return;
    if (hitTop && hitBottom) {
        fSpanStart = std::min(TruncToSInt32(top[0]), TruncToSInt32(bottom[0]));
        fSpanEnd = std::max(Ceiling(top[1]), Ceiling(bottom[1]));
        fInnerStart = std::max(Ceiling(top[0]), Ceiling(bottom[0]));
        fInnerEnd = std::min(TruncToSInt32(top[1]), TruncToSInt32(bottom[1]));
    } else {
        // Only one boundary meets the quad where it begins or ends within this row, so that cut
        // alone supplies both spans.
        const float* e = hitTop ? top : bottom;
        fSpanStart = TruncToSInt32(e[0]);
        fSpanEnd = Ceiling(e[1]);
        fInnerStart = Ceiling(e[0]);
        fInnerEnd = TruncToSInt32(e[1]);
    }
    fSpanStart = std::max<SInt32>(fSpanStart, 0);
    fInnerStart = std::max<SInt32>(fInnerStart, 0);
    fSpanEnd = std::min(fSpanEnd, fWidth);
    fInnerEnd = std::min(fInnerEnd, fWidth);
}

// Depends only on what Build stored, not on the current line, and applies no box clamp.
void RectangleMapper::MapFloatPoint(float line, float column, float out[2]) const {
    const float dv = line - fCorners[0].y, dh = column - fCorners[0].x;
    out[0] = dh * fColumnRowStep + fBoxRowOffset + dv * fLineRowStep;
    out[1] = dh * fColumnColumnStep + fBoxColumnOffset + dv * fLineColumnStep;
}

void RectangleMapper::GetDimensions(SInt32& width, SInt32& height, SInt32& area) const {
    width = fBoxWidth;
    height = fBoxHeight;
    // In 24.8 squared, so one source pixel counts as 256 x 256 = 65536.
    area = fBoxWidth * fBoxHeight;
}

ZKT_END_NAMESPACE
