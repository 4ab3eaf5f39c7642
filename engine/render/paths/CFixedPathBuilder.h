// Builds a path contour by contour: each MoveTo starts a new contour, later
// drawing goes to the current one, and the result is written out as a
// FixedPath, a path block or a new LPath.
#pragma once

#include "CFixedContourBuilder.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class LPath;

class CFixedPathBuilder {
public:
    CFixedPathBuilder() = default;
    ~CFixedPathBuilder();
    // The contours are owned: a copy would have to duplicate them, and
    // nothing copies a builder.
    CFixedPathBuilder(const CFixedPathBuilder&) = delete;
    CFixedPathBuilder& operator=(const CFixedPathBuilder&) = delete;

    // Starts a new contour at (x, y), 16.16; earlier contours stay.
    void MoveTo(SInt32 x, SInt32 y, bool offCurve);
    // On the current contour; nothing before the first MoveTo.
    void Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3);

    // The contour the drawing calls go to; null before the first MoveTo.
    CFixedContourBuilder* GetCurrentContour() const { return fCurrent; }
    int GetContourCount() const { return static_cast<int>(fContours.size()); }
    int GetPointCount() const;
    void Reset();

    // Without out: the path's byte size (0 without contours); with out:
    // writes the path and answers the bytes written.
    SInt32 GetFixedPath(FixedPath* out) const;
    // A new block holding the path (an empty path without contours); the
    // caller owns its one reference.
    TPathBlock* GetPathBlock() const;
    // A new LPath holding the only reference to a new block; caller owns it.
    LPath* GetLPath() const;

private:
    CFixedContourBuilder* fCurrent = nullptr;
    std::vector<CFixedContourBuilder*> fContours;
};

ZKT_END_NAMESPACE
