/*
 * Draws one frame of the generator's particles. DrawParticles builds the custom shape's frames,
 * turns the particles into the camera's orientation, finds the floor's corners and depth, sorts by
 * depth and then paints markers, particles, floor and layer. The order matters, since the sort and
 * the floor and layer tests read the turned depths. Particles go through DrawParticlesInBands when
 * nothing has to come between them and it accepts them, otherwise through a serial loop. A failed
 * stage sets renderCancelled, which makes later DrawParticles calls return at once.
 * TwistSpinParticles is a separate step that moves particles about a vertical axis.
 */
#include "ParticleFloorGrid.h"
#include "ParticleGenerator.h"
#include "ParticleMemoryBudget.h"
#include "ParticleRotation.h"
#include "foundation/FloatToInt.h"
#include "image/KeptScratch.h"
#include "image/PixWorld.h"
#include "image/PixWorldCompositor.h"
#include "image/PolygonCoverage.h"
#include "jobs/BandedRows.h"
#include "jobs/BankQueue.h"
#include "jobs/LineGroup.h"
#include "jobs/StableSortInBands.h"
#include "platform/AlertBox.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Runs one stage of the drawing pass; a failure shows its alert and cancels
// the render.
template <class Stage> bool RunStage(ParticleGenerator& g, const char* alert, Stage stage) {
    // The catch takes exceptions of every type, so a failed allocation inside a stage also ends as
    // an alert. The caller has to stop on false, because later stages use what this one prepared.
    try {
        stage();
        return true;
    } catch (...) {
        PostStringAlert(alert);
        g.renderCancelled = true;
        return false;
    }
}

// Puts element order[i] at place i, by exchanges along each cycle.
template <class P> void Permute(P* array, std::vector<SInt32>& order) {
    // The order is used up: a settled place gets its own index, so later starts skip it. With
    // order {2, 0, 1}, A B C becomes C B A, then C A B. The cycle ends when k is back at the
    // start, because the exchanges have already carried the last element home and one more would
    // undo that.
    const SInt32 n = SInt32(order.size());
    for (SInt32 start = 0; start < n; ++start) {
        SInt32 j = start;
        while (order[size_t(j)] != j) {
            const SInt32 k = order[size_t(j)];
            order[size_t(j)] = j;
            if (k == start)
                break;
            array[j].SwapWith(array[k]);
            j = k;
        }
    }
}

// A marker's end colour from one strength.
EnginePixel MarkerColour(float strength, float frameWidth, const EnginePixel& base,
                         const EnginePixel& tint) {
    EnginePixel c = base;
    // Up to t = 1 the strength shows as opacity of the base colour: strength 48 in a frame 640
    // wide gives t of about 0.5 and an 8-bit alpha of 128.
    const float t = float(std::fabs(strength) * 6.67f / frameWidth);
    if (!(t > 1.0f)) {
        SInt32 a = TruncToSInt32(double(t) * (ZKT_IS_16BIT ? 32768.0 : 256.0));
        c.alpha = EngineChannel(std::min(a, ZKT_IS_16BIT ? 0x8000 : 255));
        return c;
    }
    // Above t = 1 the tint is laid over the base, reaching full strength near t = 66.7, a strength
    // of ten frame widths. At t = 33.85, k is 128 in 8 bits and the tint's alpha 127. From the
    // limit on, the tint keeps its own alpha.
    const double scale = ZKT_IS_16BIT ? 32768.0 : 256.0;
    const SInt32 k =
        std::min(TruncToSInt32((double(t) - 1.0) / 65.7 * scale), ZKT_IS_16BIT ? 0x8000 : 256);
    EnginePixel over = tint;
#if ZKT_IS_16BIT
    if (k < 0x8000)
        over.alpha = EngineChannel(k);
#else
    if (k < 255)
        over.alpha = EngineChannel(255 * k / 256);
#endif
    CompositePixelOver(c, over);
    return c;
}

EngineChannel Between(EngineChannel from, EngineChannel to, SInt64 w) {
    // The weight counts in 1/65536 and the difference may be negative: from 200 to 100 at 32768
    // gives 200 - 50 = 150.
    return EngineChannel(SInt64(from) + ((SInt64(SInt32(to) - SInt32(from)) * w) >> 16));
}

} // namespace

