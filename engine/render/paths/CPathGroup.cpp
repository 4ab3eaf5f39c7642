/*
 * Keeps an ordered list of owned paths with depths, and measures or draws them under one group
 * matrix. Edits to the list mark the bounds stale and drop the drawing order, and both caches are
 * rebuilt on demand inside const calls. Measuring and drawing nest two wrappers: Recovering on the
 * outside gives one retry after memory runs out, and Transformed on the inside lends the member
 * path a combined matrix and puts its own back. So even const calls alter member paths for a
 * moment.
 */
#include "CPathGroup.h"

#include <algorithm>
#include <new>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// Inverted extremes, so that a min/max union started from them takes on the first real rectangle
// unchanged and needs no first-item case.
constexpr FixedRect kEmptyBounds{0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN};
constexpr size_t kRecordGrowth = 32;

} // namespace

// The bounds flag can start out false because kEmptyBounds is already the correct union for a
// group without paths.
CPathGroup::CPathGroup() : fBounds(kEmptyBounds) {
    MatrixSetIdentity(&fMatrix);
    fRecords.reserve(kRecordGrowth);
}

CPathGroup::CPathGroup(const CPathGroup& other)
    : fMatrix(other.fMatrix), fMatrixType(other.fMatrixType), fBounds(other.fBounds),
      fBoundsChanged(other.fBoundsChanged) {
    // The capacity covers all the records, so push_back below does not reallocate.
    fRecords.reserve(std::max(other.fRecords.capacity(), kRecordGrowth));
    try {
        for (const GroupRecord& r : other.fRecords) {
            std::unique_ptr<LPath> copy(new LPath(*r.path));
            fRecords.push_back(GroupRecord{copy.get(), r.depth});
            copy.release();
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the copies made so
        // far have to be deleted here.
        for (GroupRecord& r : fRecords)
            delete r.path;
        throw;
    }
}

CPathGroup& CPathGroup::operator=(const CPathGroup& other) {
    if (this == &other)
        return *this;
    // Copying comes first, so a failure leaves this group as it was. After the swap the local
    // object holds the old records, and its destructor deletes the old paths.
    CPathGroup copy(other);
    std::swap(fRecords, copy.fRecords);
    fMatrix = copy.fMatrix;
    fMatrixType = copy.fMatrixType;
    fBounds = copy.fBounds;
    fBoundsChanged = copy.fBoundsChanged;
    InvalidateDrawingOrder();
    return *this;
}

CPathGroup::~CPathGroup() {
    for (GroupRecord& record : fRecords)
        delete record.path;
}

void CPathGroup::Changed() {
    fBoundsChanged = true;
    InvalidateDrawingOrder();
}

// Rounds the capacity up to a multiple of 32: 32 records and one more need 33, which reserves 64.
// Callers run it before they touch the list, so the step that can throw comes while nothing has
// changed yet.
void CPathGroup::CheckSpace(size_t more) {
    const size_t need = fRecords.size() + more;
    if (need > fRecords.capacity())
        fRecords.reserve((need + kRecordGrowth - 1) / kRecordGrowth * kRecordGrowth);
}

void CPathGroup::SetPathListItem(GroupRecord& record, int i, LPath** paths, const int* depths) {
    record.path = paths[i];
    record.depth = depths ? depths[i] : 0;
}

void CPathGroup::AddPath(LPath* path, int depth) {
    // Owned from here on, also when the record cannot be stored.
    std::unique_ptr<LPath> owned(path);
    if (!path)
        return;
    CheckSpace(1);
    fRecords.push_back(GroupRecord{path, depth});
    // The record holds the pointer now; releasing any earlier would leak the path if CheckSpace
    // threw.
    owned.release();
    Changed();
}

void CPathGroup::SetPath(int index, LPath* path, int depth) {
    std::unique_ptr<LPath> owned(path);
    const int count = GetPathCount();
    if (index >= 1 && index <= count) {
        GroupRecord& record = fRecords[size_t(index - 1)];
        // Without this case the delete below would free the very path that is about to be stored.
        if (record.path == path) { // the same path at a new depth
            owned.release();
            record.depth = depth;
            Changed();
            return;
        }
        delete record.path;
        if (path) {
            record = GroupRecord{owned.release(), depth};
        } else {
            // GroupRecord has no destructor of its own, so erasing drops just the pointer; the
            // path was deleted above.
            fRecords.erase(fRecords.begin() + (index - 1));
        }
        Changed();
        return;
    }
    if (!path)
        return;
    CheckSpace(1);
    // Taken after CheckSpace, since a reallocation would invalidate the iterator.
    const auto at = index < 1 ? fRecords.begin() : fRecords.end();
    fRecords.insert(at, GroupRecord{path, depth});
    owned.release();
    Changed();
}

// Gathers the new records and reserves their space before any old path is deleted, so running out
// of memory leaves the list unchanged.
void CPathGroup::SetParts(int start, int removeCount, int insertCount, LPath** paths,
                          const int* depths) {
    // The inserted paths are owned from here on, also when they cannot be
    // stored.
    std::vector<GroupRecord> inserted;
    try {
        if (insertCount > 0 && paths) {
            inserted.reserve(size_t(insertCount));
            // Null paths are skipped, yet i still indexes both arrays, so depths stay with their
            // paths: {A, null, B} with depths {1, 2, 3} stores A at 1 and B at 3.
            for (int i = 0; i < insertCount; ++i)
                if (paths[i]) {
                    inserted.push_back(GroupRecord{});
                    SetPathListItem(inserted.back(), i, paths, depths);
                }
        }
        CheckSpace(inserted.size());
    } catch (...) {
        // Walks the caller's array and not the gathered records, because the failure may have come
        // before some paths had a record.
        for (int i = 0; paths && i < insertCount; ++i)
            delete paths[i];
        throw;
    }
    const int count = GetPathCount();
    if (start < 0 || start > count)
        start = count;
    // With 5 records and start 3, a removeCount of -1 becomes 2.
    if (removeCount < 0 || removeCount > count - start)
        removeCount = count - start;
    const auto first = fRecords.begin() + start;
    for (auto r = first; r != first + removeCount; ++r)
        delete r->path;
    fRecords.erase(first, first + removeCount);
    // The position is computed afresh because erase invalidated first. The space reserved above
    // keeps this insert from reallocating.
    fRecords.insert(fRecords.begin() + start, inserted.begin(), inserted.end());
    Changed();
}

// Hands out borrowed pointers, as the group goes on owning the paths. Either array may be null; a
// given one needs room for the clamped count, and is left unwritten when first is out of range.
void CPathGroup::GetParts(int first, int count, LPath** paths, int* depths) const {
    const int total = GetPathCount();
    if (first < 1 || first > total)
        return;
    // With 5 records and first 4, a count of 9 becomes 2.
    if (count < 0 || count > total - first + 1)
        count = total - first + 1;
    for (int i = 0; i < count; ++i) {
        const GroupRecord& r = fRecords[size_t(first - 1 + i)];
        if (paths)
            paths[i] = r.path;
        if (depths)
            depths[i] = r.depth;
    }
}

void CPathGroup::ForgetParts(int first, int count) {
    const int total = GetPathCount();
    if (first < 1 || first > total)
        return;
    if (count < 0 || count > total - first + 1)
        count = total - first + 1;
    // A count of zero leaves before Changed, so the cached bounds and order survive.
    if (count < 1)
        return;
    const auto from = fRecords.begin() + (first - 1);
    fRecords.erase(from, from + count);
    Changed();
}

void CPathGroup::SetMatrix(const MatrixRecord* matrix) {
    if (!matrix || MatrixEqual(matrix, &fMatrix))
        return;
    fMatrix = *matrix;
    fMatrixType = MatrixGetType(&fMatrix);
    // The drawing order depends on depths alone, so a new matrix makes just the bounds stale.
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

// The returned array belongs to the group and lasts until the next change to the list.
const SInt32* CPathGroup::GetDrawingOrder() const {
    if (fDrawingOrder)
        return fDrawingOrder.get();
    const SInt32 count = static_cast<SInt32>(fRecords.size());
    std::unique_ptr<SInt32[]> order(new SInt32[size_t(std::max(count, 1))]);
    for (SInt32 i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // When all depths are 0 the insertion order is already the answer, and the sort is skipped.
    const bool deep = std::any_of(fRecords.begin(), fRecords.end(),
                                  [](const GroupRecord& r) { return r.depth != 0; });
    if (deep && count >= 2) {
        auto depth = [&](SInt32 k) { return fRecords[size_t(order[size_t(k)])].depth; };
        // Bubble sort of the indices from the back: each pass brings the lowest remaining depth to
        // slot i, and a pass without a swap ends it. The strict comparison keeps equal depths in
        // insertion order. Depths {2, 0, 1} go from 0,1,2 to 1,0,2 and then to 1,2,0.
        for (SInt32 i = 0; i < count; ++i) {
            bool swapped = false;
            for (SInt32 j = count - 1; j > i; --j)
                if (depth(j - 1) > depth(j)) {
                    std::swap(order[size_t(j - 1)], order[size_t(j)]);
                    swapped = true;
                }
            if (!swapped)
                break;
        }
    }
    fDrawingOrder = std::move(order);
    return fDrawingOrder.get();
}

bool CPathGroup::Purge() const {
    bool any = false;
    // The Purge call stands left of the ||, so each member is purged even after an earlier one
    // returned true.
    for (const GroupRecord& r : fRecords)
        any = r.path->Purge() || any;
    return any;
}

// The path's own matrix is copied before it is overwritten, and restored on both ways out. If an
// exception left the combined matrix in place, a retry would apply the group matrix twice.
template <class Op> void CPathGroup::Transformed(LPath* path, const Op& op) const {
    const MatrixRecord saved = path->GetMatrix();
    MatrixRecord combined = saved;
    MatrixPostConcat(&fMatrix, &combined);
    path->SetMatrix(&combined);
    try {
        op();
    } catch (...) {
        path->SetMatrix(&saved);
        throw;
    }
    path->SetMatrix(&saved);
}

template <class Op> void CPathGroup::Recovering(const Op& op) const {
    try {
        op();
        return;
    } catch (const std::bad_alloc&) {
        // If no member gave anything up, a second try would meet the same shortage, so the failure
        // is passed on.
        if (!Purge())
            throw std::bad_alloc();
    }
    // Outside the try block, so a second failure goes straight to the caller.
    op();
}

FixedRect* CPathGroup::GetBounds(FixedRect* bounds) const {
    if (fBoundsChanged) {
        FixedRect all = kEmptyBounds;
        for (const GroupRecord& r : fRecords) {
            LPath* path = r.path;
            if (path->GetContourCount() < 1)
                continue;
            FixedRect b;
            auto measure = [&] { path->GetBounds(&b); };
            // Recovering has to enclose Transformed: the path's own matrix is then back in place
            // before the purge and the second try.
            if (fMatrixType != kIdentityMatrixType)
                Recovering([&] { Transformed(path, measure); });
            else
                Recovering(measure);
            all.left = std::min(all.left, b.left);
            all.top = std::min(all.top, b.top);
            all.right = std::max(all.right, b.right);
            all.bottom = std::max(all.bottom, b.bottom);
        }
        // Stored once the whole loop has succeeded; an exception leaves the flag set, and the next
        // call measures again.
        fBounds = all;
        fBoundsChanged = false;
    }
    *bounds = fBounds;
    return bounds;
}

void CPathGroup::Draw(const LPath::TBlitDevice& device, ERenderField field) const {
    if (fRecords.empty())
        return;
    const SInt32* order = GetDrawingOrder();
    for (size_t k = 0; k < fRecords.size(); ++k) {
        LPath* path = fRecords[size_t(order[k])].path;
        auto draw = [&] { path->Draw(device, field); };
        if (fMatrixType != kIdentityMatrixType)
            Recovering([&] { Transformed(path, draw); });
        else
            Recovering(draw);
    }
}

// The position counts drawing order, not insertion order: with order 1,2,0, position 1 draws the
// second record added.
void CPathGroup::DrawOne(int position, const LPath::TBlitDevice& device, ERenderField field) const {
    if (position < 1 || position > GetPathCount())
        return;
    LPath* path = fRecords[size_t(GetDrawingOrder()[position - 1])].path;
    Recovering([&] { Transformed(path, [&] { path->Draw(device, field); }); });
    path->Purge();
}

ZKT_END_NAMESPACE
