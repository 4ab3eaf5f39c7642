/*
 * Answers how strongly one layer shadows another, either through one point shadow caster or, for a
 * soft directional light between two flat layers, through one or two soft casters. Setup or
 * SetupSceneShadow must run first: they record the pair and the light, choose the path in fSoft
 * and build the casters that the query methods read. On the soft path the light is cut in two when
 * the caster's plane passes through it, which fStraddles records. The queries change no member.
 */
#include "CastShadow.h"

#include "MultiPlane.h"
#include "PlaneShadowCaster.h"
#include "SoftShadowCaster.h"
#include "SphereShadowCaster.h"
#include "ZSpaceLayer.h"
#include "ZSpaceShadowData.h"
#include "foundation/LException.h"
#include "foundation/PolygonHelpers.h"

#include <algorithm>
#include <cmath>

// Fixed24Bounds below starts from the first point, so it needs at least one; a count of 1 gives a
// box of zero size.
ZKT_BEGIN_NAMESPACE

Fixed24Bounds::Fixed24Bounds(const Fixed24Point* p, SInt32 n)
    : left(p[0].h), right(p[0].h), top(p[0].v), bottom(p[0].v) {
    for (SInt32 i = 1; i < n; ++i) {
        left = std::min(left, p[i].h);
        right = std::max(right, p[i].h);
        top = std::min(top, p[i].v);
        bottom = std::max(bottom, p[i].v);
    }
}

CastShadow::CastShadow() : HostDependent(static_cast<Host*>(nullptr)) {}

CastShadow::~CastShadow() = default;

// Caster 1 is allocated together with caster 0 but set up only for a split light, so it is
// withheld until fStraddles is set.
const SoftShadowCaster* CastShadow::GetSoftCaster(int i) const {
    if (!fSoft || !fSoftCasters || i < 0 || i > 1 || (i == 1 && !fStraddles))
        return nullptr;
    return &fSoftCasters[size_t(i)];
}

// Takes the point path whatever was set before. The fields are filled before BuildPointCaster
// because it reads the bounds, the light and the source alpha from them.
void CastShadow::Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                       const ShortRect& bounds, const Vector3& lightPosition, SInt32,
                       SInt32 lightIndex, SInt32 slot) {
    fSoft = false;
    SetHost(host);
    fLightPoint = General3Point();
    fLightPoint.point = lightPosition;
    fLightPoint.kind = General3Point::kCartesian;
    fCaster = caster;
    fReceiver = receiver;
    fBounds = bounds;
    fStraddles = false;
    fShadowSourceAlpha = caster != nullptr ? caster->GetShadowSourceAlpha(lightIndex) : nullptr;
    BuildPointCaster(caster, receiver, slot);
}