std::vector<SInt32> ParticleGenerator::DepthOrder() const {
    // Each depth beside its index, so the sort reads no other array.
    struct Keyed {
        float z;
        SInt32 index;
    };
    std::vector<Keyed> keyed(size_t(particleCount > 0 ? particleCount : 0));
    size_t count = 0;
    if (pixelParticles && firstParticle == pixelParticles && object3DMode == Object3DNone) {
        // The array's own class: its places are read in bands.
        count = keyed.size();
        BandedRows(GetHost(), SInt32(count), 0, [&](SInt32 i) {
            keyed[size_t(i)] = Keyed{pixelParticles[i].position.z, i};
        });
    } else {
        // Here the index counts steps along the links, while SortByDepth uses it as an array
        // place, so the links have to run in array order.
        GenerationParticle* p = firstParticle;
        for (; count < keyed.size() && p; ++count, p = p->Next())
            keyed[count] = Keyed{p->position.z, SInt32(count)};
    }
    // Places no particle reaches keep no depth and sort as +0.
    for (size_t i = count; i < keyed.size(); ++i)
        keyed[i] = Keyed{0.0f, SInt32(i)};
    // Both directions run from far to near, so that nearer particles are painted over farther
    // ones.
    const bool farFirstDescending = camera.fUseMatrix;
    // A total order: a depth that is no number comes first, so it is drawn
    // first; equal depths keep the array's order.
    StableSortInBands(GetHost(), keyed, [farFirstDescending](const Keyed& a, const Keyed& b) {
        const float za = a.z, zb = b.z;
        const bool na = std::isnan(za), nb = std::isnan(zb);
        // A plain comparison would make NaN equal to every depth, which breaks the consistent
        // ordering a sort needs. Two NaNs count as equal here.
        if (na || nb)
            return na && !nb;
        return farFirstDescending ? za > zb : za < zb;
    });
    std::vector<SInt32> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].index;
    return order;
}

bool ParticleGenerator::GatherInBands(const std::vector<SInt32>& order) {
    Host* host = GetHost();
    const SInt32 n = SInt32(order.size());
    // A false return leaves the array and the order untouched, so SortByDepth can still fall back
    // on Permute.
    if (!host || !host->GetBankQueue() || n != particleCount || n <= 0)
        return false;
    // The calling thread's kept block, whose pages stay mapped frame after
    // frame.
    const KeptScratch room(size_t(n) * sizeof(PixelParticle));
    if (!room.Data())
        return false;
    PixelParticle* sorted = static_cast<PixelParticle*>(room.Data());
    // Every particle is taken once into its sorted place beside the array,
    // then the places are exchanged back.
    BandedRows(host, n, 0, [&](SInt32 i) {
        // The block is raw memory, so a particle is constructed in place before the exchange. The
        // order names each index once, so no two bands touch the same array element.
        new (&sorted[i]) PixelParticle;
        sorted[i].SwapWith(pixelParticles[order[size_t(i)]]);
    });
    // This pass may start only after the first has finished, since a place refilled early could
    // still be waiting to be taken. The exchange leaves the blank particle in the block, where it
    // is destroyed by hand.
    BandedRows(host, n, 0, [&](SInt32 i) {
        pixelParticles[i].SwapWith(sorted[i]);
        sorted[i].~PixelParticle();
    });
    return true;
}

void ParticleGenerator::SortByDepth() {
    std::vector<SInt32> order = DepthOrder();
    if (objectParticles && object3DMode != Object3DNone)
        Permute(objectParticles, order);
    else if (pixelParticles && !GatherInBands(order))
        Permute(pixelParticles, order);
}

void ParticleGenerator::DrawFloor(const PixWorld& target, const Vector3* corners) {
    DrawParticleFloorGrid(target, corners, &camera, &floorCenter, floorGridResolution, &floorColor,
                          false, !anyFallthruActive,
                          floorMove == FloorMovePivotPoint || floorMove == FloorMoveViewOffset);
}

