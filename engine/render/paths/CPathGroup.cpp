#include "CPathGroup.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

CPathGroup::~CPathGroup() {
    for (GroupRecord& record : fRecords)
        delete record.path;
}

void CPathGroup::AddPath(LPath* path, int depth) {
    // Owned from here on, also when the record cannot be stored.
    std::unique_ptr<LPath> owned(path);
    fRecords.push_back(GroupRecord{path, depth});
    owned.release();
    fBoundsChanged = true;
}

LPath* CPathGroup::GetPath(int index) const {
    if (index < 1 || index > GetPathCount())
        return nullptr;
    return fRecords[size_t(index - 1)].path;
}

int CPathGroup::GetDepth(int index) const {
    if (index < 1 || index > GetPathCount())
        return 0;
    return static_cast<int>(fRecords[size_t(index - 1)].depth);
}

ZKT_END_NAMESPACE
