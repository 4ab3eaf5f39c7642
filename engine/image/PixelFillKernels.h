// Filling a run of pixels with one colour. Long runs go to the processor's
// string store (rep stos of whole pixels), the form memset takes for large
// blocks, which writes full cache lines without reading them first; short
// runs and other processors take the plain loop. Both give the same pixels.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace pixelfill {

// Below this many bytes the loop is as fast as the string store.
constexpr size_t kStringStoreBytes = 2048;

template <class P> inline void FillLoop(P* dst, const P& colour, size_t n) {
    const P c = colour; // the colour could lie in the run
    for (size_t i = 0; i < n; ++i)
        dst[i] = c;
}

// Pixels of 4 or 8 bytes.
template <class P> inline void FillLong(P* dst, const P& colour, size_t n) {
    static_assert(sizeof(P) == 4 || sizeof(P) == 8, "whole-word pixels");
#if defined(__GNUC__) && defined(__x86_64__)
    if (n * sizeof(P) >= kStringStoreBytes) {
        void* d = dst;
        size_t count = n;
        if constexpr (sizeof(P) == 4) {
            UInt32 word;
            std::memcpy(&word, &colour, 4);
            asm volatile("rep stosl" : "+D"(d), "+c"(count) : "a"(word) : "memory");
        } else {
            uint64_t word;
            std::memcpy(&word, &colour, 8);
            asm volatile("rep stosq" : "+D"(d), "+c"(count) : "a"(word) : "memory");
        }
        return;
    }
#endif
    FillLoop(dst, colour, n);
}

} // namespace pixelfill

ZKT_END_NAMESPACE
