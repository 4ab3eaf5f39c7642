// A growable array of fixed-size items in one relocatable block, with
// 1-based indices, and a current index that only the caller sets and reads.
#pragma once

#include "Handles.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class DynamicArray {
public:
    // The index that stands for the last item where an operation says so.
    static const SInt32 kLastIndex = 0x7FFFFFFF;

    DynamicArray(SInt32 itemSize, SInt32 initialItems);
    ~DynamicArray();

    // Two arrays would share one block.
    DynamicArray(const DynamicArray&) = delete;
    DynamicArray& operator=(const DynamicArray&) = delete;

    SInt32 GetCount() const { return fCount; }
    SInt32 GetCurrent() const { return fCurrent; }
    void SetCurrent(SInt32 current) { fCurrent = current; }

    // Count and current become 0; the block keeps its size.
    void RemoveAllItems();

    // Inserts count copies of item before index (an index past the end
    // appends, one below 1 inserts first); with a null item the new places
    // are not written. When the block cannot grow, MemError is -108 and the
    // array stays as it was.
    void InsertItemsAt(SInt32 count, SInt32 index, const void* item);
    // Removes count items from index on, or those up to the end.
    void RemoveItemsAt(SInt32 count, SInt32 index);

    bool FetchItemAt(SInt32 index, void* out) const;
    void SetItemAt(SInt32 index, const void* item);
    void SwapItems(SInt32 a, SInt32 b);
    // Takes the item out and puts it at to; the items between move by one.
    void MoveItem(SInt32 from, SInt32 to);

    // The first item whose bytes equal item's, 0 when none does.
    SInt32 FetchIndexOf(const void* item) const;
    void Remove(const void* item);

    // Address of an item, unchecked; valid until the block is next resized.
    void* GetItemPtr(SInt32 index) const;

protected:
    void PeekItem(SInt32 index, void* out) const;
    void PokeItem(SInt32 index, const void* item);
    // Moves items first..last so that item first lands at destination.
    void ShiftItems(SInt32 first, SInt32 last, SInt32 destination);
    void SetOurHandleSize(SInt32 bytes);

private:
    SInt32 Resolve(SInt32 index) const { return index == kLastIndex ? fCount : index; }
    bool IsValid(SInt32 index) const { return index >= 1 && index <= fCount; }
    // Resizes to room for count items; false (MemError -108) when the block
    // did not get that size.
    bool SetRoomFor(int64_t count);

    SInt32 fItemSize;
    SInt32 fCount;
    SInt32 fCurrent;
    HandleStruct* fItems;
};

ZKT_END_NAMESPACE
