#include "CFixedPathBuilder.h"

#include "LPath.h"

#include <cstring>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

CFixedPathBuilder::~CFixedPathBuilder() {
    Reset();
}

void CFixedPathBuilder::MoveTo(SInt32 x, SInt32 y, bool offCurve) {
    auto contour = std::make_unique<CFixedContourBuilder>(x, y, offCurve);
    fContours.push_back(contour.get());
    fCurrent = contour.release();
}

void CFixedPathBuilder::Curve3To(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3) {
    if (fCurrent)
        fCurrent->Curve3To(x1, y1, x2, y2, x3, y3);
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
    int64_t size = 4;
    for (const CFixedContourBuilder* contour : fContours) {
        size += contour->GetFixedContour(nullptr);
        if (size > INT32_MAX - 8)
            throw std::bad_alloc();
    }
    if (!out)
        return static_cast<SInt32>(size);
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
        ReleasePathBlock(block);
        throw;
    }
    ReleasePathBlock(block); // the path holds the only reference now
    return path;
}

ZKT_END_NAMESPACE
