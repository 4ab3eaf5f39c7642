/*
 * Frees a trail point by point; unlinking first leaves each deleted point's destructor no chain.
 */
#include "ParticleTrailPoint.h"

ZKT_BEGIN_NAMESPACE

ParticleTrailPoint::~ParticleTrailPoint() {
    ParticleTrailPoint* p = next;
    next = nullptr;
    while (p) {
        ParticleTrailPoint* older = p->next;
        p->next = nullptr;
        delete p;
        p = older;
    }
}

ZKT_END_NAMESPACE
