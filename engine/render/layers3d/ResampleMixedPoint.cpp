/*
 * Works out the colour of one output pixel that several layers of a 3D scene share. Begin starts a
 * pixel, the Add methods give each covering layer a slot with its four corner depths, and Resolve
 * then works on those slots. It shades each slot once, lets the slots shadow each other, maps the
 * sub-sample points to world space and blends the sub-samples in depth order. The tables are sized
 * once in the constructor and reused from pixel to pixel, so each stage relies on earlier ones
 * having refreshed the entries it reads.
 */
#include "ResampleMixedPoint.h"

#include "LayersProcessedList.h"
#include "MultiPlane.h"
#include "MultiPlaneLayer.h"
#include "ZSpaceLayer.h"
#include "ZSpaceResampleBuffers.h"
#include "ThreeDLight.h"
#include "ZSpaceResampleTask.h"
#include "ZSpaceSphereLayer.h"
#include "foundation/ChannelMath.h"
#include "image/PixelOver.h"
#include "render/compositing/LayeredComposite.h"
#include "render/resampling/BaseResample.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kFull = kEngineChannelMax;

// The union of two alphas or shadow amounts: 1 - (1 - u)(1 - v).
UInt32 UnionOf(UInt32 u, UInt32 v) {
    if (ZKT_IS_16BIT)
        return kFull - UInt32((UInt64(kFull - u) * (kFull - v)) / kFull);
    // The multiplication by 32897 and the shift by 23 give the whole part of the product divided
    // by 255, and even 255 * 255 * 32897 fits in 32 bits. With u = v = 128 the product is 127 *
    // 127 = 16129, the quotient 63 and the union 192.
    return 255 - (((255 - u) * ((255 - v) * 32897u)) >> 23);
}

// A colour's alpha as the byte the shadow code reads.
UInt8 AlphaByte(UInt32 alpha) {
    // Adding half of kFull rounds to the nearest byte, so full alpha gives exactly 255. An 8-bit
    // alpha passes through unchanged.
    return UInt8(ZKT_IS_16BIT ? (alpha * 255 + kFull / 2) / kFull : alpha);
}

} // namespace

UInt32 ResampleMixedPoint::ShadowUnion(UInt32 u, UInt32 v) {
    // A value above 255 would make the unsigned subtractions below wrap round, so both are limited
    // first.
    u = std::min<UInt32>(u, 255);
    v = std::min<UInt32>(v, 255);
    return 255 - (((255 - u) * ((255 - v) * 32897u)) >> 23);
}

// Kinds 1 and 2 read the same two values with the sides swapped; kind 3 adds two values for the
// chosen side. For kind 3 with front set, s4 = 200 and s1 = 100 give 300, which counts as 255 in
// the union. Any other kind leaves u as it is.
UInt32 ResampleMixedPoint::PairShadow(UInt32 kind, UInt32 u, bool front, UInt32 s1, UInt32 s2,
                                      UInt32 s3, UInt32 s4) {
    switch (kind) {
    case 1:
        return ShadowUnion(u, front ? s1 : s2);
    case 2:
        return ShadowUnion(u, front ? s2 : s1);
    case 3:
        return ShadowUnion(u, std::min<UInt32>(255, front ? s4 + s1 : s3 + s2));
    default:
        return u;
    }
}

