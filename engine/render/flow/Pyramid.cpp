/*
 * Builds a chain of maps in which each coarser level is filtered and subsampled from the one
 * before it. Build and AllocateLevels both end in MakeLevels, which makes the levels in rising
 * order through NewLevel and, given a source, fills them through SubsampleLevel; UpsampleLevel
 * carries values back the other way. The shared state is the levels vector, which owns its maps
 * except a level 0 that baseBorrowed marks as the caller's. Levels 0 and 1 are made even for a
 * count of 1, so MapCount can exceed LevelCount.
 */
#include "Pyramid.h"

#include "FlowFixed.h"
#include "foundation/LException.h"

#include <type_traits>

ZKT_BEGIN_NAMESPACE

namespace {

// ProcessMap raises its own failures; a Float32Map only reads as invalid.
inline void CheckLevel(Float32Map* m) {
    // The map is not in levels yet, so Clear could not free it: it is deleted here before the
    // throw.
    if (!m->IsValid()) {
        delete m;
        ThrowOSErr(memFullErr);
    }
}
inline void CheckLevel(ProcessMap*) {}

// The unnamed first parameter is a typed null that only picks the overload for the map type.
inline Float32Map* MakeMap(Float32Map*, Host* host, SInt32 height, SInt32 width, bool copied) {
    // A level the source is copied into whole needs no zeros first.
    if (copied)
        return new Float32Map(host, height, width, Float32Map::ToOverwrite());
    return new Float32Map(host, height, width, 0, 0, false, false);
}
inline ProcessMap* MakeMap(ProcessMap*, Host*, SInt32 height, SInt32 width, bool) {
    return new ProcessMap(height, width, kProcessMapLevels);
}

} // namespace

template <class T> Pyramid<T>::Pyramid(Host* h, SInt16 count, SInt16 p, T* src) : host(h) {
    source = src;
    levelCount = count;
    pad = p;
    Build(host, levelCount, source);
}

template <class T> Pyramid<T>::Pyramid(Host* h, SInt16 p, T* src) : host(h) {
    source = src;
    pad = p;
    // The count is derived from source and pad, so both must be set before this call.
    levelCount = ComputeLevelCount();
    Build(host, levelCount, source);
}

template <class T>
Pyramid<T>::Pyramid(Host* h, SInt16 count, SInt16 p, T* src, BorrowBase)
    : host(h), borrowBase(true) {
    source = src;
    levelCount = count;
    pad = p;
    Build(host, levelCount, source);
}

template <class T>
Pyramid<T>::Pyramid(Host* h, SInt16 p, T* src, BorrowBase) : host(h), borrowBase(true) {
    source = src;
    pad = p;
    levelCount = ComputeLevelCount();
    Build(host, levelCount, source);
}

template <class T>
Pyramid<T>::Pyramid(Host* h, SInt16 count, SInt32 height, SInt32 width, SInt16 p) : host(h) {
    levelCount = count;
    pad = p;
    AllocateLevels(host, levelCount, height, width);
}

template <class T> Pyramid<T>::~Pyramid() {
    Clear();
}

// Gives the height without making a map, in 64 bits. Height 100 with a border of 4 gives 100, 58
// and 33 for levels 0, 1 and 2.
template <class T> SInt64 Pyramid<T>::LevelHeight(SInt64 height0, SInt16 level, SInt16 p) {
    SInt64 h = height0;
    for (SInt16 i = 1; i <= level; ++i)
        h = (i == 1 ? h / 2 : (h - 2 * SInt64(p)) / 2) + 2 * SInt64(p);
    return h;
}

// The map joins levels only after the check, and from then on Clear frees it.
template <class T> T* Pyramid<T>::NewLevel(SInt32 height, SInt32 width, bool copied) {
    T* m = MakeMap(static_cast<T*>(nullptr), host, height, width, copied);
    CheckLevel(m);
    levels.push_back(m);
    return m;
}

