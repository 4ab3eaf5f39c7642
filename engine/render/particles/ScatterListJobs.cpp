/*
 * Carries out the passes over a particle list and prepares the map for them. Placing and start
 * motion draw from the shared random generator in a fixed sequence, so the number and order of
 * draws are part of the result. MoveScatterList then turns the frame time into a time for each
 * particle, using a brightness image or a start order that the ScatterMap methods build
 * beforehand. Those methods also size the drawing buffer, and ZSort() puts a depth list into
 * drawing order after the move.
 */
#include "ScatterListJobs.h"

#include "ParticleMemoryBudget.h"
#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "render/resampling/ScaledResample.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// Position e of the list from offset on, of the class the map holds.
Particle* ListAt(ScatterMap& map, SInt64 position) {
    // The index is applied to the derived array because element sizes differ from the base class;
    // adding to the returned pointer would not reach the next particle. The position is not range
    // checked.
    if (map.f3D)
        return map.fParticles3D ? &map.fParticles3D[size_t(position)] : nullptr;
    return map.fParticles ? &map.fParticles[size_t(position)] : nullptr;
}

float NotBelowZero(float t) {
    // Written so that a time that is no number also becomes 0.
    return t >= 0 ? t : 0.0f;
}

} // namespace

void ResetParticleList::Initialize(SInt32 startColumn, SInt32 startRow, SInt32 endColumn,
                                   SInt32 endRow, float cellWidth, float cellHeight, float jitter,
                                   Particle* first, ParticleMap* map) {
    fStartColumn = startColumn;
    fStartRow = startRow;
    fEndColumn = endColumn;
    fEndRow = endRow;
    fCellWidth = cellWidth;
    fCellHeight = cellHeight;
    fJitter = jitter;
    fFirstParticle = first;
    fMap = map;
}

// Cells are visited row by row and the list advances by one for each, so p has to be the particle
// of the band's first cell and the rest must follow in that order. Without jitter no random
// numbers are drawn.
void ResetParticleList::PlaceBand(Particle* p, bool grid) const {
    const float halfX = fCellWidth * fJitter / 2, halfY = fCellHeight * fJitter / 2;
    const float maxX = float(fEndColumn) * fCellWidth, maxY = float(fEndRow) * fCellHeight;
    for (SInt32 i = fStartRow; i < fEndRow; ++i)
        for (SInt32 j = fStartColumn; j < fEndColumn; ++j) {
            float y = std::trunc(float(i) * fCellHeight);
            float x = float(j) * fCellWidth;
            if (fJitter != 0 || std::isnan(fJitter)) {
                // The offset is centred on the cell's point: a cell width of 10 with jitter 1
                // gives -5 to 5. The draw for y comes before the one for x, and swapping them
                // would change the layout a seed produces.
                y += float(zkt_rand()) * (fCellHeight * fJitter) / 32767 - halfY;
                x += float(zkt_rand()) * (fCellWidth * fJitter) / 32767 - halfX;
                // The negated test also catches a value that is no number, which a NaN jitter
                // produces, and puts it at 0.
                if (!(y >= 0))
                    y = 0;
                if (!(x >= 0))
                    x = 0;
                y = std::min(y, maxY);
                x = std::min(x, maxX);
            }
            if (grid) {
                // The index uses the absolute row and column with the map's stride, computed in 64
                // bits, so a band writes only the points of its own cells.
                fMap->fGridPoints[size_t(SInt64(i) * fMap->fGridStride + j)] = Vector2(x, y);
                p->InitParticleGrid(j, i, fMap);
            } else {
                p->InitParticle(x, y, fMap);
            }
            p = p->Next();
        }
}

void ResetParticleList::Process() {
    if (!fFirstParticle || !fMap)
        return;
    const bool grid = fMap->fGridShaped && !fMap->fGridPoints.empty();
    PlaceBand(fFirstParticle, grid);
    // The other three sets are placed as plain particles even on a shaped grid, so the grid points
    // written by the first set stay as they are. They continue the same random sequence, so jitter
    // places them differently.
    if (fMap->fFourSets)
        for (SInt32 k = 1; k <= 3; ++k)
            PlaceBand(fFirstParticle->Part(k * fMap->fParticleCount), false);
}