void CastShadow::SetupSceneShadow(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                                  const ShortRect& bounds, ZSpaceShadowData& data,
                                  AlphaMap* alpha) {
    const bool flat = caster != nullptr && receiver != nullptr &&
                      caster->fLayerKind == ZSpaceLayer::kFlatLayer &&
                      receiver->fLayerKind == ZSpaceLayer::kFlatLayer;
    // Soft casting needs a nonzero softness, a directional light, no replacement alpha and two
    // flat layers. If one of these fails, the same light goes through a point caster. A null layer
    // makes flat false, so the soft path below can use both pointers unchecked.
    fSoft = data.softness != 0 && data.lightPoint.kind == General3Point::kDirection &&
            alpha == nullptr && flat;
    SetHost(host);
    fLightPoint = data.lightPoint;
    fCaster = caster;
    fReceiver = receiver;
    fBounds = bounds;
    fStraddles = false;
    fShadowSourceAlpha = alpha;
    if (!fSoft) {
        BuildPointCaster(caster, receiver, receiver != nullptr ? receiver->fLightCount : 0);
        return;
    }
    fPlaneCasters.reset(new PlaneOnPlaneShadowCaster[2]);
    fSoftCasters.reset(new SoftShadowCaster[2]);
    ShadowLightSamples& samples = data.samples;
    // The plane stays the caster layer's own; fCasterPlane only points at it.
    fCasterPlane = caster->GetPlane();
    if (fCasterPlane == nullptr)
        ThrowOSErr(paramErr);
    const Vector3& n = fCasterPlane->normal;
    // The light is a direction, so its side of the plane is the sign of a dot product with the
    // normal, and the plane's distance plays no part.
    const auto side = [&n](const General3Point& g) {
        return n.x * g.direction.x + n.y * g.direction.y + n.z * g.direction.z;
    };
    float d[ShadowLightSamples::kMaxVertices] = {};
    const auto measure = [&] {
        // The clamp keeps the count within d, which has kMaxVertices entries.
        fLightVertexCount =
            std::clamp<SInt32>(samples.VertexCount(), 0, ShadowLightSamples::kMaxVertices);
        for (SInt32 i = 0; i < fLightVertexCount; ++i)
            d[i] = side(samples.Vertex(i));
        // Signs are compared with vertex 0: a product of zero or less means the other side or
        // exactly on the plane. Sides of 0.2 and -0.1 give -0.02, so the light straddles.
        for (SInt32 i = 1; i < fLightVertexCount; ++i)
            if (d[0] * d[i] <= 0)
                fStraddles = true;
    };
    measure();
    // With four vertices, all corners can lie on one side while a point sampled along an edge
    // crosses over, so the edge samples are tested too.
    if (fLightVertexCount == 4) {
        for (SInt32 e = 0; e < samples.EdgeSampleCount(); ++e)
            if (d[0] * side(samples.EdgeSample(e)) <= 0)
                fStraddles = true;
        if (fStraddles) {
            samples.RebuildAsOctagon();
            // measure only ever sets the flag, so it is cleared before the new vertices are
            // judged. The second run also refreshes d, which SplitByPlane gets below.
            fStraddles = false;
            measure();
        }
    }
    const SInt32 opacity = std::clamp<SInt32>(caster->fOpacity, 0, 256);
    if (!fStraddles) {
        fPlaneCasters[0].Setup(host, caster, receiver, bounds, data.lightPoint, nullptr, true);
        fSoftCasters[0].Setup(host, caster, receiver, bounds, samples, &fPlaneCasters[0], opacity,
                              fCasterPlane, false);
    } else {
        // The opacity is shared between the two parts by the fraction f. A value that is not
        // finite becomes 0, which gives part 1 the whole opacity.
        float f = samples.SplitByPlane(*fCasterPlane, fLightParts[0], fLightParts[1], d);
        f = std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f);
        // Part 1 gets the remainder, so truncation loses nothing: opacity 256 with f = 0.333 gives
        // 85 and 171.
        const SInt32 w = SInt32(std::trunc(float(opacity) * f));
        for (int k = 0; k < 2; ++k)
            fPlaneCasters[k].Setup(host, caster, receiver, bounds, fLightParts[k].Centre(), nullptr,
                                   true);
        fSoftCasters[0].Setup(host, caster, receiver, bounds, fLightParts[0], &fPlaneCasters[0], w,
                              fCasterPlane, true);
        fSoftCasters[1].Setup(host, caster, receiver, bounds, fLightParts[1], &fPlaneCasters[1],
                              opacity - w, fCasterPlane, true);
        // Remembers which part goes to which output pair in ShadowLineSplit.
        fSplitCasterFlag = fPlaneCasters[0].fLightSide != 0;
    }
    fCasterFlag = fPlaneCasters[0].fLightSide;
}

