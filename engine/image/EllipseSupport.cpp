/*
 * Solves, line by line, where a rotated ellipse crosses the image rows, and stores the two
 * crossings for later reads. The constructor allocates the line arrays but leaves them unfilled,
 * so MakeLineBounds has to run before LineStart, LineEnd or LineUsed is asked. One solved line
 * serves the two rows mirrored through the centre, and used values are stored with the image width
 * added.
 */
#include "EllipseSupport.h"

#include "PixWorld.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupSine.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

EllipseSupport::EllipseSupport(ShortPoint centre, bool doubleLines, const PixWorld& image,
                               float radius, float ratio, float angle)
    : fCentre(centre), fDoubleLines(doubleLines), fRadius(radius), fRatio(ratio), fAngle(angle),
      fHeight(image.Height()), fWidth(image.Width()) {
    // The longer side of the centre decides the count: height 100 and centre row 30 give max(30,
    // 69) + 1 = 70 lines.
    fMapHeight = std::max<SInt32>(centre.v, fHeight - centre.v - 1) + 1;
    fStarts = new (std::nothrow) SInt32[fMapHeight];
    fEnds = new (std::nothrow) SInt32[fMapHeight];
    fUsed = new (std::nothrow) bool[fMapHeight];
    fValid = fStarts && fEnds && fUsed;
    if (!fValid) {
        delete[] fStarts;
        delete[] fEnds;
        delete[] fUsed;
        // Cleared so that the destructor does not free the arrays a second time.
        fStarts = fEnds = nullptr;
        fUsed = nullptr;
    }
    MakeWavetable(gSineWaveTable, kSineWave, false);
}

EllipseSupport::~EllipseSupport() {
    delete[] fStarts;
    delete[] fEnds;
    delete[] fUsed;
}

void EllipseSupport::MakeLineBounds() {
    if (!fValid)
        return;
    const long double s = LookupSine(fAngle, gSineWaveTable);
    const long double c = LookupSine(fAngle + 90, gSineWaveTable);
    // The solve keeps the wide intermediates of the 32-bit build.
    const long double r2 = static_cast<long double>(fRatio) * fRatio;
    const long double radius2 = static_cast<long double>(fRadius) * fRadius;
    const SInt32 w = fWidth, h = fCentre.h;
    const long double a = s * s * r2 + c * c;
    for (SInt32 i = 0; i < fMapHeight; ++i) {
        long double dy = i + 0.5L;
        if (fDoubleLines)
            dy *= 2;
        const long double b = 2 * (r2 - 1) * s * c * dy;
        const long double k = (c * c * r2 + s * s) * dy * dy - radius2 * r2;
        const long double disc = b * b - 4 * a * k;
        long double lo, hi;
        if (disc < 0) {
            lo = hi = -b / (2 * a);
        } else {
            const long double root = std::sqrt(disc);
            lo = (-b - root) / (2 * a);
            hi = (-b + root) / (2 * a);
        }
        SInt32 start = std::max(TruncToSInt32(std::min(lo, hi)), -w);
        // Adding 0.999 before the cut rounds a positive end up: 4.2 becomes 5, while 4.0 stays 4.
        SInt32 end = std::min(TruncToSInt32(std::max(lo, hi) + 0.999), w);
        const bool used = disc >= 0 && start <= w && end >= -w;
        if (used) {
            start += w;
            end += w;
            // Keep both mirrored rows, where they exist, inside the image.
            if (fCentre.v - i < 0) {
                start = std::max(start, h);
                end = std::min(end, w + h);
            } else if (fCentre.v + i >= fHeight) {
                start = std::max(start, w - h);
                end = std::min(end, 2 * w - h);
            } else {
                // One range serves both rows, so it spans both rows' limits: width 100 and h 30
                // give 30 to 170. Clipping can leave start past end on a used line, which is an
                // empty range.
                start = std::max(start, std::min(h, w - h));
                end = std::min(end, std::max(2 * w - h, w + h));
            }
        }
        // An unused line keeps its raw values without the width offset, so LineUsed must be
        // checked before they are read.
        fStarts[i] = start;
        fEnds[i] = end;
        fUsed[i] = used;
    }
}

SInt32 EllipseSupport::LineStart(SInt32 line) const {
    return Has(line) ? fStarts[line] : 0;
}

SInt32 EllipseSupport::LineEnd(SInt32 line) const {
    return Has(line) ? fEnds[line] : 0;
}

bool EllipseSupport::LineUsed(SInt32 line) const {
    return Has(line) && fUsed[line];
}

ZKT_END_NAMESPACE