// Sizes the tables for the case in which each layer of the scene covers the pixel, so slots and
// pair indices stay in range. At least two sub-samples a side are required because the ramp
// divides by fN - 1.
ResampleMixedPoint::ResampleMixedPoint(MultiPlane& scene, ZSpaceResampleTask& task)
    : fScene(&scene), fTask(&task), fLayerCount(std::max<SInt32>(scene.GetLayerCount(), 0)),
      fN(std::max<SInt32>(scene.GetZSubSampleCount(), 2)),
      fExponent(std::max<SInt32>(scene.GetZSubSample(), 1)),
      fCoincidentMode(scene.GetCoincidentShapeFlag()) {
    const size_t n = size_t(fLayerCount);
    fCovering.resize(n);
    fOutside.reserve(n);
    fColours.resize(n);
    fCornerDepths.resize(4 * n);
    fInSet.resize(n);
    fUsed.resize(n);
    // The table has entries only in this mode, so readers must test fCoincidentMode before
    // indexing it.
    if (fCoincidentMode)
        fCoincidence.resize(n * n);
    fFragments.resize(n);
    fRamp.resize(size_t(fN));
    fSecond.resize(n);
    fShadowByte.resize(n);
    fLevels.resize(n * kLights);
    fShadowMode.resize(n);
    for (auto* v : {&fKind, &fSoft, &fS1, &fS2, &fS3, &fS4})
        v->resize(n * n);
    fNear.resize(n * kLights * n);
    fFar.resize(n * kLights * n);
    fPoints.resize(n * size_t(fN) * size_t(fN));
    fHasPoints.resize(n);
    const ZSpaceShadowData* shadow = scene.GetShadowData();
    fSoftSceneShadow = scene.HasShadows() && shadow != nullptr && shadow->softness != 0;
    // The ramp includes both edges of the pixel: with fN = 5 it holds 0, 0.25, 0.5, 0.75 and 1.
    for (SInt32 i = 0; i < fN; ++i)
        fRamp[size_t(i)] = float(i) / float(fN - 1);
}

// Starts a new pixel by emptying the slots and the outside list. The marks in fInSet are not
// touched here; AddFirstCornerLayer clears them, so it has to run before AddCornerLayer tests
// them.
void ResampleMixedPoint::Begin(SInt32 line, SInt32 column) {
    fCount = 0;
    fOutside.clear();
    fLine = line;
    fColumn = column;
    std::fill(std::begin(fDepthLimit), std::end(fDepthLimit), kNoLimit);
}

void ResampleMixedPoint::AddFirstCornerLayer(ZSpaceLayer* layer) {
    if (layer == nullptr)
        return;
    std::fill(fInSet.begin(), fInSet.end(), UInt8(0));
    ZSpaceResampleLayerBuffer& buffer = fTask->GetLayerBuffer(layer->fLayerIndex);
    // Coverage at the pixel decides between a slot and the outside list. Layers in the outside
    // list are remembered for Contains but are neither shaded nor given a depth.
    if (buffer.coverage[fColumn] != 0)
        AddLayer(layer, buffer);
    else
        fOutside.assign(1, layer);
}

bool ResampleMixedPoint::AddCornerLayer(ZSpaceLayer* layer) {
    if (layer == nullptr)
        return false;
    ZSpaceResampleLayerBuffer& buffer = fTask->GetLayerBuffer(layer->fLayerIndex);
    if (buffer.coverage[fColumn] != 0) {
        // AddLayer does not look for duplicates, so this test is what keeps a layer that appears
        // at several corners from taking two slots and being blended twice.
        if (fInSet[size_t(layer->fLayerIndex)] != 0)
            return false;
        AddLayer(layer, buffer);
        return true;
    }
    if (std::find(fOutside.begin(), fOutside.end(), layer) == fOutside.end())
        fOutside.push_back(layer);
    return false;
}

void ResampleMixedPoint::AddLayer(ZSpaceLayer* layer, ZSpaceResampleLayerBuffer& buffer) {
    if (fCount >= fLayerCount)
        return;
    const float depths[4] = {
        layer->CornerDepth(true, fColumn, buffer), layer->CornerDepth(true, fColumn + 1, buffer),
        layer->CornerDepth(false, fColumn, buffer), layer->CornerDepth(false, fColumn + 1, buffer)};
    for (int c = 0; c < 4; ++c) {
        // A smaller depth is nearer, so the limit at each corner ends up as the depth of the
        // farthest covering layer there. Starting from kNoLimit, the first layer sets all four.
        fDepthLimit[c] = std::max(fDepthLimit[c], depths[c]);
        fCornerDepths[4 * size_t(fCount) + size_t(c)] = depths[c];
    }
    fCovering[size_t(fCount)] = layer;
    fInSet[size_t(layer->fLayerIndex)] = 1;
    ++fCount;
}