void InitScatterList::Initialize(SInt32 first, SInt32 end, ScatterMap* map, SInt32 seed,
                                 PartDirection direction, PartDirection accelerationDirection) {
    fFirst = first;
    fEnd = end;
    fMap = map;
    fRandomSeed = seed;
    fDrawMode = ScatterDrawMode(map->fParticleSet);
    // This has to equal the number of draws that the velocity and acceleration setup takes per
    // particle, or a stretch that starts later gets other values than in one full pass. A depth
    // map with direction 0 and acceleration direction 0 needs 5 + 2 + 8 + 2 = 17.
    fDrawsPerParticle = 5 + (direction == 0 ? 2 : 0) + (direction == 1 ? 1 : 0) +
                        (map->f3D ? 8 : 0) + (accelerationDirection == 0 ? 2 : 0);
}

void InitScatterList::Process() {
    try {
        zkt_srand(unsigned(fRandomSeed));
        // With 17 draws per particle, a stretch starting at 100 discards 1700 numbers. The product
        // is taken in 64 bits because it can exceed 32 for long lists.
        const SInt64 skip = SInt64(fFirst) * fDrawsPerParticle;
        for (SInt64 i = 0; i < skip; ++i)
            zkt_rand();
        if (fMap->f3D) {
            if (!fMap->fParticles3D) {
                // The map keeps a code that tells which list was absent, 1000000 for depth and
                // 2000000 for flat, and the job reports the failure through fFailed.
                fMap->fErrorCode = 1000000;
                fFailed = true;
                return;
            }
            for (SInt32 i = fFirst; i < fEnd; ++i) {
                ScatterParticle3D& p = fMap->fParticles3D[size_t(i)];
                p.InitVelocity3D(fDrawMode);
                p.InitAcceleration();
            }
        } else {
            if (!fMap->fParticles) {
                fMap->fErrorCode = 2000000;
                fFailed = true;
                return;
            }
            for (SInt32 i = fFirst; i < fEnd; ++i) {
                ScatterParticle& p = fMap->fParticles[size_t(i)];
                p.InitVelocity();
                p.InitAcceleration();
            }
        }
    } catch (...) {
        fFailed = true;
    }
}

void MoveScatterList::Initialize(SInt32 first, SInt32 end, SInt32 listOffset, ScatterMap* map,
                                 PartOrientation orientation, float spread,
                                 const PixWorld* colorWorld, float time) {
    fFirst = first;
    fEnd = end;
    fListOffset = listOffset;
    fMap = map;
    fOrientation = orientation;
    fSpread = spread;
    fColorWorld = colorWorld;
    fTime = time;
    fOK = true;
}

