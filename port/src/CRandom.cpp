#include "zktport/CRandom.h"

#include <cstdint>

namespace {

thread_local uint32_t tState = 1;

} // namespace

extern "C" int zkt_rand(void) {
    tState = tState * 1103515245u + 12345u;
    return int((tState >> 16) & 0x7FFF);
}

extern "C" void zkt_srand(unsigned int seed) {
    tState = seed;
}
