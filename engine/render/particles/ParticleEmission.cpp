/*
 * Turns a list of emitters into an array of particles that are already flown to their age at the
 * rendered moment. InitializeParticles stores the settings, then EmitterPass moves the emitter
 * points into particle space and sums the births, and AllocateParticles makes one array for that
 * total. The births then run either in EmitParticles, one after another, or in EmitInBands, spread
 * over workers. Both reseed per emitter, use the same birth spacing and end in Bear. A failing
 * step raises an alert and sets renderCancelled, which the birth loops also check.
 */
#include "ParticleGenerator.h"
#include "ParticleMemoryBudget.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "jobs/BankQueue.h"
#include "platform/AlertBox.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

bool HasPixels(const PixWorld* w) {
    return w && w->Valid();
}

bool SameSize(const PixWorld* a, const PixWorld* b) {
    return a && b && a->Width() == b->Width() && a->Height() == b->Height();
}

// The halves are cut toward zero, so edges 0 and 5 give a centre of 2.
SInt16 CentreX(const ShortRect& r) {
    return SInt16(TruncToSInt32((r.left + r.right) / 2.0));
}
SInt16 CentreY(const ShortRect& r) {
    return SInt16(TruncToSInt32((r.top + r.bottom) / 2.0));
}

// A caller's frame point (column x, row y, depth z) in particle space.
Vector3 FramePointInWorld(const ParticleCamera& camera, Vector3 p, bool throughCamera,
                          bool defaultView) {
    // The camera path wins when both flags are set. The default view is undone at depth 0 and the
    // caller's own z is put back, so only x and y change there.
    if (throughCamera)
        return camera.UnRotate(camera.UnView(Vector2(p.x, p.y), p.z));
    if (defaultView) {
        const Vector3 q = camera.UnViewDefault(Vector2(p.x, p.y), 0.0f);
        return Vector3(q.x, q.y, p.z);
    }
    return p;
}

#if ZKT_IS_16BIT
constexpr SInt32 kSolidAlpha = 0x4000;
#else
constexpr SInt32 kSolidAlpha = 128;
#endif

// Maps each cell to itself, which makes a draw from the table behave as if the whole layer were
// solid.
void FillIdentity(ProductionLayerPoint* table, SInt32 w, SInt32 h) {
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            table[SInt64(y) * w + x] = ProductionLayerPoint{x, y};
}

} // namespace

// Rates from 1 up are cut to whole births, so 2.7 bears 2 per frame. Lower rates bear one particle
// every few frames: 0.3 gives an interval of 3, hence births on serials 0, 3 and 6. The negated
// test also sends NaN to 0, and as the rate is below 1 here the interval is at least 1.
SInt32 ParticleGenerator::BirthCount(float rate, SInt32 frameSerial) {
    if (rate >= 1.0f)
        return TruncToSInt32(rate);
    if (!(rate >= 0.001f))
        return 0;
    const SInt32 interval = TruncToSInt32(1.0 / double(rate));
    return frameSerial % interval == 0 ? 1 : 0;
}

// Answers 0 or 1 whatever the rate, unlike BirthCount, which returns the whole births for rates of
// 1 and more.
SInt32 ParticleGenerator::GetTinyBirthRate(float rate, SInt32 frame) {
    if (!(rate >= 0.001f))
        return 0;
    SInt32 interval = TruncToSInt32(1.0 / double(rate));
    // Above a rate of 1 the interval would be 0: a birth every frame.
    if (interval < 1)
        interval = 1;
    return frame % interval == 0 ? 1 : 0;
}