template <class T> void Pyramid<T>::MakeLevels(SInt16 count, SInt32 height, SInt32 width, T* src) {
    if (!levels.empty())
        Clear();
    // A borrowed source gets the levels' border only while level 1 is made
    // from it.
    const bool borrow = borrowBase && src != nullptr && src->IsValid();
    // Subsampling writes the levels' border into the source, so the caller's own value is saved
    // here and put back on success and on failure.
    const SInt16 sourcePad = borrow ? SInt16(src->Pad()) : SInt16(0);
    try {
        // Room for at least two maps is reserved up front, so the push_back calls below cannot
        // throw and leak a map that was just made.
        levels.reserve(size_t(std::max<SInt16>(count, 2)));
        if (borrow) {
            levels.push_back(src);
            baseBorrowed = true;
        } else {
            // Made from the source's own size: its copy writes every value.
            T* level0 = NewLevel(height, width, src != nullptr);
            if (src != nullptr)
                src->CopyTo(*level0);
        }
        SInt32 h = height / 2 + 2 * pad, w = width / 2 + 2 * pad;
        for (SInt16 i = 1; i == 1 || i < count; ++i) {
            if (i > 1) {
                // The border comes off before halving and goes back on after it. With a border of
                // 4, 58 becomes 50 / 2 + 8 = 33, where halving the whole size would give 37.
                h = (h - 2 * pad) / 2 + 2 * pad;
                w = (w - 2 * pad) / 2 + 2 * pad;
            }
            NewLevel(h, w);
            if (src != nullptr)
                SubsampleLevel(i);
            if (borrow && i == 1)
                src->SetPad(sourcePad);
        }
    } catch (...) {
        if (borrow)
            src->SetPad(sourcePad);
        Clear();
        throw;
    }
}

template <class T> void Pyramid<T>::Build(Host*, SInt16 count, T* src) {
    // A null source empties the pyramid and is no error; levelCount keeps its value, but GetLevel
    // then returns null.
    if (src == nullptr) {
        Clear();
        return;
    }
    MakeLevels(count, src->Height(), src->Width(), src);
}

template <class T>
void Pyramid<T>::AllocateLevels(Host*, SInt16 count, SInt32 height, SInt32 width) {
    MakeLevels(count, height, width, nullptr);
}

// Takes level 1 or higher; level - 1 must hold its final values already, which is why MakeLevels
// works upwards.
template <class T> void Pyramid<T>::SubsampleLevel(SInt16 level) {
    T* finer = levels[size_t(level - 1)];
    finer->SetPad(pad);
    finer->FilterAndSubsample(levels[size_t(level)], level, pad);
}

template <class T> bool Pyramid<T>::UpsampleLevel(SInt16 level, ProcessMap* fixed, bool keepFloat) {
    if constexpr (std::is_same_v<T, Float32Map>) {
        T* coarse = levels[size_t(level)];
        coarse->SetPad(pad);
        return coarse->FilterAndUpSample(levels[size_t(level - 1)], fixed, keepFloat);
    }
    return false;
}

template <class T> T* Pyramid<T>::GetLevel(SInt16 level) const {
    if (level < 0 || size_t(level) >= levels.size())
        return nullptr;
    return levels[size_t(level)];
}

template <class T> unsigned long Pyramid<T>::SourceWidth() const {
    return source != nullptr ? (unsigned long)std::max<SInt32>(source->Width(), 0) : 0;
}

template <class T> unsigned long Pyramid<T>::SourceHeight() const {
    return source != nullptr ? (unsigned long)std::max<SInt32>(source->Height(), 0) : 0;
}

template <class T> SInt16 Pyramid<T>::ComputeLevelCount() const {
    return PyramidLevelCount(float(SourceWidth()), float(SourceHeight()), float(pad));
}

// Can be called again on an empty pyramid. Resetting baseBorrowed makes the next level 0 count as
// owned unless MakeLevels borrows again.
template <class T> void Pyramid<T>::Clear() {
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i > 0 || !baseBorrowed)
            delete levels[i];
        levels[i] = nullptr;
    }
    levels.clear();
    baseBorrowed = false;
}

// The template bodies live here and the header declares these two extern, so a pyramid of another
// map type needs its own line.
template class Pyramid<Float32Map>;
template class Pyramid<ProcessMap>;

ZKT_END_NAMESPACE
