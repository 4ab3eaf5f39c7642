// An array of jobs whose allocation may fail without throwing, so that a
// caller can fall back to working on its own thread.
#pragma once

#include "ZktConfig.h"

#include <cstddef>
#include <new>

ZKT_BEGIN_NAMESPACE

template <class T> class NothrowArray {
public:
    // Empty (Get() null) when the memory is refused.
    explicit NothrowArray(size_t count) {
        if (count == 0)
            return;
        void* block = ::operator new(count * sizeof(T), std::nothrow);
        if (block == nullptr)
            return;
        fItems = static_cast<T*>(block);
        for (; fCount < count; ++fCount)
            new (fItems + fCount) T();
    }
    ~NothrowArray() {
        while (fCount > 0)
            fItems[--fCount].~T();
        ::operator delete(fItems);
    }
    NothrowArray(const NothrowArray&) = delete;
    NothrowArray& operator=(const NothrowArray&) = delete;

    T* Get() const { return fItems; }
    T& operator[](size_t i) const { return fItems[i]; }

private:
    T* fItems = nullptr;
    size_t fCount = 0;
};

ZKT_END_NAMESPACE