bool ParticleGenerator::DrawParticles(const PixWorld& target, PixWorld* layer, float layerDepth,
                                      bool showFloor, bool showAttractors, EnginePixel markerColor,
                                      SInt32 frameCount, PixWorld* frameWorlds,
                                      ParticleCustomShapeType shapeType,
                                      ParticleShapeAnimationType animation, bool usesColour,
                                      float blur) {
    if (renderCancelled)
        return false;

    // The custom shape: failures here reach the caller.
    customShapeFrameCount = frameCount > 0 ? frameCount : 0;
    delete[] customShapeFrames;
    // Cleared before the check and the allocation, which may throw, so that the next call does not
    // delete the old frames twice.
    customShapeFrames = nullptr;
    // A count the memory would grant but not hold is refused as a failed
    // allocation would be.
    if (!ParticleBytesFit(customShapeFrameCount, sizeof(CustomShapeLevels)))
        throw std::bad_alloc();
    customShapeFrames = new CustomShapeLevels[size_t(customShapeFrameCount)];
    if (frameWorlds)
        for (SInt32 i = 0; i < customShapeFrameCount; ++i)
            if (frameWorlds[i].Valid())
                customShapeFrames[i].Build(frameWorlds[i], GetHost());
    customShapeUsesColor = usesColour;
    customShapeType = shapeType;
    shapeAnimation = animation;

    const bool ok = RunStage(*this, "675", [&] {
        if (object3DMode != Object3DNone) {
            objectScale = float(target.Valid() ? target.Width() / 640.0 : 0.0);
            for (SInt32 i = 0; i < particleCount && objectParticles; ++i)
                objectParticles[i].TransformToCamera();
        } else if (pixelParticles && particleCount > 0) {
            // Each particle turns on its own.
            BandedRows(GetHost(), particleCount, 0, [&](SInt32 i) {
                PixelParticle& p = pixelParticles[i];
                if (p.event && IsLineShape(p.event->shape))
                    p.FloorClipAndRotateLine();
                else
                    p.FloorClipAndRotate();
            });
        }
    });
    if (!ok)
        return false;

    float floorDepth = 0;
    Vector3 corners[4];
    if (showFloor && !RunStage(*this, "676", [&] {
            const float h = float(floorSize / 2.0);
            const float x = floorCenter.x, p = floorCenter.y, z = floorCenter.z;
            // With floorY 100 and a centre height of 20, the floor lies at 100 for FloorMoveNone,
            // at 100 up to float rounding for FloorMoveWithCenter, and at 120 for the other modes.
            float y = floorY + p;
            if (floorMove == FloorMoveNone)
                y = floorY;
            else if (floorMove == FloorMoveWithCenter)
                y = float(float(floorY - p) + p);
            const Vector3 world[4] = {
                {x - h, y, z - h}, {x + h, y, z - h}, {x - h, y, z + h}, {x + h, y, z + h}};
            for (int i = 0; i < 4; ++i)
                corners[i] = camera.Rotate(world[i]);
            // One mean depth stands for the whole floor, so a particle counts as entirely behind
            // or in front of it even where the floor is tilted.
            floorDepth =
                float((((0.0f + corners[0].z) + corners[1].z) + corners[2].z + corners[3].z) / 4.0);
        }))
        return false;

    if (!RunStage(*this, "677", [&] { SortByDepth(); }))
        return false;

    return RunStage(*this, "678", [&] {
        bool floorDrawn = !showFloor;
        // Only the existing event with the highest index shows its markers, and they are painted
        // first so that particles cover them.
        if (showAttractors && events) {
            for (SInt32 i = eventCount - 1; i >= 0; --i)
                if (events[i]) {
                    DrawAttPoints(target, *events[i], markerColor);
                    break;
                }
        }
        const bool layerValid = layer && layer->Valid();
        // The particles in front of the layer need an image of their own only
        // when there is a layer to put between them.
        std::unique_ptr<PixWorld> front;
        if (layerValid) {
            front.reset(new PixWorld(target.Box()));
            if (!front->Valid())
                throw std::bad_alloc();
            front->Fill(ShortRect(0, 0, front->Height(), front->Width()), EnginePixel::Transparent);
        }
        GenerationParticle* p = firstParticle;
        // True means the particles are dealt with, even if a band failed; the serial loop must
        // then not paint them again.
        if (floorDrawn && !layerValid && DrawParticlesInBands(target))
            p = nullptr;
        for (SInt32 i = 0; i < particleCount && p; ++i, p = p->Next()) {
            // A stop request ends only this loop; the blur, the layer and an outstanding floor
            // still follow.
            if (i % 64 == 0 && GetHost()->ProgressReport(0, 0))
                break;
            const float z = p->position.z;
            // The floor goes in just before the first particle with a greater depth. With a floor
            // depth of -50 and depths -200, -80 and -10 in that order, it is painted between the
            // last two.
            if (!floorDrawn && floorDepth < z) {
                DrawFloor(target, corners);
                floorDrawn = true;
            }
            PixWorld* into =
                layerValid && layerDepth < z ? front.get() : const_cast<PixWorld*>(&target);
            if (!p->Draw(into))
                break;
        }
        // A blur of 0.5 is passed on as 64. It runs before the layer is composited, so the layer
        // stays sharp, as does a floor painted later.
        if (double(blur) > 1e-17) {
            const SInt32 r = TruncToSInt32(double(blur) * 128.0);
            const unsigned char fields = GetFieldRendering() ? 1 : 0;
            BlurSomePixels(GetHost(), target, target, target, r, r, PcParms(), 0.0f, fields,
                           eBlurRGB, eAlphaWeighted, false, false);
            if (layerValid)
                BlurSomePixels(GetHost(), *front, *front, *front, r, r, PcParms(), 0.0f, fields,
                               eBlurRGB, eAlphaWeighted, false, false);
        }
        if (layerValid) {
            PixWorldCompositor compositor(GetHost());
            const ShortRect t = target.Box();
            const ShortRect l = layer->Box();
            // The layer is centred on the target: a layer 100 rows high in a target of rows 0 to
            // 480 gets dv = 240 - 50 = 190 and covers rows 190 to 290.
            const SInt16 row = SInt16(TruncToSInt32((t.top + t.bottom) / 2.0));
            const SInt16 column = SInt16(TruncToSInt32((t.left + t.right) / 2.0));
            const SInt16 dv = SInt16(row - (l.top + l.bottom) / 2);
            const SInt16 dh = SInt16(column - (l.left + l.right) / 2);
            const ShortRect placed(SInt16(l.top + dv), SInt16(l.left + dh), SInt16(l.bottom + dv),
                                   SInt16(l.right + dh));
            compositor.Composite(*layer, target, nullptr, l, placed, 256.0f, nullptr);
            compositor.Composite(*front, target, nullptr, t, t, 256.0f, nullptr);
            floorDrawn = !showFloor;
        }
        front.reset();
        // Also reached when no particle had a depth beyond the floor's or the loop stopped early.
        if (!floorDrawn)
            DrawFloor(target, corners);
    });
}