void CastShadow::BuildPointCaster(ZSpaceLayer* caster, ZSpaceLayer* receiver, SInt32 slot) {
    // Both layers are dereferenced right below, so a null one raises paramErr before a caster is
    // made.
    if (caster == nullptr || receiver == nullptr)
        ThrowOSErr(paramErr);
    const bool flatCaster = caster->fLayerKind == ZSpaceLayer::kFlatLayer;
    const bool flatReceiver = receiver->fLayerKind == ZSpaceLayer::kFlatLayer;
    if (flatCaster && flatReceiver) {
        auto plane = std::make_unique<PlaneOnPlaneShadowCaster>();
        plane->Setup(GetHost(), caster, receiver, fBounds, fLightPoint, fShadowSourceAlpha);
        AdoptPointCaster(std::move(plane));
    } else if (flatCaster) {
        AdoptPointCaster(std::make_unique<PlaneOnSphereShadowCaster>());
    } else if (!flatReceiver) {
        AdoptPointCaster(std::make_unique<SphereOnSphereShadowCaster>());
    } else {
        auto sphere = std::make_unique<SphereOnPlaneShadowCaster>();
        sphere->Setup(GetHost(), caster, receiver, fBounds, fLightPoint, fShadowSourceAlpha, slot);
        sphere->Build();
        AdoptPointCaster(std::move(sphere));
    }
}

// fLightSide is copied once, at this moment, so a caster that is configured later would leave
// fCasterFlag behind.
void CastShadow::AdoptPointCaster(std::unique_ptr<PointShadowCaster> caster) {
    fPointCaster = std::move(caster);
    fCasterFlag = fPointCaster ? fPointCaster->fLightSide : 0;
}

// The two halves of a split light add up and are capped at full: 200 and 100 give 255. With
// neither kind of caster the answer is 0.
UInt32 CastShadow::ShadowAt(SInt32 line, SInt32 column, ZSpaceResampleLayerBuffer* buffer) const {
    if (fSoft && fSoftCasters) {
        UInt32 u = fSoftCasters[0].PixelShadow(line, column);
        if (fStraddles)
            u += fSoftCasters[1].PixelShadow(line, column);
        return std::min<UInt32>(u, kFullShadow);
    }
    return fPointCaster ? fPointCaster->PixelShadow(line, column, buffer) : 0;
}

SInt32 CastShadow::ShadowLine(SInt32 line, SInt32 column, SInt32 value, UInt8* first, UInt8* second,
                              ZSpaceResampleLayerBuffer* buffer) const {
    // The soft path reads caster 0 only and returns 0; ShadowLineSplit asks both halves of a split
    // light.
    if (fSoft && fSoftCasters) {
        fSoftCasters[0].LineShadow(line, column, value, first, second);
        return 0;
    }
    if (!fPointCaster)
        return 0;
    return fPointCaster->LineShadow(line, column, value, first, second, buffer);
}

void CastShadow::ShadowLineSplit(SInt32 line, SInt32 column, SInt32 value, UInt8* a1, UInt8* a2,
                                 UInt8* b1, UInt8* b2, ZSpaceResampleLayerBuffer*) const {
    // Starts at zero, so a light that is not soft or not split writes 0 to the outputs.
    UInt8 q[4] = {};
    if (fSoft && fSoftCasters && fStraddles) {
        // With the flag set, part 0 answers for the b pair and part 1 for the a pair; otherwise
        // they change places.
        const SoftShadowCaster& forB = fSoftCasters[fSplitCasterFlag ? 0 : 1];
        const SoftShadowCaster& forA = fSoftCasters[fSplitCasterFlag ? 1 : 0];
        forB.LineShadow(line, column, value, &q[2], &q[3]);
        forA.LineShadow(line, column, value, &q[0], &q[1]);
    }
    // Only the second bytes carry results.
    q[0] = q[2] = 0;
    UInt8* out[4] = {a1, a2, b1, b2};
    // Each output pointer may be null when the caller does not need that byte.
    for (int i = 0; i < 4; ++i)
        if (out[i] != nullptr)
            *out[i] = q[i];
}

bool CastShadow::IsPointShadowed(const Vector3& point) const {
    return fPointCaster && fPointCaster->IsPointShadowed(point);
}

ZKT_END_NAMESPACE