bool ResampleMixedPoint::Contains(const ZSpaceLayer* layer) const {
    if (layer == nullptr)
        return false;
    // The mark gives a cheap answer for most layers, and the search then confirms that this very
    // object holds a slot.
    if (fInSet[size_t(layer->fLayerIndex)] != 0 &&
        std::find(fCovering.begin(), fCovering.begin() + fCount, layer) !=
            fCovering.begin() + fCount)
        return true;
    return std::find(fOutside.begin(), fOutside.end(), layer) != fOutside.end();
}

bool ResampleMixedPoint::IsCoincidentWithMember(const ZSpaceLayer* layer) const {
    if (layer == nullptr || !layer->fCoincident)
        return false;
    // Compares only with layers that hold a slot; layers in the outside list do not count.
    for (SInt32 s = 0; s < fCount; ++s)
        if (layer->fCoincident[size_t(fCovering[size_t(s)]->fLayerIndex)] != 0)
            return true;
    return false;
}

// Tells whether one layer can stand for the whole pixel: either it is the only one covering, or
// all the others are coincident with the first slot's layer. In the second case the lowest layer
// index is chosen. On false, out is left untouched.
bool ResampleMixedPoint::GetSingleLayer(ZSpaceLayer*& out) const {
    if (fCount == 1) {
        out = fCovering[0];
        return true;
    }
    if (!fCoincidentMode || fCount == 0)
        return false;
    const ZSpaceLayer* first = fCovering[0];
    if (!first->fCoincident)
        return false;
    ZSpaceLayer* lowest = fCovering[0];
    for (SInt32 s = 1; s < fCount; ++s) {
        ZSpaceLayer* other = fCovering[size_t(s)];
        if (first->fCoincident[size_t(other->fLayerIndex)] == 0)
            return false;
        if (other->fLayerIndex < lowest->fLayerIndex)
            lowest = other;
    }
    out = lowest;
    return true;
}

bool ResampleMixedPoint::HasCompositeModes() const {
    for (SInt32 s = 0; s < fCount; ++s)
        if (fCovering[size_t(s)]->GetBlendCompositor() != nullptr)
            return true;
    return false;
}

void ResampleMixedPoint::MarkProcessed(LayersProcessedList& processed) const {
    for (SInt32 s = 0; s < fCount; ++s)
        processed.Add(fCovering[size_t(s)]);
}

float ResampleMixedPoint::DepthAt(SInt32 slot, SInt32 row, SInt32 column) const {
    // The first ramp index runs from the left to the right corners, the
    // second from the top to the bottom row.
    const float tj = fRamp[size_t(column)], tk = fRamp[size_t(row)];
    const float* d = &fCornerDepths[4 * size_t(slot)];
    // Bilinear interpolation, whose four weights add up to 1: corner depths 10, 20, 30 and 40 at
    // tj = tk = 0.5 give 25.
    return (1 - tj) * (1 - tk) * d[0] + tj * (1 - tk) * d[1] + (1 - tj) * tk * d[2] +
           tj * tk * d[3];
}

// Scans the slots for the smallest depth. With skipUsed set, repeated calls peel the slots from
// front to back, provided the caller clears fUsed first and marks each slot it is given.
SInt32 ResampleMixedPoint::NearestSlot(SInt32 row, SInt32 column, bool skipUsed) const {
    SInt32 best = -1;
    float bestDepth = 0;
    for (SInt32 i = 0; i < fCount; ++i) {
        if (skipUsed && fUsed[size_t(i)] != 0)
            continue;
        const float d = DepthAt(i, row, column);
        if (best < 0) {
            best = i;
            bestDepth = d;
            continue;
        }
        // A slot in the plane of one with a lower index never takes its place.
        if (fCoincidentMode && fCoincidence[size_t(i) * size_t(fLayerCount) + size_t(best)] != 0)
            continue;
        // The comparison is strict, so at equal depth the slot that was added earlier stays in
        // front.
        if (d < bestDepth) {
            best = i;
            bestDepth = d;
        }
    }
    return best;
}

void ResampleMixedPoint::SetShaded(SInt32 slot, const EnginePixel& colour,
                                   const EnginePixel& unlit) {
    fColours[size_t(slot)] = colour;
    fSecond[size_t(slot)] = unlit;
}

