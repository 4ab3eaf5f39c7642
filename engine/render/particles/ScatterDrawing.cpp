/*
 * Renders one frame of a scatter map. DrawParticles stores opacity, frame offset, age curve, start
 * orders and buffer size in the map, then moves the particles to the frame time, sorts them and
 * draws them in one or two stretches. The jobs read those map fields rather than taking them as
 * arguments, so the preparation has to come first. Exceptions inside the drawing job become its
 * fOK flag, which DrawParticles turns back into an alert and a false result.
 */
#include "ParticleMemoryBudget.h"
#include "ScatterListJobs.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

ZKT_BEGIN_NAMESPACE

namespace {

// A flat map asks the host for an abort every this many particles.
constexpr SInt32 kProgressEvery = 45;

} // namespace

// The pointers are borrowed and have to outlive Process(). The buffer needs room for fBufferWidth
// * fBufferHeight pixels of the map.
void ResampleDrawScatterList::Initialize(SInt32 first, SInt32 end, EnginePixel* buffer,
                                         PixWorld* target, const PixWorld* source, ScatterMap* map,
                                         ZType zType, float scale) {
    fFirst = first;
    fEnd = end;
    fBuffer = buffer;
    fTarget = target;
    fSource = source;
    fMap = map;
    fZType = zType;
    fParticleScale = scale;
}

// A host abort is not a failure here: Draw() then calls CancelRender() and returns normally, so
// fOK stays true.
void ResampleDrawScatterList::Process() {
    try {
        Draw();
    } catch (...) {
        fOK = false;
    }
}

void ResampleDrawScatterList::Draw() {
    ScatterMap& map = *fMap;
    PixWorld& target = *fTarget;
    const PixWorld& source = *fSource;
    RandomOrder shuffled(map.fRandomOrder.get());
    ParticleAlphaMap empty(map.GetHost());
    ParticleAlphaMap& shapes = map.fAlphaMap;
    const bool shaped = shapes.Valid();
    // The fast path needs particles at their own size without blur; size factor and variation
    // matter here only if an alpha map shapes the particles. Everything else goes through
    // DrawResize.
    const bool fast = fParticleScale == 1.0f &&
                      (!shaped || (map.fSizeFactor == 1.0f && map.fSizeVariation == 0.0f)) &&
                      map.fMotionBlur == 0;
    const bool high = map.fQuality == 2;
    // Resting particles may be drawn without their shape, except with a valid alpha map in cut
    // mode 2. DrawResize is then handed the empty map in place of the real one.
    const bool solid = map.fSolidAtRest && !(shaped && shapes.fCutMode == 2);
    ParticleAlphaMap& rest = solid ? empty : shapes;
    const SInt32 bw = map.fBufferWidth, bh = map.fBufferHeight;

    if (map.f3D) {
        if (!map.fParticles3D)
            return;
        // Depth particles are drawn in list order, so ZSort() must have run before. A refusal by
        // DrawResize cancels the render, while the flat path below ignores its result.
        for (SInt32 i = fFirst; i < fEnd; ++i) {
            ScatterParticle3D& p = map.fParticles3D[size_t(i)];
            if (!map.DrawResize(&p, fBuffer, source, target, p.fMoved ? shapes : rest, true)) {
                map.CancelRender();
                return;
            }
        }
        return;
    }
    if (!map.fParticles)
        return;
    auto aborted = [&](SInt32 k) {
        // The test is on the particle's index, not on a running count, so it also works for the
        // shuffled order. Index 0 asks at once, then 45, 90 and so on.
        if (k % kProgressEvery != 0 || !map.GetHost()->ProgressReport(0, 0))
            return false;
        map.CancelRender();
        return true;
    };
    // Moved particles are left for the second pass, so a resting one cannot paint over them.
    for (SInt32 k = fFirst; k < fEnd; ++k) {
        if (aborted(k))
            return;
        ScatterParticle& p = map.fParticles[size_t(k)];
        if (p.fMoved)
            continue;
        if (!fast) {
            map.DrawResize(&p, fBuffer, source, target, rest, false);
        } else if (!high || solid) {
            // At less than full quality, or when resting particles are solid, pixels come straight
            // from the source and the buffer is not used.
            if (shaped && !solid)
                p.DrawDraftWithMap(target, source, shapes);
            else
                p.CopyFromSource(target, source);
        } else if (p.ResampleParticle(fBuffer, bw, bh, source, p.Opacity(), shapes)) {
            p.CopyFromBuffer(target, fBuffer);
        }
    }
    auto drawMoved = [&](SInt32 k) {
        ScatterParticle& p = map.fParticles[size_t(k)];
        if (!p.fMoved)
            return;
        if (!fast) {
            map.DrawResize(&p, fBuffer, source, target, shapes, false);
        } else if (!high) {
            if (shaped)
                p.DrawDraftWithMap(target, source, shapes);
            else
                p.DrawDraft(target, source);
        } else if (p.ResampleParticle(fBuffer, bw, bh, source, p.Opacity(), shapes)) {
            p.DrawFinal(target, fBuffer);
        }
    };
    if (fZType == 2 && shuffled.Valid()) {
        SInt32 e = shuffled.GetElement(fFirst);
        // An entry at or past fParticleCount draws nothing but still uses up one step of n. An
        // entry of -1 ends the walk.
        for (SInt32 n = fFirst; e > -1 && n < fEnd; ++n) {
            if (aborted(e))
                return;
            if (e < map.fParticleCount)
                drawMoved(e);
            e = shuffled.Next();
        }
    } else if (fZType == 1) {
        // Walking the list backwards leaves the lowest index painted last, on top. The plain order
        // below does the opposite.
        for (SInt32 k = fEnd - 1; k >= fFirst; --k) {
            if (aborted(k))
                return;
            drawMoved(k);
        }
    } else {
        for (SInt32 k = fFirst; k < fEnd; ++k) {
            if (aborted(k))
                return;
            drawMoved(k);
        }
    }
}