// Spreads the layer's solid pixels over a full width by height table, so that a cell picked evenly
// lands on a solid pixel. The caller provides room for width times height entries. A layer without
// valid pixels, or with no solid one, gets the identity table.
void ParticleGenerator::BuildProductionLayerTable(const PixWorld& layer,
                                                  ProductionLayerPoint* table) {
    const SInt32 w = layer.Width(), h = layer.Height();
    if (!table || w <= 0 || h <= 0)
        return;
    if (!layer.Valid()) {
        FillIdentity(table, w, h);
        return;
    }
    try {
        std::vector<std::vector<ProductionLayerPoint>> rows;
        std::vector<SInt32> columnCounts(size_t(w), 0);
        for (SInt32 y = 0; y < h; ++y) {
            const EnginePixel* line = layer.PixelPtr(y, 0);
            std::vector<ProductionLayerPoint> solid;
            for (SInt32 x = 0; x < w; ++x)
                if (SInt32(line[x].alpha) >= kSolidAlpha) {
                    solid.push_back(ProductionLayerPoint{x, y});
                    ++columnCounts[size_t(x)];
                }
            if (!solid.empty())
                rows.push_back(std::move(solid));
        }
        SInt32 tallest = 0;
        // The fullest column sets how many of the collected rows are used. Its solid pixels lie in
        // that many different rows, so the row list is never shorter than this count and the index
        // below stays inside it.
        for (SInt32 c : columnCounts)
            tallest = c > tallest ? c : tallest;
        if (tallest == 0) {
            FillIdentity(table, w, h);
            return;
        }
        for (SInt32 r = 0; r < h; ++r) {
            // Stretches the used rows over the table's height: with 2 rows and a height of 4,
            // table rows 0 to 3 read 0, 0, 1, 1.
            SInt64 c = SInt64(tallest) * r / h;
            if (c > tallest - 1)
                c = tallest - 1;
            const std::vector<ProductionLayerPoint>& row = rows[size_t(c)];
            const SInt64 m = SInt64(row.size());
            for (SInt32 q = 0; q < w; ++q) {
                // The same stretch along the row: 3 solid pixels over a width of 8 are read as 0,
                // 0, 0, 1, 1, 1, 2, 2. Empty rows were not collected, so m is at least 1.
                SInt64 e = m * q / w;
                if (e > m - 1)
                    e = m - 1;
                table[SInt64(r) * w + q] = row[size_t(e)];
            }
        }
    } catch (...) {
        // No room for the working lists: no cell is left unset.
        FillIdentity(table, w, h);
    }
}

// Prepares the emitters before any particle exists and adds their births to total. Centres,
// attractors and the floor are converted in place, so a second run would convert them again.
bool ParticleGenerator::EmitterPass(SInt64& total) {
    try {
        for (SInt32 i = 0; i < eventCount; ++i) {
            GenerationEvent* e = events[i];
            if (!e)
                continue;
            e->fallthruActive = e->floorMode == 4 || e->layerMode == 4 || lowBounceAngle;
            anyFallthruActive |= e->fallthruActive;
            // The record owns its mixer: one it held from before goes first.
            delete e->mixer;
            // Cleared before the new mixer is made, so that a throwing allocation leaves no
            // pointer to the deleted one.
            e->mixer = nullptr;
            if (e->compositeMode != 0) {
                CompositeDataBlock block;
                block.fMixApplyMode = PixelApplyMode(e->compositeMode);
                e->mixer = new RGBMix(block);
            }
            const SInt32 n = BirthCount(e->birthRate, e->frameSerial);
            total += n;
            const bool through = pointCamera == PointCameraThroughCamera;
            const bool defaultView = pointCamera == PointCameraDefaultView;
            e->center = FramePointInWorld(camera, e->center, through, defaultView);
            if (e->attractorPositions) {
                // In the centres-unchanged mode the emitter's centre stays as given, while its
                // attractors, and the floor's centre further down, still go through the camera.
                const bool attractorThrough = through || pointCamera == PointCameraCentersUnchanged;
                for (SInt32 a = 0; a < e->attractorCount; ++a)
                    e->attractorPositions[a] = FramePointInWorld(camera, e->attractorPositions[a],
                                                                 attractorThrough, defaultView);
            }
            if (e->productionLayerTable || HasPixels(e->productionLayer)) {
                // Births from a layer form a square grid over the production rectangle. The
                // resolution is cut but the spacing uses the uncut root: 9 births over a width of
                // 100 give 3 per side, 50 apart. The divisor is held at 1 or more, so a single
                // birth does not divide by zero.
                const float g = float(std::sqrt(double(n)));
                e->gridResolution = TruncToSInt32(g);
                float s = float(double(g) - 1.0);
                if (s < 1.0f)
                    s = 1.0f;
                e->gridSpacingX =
                    float(SInt16(productionLayerRect.right - productionLayerRect.left)) / s;
                e->gridSpacingY =
                    float(SInt16(productionLayerRect.bottom - productionLayerRect.top)) / s;
                e->gridSpacingZ = 0;
            } else {
                const float extent[3] = {e->productionWidth, e->productionHeight,
                                         e->productionDepth};
                // Without a layer the grid has as many dimensions as the box has non-zero extents.
                // 100 births in a flat box of 90 by 90 give k = 2, 10 points per side and a
                // spacing of 10. A point emitter counts as one dimension, which keeps the exponent
                // finite.
                int k = 0;
                for (float x : extent)
                    k += x >= 1e-17f ? 1 : 0;
                if (k < 1)
                    k = 1;
                e->gridResolution = TruncToSInt32(std::pow(double(n), 1.0 / k));
                SInt32 m = e->gridResolution - 1;
                if (m < 1)
                    m = 1;
                float* spacing[3] = {&e->gridSpacingX, &e->gridSpacingY, &e->gridSpacingZ};
                for (int a = 0; a < 3; ++a)
                    *spacing[a] = extent[a] >= 1e-17f ? extent[a] / float(m) : 0.0f;
            }
        }
        floorCenter = FramePointInWorld(camera, floorCenter,
                                        pointCamera == PointCameraThroughCamera ||
                                            pointCamera == PointCameraCentersUnchanged,
                                        pointCamera == PointCameraDefaultView);
        // Runs after the centre's conversion: the with-centre mode adds the converted y to floorY,
        // while the pivot and view-offset modes replace the centre altogether.
        switch (floorMove) {
        case FloorMovePivotPoint:
            floorCenter = Vector3(camera.fReference.x, camera.fReference.y,
                                  camera.fReference.z + camera.fPivotZ);
            break;
        case FloorMoveWithCenter:
            floorY += floorCenter.y;
            break;
        case FloorMoveViewOffset:
            floorCenter = camera.fReference;
            break;
        default:
            break;
        }
    } catch (...) {
        PostStringAlert("673");
        renderCancelled = true;
        return false;
    }
    return true;
}