// Needs the colours of all slots, since a caster's alpha sets the strength of its shadow, and
// fShadowMode, so Resolve calls it after the shading loop. Transparent receivers are skipped and
// keep old table entries, which SubsampleColour does not reach because it returns early for them.
void ResampleMixedPoint::MutualShadows() {
    for (SInt32 s = 0; s < fCount; ++s) {
        if (fColours[size_t(s)].alpha == 0)
            continue;
        ZSpaceLayer* layer = fCovering[size_t(s)];
        ZSpaceResampleLayerBuffer& buffer = fTask->GetLayerBuffer(layer->fLayerIndex);
        if (layer->fReceivesSceneShadow) {
            for (SInt32 j = 0; j < fCount; ++j) {
                const size_t at = PairAt(s, j);
                // Clearing comes before the test for the slot itself, so a slot's entry against
                // itself has kind 0. Kinds other than 3 fill only the first two values and leave
                // the last two at zero.
                fS1[at] = fS2[at] = fS3[at] = fS4[at] = 0;
                fKind[at] = fSoft[at] = 0;
                if (j == s)
                    continue;
                ZSpaceLayer* caster = fCovering[size_t(j)];
                const SInt32 index = caster->fLayerIndex;
                const UInt8 kind = layer->fShadowKind ? layer->fShadowKind[size_t(index)] : 0;
                const UInt8 alpha = AlphaByte(fColours[size_t(j)].alpha);
                if (kind == 3)
                    layer->CastShadowByLayer(caster, fLine, fColumn, alpha, &fS1[at], &fS2[at],
                                             &fS3[at], &fS4[at], buffer);
                else if (kind != 0)
                    layer->CastShadowByIndex(index, fLine, fColumn, alpha, &fS1[at], &fS2[at],
                                             buffer);
                fKind[at] = kind;
                // Only a flat caster on a flat receiver in soft mode takes the soft path; the
                // other pairs are tested point by point in ShadowAt.
                if (kind != 0)
                    fSoft[at] = fShadowMode[size_t(s)] == 2 &&
                                layer->fLayerKind == ZSpaceLayer::kFlatLayer &&
                                caster->fLayerKind == ZSpaceLayer::kFlatLayer;
            }
        }
        if (!layer->fReceivesLightShadows)
            continue;
        for (SInt32 li = 0; li < std::min<SInt32>(layer->fLightCount, SInt32(kLights)); ++li) {
            const ThreeDLight* light = layer->fLights[li];
            if (light == nullptr)
                continue;
            for (SInt32 c = 0; c < light->GetCastShadowCount(); ++c) {
                const ZSpaceLayer* caster = light->GetCastShadow(c)->GetCaster();
                if (caster == nullptr || fInSet[size_t(caster->fLayerIndex)] == 0)
                    continue;
                // These entries are indexed by the caster's layer index, not by its slot. Only
                // casters in the set are refreshed, and LevelAt applies the same membership test
                // before it reads one.
                const size_t at = CasterAt(s, li, caster->fLayerIndex);
                fNear[at] = fFar[at] = 0;
                light->CastShadowLine(c, fLine, fColumn, &fNear[at], &fFar[at], &buffer);
            }
        }
    }
}

void ResampleMixedPoint::FillSubsamplePoints() {
    // The sub-samples of the depth ramps: row j at line + j / (N - 1),
    // column k at column + k / (N - 1).
    for (SInt32 s = 0; s < fCount; ++s) {
        ZSpaceLayer* layer = fCovering[size_t(s)];
        // Mapping N x N points is worth doing only for a visible slot that has shadows or lights
        // to evaluate per point. For the others SubsampleColour returns the single pixel colour.
        const bool needed =
            fColours[size_t(s)].alpha != 0 && (layer->fShadowed || fShadowMode[size_t(s)] != 0);
        fHasPoints[size_t(s)] = needed ? 1 : 0;
        if (!needed)
            continue;
        Vector3* points = &fPoints[size_t(s) * size_t(fN) * size_t(fN)];
        for (SInt32 j = 0; j < fN; ++j)
            for (SInt32 k = 0; k < fN; ++k)
                layer->MapToWorld(points[size_t(j) * size_t(fN) + size_t(k)],
                                  float(fLine) + fRamp[size_t(j)],
                                  float(fColumn) + fRamp[size_t(k)]);
    }
}