void MoveScatterList::Process() {
    ScatterMap& map = *fMap;
    // Without a list there is nothing to move, and fOK stays true.
    if (!ListAt(map, 0))
        return;
    LineOrder lines(map.fLineOrder.get());
    auto at = [&](SInt64 e) { return ListAt(map, fListOffset + e); };
    const bool brightness = fColorWorld && fColorWorld->Valid() && fColorWorld->Width() > 0 &&
                            fColorWorld->Height() > 0;
    if (brightness) {
#if ZKT_IS_16BIT
        const float scale = fSpread / 8421376.0f;
#else
        // The divisor is the largest sum of luminance and random part, so the delay stays within 0
        // to fSpread. For 8 bits a white pixel gives 255 * 256 = 65280, and 255 more makes 65535.
        const float scale = fSpread / 65535.0f;
#endif
        // Seeding with the particle count repeats the same sequence at each call, so a list
        // position gets the same random part in every frame.
        zkt_srand(unsigned(map.fParticleCount));
        const SInt32 lastX = fColorWorld->Width() - 1, lastY = fColorWorld->Height() - 1;
        for (SInt32 e = fFirst; e < fEnd; ++e) {
            Particle* p = at(e);
            // Particles on the grid's far edge lie past the last column or row.
            const SInt32 x = std::clamp(TruncToSInt32(p->GetOldX()), 0, lastX);
            const SInt32 y = std::clamp(TruncToSInt32(p->GetOldY()), 0, lastY);
            const EnginePixel px = fColorWorld->Pixel(y, x);
            const float lum =
                float((SInt32(px.red) + SInt32(px.green) + SInt32(px.blue)) * 256) / 3.0f;
            const SInt32 draw = zkt_rand();
            float r;
#if ZKT_IS_16BIT
            r = map.f3D ? float(draw * 32768.0 / 32767.0) : float(draw);
#else
            r = map.f3D ? float(draw * 255.0 / 32767.0) : float((draw * 255) >> 15);
#endif
            // Brighter pixels start later. In 8 bits with a spread of 1000, white with a random
            // part of 127 is delayed by 65407 * 1000 / 65535, about 998; at time 400 the particle
            // therefore still gets time 0.
            p->Move(NotBelowZero(fTime - (r + lum) * scale));
        }
        // A usable brightness image takes precedence, and the start order is not looked at.
        return;
    }
    auto allAtOnce = [&] {
        for (SInt32 e = fFirst; e < fEnd; ++e)
            at(e)->Move(fTime);
    };
    // A spread of 1000 over 500 particles gives a step of 2, so the particle at place 250 starts
    // 500 late.
    const float step = fSpread / float(map.fParticleCount);
    // The k-th particle of an order starts k steps late.
    auto inOrder = [&](auto& order, bool limit) {
        SInt32 e = order.GetElement(fFirst);
        SInt32 k = fFirst;
        while (e > -1 && k < fEnd) {
            const float t = fTime - float(k) * step;
            // Entries outside the particle count are skipped but still take a place, so the delays
            // of later entries do not shift. The count is that of one set; at() adds the set's
            // offset.
            if (e < map.fParticleCount)
                at(e)->Move(limit ? NotBelowZero(t) : t);
            e = order.Next();
            ++k;
        }
    };
    // Order 2 passes negative times on to Move(), while 1 and 3 hold them at 0. If an order could
    // not be built, the particles all start together.
    switch (SInt32(fOrientation)) {
    case 1:
    case 2:
        if (!lines.Valid())
            return allAtOnce();
        return inOrder(lines, fOrientation == 1);
    case 3: {
        RandomOrder shuffled(map.fRandomOrder.get());
        if (!shuffled.Valid())
            return allAtOnce();
        return inOrder(shuffled, true);
    }
    default:
        return allAtOnce();
    }
}

void ScatterMap::SetFrameOffset(SInt32 destinationWidth, SInt32 destinationHeight,
                                SInt32 sourceWidth, SInt32 sourceHeight) {
    // The halves are cut towards zero: 101 against 200 gives -99 / 2 = -49.
    SetOffset((destinationWidth - sourceWidth) / 2, (destinationHeight - sourceHeight) / 2);
}

void ScatterMap::SetAgeCurve(float ageCurve) {
    // The sign picks the curve and the magnitude becomes its weight in GetActiveAge(). A value of
    // -0.5 selects curve 2 at half weight, which turns age 5000 into 0.5 * 5000 + 0.5 * 2500 =
    // 3750.
    if (ageCurve > 1e-17f) {
        fAgeCurve = 1;
        fAgeCurveWeight = ageCurve;
    } else if (ageCurve < -1e-17f) {
        fAgeCurve = 2;
        fAgeCurveWeight = -ageCurve;
    } else {
        fAgeCurve = 0;
        fAgeCurveWeight = 0;
    }
}