bool ParticleGenerator::DrawParticlesInBands(const PixWorld& target) {
    if (object3DMode != Object3DNone || !pixelParticles || particleCount <= 0 || !target.Valid())
        return false;
    Host* host = GetHost();
    if (!host || !host->GetBankQueue())
        return false;
    const SInt32 w = target.Width(), h = target.Height();
    // Each particle's rows, found once, so that a band passes over the
    // particles that miss it; without room for them every band tries each.
    struct Rows {
        SInt32 first, end;
    };
    std::unique_ptr<Rows[]> rows(ParticleBytesFit(particleCount, sizeof(Rows))
                                     ? new (std::nothrow) Rows[size_t(particleCount)]
                                     : nullptr);
    // The bands write nothing but false here, so their order does not matter. One particle that is
    // not round sends the whole set back to the serial loop, before a pixel has been painted.
    std::atomic<bool> roundOnly{true};
    BandedRows(host, particleCount, 0, [&](SInt32 i) {
        const PixelParticle& p = pixelParticles[i];
        if (!p.DrawsRoundOnly(w, h))
            roundOnly = false;
        else if (rows)
            p.RowsDrawn(&target, rows[i].first, rows[i].end);
    });
    if (!roundOnly)
        return false;
    // The loop's progress questions, asked in its order before its draws.
    SInt32 count = particleCount;
    // If the third question is answered with a stop, count becomes 128 and particles 0 to 127 are
    // painted, just as the serial loop would do.
    for (SInt32 i = 0; i < particleCount; i += 64)
        if (host->ProgressReport(0, 0)) {
            count = i;
            break;
        }
    // The particles crowd some rows more than others: the bands' edges share
    // the rows' weights evenly, each row weighing one and a particle as many
    // more on each of its rows as it has rows (a disc's width).
    const SInt32 bandCount = std::min<SInt32>(8 * CountProcessors(), LineGroup::kMaxSequences);
    // Edges start at the bottom row, so a band whose edge is not set below comes out empty and is
    // skipped.
    std::vector<SInt32> edges(size_t(bandCount) + 1, h);
    edges[0] = 0;
    if (rows) {
        // Holds the change of weight from row to row, so a particle costs two additions however
        // tall it is. Rows 10 up to 14 add 4 at row 10 and take 4 away at row 14. The extra entry
        // receives an end equal to h.
        std::vector<SInt64> change(size_t(h) + 1, 0);
        for (SInt32 i = 0; i < count; ++i) {
            const SInt32 first = rows[i].first, end = rows[i].end;
            if (first < end) {
                change[size_t(first)] += end - first;
                change[size_t(end)] -= end - first;
            }
        }
        SInt64 total = 0, weight = 0;
        for (SInt32 y = 0; y < h; ++y) {
            weight += change[size_t(y)];
            total += 1 + weight;
        }
        SInt64 sum = 0;
        weight = 0;
        SInt32 band = 1;
        for (SInt32 y = 0; y < h && band < bandCount; ++y) {
            weight += change[size_t(y)];
            sum += 1 + weight;
            // An edge falls after the row where the running sum reaches the band's share, compared
            // by multiplication to avoid rounding. Four rows of weight 1 in two bands give edge 2,
            // since 2 x 2 >= 4 x 1. A heavy row can pass several shares at once, which leaves
            // empty bands between.
            while (band < bandCount && sum * bandCount >= total * band)
                edges[size_t(band++)] = y + 1;
        }
    } else {
        for (SInt32 b = 1; b < bandCount; ++b)
            edges[size_t(b)] = SInt32(SInt64(h) * b / bandCount);
    }
    std::atomic<bool> failed{false};
    PixWorld* into = const_cast<PixWorld*>(&target);
    // One band a sequence of the group.
    HostBands bands(host, 0, bandCount * LineGroup::kMinSequenceLines, bandCount);
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32 band, SInt32, SInt32) {
        const SInt32 first = edges[size_t(band)], end = edges[size_t(band) + 1];
        if (first >= end)
            return;
        try {
            // Every band walks the particles in sorted order and is given only its own rows, so
            // overlaps come out as in the serial loop without locks between bands.
            for (SInt32 i = 0; i < count; ++i)
                if (!rows || (rows[i].first < end && rows[i].end > first))
                    pixelParticles[i].DrawRows(into, first, end);
        } catch (...) {
            failed = true;
        }
    });
    // The bands only raise a flag; the alert waits until they have finished and is shown once. The
    // result stays true, since false would make the caller paint everything again.
    if (failed) {
        PostStringAlert("672");
        renderCancelled = true;
    }
    return true;
}

