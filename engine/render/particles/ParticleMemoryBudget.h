// The one byte budget of the particle code. Linux overcommits memory, so an
// allocation sized by parameters would seem to succeed and the process die
// later; the particle code asks here first and takes its failure path when
// an allocation does not fit.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <new>
#include <string>
#include <utility>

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

// The words of a refusal, for the user beside its status: a window of
// steps beyond the slot limit, and count elements of elementBytes each
// (what: the thing refused, e.g. "the particles") beyond the byte budget.
std::string ParticleWindowRefusal(SInt64 steps);
std::string ParticleBytesRefusal(const char* what, SInt64 count, SInt64 elementBytes);

// A refused allocation that carries its words to the alert.
struct ParticleBudgetExceeded : std::bad_alloc {
    explicit ParticleBudgetExceeded(std::string text) : why(std::move(text)) {}
    const char* what() const noexcept override { return why.c_str(); }
    std::string why;
};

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
    // The words of a refused charge: what it wanted beside what is held.
    std::string Refusal(const char* what, SInt64 count, SInt64 elementBytes) const;

private:
    SInt64 fBudget;
    SInt64 fTotal = 0;
};

ZKT_END_NAMESPACE
