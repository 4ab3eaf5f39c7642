#include "DynamicArray.h"

#include <cstring>
#include <limits>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

const int64_t kMaxBytes = std::numeric_limits<SInt32>::max();

// A byte count the handle layer can take; sizes that do not fit 32 bits
// become -1, which it refuses with -108.
SInt32 BlockBytes(int64_t bytes) {
    return bytes >= 0 && bytes <= kMaxBytes ? SInt32(bytes) : -1;
}

} // namespace

DynamicArray::DynamicArray(SInt32 itemSize, SInt32 initialItems)
    : fItemSize(itemSize > 0 ? itemSize : 0), fCount(0), fCurrent(0), fItems(nullptr) {
    const int64_t bytes =
        itemSize < 0 || initialItems < 0 ? -1 : static_cast<int64_t>(itemSize) * initialItems;
    fItems = NewHandleStruct(BlockBytes(bytes));
}

DynamicArray::~DynamicArray() {
    DisposeHandleStruct(fItems);
}

void DynamicArray::RemoveAllItems() {
    fCount = 0;
    fCurrent = 0;
}

void DynamicArray::SetOurHandleSize(SInt32 bytes) {
    SetHandleStructSize(fItems, bytes);
}

bool DynamicArray::SetRoomFor(int64_t count) {
    // The count itself must fit too, also for items of no size.
    const int64_t bytes = count <= kMaxBytes ? count * fItemSize : -1;
    SetOurHandleSize(BlockBytes(bytes));
    return fItems && MemError() == noErr && GetHandleStructSize(fItems) >= bytes &&
           (bytes == 0 || fItems->data);
}

void DynamicArray::InsertItemsAt(SInt32 count, SInt32 index, const void* item) {
    if (count < 1)
        return;
    // The item may lie in this array's own block, which the resize can move.
    std::vector<unsigned char> copy;
    if (item) {
        const unsigned char* bytes = static_cast<const unsigned char*>(item);
        copy.assign(bytes, bytes + fItemSize);
    }
    const SInt32 oldCount = fCount;
    if (!SetRoomFor(static_cast<int64_t>(oldCount) + count))
        return;
    fCount = oldCount + count;
    if (index > oldCount) {
        index = oldCount + 1;
    } else {
        if (index < 1)
            index = 1;
        if (oldCount > 0)
            ShiftItems(index, oldCount, index + count);
    }
    if (item)
        for (SInt32 i = 0; i < count; ++i)
            PokeItem(index + i, copy.data());
}

void DynamicArray::RemoveItemsAt(SInt32 count, SInt32 index) {
    index = Resolve(index);
    if (!IsValid(index) || count < 1)
        return;
    if (static_cast<int64_t>(index) + count - 1 >= fCount)
        count = fCount - index + 1;
    else
        ShiftItems(index + count, fCount, index);
    fCount -= count;
    SetRoomFor(fCount);
}

bool DynamicArray::FetchItemAt(SInt32 index, void* out) const {
    index = Resolve(index);
    if (!IsValid(index))
        return false;
    PeekItem(index, out);
    return true;
}

void DynamicArray::SetItemAt(SInt32 index, const void* item) {
    index = Resolve(index);
    if (IsValid(index))
        PokeItem(index, item);
}

void DynamicArray::SwapItems(SInt32 a, SInt32 b) {
    a = Resolve(a);
    b = Resolve(b);
    if (!IsValid(a) || !IsValid(b))
        return;
    std::vector<unsigned char> temporary(static_cast<size_t>(fItemSize));
    PeekItem(a, temporary.data());
    PokeItem(a, GetItemPtr(b));
    PokeItem(b, temporary.data());
}

void DynamicArray::MoveItem(SInt32 from, SInt32 to) {
    from = Resolve(from);
    to = Resolve(to);
    if (!IsValid(from) || !IsValid(to) || from == to)
        return;
    std::vector<unsigned char> temporary(static_cast<size_t>(fItemSize));
    PeekItem(from, temporary.data());
    if (from < to)
        ShiftItems(from + 1, to, from);
    else
        ShiftItems(to, from - 1, to + 1);
    PokeItem(to, temporary.data());
}

SInt32 DynamicArray::FetchIndexOf(const void* item) const {
    if (fItemSize == 0)
        return fCount > 0 ? 1 : 0;
    for (SInt32 i = 1; i <= fCount; ++i)
        if (std::memcmp(GetItemPtr(i), item, static_cast<size_t>(fItemSize)) == 0)
            return i;
    return 0;
}

void DynamicArray::Remove(const void* item) {
    if (SInt32 index = FetchIndexOf(item))
        RemoveItemsAt(1, index);
}

void* DynamicArray::GetItemPtr(SInt32 index) const {
    if (!fItems || !fItems->data)
        return nullptr;
    return fItems->data + (static_cast<int64_t>(index) - 1) * fItemSize;
}

void DynamicArray::PeekItem(SInt32 index, void* out) const {
    const void* item = GetItemPtr(index);
    if (item != out && fItemSize > 0)
        std::memcpy(out, item, static_cast<size_t>(fItemSize));
}

void DynamicArray::PokeItem(SInt32 index, const void* item) {
    void* place = GetItemPtr(index);
    if (place != item && fItemSize > 0)
        std::memcpy(place, item, static_cast<size_t>(fItemSize));
}

void DynamicArray::ShiftItems(SInt32 first, SInt32 last, SInt32 destination) {
    if (first == destination || last < first || fItemSize == 0)
        return;
    std::memmove(GetItemPtr(destination), GetItemPtr(first),
                 static_cast<size_t>(last - first + 1) * static_cast<size_t>(fItemSize));
}

ZKT_END_NAMESPACE
