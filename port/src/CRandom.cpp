#include "zktport/CRandom.h"

#include <cstdint>

namespace {

// A cache line of its own: the threads' blocks of a loaded library's
// thread-local data can lie side by side, and each draw writes the state.
struct alignas(64) State {
    uint32_t value = 1;
};
thread_local State tState;

} // namespace

extern "C" int zkt_rand(void) {
    tState.value = tState.value * 1103515245u + 12345u;
    return int((tState.value >> 16) & 0x7FFF);
}

extern "C" void zkt_srand(unsigned int seed) {
    tState.value = seed;
}
