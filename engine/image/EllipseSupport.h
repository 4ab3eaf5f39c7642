// Per-line horizontal extents of a rotated ellipse about a centre, so that
// elliptical masks are filled line by line. Line i describes the two rows
// mirrored through the centre: on row centre.v - i the covered columns are
// h + (value - W), on row centre.v + i they are h - (value - W), for values
// from LineStart to LineEnd (W the image width, h the centre column).
#pragma once

#include "foundation/Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

class EllipseSupport {
public:
    // radius lies along the direction of angle (degrees), radius * ratio
    // across it; doubleLines doubles each line's distance from the centre.
    EllipseSupport(ShortPoint centre, bool doubleLines, const PixWorld& image, float radius,
                   float ratio, float angle);
    ~EllipseSupport();
    EllipseSupport(const EllipseSupport&) = delete;
    EllipseSupport& operator=(const EllipseSupport&) = delete;

    // False when the line arrays could not be allocated; nothing else works
    // then.
    bool Valid() const { return fValid; }
    void MakeLineBounds();

    // Lines outside 0 .. map height - 1 (or of an invalid object) answer 0
    // and unused.
    SInt32 LineStart(SInt32 line) const;
    SInt32 LineEnd(SInt32 line) const;
    bool LineUsed(SInt32 line) const;
    SInt32 GetMapheight() const { return fMapHeight; }

private:
    bool Has(SInt32 line) const { return fValid && line >= 0 && line < fMapHeight; }

    ShortPoint fCentre;
    bool fDoubleLines;
    float fRadius;
    float fRatio;
    float fAngle;
    SInt32 fMapHeight;
    SInt32 fHeight;
    SInt32 fWidth;
    SInt32* fStarts = nullptr;
    SInt32* fEnds = nullptr;
    bool* fUsed = nullptr;
    bool fValid = false;
};

ZKT_END_NAMESPACE
