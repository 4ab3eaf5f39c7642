/*
 * Fills 16.16 tables that vary a quantity along a line or around a circle, and reads them back by
 * integer interpolation. BuildTable sizes and zeroes the table, sets the step frequency, and then
 * picks a builder by the family of the waveform. Periodic, random and constant values come from
 * the inherited sequence, which advances with every draw, so it must be initialized before the
 * loops that draw from it. The table classes join such a variance to an output array: their
 * constructors build the table, and ComputeValue then writes one interpolated output at a time.
 */
#include "GeometricVariance.h"

#include "ProcNoiseRenderer.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/LookupTables.h"
#include "foundation/PositiveModulo.h"
#include "foundation/WaveTable.h"
#include "jobs/LensFlareTestParms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

enum { kFourierSamplingParm = 5 };
constexpr SInt32 kTurn = AngularVariance::kEntries;
// Knots beyond this many add nothing a 2880-entry table can show.
constexpr SInt32 kMaxKnots = 16 * kTurn;

// Nearest integer, halves away from zero, saturating.
// count zeroed entries, or the engine's memory error when they cannot be had
// (counts beyond what a 32-bit size holds included).
template <class T> void Allocate(std::vector<T>& v, uint64_t count) {
    if (count * sizeof(T) > uint64_t(INT32_MAX))
        throw LException(memFullErr);
    try {
        // assign also zeroes entries left by an earlier build, which resize would keep; kinds that
        // fill nothing rely on this.
        v.assign(size_t(count), T());
    } catch (const std::bad_alloc&) {
        throw LException(memFullErr);
    }
}

inline SInt32 RoundAway(float v) {
    return TruncToSInt32(std::round(double(v)));
}

// trunc(v x 65536 + 0.5), saturating.
inline SInt32 ToFixed(double v) {
    // The half is added on both sides of zero before truncation, so 1.0 gives 65536 but -1.0 gives
    // -65535.
    return TruncToSInt32(v * 65536.0 + 0.5);
}

// Brings p into 0 .. period: the negative side just below the period.
inline float WrapBelow(float p, float period) {
    if (p >= 0)
        return std::fmod(p, period);
    // The 0.01 keeps an exact multiple below the period: -2880 in a period of 2880 gives 2879.99,
    // not 2880. Just above a negative multiple the result can dip slightly under zero, so callers
    // clamp or wrap the index they take from it.
    return period - std::fmod(-p, period) - 0.01f;
}

// The horizontal scale of a noise variance from its frequency.
float NoiseScale(float frequency) {
    const float s = frequency * 100.0f;
    // The 0.1 keeps the divisor above zero: frequency 0 gives a scale of 10000, frequency 1 gives
    // 1000 / 170.1, about 5.9.
    return 1000.0f / (std::sqrt(s) + 0.1f + 0.008f * s * s + 0.00008f * s * s * s);
}

ProcNoiseDataBlock NoiseBlock(const VarianceDataBlock& b) {
    ProcNoiseDataBlock n;
    n.depth = b.evolution / 20.0f + b.seed;
    n.horizontalScale = NoiseScale(b.frequency);
    // A negative count becomes 0 before the unsigned conversion, which would turn -1 into over
    // four billion octaves.
    n.octaves = UInt32(std::max<SInt32>(b.octaves, 0));
    n.mode = b.type == kVarianceTurbulence ? ProcNoiseDataBlock::kTurbulent
                                           : ProcNoiseDataBlock::kSmooth;
    return n;
}

} // namespace

float InterpolateKnots(float valueA, float valueB, float posA, float posB, float x, float period) {
    float m;
    // The pair spans the seam. With posA 2800, posB 80 and period 2880 the gap is 160, so x = 2840
    // lies at 0.25 and x = 40 at 0.75.
    if (posA > posB) {
        const float h = posB + period - posA;
        m = x > posA ? (x - posA) / h : (x + period - posA) / h;
    } else if (posA == posB) {
        // Coinciding knots leave no width to divide by. A single knot is also its own neighbour
        // and then simply yields its value.
        m = 0.5f;
    } else {
        m = (x - posA) / (posB - posA);
    }
    return valueA + m * (valueB - valueA);
}

