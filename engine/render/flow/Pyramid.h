// An image pyramid that owns its level maps (level 0 may be the borrowed
// source, see BorrowBase): level 0 has the source's size and no border, every coarser level half
// the size of the one below plus a border of Pad() samples on each side.
#pragma once

#include "ZktConfig.h"
#include "image/Float32Map.h"
#include "image/ProcessMap.h"
#include "zktport/MacTypes.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;

template <class T> class Pyramid {
public:
    Pyramid(Host* host, SInt16 levelCount, SInt16 pad, T* source);
    // The level count from the source's size (ComputeLevelCount).
    Pyramid(Host* host, SInt16 pad, T* source);
    // Level 0 is the source itself, not a copy: the source must outlive the
    // pyramid and keep its values while the pyramid is used.
    struct BorrowBase {};
    Pyramid(Host* host, SInt16 levelCount, SInt16 pad, T* source, BorrowBase);
    Pyramid(Host* host, SInt16 pad, T* source, BorrowBase);
    // Levels of a height x width level 0, not filled (Float32Map only).
    Pyramid(Host* host, SInt16 levelCount, SInt32 height, SInt32 width, SInt16 pad);
    virtual ~Pyramid();
    Pyramid(const Pyramid&) = delete;
    Pyramid& operator=(const Pyramid&) = delete;

    // Either leaves every level made or, on any failure, none: the
    // exception is passed on. A level map without memory counts as -108.
    void Build(Host* host, SInt16 levelCount, T* source);
    void AllocateLevels(Host* host, SInt16 levelCount, SInt32 height, SInt32 width);
    void SubsampleLevel(SInt16 level);
    // Level - 1 becomes the expanded copy of level, values doubled; a fixed
    // map also gets its 16.16 values (float levels only): true when it did.
    bool UpsampleLevel(SInt16 level, ProcessMap* fixed = nullptr, bool keepFloat = true);

    T* GetLevel(SInt16 level) const;
    SInt16 LevelCount() const { return levelCount; }
    SInt16 Pad() const { return pad; }
    // The number of maps held (levels 0 and 1 at least once built).
    size_t MapCount() const { return levels.size(); }
    unsigned long SourceWidth() const;
    unsigned long SourceHeight() const;
    SInt16 ComputeLevelCount() const;
    void Clear();

    // The size of a level: level 0 as given, each coarser one halved plus
    // the border.
    static SInt64 LevelHeight(SInt64 height0, SInt16 level, SInt16 pad);

private:
    T* NewLevel(SInt32 height, SInt32 width, bool copied = false);
    void MakeLevels(SInt16 levelCount, SInt32 height, SInt32 width, T* source);

    std::vector<T*> levels;
    // The float levels' context: their passes run in bands on its queue.
    Host* host = nullptr;
    T* source = nullptr;
    SInt16 levelCount = 0;
    SInt16 pad = 0;
    // Build takes the source as level 0; baseBorrowed says the current
    // level 0 is such a source (never deleted here).
    bool borrowBase = false;
    bool baseBorrowed = false;
};

extern template class Pyramid<Float32Map>;
extern template class Pyramid<ProcessMap>;

ZKT_END_NAMESPACE