// Makes the array for either plain or 3D particles and points firstParticle at its start. The
// total stays 64-bit until it is checked against INT32_MAX, so the narrowing to particleCount
// loses nothing. On failure the count returns to 0, matching an array that was not made.
bool ParticleGenerator::AllocateParticles(SInt64 total) {
    const SInt64 bytes = object3DMode != Object3DNone ? SInt64(sizeof(Object3DParticle))
                                                      : SInt64(sizeof(PixelParticle));
    try {
        // Linux grants memory it cannot give: the budget stands in for the
        // refusal the allocation would not make.
        if (total > INT32_MAX || !ParticleBytesFit(total, bytes))
            throw ParticleBudgetExceeded(ParticleBytesRefusal("the particles", total, bytes));
        particleCount = SInt32(total);
        if (object3DMode != Object3DNone) {
            objectParticles = new Object3DParticle[size_t(particleCount)];
            firstParticle = objectParticles;
        } else {
            pixelParticles = new PixelParticle[size_t(particleCount)];
            firstParticle = pixelParticles;
        }
    } catch (const ParticleBudgetExceeded& refused) {
        particleCount = 0;
        PostStringAlert(("674: " + refused.why).c_str());
        renderCancelled = true;
        return false;
    } catch (...) {
        particleCount = 0;
        PostStringAlert("674");
        renderCancelled = true;
        return false;
    }
    return true;
}

// Lends the emitter a table built from its producing layer. Consecutive emitters with the same
// layer share one; a layer that comes back after another is tabled again. An emitter that arrives
// with its own table is left alone and stays out of the tabled list, so its pointer survives the
// clean-up.
void ParticleGenerator::TableEvent(GenerationEvent* e, const PixWorld*& lastLayer,
                                   std::vector<ProductionLayerPoint*>& tables,
                                   std::vector<GenerationEvent*>& tabled) {
    if (e->productionLayerTable || !HasPixels(e->productionLayer))
        return;
    if (e->productionLayer != lastLayer) {
        const PixWorld& layer = *e->productionLayer;
        const SInt64 cells = SInt64(layer.Width()) * layer.Height();
        if (!ParticleBytesFit(cells, sizeof(ProductionLayerPoint)))
            throw ParticleBudgetExceeded(ParticleBytesRefusal("the producing layer's table", cells,
                                                              sizeof(ProductionLayerPoint)));
        // The empty slot comes first, so the new table has an owner as soon as it exists, and a
        // throwing allocation leaves only a null, which delete[] accepts.
        tables.push_back(nullptr);
        tables.back() = new ProductionLayerPoint[size_t(cells)];
        BuildProductionLayerTable(layer, tables.back());
        lastLayer = e->productionLayer;
    }
    e->productionLayerTable = tables.back();
    tabled.push_back(e);
}

