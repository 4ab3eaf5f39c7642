// How many processors work may be spread over. Every module asks here so
// that band counts agree across the engines and plug-ins of one process.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The most processors ever reported; keeps derived counts (two groups per
// processor and the like) far from overflow.
#define ZKT_MAX_PROCESSORS 1024

// The machine's online processors, unless the environment variable ZKT_CPUS
// holds a whole number of at least 1, which then stands in for them. Read on
// every call; the answer lies in 1 .. ZKT_MAX_PROCESSORS.
int32_t zkt_count_processors(void);

#ifdef __cplusplus
}
#endif
