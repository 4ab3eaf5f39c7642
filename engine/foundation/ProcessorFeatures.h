// The vector instructions the processor offers beyond the build's own, for
// the kernels picked at run time.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// AVX2; asked on first use, so that no static initialiser meets it unset.
inline bool ProcessorHasAvx2() {
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

ZKT_END_NAMESPACE