// Starts from the shadow byte left by the layer's own shading and unites it with the shadow of
// each other slot that has a pair kind.
UInt32 ResampleMixedPoint::ShadowAt(SInt32 s, SInt32 j, SInt32 k, bool nearest) const {
    const ZSpaceLayer* layer = fCovering[size_t(s)];
    const Vector3& p = fPoints[(size_t(s) * size_t(fN) + size_t(j)) * size_t(fN) + size_t(k)];
    UInt32 u = fShadowByte[size_t(s)];
    for (SInt32 i = 0; i < fCount; ++i) {
        const size_t at = PairAt(s, i);
        if (i == s || fKind[at] == 0)
            continue;
        if (fSoft[at] != 0) {
            // The front side applies when the receiver lies before the caster: either it is the
            // nearest slot, or the caster has not been peeled yet. The test of nearest must come
            // first, because fUsed still holds marks of an earlier sub-sample when the nearest
            // slot is coloured.
            u = PairShadow(fKind[at], u, nearest || fUsed[size_t(i)] == 0, fS1[at], fS2[at],
                           fS3[at], fS4[at]);
            continue;
        }
        const ZSpaceLayer* caster = fCovering[size_t(i)];
        // On this hard path spheres and casters without a second value add nothing; a flat caster
        // counts only if its shadow record covers this exact point.
        if (caster->fLayerKind != ZSpaceLayer::kFlatLayer || fS2[at] == 0)
            continue;
        const CastShadow* record = layer->SceneCastShadow(caster->fLayerIndex);
        if (record != nullptr && record->IsPointShadowed(p))
            u = ShadowUnion(u, fS2[at]);
    }
    return u;
}

// Gives the light's level at one sub-sample. Shadows of flat casters within the pixel are united
// into one amount before the light attenuates its level, so two amounts of 128 act as 192 rather
// than as a sum of 256.
UInt32 ResampleMixedPoint::LevelAt(SInt32 s, SInt32 li, SInt32 j, SInt32 k) const {
    const ZSpaceLayer* layer = fCovering[size_t(s)];
    const ThreeDLight* light = layer->fLights[li];
    const UInt32 level = fLevels[size_t(s) * kLights + size_t(li)];
    if (light == nullptr || !layer->fReceivesLightShadows)
        return level;
    const Vector3& p = fPoints[(size_t(s) * size_t(fN) + size_t(j)) * size_t(fN) + size_t(k)];
    UInt32 u = 0;
    for (SInt32 c = 0; c < light->GetCastShadowCount(); ++c) {
        const CastShadow* shadow = light->GetCastShadow(c);
        const ZSpaceLayer* caster = shadow->GetCaster();
        if (caster == nullptr || fInSet[size_t(caster->fLayerIndex)] == 0 ||
            caster->fLayerKind != ZSpaceLayer::kFlatLayer)
            continue;
        const UInt8 far = fFar[CasterAt(s, li, caster->fLayerIndex)];
        if (far != 0 && shadow->IsPointShadowed(p))
            u = ShadowUnion(u, far);
    }
    return u == 0 ? level : light->AttenuateLevel(u, level);
}

