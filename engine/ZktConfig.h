// Build selection shared by every engine and plug-in source.
#pragma once

#include <cstdint>

#ifndef ZKT_BPC
#error "ZKT_BPC must be 8 or 16"
#endif

#if ZKT_BPC == 8
#define ZKT_BPC_NAMESPACE bpc8
#elif ZKT_BPC == 16
#define ZKT_BPC_NAMESPACE bpc16
#else
#error "ZKT_BPC must be 8 or 16"
#endif

// Both engine builds live in one process; the inline namespace keeps their
// symbols apart while code keeps writing the plain names.
#define ZKT_BEGIN_NAMESPACE                                                                        \
    namespace zkt {                                                                                \
    inline namespace ZKT_BPC_NAMESPACE {
#define ZKT_END_NAMESPACE                                                                          \
    }                                                                                              \
    }

// The one symbol a plug-in exports.
#define ZKT_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))
// The host's entry point is the C symbol main, but no program's main: the
// function is declared under another name with this symbol, so that no
// compiler holds it to the signature of a program's main.
#define ZKT_ENTRY_SYMBOL __asm__("main")

#define ZKT_IS_16BIT (ZKT_BPC == 16)

// For a body compiled again under another instruction-set target, so that
// the copy is made inside the target function.
#if defined(__GNUC__)
#define ZKT_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ZKT_ALWAYS_INLINE inline
#endif
