// Paths with drawing depths, owned by the group.
#pragma once

#include "LPath.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class CPathGroup {
public:
    struct GroupRecord {
        LPath* path;
        SInt32 depth;
    };

    CPathGroup() { fRecords.reserve(32); }
    ~CPathGroup();
    // The paths are owned: a copy would have to duplicate them.
    CPathGroup(const CPathGroup&) = delete;
    CPathGroup& operator=(const CPathGroup&) = delete;

    // Appends the path at the depth; the group deletes it.
    void AddPath(LPath* path, int depth);
    int GetPathCount() const { return static_cast<int>(fRecords.size()); }
    // 1-based; null and 0 outside 1..count.
    LPath* GetPath(int index) const;
    int GetDepth(int index) const;
    bool HaveBoundsChanged() const { return fBoundsChanged; }

private:
    std::vector<GroupRecord> fRecords;
    bool fBoundsChanged = false;
};

ZKT_END_NAMESPACE