void ScatterMap::MakeLineOrder(PartOrientation orientation, float orderAngle) {
    if (orientation != 1 && orientation != 2)
        return;
    // The old order is dropped first, because it belongs to an earlier angle. If the new one
    // fails, the pointer stays null and MoveScatterList falls back to moving all particles at
    // once.
    fLineOrder.reset();
    auto order = std::make_unique<LineOrder>(fColumns, fRows, orderAngle);
    if (order->Valid())
        fLineOrder = std::move(order);
    else
        PostMemoryAlert();
}

void ScatterMap::MakeRandomOrder(bool reverseOrder) {
    // An existing order is kept, so frames share one shuffle. The reverse flag therefore counts
    // only in the call that builds it.
    if (fRandomOrder)
        return;
    auto order = std::make_unique<RandomOrder>(fRows, fColumns, fInitSeed, 0, 0);
    if (!order->Valid()) {
        PostMemoryAlert();
        return;
    }
    if (reverseOrder)
        order->ReverseOrder();
    fRandomOrder = std::move(order);
}

bool ScatterMap::BrightnessImage(PixWorld* colorWorld, SInt32 width, SInt32 height,
                                 PixWorld& working, const PixWorld*& result) {
    // A null result with a true return means there is no usable image, and callers go on with the
    // start order. Otherwise the result points at colorWorld or at working, so both must live
    // until the move is done.
    result = nullptr;
    if (!colorWorld || !colorWorld->Valid() || colorWorld->Width() <= 0 ||
        colorWorld->Height() <= 0)
        return true;
    if (colorWorld->Width() == width && colorWorld->Height() == height) {
        result = colorWorld;
        return true;
    }
    // The working copy counts against the particle budget like the lists.
    if (width > 0 && height > 0 && ParticleBytesFit(SInt64(width) * height, sizeof(EnginePixel)))
        working.Size(ShortRect(SInt16(width), SInt16(height)));
    // Checking the size itself covers a refused budget, a failed allocation and dimensions that
    // the cast to SInt16 changed.
    if (!working.Valid() || working.Width() != width || working.Height() != height) {
        PostMemoryAlert();
        return false;
    }
    ScaledResample scale(GetHost(), *colorWorld, working, 0, 0, float(width), float(height), 0, 0,
                         float(colorWorld->Width()), float(colorWorld->Height()), false, false);
    if (scale.Valid())
        scale.ResampleInside();
    result = &working;
    return true;
}

void ScatterMap::SizeParticleBuffer(SInt32 sourceWidth, SInt32 sourceHeight) {
    // The largest particle sets the size: width 10 with a variation of 0.5 gives 15, plus a margin
    // of 1 makes 16, or 17 with an alpha map. The sum is limited in 64 bits so that the margin
    // cannot wrap.
    fMaxWidth = (fSizeVariation + 1.0f) * fParticleWidth;
    fMaxHeight = (fSizeVariation + 1.0f) * fParticleHeight;
    const SInt32 margin = fAlphaMap.Valid() ? 2 : 1;
    fBufferWidth =
        std::max(2, SInt32(std::min<SInt64>(SInt64(TruncToSInt32(fMaxWidth)) + margin, INT32_MAX)));
    fBufferHeight = std::max(
        2, SInt32(std::min<SInt64>(SInt64(TruncToSInt32(fMaxHeight)) + margin, INT32_MAX)));
    if (fAlphaMap.Valid() && fAlphaMap.fCutMode != 0 && GetQuality() == 2) {
        const PixWorld* shape = fAlphaMap.FirstShape();
        // The buffer grows to the shape only if it is smaller in both directions; otherwise both
        // sizes stay.
        if (shape && fBufferWidth < shape->Width() && fBufferHeight < shape->Height()) {
            fBufferWidth = shape->Width();
            fBufferHeight = shape->Height();
            fMaxWidth = float(fBufferWidth);
            fMaxHeight = float(fBufferHeight);
        }
    }
    // This comes last because a shaped grid replaces the sizes found above with those of the
    // source.
    if (fGridShaped) {
        fBufferWidth = std::max(1, sourceWidth);
        fBufferHeight = std::max(1, sourceHeight);
        fMaxWidth = float(fBufferWidth);
        fMaxHeight = float(fBufferHeight);
    }
    fBufferArea = SInt64(fBufferWidth) * fBufferHeight;
}

