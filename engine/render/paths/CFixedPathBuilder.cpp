/*
 * Drawing calls are handed to the newest contour and ignored while there is none. The contours are
 * held as owning raw pointers, and fCurrent is either null or the last entry of fContours, which
 * MoveTo, assignment, PurgeSinglePointContour and Reset all maintain. Output takes two passes over
 * the contours, one to add up byte sizes and one to write; GetPathBlock allocates between them,
 * and GetLPath wraps the resulting block.
 */
#include "CFixedPathBuilder.h"

#include "LPath.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

CFixedPathBuilder::~CFixedPathBuilder() {
    Reset();
}

void CFixedPathBuilder::MoveTo(SInt32 x, SInt32 y, bool offCurve) {
    // The unique_ptr keeps the contour until push_back has succeeded, so a throw while the vector
    // grows does not leak it.
    auto contour = std::make_unique<CFixedContourBuilder>(x, y, offCurve);
    fContours.push_back(contour.get());
    fCurrent = contour.release();
}

CFixedPathBuilder::CFixedPathBuilder(const CFixedPathBuilder& other) {
    *this = other;
}

CFixedPathBuilder& CFixedPathBuilder::operator=(const CFixedPathBuilder& other) {
    if (this == &other)
        return *this;
    // The duplicates are built aside, so a throw leaves this builder as it was. Reserving first
    // means push_back cannot reallocate and lose a contour just created.
    std::vector<CFixedContourBuilder*> copies;
    copies.reserve(other.fContours.size());
    try {
        for (const CFixedContourBuilder* contour : other.fContours)
            copies.push_back(new CFixedContourBuilder(*contour));
    } catch (...) {
        for (CFixedContourBuilder* contour : copies)
            delete contour;
        throw;
    }
    Reset();
    fContours.swap(copies);
    // The source's fCurrent points to the source's own contour, so it is derived again from the
    // copied list.
    fCurrent = fContours.empty() ? nullptr : fContours.back();
    return *this;
}

void CFixedPathBuilder::LineTo(SInt32 x, SInt32 y) {
    if (fCurrent)
        fCurrent->LineTo(x, y);
}

void CFixedPathBuilder::Curve2To(SInt32 x, SInt32 y) {
    if (fCurrent)
        fCurrent->Curve2To(x, y);
}

void CFixedPathBuilder::Curve2To(SInt32 cx, SInt32 cy, SInt32 x, SInt32 y) {
    if (fCurrent)
        fCurrent->Curve2To(cx, cy, x, y);
}

void CFixedPathBuilder::Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3) {
    if (fCurrent)
        fCurrent->Curve3To(x1, y1, x2, y2, x3, y3);
}

void CFixedPathBuilder::ArcTo(SInt32 x, SInt32 y, const FixedPoint& centre, bool reverse) {
    if (fCurrent)
        fCurrent->ArcTo(x, y, centre, reverse);
}

void CFixedPathBuilder::ArcTo(SInt32 startAngle, SInt32 sweep, SInt32 radius,
                              const FixedPoint& centre, bool reverse) {
    if (fCurrent)
        fCurrent->ArcTo(startAngle, sweep, radius, centre, reverse);
}

void CFixedPathBuilder::ArcTo(SInt32 startAngle, SInt32 sweep, const FixedRect& box, bool reverse) {
    if (fCurrent)
        fCurrent->ArcTo(startAngle, sweep, box, reverse);
}

void CFixedPathBuilder::ReplaceLast(SInt32 x, SInt32 y) {
    if (fCurrent)
        fCurrent->ReplaceLast(x, y);
}

void CFixedPathBuilder::ReplaceFirst(SInt32 x, SInt32 y) {
    if (fCurrent)
        fCurrent->ReplaceFirst(x, y);
}

void CFixedPathBuilder::SkipNextLinePoint() {
    if (fCurrent)
        fCurrent->SkipNextLinePoint();
}

void CFixedPathBuilder::GetPoints(SInt32 first, SInt32 count, FixedPoint* out) const {
    if (fCurrent)
        fCurrent->GetPoints(first, count, out);
}

int CFixedPathBuilder::GetWinding() const {
    return fCurrent ? fCurrent->GetWinding() : 0;
}

void CFixedPathBuilder::PurgeSinglePointContour() {
    if (!fCurrent || fCurrent->GetPointCount() > 1)
        return;
    // fCurrent is the last entry, so pop_back removes exactly the pointer deleted here.
    delete fCurrent;
    fContours.pop_back();
    fCurrent = fContours.empty() ? nullptr : fContours.back();
}

void CFixedPathBuilder::MapPoints(SInt32 first, SInt32 count, const MatrixRecord* matrix) {
    // The number of the contour's first point, counted from 1 over the whole path. With contours
    // of 3 and 4 points, first 2 and count 4 map points 2 to 3 of the first contour; first becomes
    // 4 and count 2, which map points 1 to 2 of the second. A first below 1 matches no contour.
    SInt64 base = 1;
    for (CFixedContourBuilder* contour : fContours) {
        if (count <= 0)
            break;
        const SInt64 m = contour->GetPointCount();
        if (first >= base && first < base + m) {
            const SInt64 n = std::min<SInt64>(m - (first - base), count);
            contour->MapPoints(static_cast<SInt32>(first - base + 1), static_cast<SInt32>(n),
                               matrix);
            first = static_cast<SInt32>(first + n);
            count = static_cast<SInt32>(count - n);
        }
        base += m;
    }
}

int CFixedPathBuilder::GetPointCount() const {
    int count = 0;
    for (const CFixedContourBuilder* contour : fContours)
        count += contour->GetPointCount();
    return count;
}

void CFixedPathBuilder::Reset() {
    for (CFixedContourBuilder* contour : fContours)
        delete contour;
    fContours.clear();
    fCurrent = nullptr;
}

SInt32 CFixedPathBuilder::GetFixedPath(FixedPath* out) const {
    if (fContours.empty())
        return 0;
    // Starts with the 4 bytes of the leading contour count. The sum is 64-bit so that the limit is
    // tested before the size is narrowed to SInt32.
    int64_t size = 4;
    for (const CFixedContourBuilder* contour : fContours) {
        size += contour->GetFixedContour(nullptr);
        if (size > INT32_MAX - 8)
            throw std::bad_alloc();
    }
    if (!out)
        return static_cast<SInt32>(size);
    // The caller must provide as many bytes as the call without out answers; nothing is checked
    // while writing.
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    const SInt32 count = static_cast<SInt32>(fContours.size());
    std::memcpy(bytes, &count, 4);
    SInt32 at = 4;
    for (const CFixedContourBuilder* contour : fContours)
        at += contour->GetFixedContour(reinterpret_cast<FixedContour*>(bytes + at));
    return at;
}

TPathBlock* CFixedPathBuilder::GetPathBlock() const {
    const SInt32 size = GetFixedPath(nullptr);
    // Without contours the size is 0, yet the block still gets room for a contour count.
    TPathBlock* block = NewPathBlock(size > 0 ? size : 4);
    if (size > 0)
        GetFixedPath(block->Path());
    return block;
}

LPath* CFixedPathBuilder::GetLPath() const {
    TPathBlock* block = GetPathBlock();
    LPath* path = nullptr;
    try {
        path = new LPath(block);
    } catch (...) {
        // The block's first reference belongs to this method, so it is given up on failure as well
        // as after the path has been built.
        ReleasePathBlock(block);
        throw;
    }
    ReleasePathBlock(block); // the path holds the only reference now
    return path;
}

ZKT_END_NAMESPACE