// Applies the scene shadow first and the lights after it. Each light takes the previous light's
// result as its input, while the unlit colour stays the same for all of them.
EnginePixel ResampleMixedPoint::SubsampleColour(SInt32 s, SInt32 j, SInt32 k, bool nearest) {
    EnginePixel colour = fColours[size_t(s)];
    if (colour.alpha == 0 || fHasPoints[size_t(s)] == 0)
        return colour;
    const ZSpaceLayer* layer = fCovering[size_t(s)];
    if (fShadowMode[size_t(s)] != 0) {
        // The shadow amount is a byte, so in 16-bit mode it is scaled to the channel range; 255
        // becomes exactly kFull.
        if (const UInt32 u = ShadowAt(s, j, k, nearest); u != 0)
            fScene->ApplyShadow(&colour, ZKT_IS_16BIT ? (u * kFull + 127) / 255 : u);
    }
    // Layers without this flag were fully shaded by ShadeLayer, so the light loop below must not
    // run on them.
    if (!layer->fShadowed)
        return colour;
    const EnginePixel& unlit = fSecond[size_t(s)];
    for (SInt32 li = 0; li < std::min<SInt32>(layer->fLightCount, SInt32(kLights)); ++li) {
        const ThreeDLight* light = layer->fLights[li];
        if (light == nullptr || light->GetLightApply() == nullptr)
            continue;
        EnginePixel lit;
        light->GetLightApply()->ApplyLight(lit, colour, unlit, LevelAt(s, li, j, k));
        colour = lit;
    }
    return colour;
}

// Shades a slot whose layer is not shadowed. A zero mask leaves it transparent; a sphere does its
// own shading, while a flat layer is sampled first and then lit only if the sample has any alpha.
void ResampleMixedPoint::ShadeLayer(SInt32 slot, EnginePixel& out) {
    ZSpaceLayer* layer = fCovering[size_t(slot)];
    const SInt32 index = layer->fLayerIndex;
    ZSpaceResampleLayerBuffer& buffer = fTask->GetLayerBuffer(index);
    out = EnginePixel::Transparent;
    if (layer->fMasked && buffer.mask[fColumn] == 0)
        return;
    if (layer->fLayerKind == ZSpaceLayer::kSphereLayer) {
        static_cast<ZSpaceSphereLayer*>(layer)->ShadePixel(fLine, fColumn, out, buffer);
        return;
    }
    auto* flat = static_cast<MultiPlaneLayer*>(layer);
    if (layer->fRectangleMapperFlag)
        flat->SampleMapped(fColumn, out, fTask->GetMapper(index));
    else
        flat->SampleCorners(fColumn, out, buffer, false);
    if (out.alpha != 0)
        flat->LightPixel(fLine, fColumn, out, buffer);
}

void ResampleMixedPoint::Resolve(EnginePixel& pixel, bool overBackground) {
    const size_t n = size_t(fLayerCount);
    if (fCoincidentMode) {
        std::fill(fCoincidence.begin(), fCoincidence.end(), UInt8(0));
        for (SInt32 j = 0; j < fCount; ++j) {
            const ZSpaceLayer* a = fCovering[size_t(j)];
            for (SInt32 i = 0; i < fCount; ++i) {
                const ZSpaceLayer* b = fCovering[size_t(i)];
                // The entry is set in one direction only, for the slot with the higher layer
                // index, which lets NearestSlot keep the lower one in front without the two
                // excluding each other.
                fCoincidence[size_t(j) * n + size_t(i)] =
                    i != j && a->fCoincident && a->fCoincident[size_t(b->fLayerIndex)] != 0 &&
                    b->fLayerIndex < a->fLayerIndex;
            }
        }
    }
    for (SInt32 s = 0; s < fCount; ++s) {
        ZSpaceLayer* layer = fCovering[size_t(s)];
        if (!overBackground)
            fTask->GetProcessed().Add(layer);
        // The range of a line is half open: the column at fLineStart belongs to the layer, the one
        // at fLineEnd does not. The height test comes first because it guards the index into the
        // line tables.
        const bool covers = fLine < layer->fDestHeight && layer->fLineUsed[size_t(fLine)] != 0 &&
                            layer->fLineStart[size_t(fLine)] <= fColumn &&
                            fColumn < layer->fLineEnd[size_t(fLine)];
        // Clears what the previous pixel left in this slot before ResamplePixel, which is given
        // this object and the slot, can store new values.
        fShadowByte[size_t(s)] = 0;
        std::fill_n(&fLevels[size_t(s) * kLights], kLights, 0u);
        if (layer->fShadowed)
            layer->ResamplePixel(fLine, fColumn, *this, s,
                                 fTask->GetLayerBuffer(layer->fLayerIndex));
        else if (covers)
            ShadeLayer(s, fColours[size_t(s)]);
        else
            fColours[size_t(s)] = EnginePixel::Transparent;
        UInt8 mode = 0;
        // Soft mode needs both a soft scene shadow and a flat layer; a sphere that receives scene
        // shadows gets the hard mode.
        if (layer->fReceivesSceneShadow)
            mode = fSoftSceneShadow && layer->fLayerKind == ZSpaceLayer::kFlatLayer ? 2 : 1;
        fShadowMode[size_t(s)] = mode;
    }
    MutualShadows();
    FillSubsamplePoints();
    if (overBackground)
        CompositeSubsamples(pixel);
    else
        MixSubsamples(pixel);
}

