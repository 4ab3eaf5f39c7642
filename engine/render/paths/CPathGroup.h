// Styled paths with drawing depths, owned by the group and drawn in depth
// order (lower depths first, equal depths in insertion order) under a
// matrix applied after each path's own. Drawing and bounds recover once
// from memory exhaustion by discarding the members' drawing data.
#pragma once

#include "LPath.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class CPathGroup {
public:
    struct GroupRecord {
        LPath* path; // owned by the group
        SInt32 depth;
    };

    CPathGroup();
    // Copies of the paths at the same depths, the matrix and the bounds.
    CPathGroup(const CPathGroup& other);
    // The same copies; the group's own paths are deleted.
    CPathGroup& operator=(const CPathGroup& other);
    ~CPathGroup();

    // Appends the path at the depth; the group deletes it.
    void AddPath(LPath* path, int depth);
    // index < 1 inserts at the front, index > count appends; otherwise the
    // path at index (from 1) is deleted and replaced, or its record
    // removed when path is null.
    void SetPath(int index, LPath* path, int depth);
    // From start (0-based; negative: the end) removes removeCount records
    // (negative or too many: all to the end) deleting their paths, then
    // inserts insertCount paths at depths (none: 0), which it then owns.
    void SetParts(int start, int removeCount, int insertCount, LPath** paths, const int* depths);
    // count records from first (from 1); a negative or too large count
    // goes to the end.
    void GetParts(int first, int count, LPath** paths, int* depths) const;
    // Removes records as GetParts counts them without deleting their
    // paths: the caller owns them again.
    void ForgetParts(int first, int count);
    // Deletes every path.
    void Reset() { SetParts(0, -1, 0, nullptr, nullptr); }

    const MatrixRecord& GetMatrix() const { return fMatrix; }
    void SetMatrix(const MatrixRecord* matrix);
    int GetPathCount() const { return static_cast<int>(fRecords.size()); }
    // 1-based; null and 0 outside 1..count.
    LPath* GetPath(int index) const;
    int GetDepth(int index) const;

    // For callers that changed a member path.
    void BoundsChanged() { fBoundsChanged = true; }
    bool HaveBoundsChanged() const { return fBoundsChanged; }
    // The union of the members' bounds under the group matrix; empty
    // (left, top 0x7FFFFFFF, right, bottom 0x80000000) without contours.
    FixedRect* GetBounds(FixedRect* bounds) const;

    void Draw(const LPath::TBlitDevice& device, ERenderField field) const;
    // The path at a position (from 1) of the drawing order, which then
    // gives up its drawing data; nothing outside 1..count.
    void DrawOne(int position, const LPath::TBlitDevice& device, ERenderField field) const;

private:
    // Record indices in drawing order, rebuilt after a change.
    const SInt32* GetDrawingOrder() const;
    void InvalidateDrawingOrder() { fDrawingOrder.reset(); }
    void Changed();
    bool Purge() const;
    void CheckSpace(size_t more);
    static void SetPathListItem(GroupRecord& record, int i, LPath** paths, const int* depths);
    // Runs op on the path under the group matrix.
    template <class Op> void Transformed(LPath* path, const Op& op) const;
    // Runs op, once more after discarding the drawing data when memory
    // ran out.
    template <class Op> void Recovering(const Op& op) const;

    std::vector<GroupRecord> fRecords;
    MatrixRecord fMatrix;
    MatrixType fMatrixType = kIdentityMatrixType;
    mutable FixedRect fBounds;
    mutable bool fBoundsChanged = false;
    mutable std::unique_ptr<SInt32[]> fDrawingOrder;
};

ZKT_END_NAMESPACE