SInt32 InterpolateEntries(const SInt32* table, UInt32 entries, SInt64 position) {
    // Holds the position where entry i + 1 still exists: 2882 entries allow up to 737535, which
    // reads entries 2880 and 2881. There must be at least 2 entries, or the upper bound falls
    // below the lower one; Interpolate checks this first.
    position = std::clamp<SInt64>(position, 0, SInt64(entries - 1) * 256 - 1);
    const SInt32 i = SInt32(position >> 8), f = SInt32(position & 255);
    // The difference is taken in 64 bits because two entries of opposite sign can lie further
    // apart than 32 bits hold. From 100 to 200 with a fraction of 64 the result is 125.
    return SInt32(table[i] + ((SInt64(table[i + 1]) - table[i]) * f >> 8));
}

SInt64 AngularTablePosition(float angle) {
    // Pi gives entry 1440, position 368640. Angles outside one turn are not wrapped;
    // InterpolateEntries holds them at the ends of the table.
    const float position = angle * (float(kTurn) / kTwoPi) * 256.0f;
    return TruncToSInt32(position);
}

// --- GeometricVariance

GeometricVariance::GeometricVariance(const VarianceDataBlock& block, UInt32 size)
    : fBlock(block), fFixedAmplitude(TruncToSInt32(block.amplitude * 256.0f)), fSize(size) {}

GeometricVariance::~GeometricVariance() = default;

void GeometricVariance::AllocateTable(uint64_t count, uint64_t recordedAllocation) {
    Allocate(fTable, count);
    fRecord.reset(new VarianceTableRecord);
    fRecord->count = UInt32(count - 2);
    fRecord->allocated = UInt32(recordedAllocation);
    // Points into fTable without owning it, so the record must be renewed whenever the table is
    // sized again, as happens here.
    fRecord->entries = fTable.data();
}

// The whole part of seed / 10 selects a waveform and its successor, the fraction their mix: seed
// 27 takes slots 2 and 3 with 0.7 of the second. fStepFrequency and the table must be ready before
// the call.
void GeometricVariance::BuildMorphTable(float phase) {
    const float w = fBlock.seed / 10.0f;
    const float whole = std::floor(w);
    const float fraction = w - whole;
    // fmod brings large seeds into integer range first, and the positive modulo handles those
    // below zero: seed -5 floors to -1, giving slot 14 blended half way into slot 0.
    const SInt32 a = PositiveModulo(TruncToSInt32(std::fmod(whole, 15.0f)), 15);
    const SInt32 b = a == 14 ? 0 : a + 1;
    // Slots 1 to 14 become the enum values 5 to 18, so this depends on the numbering of
    // VarianceType.
    auto type = [](SInt32 v) { return VarianceType(v == 0 ? kVarianceSine : v + 4); };
    fMorphA.Initialize(type(a), fStepFrequency, phase, fBlock.startStep);
    fMorphB.Initialize(type(b), fStepFrequency, phase, fBlock.startStep);
    const UInt32 n = std::min<UInt32>(fSize, UInt32(fTable.size()));
    for (UInt32 i = 0; i < n; ++i) {
        const float sa = fMorphA.NormalizedSignedNext(false);
        const float sb = fMorphB.NormalizedSignedNext(false);
        fTable[i] = ToFixed(((sb - sa) * fraction + sa) * fBlock.amplitude);
    }
}

// --- LinearVariance

LinearVariance::LinearVariance(const LinearVarianceDataBlock& block, UInt32 size, float length)
    : GeometricVariance(block, size), fLinearBlock(block), fOffset(block.offset),
      fFixedOffset(TruncToSInt32(block.offset * 256.0f)), fOffsetAgain(block.offset),
      fLength(length) {}

void LinearVariance::BuildTable(Host* host, KeyFrame* keyFrame) {
    // Comes before the switch so that the kinds returning early still leave a readable table of
    // zeros.
    AllocateTable(uint64_t(fSize) + 2, uint64_t(fSize) + 4);
    // Frequency 0 still gives one full 2 pi over fLength, and 0.04 gives five. fLength is a
    // divisor here and in the noise builder, so it must not be zero.
    fStepFrequency = (fBlock.frequency * 100.0f + 1.0f) * kTwoPi / fLength;
    const float phase = fOffset * fStepFrequency * kTwoPi;
    switch (GeneralType(fBlock.type)) {
    case kVarianceGeneralRandom:
    case kVarianceGeneralChaos:
        return;
    case kVarianceGeneralConstant:
        Initialize(fBlock.type, 100.0f, fBlock.phase, fBlock.startStep);
        return;
    case kVarianceGeneralNoise:
        BuildNoiseTable(host, keyFrame);
        return;
    case kVarianceGeneralMorph:
        BuildMorphTable(phase);
        return;
    case kVarianceGeneralPeriodic:
        // The loop below also covers the guard entries, which therefore continue the waveform
        // instead of repeating its start.
        Initialize(fBlock.type, fStepFrequency, phase, fBlock.startStep);
        // The linear periodic kinds are scaled by 0.4.
        for (SInt32& entry : fTable)
            entry = ToFixed(NormalizedSignedNext(false) * fBlock.amplitude * 0.4f);
        return;
    default: // Fourier: the sequence is set up, no table
        Initialize(fBlock.type, fStepFrequency, phase, fBlock.startStep);
        return;
    }
}