// Does the preparation of DrawParticles without drawing. Only the first set is moved and no sort
// follows, so this call leaves the list order alone.
bool ScatterMap::MoveParticles(float time, ShortRect source, ShortRect destination,
                               PartOrientation orientation, float orderAngle, float spread,
                               PixWorld* colorWorld, bool reverseOrder, float ageCurve) {
    if (fFailures > 0)
        return false;
    bool result = true;
    // 256 is full opacity, and it must be set before SetDestPoly(), which refuses a map with
    // nothing visible.
    fBaseOpacity = 256;
    SetFrameOffset(destination.Width(), destination.Height(), source.Width(), source.Height());
    if (!SetDestPoly(destination))
        return false;
    fEdgeCorrection = false;
    SetAgeCurve(ageCurve);
    if (fParticleScale < 1e-17f)
        return false;
    MakeLineOrder(orientation, orderAngle);
    PixWorld working;
    const PixWorld* brightness = nullptr;
    if (!BrightnessImage(colorWorld, source.Width(), source.Height(), working, brightness))
        return false;
    SizeParticleBuffer(source.Width(), source.Height());
    if (orientation == 3)
        MakeRandomOrder(reverseOrder);
    fHidePastCenter = false;
    try {
        MoveScatterList job;
        job.Initialize(0, fParticleCount, 0, this, orientation, spread, brightness, time);
        job.Process();
        if (!job.fOK) {
            PostMemoryAlert();
            result = false;
        }
    } catch (...) {
        PostMemoryAlert();
        result = false;
    }
    return result;
}

namespace {

// A key that is no number ties with every other; sorting needs an order,
// so it goes after all numbers.
bool DepthBefore(float a, float b, bool& tie) {
    // Numbers sort downwards, so 5 goes before 3 and 3 before a NaN; two NaNs tie and pass the
    // choice to the next key.
    const bool na = std::isnan(a), nb = std::isnan(b);
    tie = (na && nb) || (!na && !nb && a == b);
    if (na || nb)
        return nb && !na;
    return a > b;
}

bool DrawnBefore(const ScatterParticle3D& a, const ScatterParticle3D& b) {
    bool tie;
    bool before = DepthBefore(a.fZ, b.fZ, tie);
    if (!tie)
        return before;
    before = DepthBefore(a.GetOldY(), b.GetOldY(), tie);
    if (!tie)
        return before;
    return DepthBefore(a.GetOldX(), b.GetOldX(), tie);
}

int Sign(float d) {
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

} // namespace

int CompareScatterDepth(const void* a, const void* b) {
    const auto& p = *static_cast<const ScatterParticle3D*>(a);
    const auto& q = *static_cast<const ScatterParticle3D*>(b);
    // Gives the same downward order as DrawnBefore for plain numbers. A NaN difference counts as a
    // tie here, which is not a consistent order and would break std::sort, so ZSort() uses
    // DrawnBefore.
    if (const int s = Sign(q.fZ - p.fZ))
        return s;
    if (const int s = Sign(q.GetOldY() - p.GetOldY()))
        return s;
    return Sign(q.GetOldX() - p.GetOldX());
}

bool ScatterMap::ZSort() {
    if (!f3D || !fParticles3D)
        return true;
    // The sets are sorted together, so afterwards a list position no longer tells which set or
    // grid cell a particle came from.
    const SInt64 n = SInt64(fParticleCount) * (fFourSets ? 4 : 1);
    // The particles are objects with a virtual table, so they are sorted
    // by assignment rather than by moving their bytes.
    std::sort(fParticles3D.get(), fParticles3D.get() + n, DrawnBefore);
    return true;
}

ZKT_END_NAMESPACE