void ParticleGenerator::DrawAttPoints(const PixWorld& target, GenerationEvent& event,
                                      EnginePixel&) {
    const SInt32 n = event.attractorCount;
    if (n <= 0 || !event.attractorPositions || !event.attractorRadii || !event.attractorStrengths ||
        !target.Valid())
        return;
    const SInt64 w = target.Width(), h = target.Height();
    for (SInt32 i = 0; i < n; ++i) {
        const Vector3 v = camera.ViewThruCamera(camera.Rotate(event.attractorPositions[i]), true);
        // The pairs run in opposite orders: strengths hold the inner value first, while radii hold
        // the outer one first.
        const float inner = event.attractorStrengths[2 * i];
        const float outer = event.attractorStrengths[2 * i + 1];
        const bool pushes = outer < 0 || inner < 0;
        const EnginePixel& base = pushes ? EnginePixel::Red : EnginePixel::Blue;
        const EnginePixel& tint = pushes ? EnginePixel::White : EnginePixel::Black;
        const EnginePixel o = MarkerColour(outer, float(frameWidth), base, tint);
        const EnginePixel c0 = MarkerColour(inner, float(frameWidth), base, tint);
        const SInt64 R = TruncToSInt32(double(v.z * event.attractorRadii[2 * i]));
        const SInt64 r = TruncToSInt32(double(v.z * event.attractorRadii[2 * i + 1]));
        const SInt64 cx = TruncToSInt32(v.x), cy = TruncToSInt32(v.y);
        const SInt64 R2 = R * R, r2 = r * r;
        const SInt64 x0 = std::max<SInt64>(cx - R, 0), x1 = std::min<SInt64>(cx + R, w);
        const SInt64 y0 = std::max<SInt64>(cy - R, 0), y1 = std::min<SInt64>(cy + R, h);
        for (SInt64 y = y0; y < y1; ++y) {
            const SInt64 dy2 = (y - cy) * (y - cy);
            if (dy2 >= R2)
                continue;
            EnginePixel* line = target.PixelPtr(SInt32(y), 0);
            for (SInt64 x = x0; x < x1; ++x) {
                const SInt64 dx2 = (x - cx) * (x - cx);
                if (dx2 >= R2)
                    continue;
                const SInt64 d2 = dx2 + dy2;
                // Only the open ring between the radii is painted. Passing this test also means R2
                // > r2, so the division below cannot be by zero.
                if (!(r2 < d2 && d2 < R2))
                    continue;
                // The blend follows the squared distance: with radii 10 and 0, a pixel 5 away has
                // 25/100, or k = 16384, a quarter of the way to the outer colour.
                const SInt64 k =
                    TruncToSInt32(std::fabs(double(d2 - r2) / double(float(R2 - r2))) * 65536.0);
                EnginePixel c;
                c.alpha = Between(c0.alpha, o.alpha, k);
                c.red = Between(c0.red, o.red, k);
                c.green = Between(c0.green, o.green, k);
                c.blue = Between(c0.blue, o.blue, k);
                CompositePixelOver(line[x], c);
            }
        }
    }
}

