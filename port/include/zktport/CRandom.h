// The C runtime's pseudo-random numbers as the original runtime made them:
// state = state * 1103515245 + 12345, the result bits 16..30 (0..32767),
// one state per thread, 1 at the start of every thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum { ZKT_RAND_MAX = 0x7FFF };

int zkt_rand(void);
void zkt_srand(unsigned int seed);

#ifdef __cplusplus
}
#endif
