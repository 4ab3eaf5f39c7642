// The one byte budget of the particle code. Linux overcommits memory, so an
// allocation sized by parameters would seem to succeed and the process die
// later; the particle code asks here first and takes its failure path when
// an allocation does not fit.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// The most steps a particle effect's window may span: one record and a
// few dozen parameter reads each, so a window beyond it would take minutes
// before the generator even starts.
constexpr SInt64 kParticleWindowSlotLimit = SInt64(1) << 20;

// A quarter of the machine's physical memory, at least 1 GiB. A positive
// whole number in ZKT_PARTICLE_BYTES replaces it.
SInt64 ParticleByteBudget();

// Whether count elements of elementBytes each fit the budget. The product is
// taken in 64 bits; a negative count or size, or a product beyond 64 bits,
// does not fit.
bool ParticleBytesFit(SInt64 count, SInt64 elementBytes);

// What one render has allocated so far, against the budget read when the
// account opens: each charge either fits with everything charged before or
// leaves the total as it was.
class ParticleByteAccount {
public:
    ParticleByteAccount() : fBudget(ParticleByteBudget()) {}
    // count elements of elementBytes each; false, charging nothing, for a
    // negative count or size, an overflow, or a total beyond the budget.
    bool Charge(SInt64 count, SInt64 elementBytes);
    SInt64 Total() const { return fTotal; }

private:
    SInt64 fBudget;
    SInt64 fTotal = 0;
};

ZKT_END_NAMESPACE
