/*
 * Keeps unowned layer pointers packed at the front of a fixed array. Because count can be written
 * from outside, it is checked against the capacity before the array is touched.
 */
#include "LayersProcessedList.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

LayersProcessedList::LayersProcessedList(SInt32 capacity)
    : fItems(new ZSpaceLayer*[size_t(std::max<SInt32>(capacity, 1))]()),
      fCapacity(std::max<SInt32>(capacity, 0)) {}

void LayersProcessedList::SetOnly(ZSpaceLayer* layer) {
    if (fCapacity == 0) {
        count = 0;
        return;
    }
    fItems[0] = layer;
    count = 1;
}

bool LayersProcessedList::Contains(const ZSpaceLayer* layer) const {
    // A count outside the array is cut to its bounds before the search.
    const SInt32 n = std::clamp<SInt32>(count, 0, fCapacity);
    for (SInt32 i = 0; i < n; ++i)
        if (fItems[size_t(i)] == layer)
            return true;
    return false;
}

void LayersProcessedList::Add(ZSpaceLayer* layer) {
    if (count < 0 || count >= fCapacity)
        return;
    fItems[size_t(count++)] = layer;
}

ZKT_END_NAMESPACE