void LinearVariance::BuildNoiseTable(Host* host, KeyFrame* keyFrame) {
    ProcNoiseDataBlock block = NoiseBlock(fBlock);
    block.horizontalOffset = fOffset / fLength;
    // A renderer without a keyframe stands on an empty one of its own.
    ProcNoiseRenderer renderer(host, keyFrame, block);
    std::vector<float> line;
    // The line is as long as the table, guards included, so interpolation at the end of the line
    // meets further noise.
    Allocate(line, fTable.size());
    renderer.RenderNormalizedLine(line.data(), UInt32(line.size()), true);
    for (size_t i = 0; i < line.size(); ++i)
        fTable[i] = ToFixed(fBlock.amplitude * line[i]);
}

// --- AngularVariance

AngularVariance::AngularVariance(const AngularVarianceDataBlock& block, const float* profile,
                                 UInt32 profileCount)
    : GeometricVariance(block, kTurn),
      fAngularFixedAmplitude(TruncToSInt32(block.amplitude * 256.0f)), fProfile(profile),
      fProfileCount(profileCount), fAngularBlock(block), fRotation(block.rotation) {}

void AngularVariance::BuildTable(Host* host, KeyFrame* keyFrame) {
    const VarianceDataBlock& b = fBlock;
    // A whole number of cycles lets the waveform meet itself at the seam; frequency 0.05 gives 6.
    fCycles = RoundAway(b.frequency * 100.0f) + 1;
    fStepFrequency = float(fCycles) * kTwoPi * 2.0f / float(kTurn);
    AllocateTable(kTurn + 2, kTurn + 2);

    const VarianceGeneralType family = GeneralType(b.type);
    switch (family) {
    case kVarianceGeneralRandom:
    case kVarianceGeneralChaos:
        Initialize(b.type, b.seed, b.phase, b.startStep);
        break;
    case kVarianceGeneralConstant:
        Initialize(b.type, 100.0f, b.phase, b.startStep);
        break;
    case kVarianceGeneralNoise:
        // Without both pointers the entries stay 0, and the profile and guard steps below still
        // run.
        if (host != nullptr && keyFrame != nullptr)
            BuildNoiseTable(host, keyFrame);
        break;
    case kVarianceGeneralFourier:
        BuildFourierTable(host);
        break;
    case kVarianceGeneralMorph:
        // Degrees over 3.6 are hundredths of a turn, and times fCycles hundredths of a cycle: 90
        // degrees with 2 cycles gives -50.
        BuildMorphTable(-float(fCycles) * fRotation / 3.6f);
        break;
    default:
        Initialize(b.type, fStepFrequency, -fRotation * float(fCycles) / 3.6f, b.startStep);
        break;
    }

    if (family == kVarianceGeneralPeriodic) {
        for (SInt32 e = 0; e < kTurn; ++e)
            fTable[e] = ToFixed(NormalizedSignedNext(false) * b.amplitude);
    } else if (family == kVarianceGeneralRandom || family == kVarianceGeneralChaos ||
               family == kVarianceGeneralConstant) {
        // Knots: about frequency x 1000 + 1 of them around the circle.
        const SInt32 m = RoundAway(b.frequency * 1000.0f);
        // The sum is taken in 64 bits since m may already be saturated. A frequency of zero or
        // less still leaves one knot.
        const SInt32 wanted = std::clamp<SInt64>(SInt64(m) + 1, 1, kMaxKnots);
        float spacing = float(kTurn) / float(wanted);
        const SInt32 knots =
            std::clamp<SInt32>(TruncToSInt32(std::ceil(float(kTurn) / spacing)), 1, kMaxKnots);
        // Fitted again to the final count, so that whole knots fill the circle even if rounding up
        // added one.
        spacing = float(kTurn) / float(knots);
        Allocate(fKnotValues, uint64_t(knots));
        for (float& v : fKnotValues)
            v = NormalizedSignedNext(false);

        if (!b.irregular) {
            if (family == kVarianceGeneralConstant) {
                std::fill(fTable.begin(), fTable.begin() + kTurn, ToFixed(b.amplitude));
            } else {
                // p counts in knots, not entries: 90 degrees with 100 knots starts at 74.99.
                float p = WrapBelow(-fRotation * float(kTurn) / (spacing * 360.0f), float(knots));
                SInt32 i0 = TruncToSInt32(p), i1 = i0 + 1;
                for (SInt32 e = 0; e < kTurn; ++e) {
                    // A loop, not a single test: at kMaxKnots each entry advances p by 16 knots.
                    while (float(i1) <= p)
                        ++i0, ++i1;
                    // p and the indices run on past the last knot, so they are folded into range
                    // only for the read.
                    const float va = fKnotValues[size_t(PositiveModulo(i0, knots))];
                    const float vb = fKnotValues[size_t(PositiveModulo(i1, knots))];
                    fTable[e] = ToFixed(((p - float(i0)) * (vb - va) + va) * b.amplitude);
                    p += 1.0f / spacing;
                }
            }
        } else {
            Allocate(fKnotPositions, uint64_t(knots));
            for (float& pos : fKnotPositions)
                pos = float(NextRandomNumber()) / 32767.0f * float(kTurn);
            // lower_bound needs ascending positions. The values are not moved along, so each
            // belongs to a position by rank.
            std::sort(fKnotPositions.begin(), fKnotPositions.end());
            float x = -fRotation * 8.0f;
            x = x < 0 ? float(kTurn) - std::fmod(-x, float(kTurn)) : std::fmod(x, float(kTurn));
            for (SInt32 e = 0; e < kTurn; ++e, x += 1.0f) {
                // x grows past a turn within the loop, and may start at exactly 2880 when the
                // rotation is a positive multiple of 360.
                const float at = std::fmod(x, float(kTurn));
                // The last knot below the sample, the last knot of all
                // before the first one.
                const auto next =
                    std::lower_bound(fKnotPositions.begin(), fKnotPositions.end(), at);
                // Ahead of the first knot the search gives 0, and -1 wraps to the last knot;
                // InterpolateKnots then sees posA above posB and measures across the seam.
                const SInt32 i0 = PositiveModulo(SInt32(next - fKnotPositions.begin()) - 1, knots);
                const SInt32 i1 = PositiveModulo(i0 + 1, knots);
                fTable[e] = ToFixed(
                    b.amplitude * InterpolateKnots(fKnotValues[size_t(i0)], fKnotValues[size_t(i1)],
                                                   fKnotPositions[size_t(i0)],
                                                   fKnotPositions[size_t(i1)], at, float(kTurn)));
            }
        }
    }

    // The profile multiplies whatever the family produced. With 4 values and no rotation, entry
    // 720 takes value 1 exactly, and the last value blends back into the first.
    if (fProfile != nullptr && fProfileCount != 0) {
        const float count = float(fProfileCount);
        for (SInt32 e = 0; e < kTurn; ++e) {
            const float v = float(fTable[e]) / 65536.0f;
            const float q =
                WrapBelow((float(e) * 360.0f / float(kTurn) - fRotation) * count / 360.0f, count);
            const UInt32 j = std::min<UInt32>(UInt32(std::max(q, 0.0f)), fProfileCount - 1);
            const float pa = fProfile[j];
            const float pb = j + 1 == fProfileCount ? fProfile[0] : fProfile[j + 1];
            fTable[e] = ToFixed(((pb - pa) * (q - float(j)) + pa) * v);
        }
    }
    // Copied after the profile so that the guards match the scaled entries, and the last step of
    // the circle leads into entry 0.
    fTable[kTurn] = fTable[0];
    fTable[kTurn + 1] = fTable[1];
}