bool ScatterMap::DrawParticles(const PixWorld& destination, const PixWorld& source, float time,
                               float opacity, ZType zType, bool hidePastCenter,
                               PartOrientation orientation, float orderAngle, float spread,
                               PixWorld* colorWorld, bool reverseOrder, bool edgeCorrection,
                               bool startFromSource, SInt32 channelMask, ParticleMB motionBlur,
                               float, float ageCurve, bool solidAtRest) {
    if (fFailures > 0)
        return false;
    bool result = true;
    // Half of the variation is taken off the base: opacity 0.5 with a variation of 40 gives 128 -
    // 20 = 108. SetDestPoly() tests this value, so it is set before that call.
    fBaseOpacity = SInt32(std::clamp<SInt64>(
        SInt64(TruncToSInt32(opacity * 256.0f)) - (fOpacityVariation >> 1), INT32_MIN, INT32_MAX));
    fSolidAtRest = solidAtRest;
    const SInt32 srcW = source.Valid() ? source.Width() : 0;
    const SInt32 srcH = source.Valid() ? source.Height() : 0;
    SetFrameOffset(destination.Width(), destination.Height(), srcW, srcH);
    if (!SetDestPoly(destination.Box()))
        return false;
    if (startFromSource)
        destination.Duplicate(source);
    fEdgeCorrection = edgeCorrection;
    SetAgeCurve(ageCurve);
    fMotionBlur = motionBlur;
    if (fParticleScale < 1e-17f)
        return false;
    MakeLineOrder(orientation, orderAngle);
    PixWorld working;
    const PixWorld* brightness = nullptr;
    if (!BrightnessImage(colorWorld, srcW, srcH, working, brightness))
        return false;
    SizeParticleBuffer(srcW, srcH);
    // The same shuffled order serves the drawing order (zType 2) and the start order (orientation
    // 3).
    if (zType == 2 || orientation == 3)
        MakeRandomOrder(reverseOrder);
    fHidePastCenter =
        hidePastCenter && ((fDirection == 2 && fSpeed >= 0) || (fDirection == 3 && fSpeed < 0));

    const SInt32 sets = fFourSets ? 4 : 1;
    try {
        bool ok = true;
        for (SInt32 k = 0; k < sets; ++k) {
            MoveScatterList job;
            // Each set is moved with indices 0 to fParticleCount and its own list offset, so all
            // sets share one start order.
            job.Initialize(0, fParticleCount, k * fParticleCount, this, orientation, spread,
                           brightness, time);
            job.Process();
            ok = ok && job.fOK;
        }
        if (!ok)
            throw std::runtime_error("scatter move");
        ZSort();
    } catch (...) {
        PostMemoryAlert();
        result = false;
    }

    // The buffer holds the largest particle and counts against the budget.
    PixWorld& target = const_cast<PixWorld&>(destination);
    // With four sets of 100 particles the stretches are [0, 100) and [100, 400). With one set only
    // the first is drawn.
    const SInt64 stretches[2][2] = {{0, fParticleCount},
                                    {fParticleCount, SInt64(sets) * fParticleCount}};
    try {
        for (SInt32 s = 0; s < (fFourSets ? 2 : 1); ++s) {
            // A refused budget throws the same exception as a failed new, so both cancel the
            // render below; other failures only raise the alert.
            if (!ParticleBytesFit(fBufferArea, sizeof(EnginePixel)))
                throw std::bad_alloc();
            std::unique_ptr<EnginePixel[]> buffer(new EnginePixel[size_t(fBufferArea)]);
            ResampleDrawScatterList job;
            job.Initialize(SInt32(stretches[s][0]), SInt32(stretches[s][1]), buffer.get(), &target,
                           &source, this, zType, fParticleScale);
            job.Process();
            if (!job.fOK)
                throw std::runtime_error("scatter draw");
        }
    } catch (const std::bad_alloc&) {
        CancelRender();
        PostMemoryAlert();
        result = false;
    } catch (...) {
        PostMemoryAlert();
        result = false;
    }
    if (channelMask != 15)
        destination.ReplaceChannels(channelMask, source);
    return result;
}

ZKT_END_NAMESPACE