template <class Visit> void ResampleMixedPoint::ForEachSubsample(Visit visit) {
    for (SInt32 j = 0; j < fN; ++j)
        for (SInt32 k = 0; k < fN; ++k) {
            // Used marks are ignored here, so visitors may leave fUsed in whatever state the last
            // peel produced.
            const SInt32 b = NearestSlot(j, k, false);
            if (b >= 0)
                visit(j, k, b);
        }
}

// Blends over the colour the pixel holds on entry and honours the layers' blend compositors. Each
// sub-sample is peeled from front to back into fFragments and then composited from back to front,
// since a compositor needs the finished colour beneath it.
void ResampleMixedPoint::CompositeSubsamples(EnginePixel& pixel) {
    const EnginePixel background = pixel;
    WeightedPixel sums;
    ForEachSubsample([&](SInt32 j, SInt32 k, SInt32 b) {
        EnginePixel out = SubsampleColour(b, j, k, true);
        const LayeredComposite* front = fCovering[size_t(b)]->GetBlendCompositor();
        // An opaque front layer without a compositor is already the result. With a compositor even
        // an opaque layer depends on what lies behind it, so the peel has to go on.
        if (out.alpha != kFull || front != nullptr) {
            std::fill(fUsed.begin(), fUsed.end(), UInt8(0));
            SInt32 count = 0;
            if (out.alpha != 0)
                fFragments[size_t(count++)] = {out, front};
            fUsed[size_t(b)] = 1;
            bool stopped = false;
            for (SInt32 i; (i = NearestSlot(j, k, true)) >= 0;) {
                const EnginePixel c = SubsampleColour(i, j, k, false);
                const LayeredComposite* compositor = fCovering[size_t(i)]->GetBlendCompositor();
                fUsed[size_t(i)] = 1;
                if (c.alpha == 0)
                    continue;
                fFragments[size_t(count++)] = {c, compositor};
                // An opaque layer without a compositor hides everything farther away, the
                // background included.
                if (c.alpha == kFull && compositor == nullptr) {
                    stopped = true;
                    break;
                }
            }
            SInt32 from = count - 1;
            EnginePixel result = background;
            // After a stop the last fragment replaces the background as the base. With a
            // translucent fragment 0 and an opaque fragment 1, result starts as fragment 1 and
            // only fragment 0 is composited over it.
            if (stopped) {
                result = fFragments[size_t(from)].colour;
                --from;
            }
            for (SInt32 f = from; f >= 0; --f) {
                const Fragment& fragment = fFragments[size_t(f)];
                EnginePixel next;
                if (fragment.compositor != nullptr)
                    fragment.compositor->CompositePixel(next, fragment.colour, result);
                else
                    CompositePixelInFront(&result, &fragment.colour, &next);
                result = next;
            }
            out = result;
        }
        if (out.alpha != 0)
            sums.AddPixel(out);
    });
    if (sums.alphaWeight == 0) {
        pixel = EnginePixel::Transparent;
        return;
    }
    // Divides by the alpha weight, not the sample count, so transparent sub-samples do not darken
    // the colour. The division rounds up, and the minimum stops a result above kFull from
    // overflowing the channel.
    auto channel = [&](UInt64 sum) {
        return decltype(pixel.red)(
            std::min<UInt64>(kFull, (sum * kFull + sums.alphaWeight - 1) / sums.alphaWeight));
    };
    pixel.red = channel(sums.red);
    pixel.green = channel(sums.green);
    pixel.blue = channel(sums.blue);
    // Alpha has a fixed divisor instead, so sub-samples that were left out lower it. With
    // fExponent = 2 the shift is 20, a division by 16 * 65536.
    pixel.alpha = decltype(pixel.alpha)(
        std::min<UInt64>(kFull, (sums.alphaSum * kFull) >> (2 * fExponent + 16)));
}