void AngularVariance::BuildNoiseTable(Host* host, KeyFrame* keyFrame) {
    ProcNoiseRenderer renderer(host, keyFrame, NoiseBlock(fBlock));
    std::vector<float> line(kTurn);
    renderer.RenderNormalizedMirroredLine(line.data(), kTurn);
    for (SInt32 e = 0; e < kTurn; ++e) {
        const float q = WrapBelow(float(e) - fRotation * float(kTurn) / 360.0f, float(kTurn));
        const SInt32 j = std::clamp<SInt32>(SInt32(q), 0, kTurn - 1);
        const SInt32 j1 = j == kTurn - 1 ? 0 : j + 1;
        const float v = line[size_t(j)] + (q - float(j)) * (line[size_t(j1)] - line[size_t(j)]);
        // Maps 0 to -amplitude and 1 to +amplitude, so 0.75 gives half the amplitude; the linear
        // builder uses its line without this step.
        fTable[e] = ToFixed((v * 2.0f - 1.0f) * fBlock.amplitude);
    }
}

void AngularVariance::BuildFourierTable(Host*) {
    std::unique_ptr<FourierNoise> noise(new FourierNoise(fBlock.fourier));
    // One number carries two choices: half of it is the down-sampling shift, and an odd value
    // selects the fixed-point path. So 7 means shift 3 in fixed point, 8 means shift 4 in float,
    // and 0 acts as shift 2 in fixed point.
    const SInt32 t = gLensFlareTestParms[kFourierSamplingParm];
    // 2880 = 45 x 2^6: beyond 6 the down-sampled samples would not tile the
    // circle.
    SInt32 d = t == 0 ? 2 : std::clamp<SInt32>(t / 2, 0, 6);
    const bool fixed = t == 0 || t % 2 != 0;
    // FixedValue reads this shared table, so it must hold the sine before the first sample.
    if (fixed)
        MakeWavetable(gSineWaveTable, kSineWave, false);
    const float offset = -fRotation * float(kTurn) / 360.0f;
    auto sample = [&](SInt32 u) {
        const float angle = (float(u) + offset) * kTwoPi / float(kTurn);
        // FixedValue is already in 16.16 and only needs the amplitude, while the float path still
        // has to be converted.
        if (fixed)
            return TruncToSInt32(float(noise->FixedValue(angle)) * fBlock.amplitude);
        return ToFixed(noise->Value(angle) * fBlock.amplitude);
    };
    if (d == 0) {
        for (SInt32 e = 0; e < kTurn; ++e)
            fTable[e] = sample(e);
        return;
    }
    const SInt32 m = kTurn >> d;
    std::vector<SInt32> s(size_t(m) + 1);
    for (SInt32 j = 0; j < m; ++j)
        s[size_t(j)] = sample(j << d);
    // The extra sample closes the circle, so the last segment interpolates towards the first
    // sample.
    s[size_t(m)] = s[0];
    for (SInt32 e = 0; e < kTurn; ++e) {
        // With shift 2 there are 720 samples four entries apart; entry 6 lies half way between
        // samples 1 and 2.
        const SInt32 j = e >> d;
        const SInt64 step = SInt64(s[size_t(j) + 1]) - s[size_t(j)];
        fTable[e] = SInt32(s[size_t(j)] + ((SInt64(e - (j << d)) * step) >> d));
    }
}

