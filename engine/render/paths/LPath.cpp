#include "LPath.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

LPath::LPath() : fBlock(NewPathBlock(4)) {}

LPath::LPath(TPathBlock* block) : fBlock(block ? SharePathBlock(block) : NewPathBlock(4)) {}

LPath::~LPath() {
    ReleasePathBlock(fBlock);
}

void LPath::SetFillType(EPathFillType type) {
    if (type == fFillType)
        return;
    fFillType = type;
    Invalidate();
}

SInt32 LPath::GetPath(FixedPath* out) const {
    const SInt32 size = fBlock->byteSize;
    if (out)
        std::memcpy(out, fBlock->Path(), size_t(size));
    return size;
}

ZKT_END_NAMESPACE