// Links, places and flies one particle. The generator and event must be set first, because the
// flight reads both. Only the atOnce path can return false, when the colour keys fail; the other
// path raises its own alerts or leaves its work to EndLaterSteps.
bool ParticleGenerator::Bear(GenerationParticle* p, GenerationEvent* e, float birthFraction,
                             float age, bool atOnce) {
    PixelParticle& q = *static_cast<PixelParticle*>(p);
    q.generator = this;
    q.event = e;
    q.birthFraction = birthFraction;
    q.startColor = e->startColor;
    q.midColor = e->midColor;
    q.endColor = e->endColor;
    q.InitializePosition();
    q.InitializeMotion();
    q.visible = true;
    if (object3DMode != Object3DNone)
        static_cast<Object3DParticle&>(q).SetUpObject(object3DMode);
    if (atOnce)
        return q.AdvanceClosedForm(age);
    q.Advance(age, 1.0f);
    return true;
}

void ParticleGenerator::EmitParticles(SInt32 seed, float eventSpacing,
                                      std::vector<ProductionLayerPoint*>& tables,
                                      std::vector<GenerationEvent*>& tabled) {
    GenerationParticle* p = firstParticle;
    SInt32 made = 0;
    const PixWorld* lastLayer = nullptr;
    for (SInt32 i = 0; i < eventCount && !renderCancelled; ++i) {
        GenerationEvent* e = events[i];
        if (!e)
            continue;
        // Seeding from the emitter's own serial makes its draws independent of how many particles
        // earlier emitters bore. The unsigned sum may wrap without harm.
        zkt_srand(UInt32(seed) + UInt32(e->frameSerial));
        const SInt32 n = BirthCount(e->birthRate, e->frameSerial);
        float birthFraction = 0.0f;
        const float step = n > 0 ? eventSpacing / float(n) : 0.0f;
        float birthTime = float(i) * eventSpacing;
        TableEvent(e, lastLayer, tables, tabled);
        // Births are spaced evenly within the emitter's slot. With 3 emitters, a spacing of 1 and
        // 4 births, the last emitter's particles start at 2, 2.25, 2.5 and 2.75 and so have ages
        // 1, 0.75, 0.5 and 0.25.
        for (SInt32 j = 0; j < n && made < particleCount; ++j) {
            if (j % 64 == 0 && GetHost()->ProgressReport(0, 0)) {
                renderCancelled = true;
                break;
            }
            Bear(p, e, birthFraction, lifeSpan - birthTime, false);
            // The array may hold the larger 3D particles, so the step is left to the particle and
            // not done by arithmetic on the base pointer.
            p = p->Next();
            ++made;
            birthFraction += step;
            birthTime += step;
        }
    }
}

// Bands need plain particles, a bank queue and closed-form flight for every emitter. Line shapes
// are ruled out because AdvanceClosedForm makes no trail.
bool ParticleGenerator::EmitsInBands() const {
    Host* host = GetHost();
    if (object3DMode != Object3DNone || !pixelParticles || !host || !host->GetBankQueue())
        return false;
    for (SInt32 i = 0; i < eventCount; ++i) {
        const GenerationEvent* e = events[i];
        if (e && (IsLineShape(e->shape) || !PixelParticle::ClosedFormAllowed(*this, *e)))
            return false;
    }
    return true;
}

