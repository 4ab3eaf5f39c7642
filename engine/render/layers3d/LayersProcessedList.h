// The layers already handled at the current pixel, while the band renderer
// walks layers that lie in one plane or on one sphere.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ZSpaceLayer;

class LayersProcessedList {
public:
    explicit LayersProcessedList(SInt32 capacity);
    virtual ~LayersProcessedList() = default;
    LayersProcessedList(const LayersProcessedList&) = delete;
    LayersProcessedList& operator=(const LayersProcessedList&) = delete;

    // The list becomes exactly [layer].
    void SetOnly(ZSpaceLayer* layer);
    bool Contains(const ZSpaceLayer* layer) const;
    // A layer beyond the capacity is not stored.
    void Add(ZSpaceLayer* layer);

    SInt32 GetCapacity() const { return fCapacity; }

    SInt32 count = 0; // the band renderer empties the list by writing 0

private:
    std::unique_ptr<ZSpaceLayer*[]> fItems;
    SInt32 fCapacity;
};

ZKT_END_NAMESPACE