void ParticleGenerator::TwistSpinParticles(float angle, Vector3 center, float range,
                                           MeshTwistType type) {
    if (double(range) < 1e-17 || std::fabs(double(angle)) < 1e-17)
        return;
    if (type != MeshTwistBand && type != MeshTwistLinear)
        return;
    UInt32 visited = 0;
    for (GenerationParticle* p = firstParticle; p && visited < UInt32(particleCount);
         p = p->Next(), ++visited) {
        const float dy = p->position.y - center.y;
        float f;
        if (type == MeshTwistBand) {
            if (!(std::fabs(dy) < range))
                continue;
            // The full angle applies at the centre's height and fades to none at the range: with
            // range 100 and dy 75 the factor is the root of 0.25, so half the angle.
            f = float(std::sqrt(std::fabs(double(range) - std::fabs(double(dy))) / double(range)));
        } else {
            if (std::fabs(dy) < 1e-17)
                continue;
            // The factor keeps its sign and has no limit: with range 100, dy -50 turns half the
            // angle backwards and dy 200 turns twice the angle.
            f = dy / range;
        }
        const float theta = angle * f;
        const float s = float(std::sin(double(theta)));
        const float c = float(std::cos(double(theta)));
        // The turn is in the z-x plane with z passed as the first coordinate, so the result's x is
        // the new z. Heights stay as they were.
        const Vector2 turned =
            RotateAboutCentre(p->position.z, p->position.x, center.z, center.x, s, c);
        p->position.z = turned.x;
        p->position.x = turned.y;
    }
}

ZKT_END_NAMESPACE
