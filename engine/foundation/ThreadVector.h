// A thread's scratch values kept from call to call, as a thread_local
// std::vector would keep them, but held by the platform library: the C
// runtime keeps a module loaded for as long as a live thread holds one of
// its thread_local objects with a destructor, so an engine that kept
// vectors so would outlive its unloading, globals and all. This handle has
// no destructor; its blocks go when their thread ends or the engine unloads.
#pragma once

#include "ZktConfig.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

// The engine module's handle, whose blocks it releases as it unloads.
const void* ThreadBlocksOwner();
void* NewThreadBlock(size_t bytes);
void FreeThreadBlock(void* block);

template <class T> class ThreadVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a thread vector holds plain values");
    static_assert(alignof(T) <= 64, "blocks are aligned to 64");

public:
    constexpr ThreadVector() = default;
    ThreadVector(const ThreadVector&) = delete;
    ThreadVector& operator=(const ThreadVector&) = delete;

    // As std::vector: the values below the old size are kept, new ones are
    // value-initialized; throws std::bad_alloc when memory is short.
    void resize(size_t n) {
        Reserve(n, true);
        if (n > fSize)
            std::fill(fData + fSize, fData + n, T{});
        fSize = n;
    }
    void assign(size_t n, const T& value) {
        Reserve(n, false);
        std::fill(fData, fData + n, value);
        fSize = n;
    }

    T* data() { return fData; }
    size_t size() const { return fSize; }
    T* begin() { return fData; }
    T* end() { return fData + fSize; }
    T& operator[](size_t i) { return fData[i]; }

private:
    void Reserve(size_t n, bool keep) {
        if (n <= fCapacity)
            return;
        const size_t capacity = std::max(n, 2 * fCapacity);
        T* grown = static_cast<T*>(NewThreadBlock(capacity * sizeof(T)));
        if (grown == nullptr)
            throw std::bad_alloc();
        if (keep && fSize > 0)
            std::memcpy(static_cast<void*>(grown), fData, fSize * sizeof(T));
        FreeThreadBlock(fData);
        fData = grown;
        fCapacity = capacity;
    }

    T* fData = nullptr;
    size_t fSize = 0;
    size_t fCapacity = 0;
};

ZKT_END_NAMESPACE