// --- VarianceTable

VarianceTable::VarianceTable(SInt32 n) {
    Allocate(fValues, uint64_t(std::max<SInt32>(n, 0)) + 2);
    gArcTan.Initialize();
}

VarianceTable::~VarianceTable() {
    FreeTable();
}

void VarianceTable::FreeTable() {
    // Swapping with an empty vector releases the memory, which clear need not do. GetValues then
    // gives null and Interpolate does nothing.
    std::vector<SInt32>().swap(fValues);
}

void VarianceTable::Interpolate(const SInt32* table, UInt32 entries, UInt32 index,
                                SInt64 position) {
    if (fValues.empty() || table == nullptr || entries < 2)
        return;
    // An index past the end writes the last value instead of reaching outside the array.
    index = std::min<UInt32>(index, UInt32(fValues.size()) - 1);
    fValues[index] = InterpolateEntries(table, entries, position);
}

LinearVarianceTable::LinearVarianceTable(const LinearVarianceDataBlock& block, UInt32 n,
                                         float length, Host* host, KeyFrame* keyFrame)
    : LinearVariance(block, n, length), VarianceTable(SInt32(n)) {
    // During construction this virtual call reaches the version known to this class, so an
    // override in a further derived class would not run here.
    BuildTable(host, keyFrame);
}

void LinearVarianceTable::ComputeValue(UInt32 index, SInt32 position) {
    Interpolate(GetTable(), GetTableEntries(), index, position);
}

// The count is raised to at least 2880, so 100 items still get a full turn of values, and capped
// so that it stays positive as SInt32.
AngularVarianceTable::AngularVarianceTable(UInt32 count, const AngularVarianceDataBlock& block,
                                           const float* profile, UInt32 profileCount, Host* host,
                                           KeyFrame* keyFrame)
    : AngularVariance(block, profile, profileCount),
      VarianceTable(SInt32(std::min<UInt32>(std::max<UInt32>(count, kTurn), 0x7FFFFFF0u))) {
    BuildTable(host, keyFrame);
}

void AngularVarianceTable::ComputeValue(UInt32 index, float angle) {
    Interpolate(GetTable(), GetTableEntries(), index, AngularTablePosition(angle));
}

ZKT_END_NAMESPACE
