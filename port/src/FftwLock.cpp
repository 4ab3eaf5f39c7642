/*
 * Serialises FFTW planner calls through one process-wide mutex; a lock needs its unlock.
 */
#include "zktport/FftwLock.h"

#include <mutex>

namespace {

std::mutex& PlannerMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

void zkt_fftw_planner_lock(void) {
    PlannerMutex().lock();
}

void zkt_fftw_planner_unlock(void) {
    PlannerMutex().unlock();
}