// First builds the tables and asks for progress on the calling thread, then bears the particles
// from the finished list. The workers therefore only read the tables.
void ParticleGenerator::EmitInBands(SInt32 seed, float eventSpacing,
                                    std::vector<ProductionLayerPoint*>& tables,
                                    std::vector<GenerationEvent*>& tabled) {
    Host* host = GetHost();
    // Each emitter's births and their progress questions, in the loop's
    // order; the births themselves draw from the emitter's own seed.
    struct Births {
        GenerationEvent* event;
        SInt32 index; // in the event list
        SInt32 first; // in the particle array
        SInt32 count;
    };
    std::vector<Births> births;
    births.reserve(size_t(eventCount));
    SInt32 made = 0;
    const PixWorld* lastLayer = nullptr;
    for (SInt32 i = 0; i < eventCount && !renderCancelled; ++i) {
        GenerationEvent* e = events[i];
        if (!e)
            continue;
        TableEvent(e, lastLayer, tables, tabled);
        // Capping by what is left keeps each emitter's range inside the array and apart from the
        // others, so workers write to different particles.
        SInt32 count = std::min(BirthCount(e->birthRate, e->frameSerial), particleCount - made);
        // Asks as often as the serial loop, once per 64 births. A cancel at j = 128 keeps the 128
        // births before it, which are still borne below.
        for (SInt32 j = 0; j < count; j += 64)
            if (host->ProgressReport(0, 0)) {
                renderCancelled = true;
                count = j;
                break;
            }
        // An emitter with no births is listed too: the serial loop seeds for it, and the last
        // entry decides the calling thread's stream.
        births.push_back({e, i, made, count});
        made += count;
    }
    std::atomic<bool> failed{false};
    const auto bear = [&](const Births& b) {
        zkt_srand(UInt32(seed) + UInt32(b.event->frameSerial));
        // The spacing comes from the full birth count and not from b.count, so a capped or
        // cancelled emitter keeps the birth times of the serial loop.
        const SInt32 n = BirthCount(b.event->birthRate, b.event->frameSerial);
        const float step = n > 0 ? eventSpacing / float(n) : 0.0f;
        float birthFraction = 0.0f;
        float birthTime = float(b.index) * eventSpacing;
        for (SInt32 j = 0; j < b.count; ++j) {
            if (!Bear(&pixelParticles[b.first + j], b.event, birthFraction, lifeSpan - birthTime,
                      true))
                failed = true;
            birthFraction += step;
            birthTime += step;
        }
    };
    // The last emitter is born on the calling thread, whose stream then
    // stands where the loop leaves it.
    const SInt32 banded = SInt32(births.size()) - 1;
    if (banded > 0)
        BandedRows(host, banded, 0, [&](SInt32 k) { bear(births[size_t(k)]); });
    if (!births.empty())
        bear(births.back());
    if (failed) {
        PostStringAlert("670");
        renderCancelled = true;
    }
}

// Finishes the particles that Advance put off. Their random numbers were drawn at birth and each
// entry concerns its own particle, so the order of completion does not matter. Failures are
// gathered in one flag to raise a single alert.
void ParticleGenerator::EndLaterSteps(std::vector<LaterStep>& later) {
    if (later.empty())
        return;
    std::atomic<bool> failed{false};
    BandedRows(GetHost(), SInt32(later.size()), 0, [&](SInt32 i) {
        const LaterStep& step = later[size_t(i)];
        if (!step.particle->EndBirthStep(step.draws, step.flies, step.r1, step.r2))
            failed = true;
    });
    if (failed) {
        PostStringAlert("670");
        renderCancelled = true;
    }
}

