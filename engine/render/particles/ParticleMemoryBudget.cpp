/*
 * Works out how many bytes the particle code may allocate and words the refusals when a request
 * does not fit. A positive count in the setting wins; otherwise the machine's physical memory
 * decides. The free functions look the budget up again on each call, while an account keeps the
 * value it read when it was opened and adds its charges up against that. Both tests turn down
 * negative and overflowing sizes, and both byte refusals come from one shared helper.
 */
#include "ParticleMemoryBudget.h"

#include "zktport/NumberSettings.h"

#include <string>
#include <unistd.h>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt64 kGiB = SInt64(1) << 30;

SInt64 FromMachine() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    SInt64 quarter = 0;
    // The division keeps the product within 64 bits. A failed sysconf gives -1, so the quarter
    // stays 0 and the result is 1 GiB. A machine with 16 GiB yields 4 GiB, one with 2 GiB yields 1
    // GiB.
    if (pages > 0 && pageSize > 0 && pages <= INT64_MAX / pageSize)
        quarter = SInt64(pages) * pageSize / 4;
    return quarter > kGiB ? quarter : kGiB;
}

// The configured budget, or 0 when ZKT_PARTICLE_BYTES is unset or not a
// positive whole number; a value not used as it stands is told.
SInt64 Configured() {
    int64_t n = 0;
    const ZktCountReading reading = zkt_read_count_setting("ZKT_PARTICLE_BYTES", INT64_MAX, &n);
    if (reading == kZktCountNoCount)
        zkt_warn_count_setting("ZKT_PARTICLE_BYTES", reading, "",
                               ("the particle memory budget is a quarter of the machine's memory "
                                "(at least 1 GiB), " +
                                std::to_string(FromMachine()) + " bytes")
                                   .c_str());
    else if (reading == kZktCountPastMost)
        zkt_warn_count_setting(
            "ZKT_PARTICLE_BYTES", reading, "more than 64 bits count",
            ("the particle memory budget is " + std::to_string(INT64_MAX) + " bytes").c_str());
    return SInt64(n);
}

} // namespace

SInt64 ParticleByteBudget() {
    const SInt64 configured = Configured();
    return configured > 0 ? configured : FromMachine();
}

std::string ParticleWindowRefusal(SInt64 steps) {
    return "the lifespan at this time scale needs " + std::to_string(steps) + " steps; at most " +
           std::to_string(kParticleWindowSlotLimit) + " are kept";
}

namespace {

// "what would take N bytes[ beside the H this frame holds]; the budget ...".
std::string Refused(const char* what, SInt64 count, SInt64 elementBytes, SInt64 held,
                    SInt64 budget) {
    // Only the last branch reads this value, after the sign tests and the multiplication have both
    // passed.
    SInt64 bytes = 0;
    const std::string need =
        count < 0 || elementBytes < 0 || __builtin_mul_overflow(count, elementBytes, &bytes)
            ? std::string("more bytes than 64 bits count")
            : std::to_string(bytes) + " bytes";
    const std::string beside =
        held > 0 ? " beside the " + std::to_string(held) + " bytes this frame holds" : "";
    return std::string(what) + " would take " + need + beside + "; the particle memory budget is " +
           std::to_string(budget) + " bytes (ZKT_PARTICLE_BYTES sets it)";
}

} // namespace

std::string ParticleBytesRefusal(const char* what, SInt64 count, SInt64 elementBytes) {
    return Refused(what, count, elementBytes, 0, ParticleByteBudget());
}

bool ParticleBytesFit(SInt64 count, SInt64 elementBytes) {
    if (count < 0 || elementBytes < 0)
        return false;
    SInt64 bytes = 0;
    if (__builtin_mul_overflow(count, elementBytes, &bytes))
        return false;
    return bytes <= ParticleByteBudget();
}

std::string ParticleByteAccount::Refusal(const char* what, SInt64 count,
                                         SInt64 elementBytes) const {
    return Refused(what, count, elementBytes, fTotal, fBudget);
}

bool ParticleByteAccount::Charge(SInt64 count, SInt64 elementBytes) {
    if (count < 0 || elementBytes < 0)
        return false;
    // The sum goes into a local first, so a refusal leaves fTotal alone. With a budget of 100 and
    // 60 held, 5 elements of 8 bytes just fit; one byte more is refused.
    SInt64 bytes = 0, total = 0;
    if (__builtin_mul_overflow(count, elementBytes, &bytes) ||
        __builtin_add_overflow(fTotal, bytes, &total) || total > fBudget)
        return false;
    fTotal = total;
    return true;
}

ZKT_END_NAMESPACE