// Combines the covering layers without background or compositors. Here the peel can accumulate
// from front to back directly and end as soon as the sub-sample is opaque.
void ResampleMixedPoint::MixSubsamples(EnginePixel& pixel) {
    UInt64 weight = 0, red = 0, green = 0, blue = 0;
    ForEachSubsample([&](SInt32 j, SInt32 k, SInt32 b) {
        EnginePixel out = SubsampleColour(b, j, k, true);
        if (out.alpha != kFull) {
            std::fill(fUsed.begin(), fUsed.end(), UInt8(0));
            fUsed[size_t(b)] = 1;
            for (SInt32 i; out.alpha != kFull && (i = NearestSlot(j, k, true)) >= 0;) {
                fUsed[size_t(i)] = 1;
                const EnginePixel c = SubsampleColour(i, j, k, false);
                if (c.alpha == 0)
                    continue;
                if (out.alpha == 0) {
                    out = c;
                } else if (c.alpha == kFull) {
                    // With an opaque layer behind, the result is opaque too, so a plain blend from
                    // c towards the accumulated colour by its alpha is enough.
                    const SInt32 w = out.alpha;
                    auto lerp = [w](SInt32 a, SInt32 f) {
                        return decltype(out.red)(a + (((f - a) * w) >> kBlendWeightShift));
                    };
                    out.red = lerp(c.red, out.red);
                    out.green = lerp(c.green, out.green);
                    out.blue = lerp(c.blue, out.blue);
                    out.alpha = decltype(out.alpha)(kFull);
                } else {
                    EnginePixel next;
                    // The farther pixel is passed first and the nearer one second, as in
                    // CompositeSubsamples.
                    CompositePixelInFront(&c, &out, &next);
                    out = next;
                }
            }
        }
        const UInt32 a = out.alpha;
        if (a == 0)
            return;
        if (ZKT_IS_16BIT) {
            weight += a;
            red += (UInt64(out.red) * a) / kFull;
            green += (UInt64(out.green) * a) / kFull;
            blue += (UInt64(out.blue) * a) / kFull;
        } else if (a == 255) {
            // An opaque sub-sample weighs 256 here, and the factor brings the channels to the same
            // scale: 255 * 65794 >> 16 is 256. One such sample then comes out as (256 * 255 + 255)
            // / 256 = 255.
            weight += 256;
            red += (UInt64(out.red) * 65794u) >> 16;
            green += (UInt64(out.green) * 65794u) >> 16;
            blue += (UInt64(out.blue) * 65794u) >> 16;
        } else {
            weight += a;
            red += (UInt64(out.red) * (a * 257u)) >> 16;
            green += (UInt64(out.green) * (a * 257u)) >> 16;
            blue += (UInt64(out.blue) * (a * 257u)) >> 16;
        }
    });
    // Alpha is the union of the slots' pixel alphas, not an average over the sub-samples, so it
    // does not depend on the depth order.
    UInt32 alpha = fCount > 0 ? fColours[0].alpha : 0;
    for (SInt32 s = 1; s < fCount; ++s)
        alpha = UnionOf(alpha, fColours[size_t(s)].alpha);
    pixel.alpha = decltype(pixel.alpha)(alpha);
    // With no weight there is nothing to divide by; the colour channels keep the values they had
    // on entry.
    if (weight == 0)
        return;
    auto channel = [&](UInt64 sum) {
        return decltype(pixel.red)(std::min<UInt64>(kFull, (sum * kFull + weight - 1) / weight));
    };
    pixel.red = channel(red);
    pixel.green = channel(green);
    pixel.blue = channel(blue);
}

ZKT_END_NAMESPACE
