// Scratch vectors of indices (entry i is i) or triangle counts (every entry
// 3) for RenderMan polygon calls, reused from call to call.
#pragma once

#include "ZktConfig.h"
#include "support/TypedVectors.h"

ZKT_BEGIN_NAMESPACE

class IndexPool {
public:
    enum Kind { kIndices, kCounts };
    explicit IndexPool(Kind kind) : fKind(kind) {}
    ~IndexPool() { Release(); }
    IndexPool(const IndexPool&) = delete;
    IndexPool& operator=(const IndexPool&) = delete;

    // The first entry of a vector of at least n entries; null for an empty
    // one.
    int* Acquire(int n);
    // Keeps only the longest vector.
    void Trim();
    void Release();
    int Vectors() const { return fVectors.size(); }
    int LongestSize() const;

    static IndexPool& Indices();
    static IndexPool& Counts();

private:
    Kind fKind;
    intVectorPtrVector fVectors;
};

ZKT_END_NAMESPACE
