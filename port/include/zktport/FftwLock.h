// One lock for every FFTW plan made or destroyed in the process. FFTW's
// planner is not reentrant, and the plug-ins that call it (each build of
// each effect) share the one shared libfftw3f: a plan made by one module may
// be executed or destroyed by its twin, so the lock lives here, once.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void zkt_fftw_planner_lock(void);
void zkt_fftw_planner_unlock(void);

#ifdef __cplusplus
}

// Holds the planner lock for one scope.
class ZktFftwPlannerScope {
public:
    ZktFftwPlannerScope() { zkt_fftw_planner_lock(); }
    ~ZktFftwPlannerScope() { zkt_fftw_planner_unlock(); }
    ZktFftwPlannerScope(const ZktFftwPlannerScope&) = delete;
    ZktFftwPlannerScope& operator=(const ZktFftwPlannerScope&) = delete;
};
#endif
