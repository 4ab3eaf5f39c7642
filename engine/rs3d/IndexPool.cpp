/*
 * Hands out prefilled scratch arrays, making a new vector only when the newest is too short. Sizes
 * therefore rise along fVectors and the last is the longest.
 */
#include "IndexPool.h"

ZKT_BEGIN_NAMESPACE

int* IndexPool::Acquire(int n) {
    // A reused vector is not refilled, so callers must leave its entries unchanged.
    if (!fVectors.empty()) {
        intVector* last = fVectors[fVectors.size() - 1];
        if (last->size() >= n)
            return last->empty() ? nullptr : &(*last)[0];
    }
    auto* v = new intVector;
    v->resize(n < 0 ? 0 : n);
    for (int i = 0; i < v->size(); ++i)
        (*v)[i] = fKind == kIndices ? i : 3;
    fVectors.push_back(v);
    return v->empty() ? nullptr : &(*v)[0];
}

// Pointers into the deleted shorter vectors become invalid.
void IndexPool::Trim() {
    while (fVectors.size() > 1) {
        delete fVectors[0];
        fVectors.erase(0);
    }
}

void IndexPool::Release() {
    for (int i = 0; i < fVectors.size(); ++i)
        delete fVectors[i];
    fVectors.clear();
}

int IndexPool::LongestSize() const {
    return fVectors.empty() ? 0 : fVectors[fVectors.size() - 1]->size();
}

IndexPool& IndexPool::Indices() {
    static IndexPool pool(kIndices);
    return pool;
}

IndexPool& IndexPool::Counts() {
    static IndexPool pool(kCounts);
    return pool;
}

ZKT_END_NAMESPACE
