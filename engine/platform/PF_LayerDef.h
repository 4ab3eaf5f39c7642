// The host's world record as the image layer reads it: size, row bytes,
// pixels and flags (bit 0 deep, bit 1 writeable).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { PF_WorldFlag_DEEP = 1 << 0, PF_WorldFlag_WRITEABLE = 1 << 1 };

typedef struct PF_LayerDef {
    int32_t world_flags;
    int32_t width;
    int32_t height;
    int32_t rowbytes;
    void* data;
} PF_LayerDef;

#ifdef __cplusplus
}
#endif