// Runs the whole emission once per generator. The settings are stored first because EmitterPass
// and the flights read them from the generator.
bool ParticleGenerator::InitializeParticles(
    GenerationEvent** eventList, ParticleSystemProperties* props, SInt32 count, PixWorld* source,
    SInt32 seed, ShortRect productionRect, ShortRect layerRect, bool solidEdges, ShortRect frame,
    PixWorld* startSource, float character, bool fade, float fadeSpeed, float randomness,
    float steps, float eventSpacing, float timeScale, bool closedForm, bool partial, float minZ,
    float maxZ, bool historyForces, bool attractors2D, PixWorld* midSource, PixWorld* endSource) {
    // A second emission would leak the first array and move the floor twice.
    if (emitted)
        return false;
    // Set before anything can fail, so a failed emission is not repeated either.
    emitted = true;
    sourceWorld = source;
    perFrameForces = historyForces;
    attractor2D = attractors2D;
    solidLayerEdges = solidEdges;
    positionRandomness = randomness;
    shapeCharacter = character;
    sparkleFade = fade;
    sparkleFadeSpeed = fadeSpeed;
    closedFormMotion = closedForm;
    partialRender = partial;
    partialRenderMinZ = minZ;
    partialRenderMaxZ = maxZ;
    stepsPerFrame = steps;
    frameRect = frame;
    productionLayerRect = productionRect;

    startColorSource = HasPixels(startSource) ? startSource : sourceWorld;
    // The middle and end sources must match the start source in size; otherwise the start source
    // stands in for them.
    midColorSource = HasPixels(midSource) && SameSize(midSource, startColorSource)
                         ? midSource
                         : startColorSource;
    endColorSource = HasPixels(endSource) && SameSize(endSource, startColorSource)
                         ? endSource
                         : startColorSource;

    // The offset between centres: a frame from 0 to 640 and a production rectangle from 0 to 100
    // give 320 - 50 = 270.
    productionLayerOriginX = SInt16(CentreX(frame) - CentreX(productionRect));
    productionLayerOriginY = SInt16(CentreY(frame) - CentreY(productionRect));
    layerOriginX = SInt16(CentreX(frame) - CentreX(layerRect));
    layerOriginY = SInt16(CentreY(frame) - CentreY(layerRect));

    // The reciprocal of the time scale, held between 1e-17 and 1e17: a scale of 0.5 gives a delay
    // of 2. Zero, negative and NaN scales take the upper limit, which pushes a trail's tail age
    // below zero, where MoveWithTrail cuts it to 0.
    tailDelay = timeScale >= 1e-17f ? float(1.0 / double(timeScale)) : 1e17f;
    if (tailDelay < 1e-17f)
        tailDelay = 1e-17f;
    anyFallthruActive = false;
    properties = props;
    eventCount = eventList ? count : 0;
    events = eventList;

    SInt64 total = 0;
    if (!EmitterPass(total))
        return false;
    // No births returns false without an alert or a cancel, so renderCancelled tells an empty
    // frame from a failed one.
    if (total < 1)
        return false;
    if (!AllocateParticles(total))
        return false;
    // Null entries count as well, since each keeps its slot in time. Ages are measured back from
    // this end of the list.
    lifeSpan = float(eventCount);

    // With workers, the emitters are born in bands when no particle needs
    // another emitter's state as it flies: each draws from its own seed.
    // Otherwise the flights that draw nothing and the colour look-ups wait
    // for bands after the emission: the stream's draws need none of them.
    // Not a 3D object's, whose advance goes on after its colour.
    const bool inBands = EmitsInBands();
    std::vector<LaterStep> later;
    Host* host = GetHost();
    if (!inBands && object3DMode == Object3DNone && host && host->GetBankQueue() &&
        ParticleBytesFit(particleCount, sizeof(LaterStep))) {
        try {
            // Each particle adds at most one entry, so with this room reserved push_back does not
            // allocate during the emission.
            later.reserve(size_t(particleCount));
            laterSteps = &later;
        } catch (...) {
            // No room: each particle takes its colour as it is born.
        }
    }

    std::vector<ProductionLayerPoint*> tables;
    std::vector<GenerationEvent*> tabled;
    bool ok = true;
    try {
        tables.reserve(size_t(eventCount));
        tabled.reserve(size_t(eventCount));
        if (inBands)
            EmitInBands(seed, eventSpacing, tables, tabled);
        else
            EmitParticles(seed, eventSpacing, tables, tabled);
    } catch (const ParticleBudgetExceeded& refused) {
        PostStringAlert(("674: " + refused.why).c_str());
        renderCancelled = true;
        ok = false;
    } catch (...) {
        PostStringAlert("674");
        renderCancelled = true;
        ok = false;
    }
    // The list is local, so the generator must not keep its address. The waiting steps are ended
    // even after an exception, which completes the particles already born.
    laterSteps = nullptr;
    EndLaterSteps(later);
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        delete[] * t;
    // The lent tables are gone, so the emitters' pointers to them are cleared.
    for (GenerationEvent* e : tabled)
        e->productionLayerTable = nullptr;
    // A cancel during the births still returns true; the caller has to look at renderCancelled as
    // well.
    return ok;
}

ZKT_END_NAMESPACE
