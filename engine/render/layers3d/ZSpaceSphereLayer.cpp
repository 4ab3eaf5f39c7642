/*
 * Draws a picture wrapped round a sphere as one layer of a Z-space scene, with its own opacity,
 * edge coverage and lights. RestoreSnapShot loads a snapshot and settles the support; InitLights
 * and PrepareSnapShot must follow it, since both read that support. ResampleLine then fills a
 * row's buffers, from which ResamplePixel or ShadePixel takes the texture colour and runs it
 * through the lights. The two faces of a sphere are twin layers that point at each other and share
 * one support, which the outer face builds and deletes.
 */
#include "ZSpaceSphereLayer.h"

#include "LayersProcessedList.h"
#include "MultiPlane.h"
#include "ResampleMixedPoint.h"
#include "SphereLight.h"
#include "ZSpaceResampleBuffers.h"
#include "ZSpaceResampleTask.h"
#include "foundation/ChannelMath.h"
#include "jobs/Host.h"
#include "LightApply.h"
#include "render/resampling/CurvyZSpaceResample.h"
#include "render/sphere/ZSpaceSphereSupport.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// Without a scene or destination an empty image is returned. It is static so that the reference
// stays valid after the call.
const PixWorld& SceneImage(MultiPlane* scene) {
    static const PixWorld kNone;
    return scene != nullptr && scene->GetDest() != nullptr ? *scene->GetDest() : kNone;
}

SInt32 Opacity(float value) {
    // The negated test also sends a NaN to 0, which a plain comparison with <= would let through.
    // The scale ends at 256, fully opaque: 127.9 gives 127 and 300 gives 256.
    if (!(value > 0))
        return 0;
    return SInt32(std::trunc(std::min(value, 256.0f)));
}

// The crop a resampler reads, inside that layer's own picture.
FloatRect CropInside(const SphereDistortionData& sphere, const PixWorld& texture) {
    typedef SphereDistortionData D;
    const float w = texture.Valid() ? float(texture.Width()) : 0.0f;
    const float h = texture.Valid() ? float(texture.Height()) : 0.0f;
    // std::clamp would pass a NaN on unchanged, so it becomes 0 first. With an invalid texture
    // both upper limits are 0 and the crop collapses to nothing.
    const auto clamp = [](float v, float hi) {
        return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, hi);
    };
    FloatRect r;
    r.left = clamp(sphere.GetFloat(D::kCropLeft), w);
    r.top = clamp(sphere.GetFloat(D::kCropTop), h);
    r.right = clamp(sphere.GetFloat(D::kCropRight), w);
    r.bottom = clamp(sphere.GetFloat(D::kCropBottom), h);
    return r;
}

} // namespace

ZSpaceSphereLayer::ZSpaceSphereLayer(MultiPlane* scene, const PixWorld& texture,
                                     SphereDistortionData* sphere, ZSpaceLayerData* data,
                                     SInt32 index, bool copyFlag, ZSpaceSphereLayer* frontTwin)
    : ZSpaceLayer(scene, texture, data, index, copyFlag) {
    typedef SphereDistortionData D;
    try {
        if (sphere != nullptr)
            fCurrentSphere = *sphere;
        fLightCount =
            std::clamp<SInt32>(data != nullptr ? data->lightCount : 0, 0, kZSpaceLightCount);
        fLayerKind = kSphereLayer;
        // The sphere keeps no guess of transparent texels.
        fMasked = false;
        // Linking works on both layers: the front one stops being a single sphere and becomes the
        // outer face, after which its ResampleLine fills the buffers of both.
        if (frontTwin != nullptr) {
            fSphereRole = kInnerFace;
            fFrontTwin = frontTwin;
            fTwinLayer = frontTwin;
            frontTwin->fBackTwin = this;
            frontTwin->fTwinLayer = this;
            frontTwin->fSphereRole = kOuterFace;
            fInnerFace = 1;
        } else {
            // A layer without a twin can still show the inside of the sphere, when only the back
            // is rendered.
            fInnerFace = fCurrentSphere.GetFaceMode() == kRenderBack ? 1 : 0;
        }
        fRectangleMapperFlag = false;
        fScaleOutsideLight = false;
        fSphereSnapShots[0] = fCurrentSphere;
        if (data != nullptr) {
            fSnapShotData[0] = *data;
            fCurrentData = *data;
        }
        fOpacity =
            Opacity(fCurrentSphere.GetFloat(fInnerFace ? D::kInnerOpacity : D::kOuterOpacity));
        // RestoreSnapShot takes the opacity from the snapshot's layer data, not from the sphere,
        // so the value has to be stored there as well.
        fSnapShotData[0].fOpacity = fOpacity;
        fFullyOpaque = fOpacity == 256;

        if (frontTwin != nullptr) {
            // The support is borrowed. The owner mark set below does not decide who deletes it;
            // FreeOwned goes by the role.
            fSupport = frontTwin->fSupport;
            if (fSupport != nullptr)
                fSupport->SetOwner(this);
            fCastsSceneShadow = false;
        } else {
            MakeSupport();
        }

        ResampleWrapMode wrap = 0;
        ResampleValidityTest test = 0;
        const ShapeWrapping wrapping = fCurrentSphere.GetWrapping();
        // One-way repeat gives wrap 1 in both branches, but its validity test is 0 when the
        // support wraps vertically and 2 when it does not.
        if (fSupport != nullptr && fSupport->GetWrapVertically()) {
            wrap = wrapping == kWrapTile                                      ? 3
                   : wrapping == kWrapAround || wrapping == kWrapOneWayRepeat ? 1
                                                                              : 0;
        } else {
            wrap = wrapping == kWrapOneWayRepeat ? 1 : 0;
            test = wrapping == kWrapOneWayRepeat || wrapping == kWrapBackAndForthRepeat ? 2 : 3;
        }
        fCurvyResampler.reset(new CurvyZSpaceResample(
            fHost, *fSource, CropInside(fCurrentSphere, *fSource), wrap, test, scene->GetDest()));
        // A second, non-owning pointer to the same resampler, which FreeOwned clears before the
        // object goes.
        fResampler = fCurvyResampler.get();
    } catch (...) {
        if (fHost != nullptr)
            fHost->PostMemoryAlert();
        // The destructor does not run for an object whose constructor threw. Without this call a
        // support would leak and the front twin would keep pointers to a dead layer.
        FreeOwned();
        throw;
    }
}

ZSpaceSphereLayer::~ZSpaceSphereLayer() {
    FreeOwned();
}

// Runs from the destructor and from the constructor's failure path, so it must cope with a layer
// that is only partly set up. It clears what it releases, which makes a second call harmless.
void ZSpaceSphereLayer::FreeOwned() {
    // The support is freed once, by the layer that built it, whichever
    // twin goes first.
    if (fSphereRole == kInnerFace) {
        if (fFrontTwin != nullptr) {
            fFrontTwin->fBackTwin = nullptr;
            fFrontTwin->fTwinLayer = nullptr;
            // The support outlives this face, so it must not go on naming it as owner.
            if (fFrontTwin->fSupport != nullptr && fFrontTwin->fSupport->GetOwner() == this)
                fFrontTwin->fSupport->SetOwner(fFrontTwin);
        }
    } else {
        // The inner face loses its borrowed pointer before the support is deleted. If it lives on,
        // it draws nothing: ResampleLine clears its coverage and ResamplePixel gives transparent
        // pixels.
        if (fBackTwin != nullptr) {
            fBackTwin->fFrontTwin = nullptr;
            fBackTwin->fTwinLayer = nullptr;
            fBackTwin->fSupport = nullptr;
        }
        delete fSupport;
    }
    fSupport = nullptr;
    fFrontTwin = fBackTwin = nullptr;
    fResampler = nullptr;
    fCurvyResampler.reset();
    for (auto& light : fSphereLights)
        light.reset();
    // These are plain copies of the pointers released just above and would otherwise dangle.
    std::fill(std::begin(fLights), std::end(fLights), nullptr);
}

void ZSpaceSphereLayer::MakeSupport() {
    delete fSupport;
    // Cleared before the allocation, so that if building the new support throws, FreeOwned does
    // not delete the old one a second time.
    fSupport = nullptr;
    const PixWorld& dest = SceneImage(fScene);
    // Built from fCurrentSphere, which must be loaded first. Sphere lights made with the former
    // support, and an inner twin's pointer to it, are stale until InitLights and the twin's
    // RestoreSnapShot have run.
    fSupport = new ZSpaceSphereSupport(fHost, &fCurrentSphere, *fSource, dest, this);
}

const SphereLight* ZSpaceSphereLayer::GetSphereLight(SInt32 i) const {
    return i >= 0 && i < kZSpaceLightCount ? fSphereLights[i].get() : nullptr;
}

void ZSpaceSphereLayer::SetSphereSnapShot(SphereDistortionData* sphere, ZSpaceLayerData* data,
                                          SInt32 k, bool, bool) {
    if (k < 0 || k >= kMaxSnapShots || sphere == nullptr)
        return;
    fSphereSnapShots[k] = *sphere;
    if (data != nullptr)
        fSnapShotData[k] = *data;
    // Setting a snapshot on the outer face serves both twins.
    if (fBackTwin != nullptr) {
        fBackTwin->fSphereSnapShots[k] = fSphereSnapShots[k];
        fBackTwin->fSnapShotData[k] = fSnapShotData[k];
        // The copied data carries the outer face's opacity, so the inner one is worked out afresh
        // from the sphere.
        fBackTwin->fSnapShotData[k].fOpacity =
            Opacity(sphere->GetFloat(SphereDistortionData::kInnerOpacity));
    }
}

// Replaces the sphere of one snapshot only. Its layer data, with the opacity in it, and the twin's
// copy stay as they were, and drawing changes once RestoreSnapShot loads that snapshot.
void ZSpaceSphereLayer::SetSphereDistortion(SInt32 k, SphereDistortionData* sphere) {
    if (k >= 0 && k < kMaxSnapShots && sphere != nullptr)
        fSphereSnapShots[k] = *sphere;
}

void ZSpaceSphereLayer::RestoreSnapShot(SInt32 k) {
    if (k < 0 || k >= kMaxSnapShots)
        return;
    fCurrentSphere = fSphereSnapShots[k];
    fCurrentData = fSnapShotData[k];
    // The opacity must have been put into the snapshot's data beforehand; the sphere's own opacity
    // fields are not read here.
    fOpacity = fCurrentData.fOpacity;
    fFullyOpaque = fOpacity == 256;
    fScaleOutsideLight = false;
    // The outer face has to be restored before the inner one: its MakeSupport deletes the shared
    // support, and the pointer copied here must be the new one.
    if (fFrontTwin != nullptr) {
        fSupport = fFrontTwin->fSupport;
        if (fSupport != nullptr)
            fSupport->SetOwner(this);
    } else {
        MakeSupport();
    }
}

void ZSpaceSphereLayer::CleanUp() {
    BaseCleanUp();
}

void ZSpaceSphereLayer::FindCoincidentLayers() {
    MarkCoincidentLayers([](const ZSpaceLayer& self, const ZSpaceLayer& other) {
        // The kind is tested first because the casts below do no checking of their own.
        if (other.fLayerKind != kSphereLayer)
            return false;
        const auto& a = static_cast<const ZSpaceSphereLayer&>(self);
        const auto& b = static_cast<const ZSpaceSphereLayer&>(other);
        // The two faces of one sphere do not coincide, as their face flags differ even though the
        // support is the same.
        return a.fInnerFace == b.fInnerFace && a.fSupport != nullptr && b.fSupport != nullptr &&
               a.fSupport->IsSameSphere(*b.fSupport);
    });
}

bool ZSpaceSphereLayer::HasUnprocessedCoincidentLayer(LayersProcessedList& processed) {
    return AnyCoincidentLayerUnprocessed(processed);
}

void ZSpaceSphereLayer::InitLights() {
    SInt32 n = std::clamp<SInt32>(fCurrentData.lightCount, 0, kZSpaceLightCount);
    // Without lights an ambient level below 100 per cent still darkens
    // the sphere, through one light.
    if (n == 0 && fCurrentData.lightApply[0].ambient < 100.0f)
        n = 1;
    // The old lights were built on an earlier support, so they go even when no new ones follow.
    for (auto& light : fSphereLights)
        light.reset();
    if (fSupport != nullptr) {
        const PixWorld& dest = SceneImage(fScene);
        for (SInt32 i = 0; i < n; ++i) {
            SpotLightDataBlock& spot = fCurrentData.spotLights[i];
            const Vector3 target(spot.targetCol, spot.targetRow, 0);
            fSphereLights[i].reset(new SphereLight(fHost, *fSource, dest, spot,
                                                   fCurrentData.lightApply[i], &target,
                                                   fCurrentData.lightIndex[i], *fSupport));
        }
    } else {
        // No light was built, and a count of 0 makes ReadLineLightSpan answer an empty span.
        n = 0;
    }
    // All slots are written, not just the first n, so that no pointer to a light of the previous
    // snapshot survives.
    for (SInt32 i = 0; i < kZSpaceLightCount; ++i)
        fLights[i] = fSphereLights[i].get();
    fLightCount = n;
}

void ZSpaceSphereLayer::PrepareSnapShot() {
    for (SInt32 y = 0; y < fDestHeight; ++y) {
        bool active = false;
        // The defaults describe an empty row: a start at fDestWidth and an end of -1 let no column
        // pass the span test in ResamplePixel. The end is exclusive.
        long first = fDestWidth, end = -1;
        if (fSupport != nullptr)
            fSupport->GetRowSpan(y, &active, &first, &end);
        fLineUsed[size_t(y)] = active ? 1 : 0;
        fLineStart[size_t(y)] = active ? SInt32(first) : fDestWidth;
        fLineEnd[size_t(y)] = active ? SInt32(end) : -1;
    }
}

void ZSpaceSphereLayer::ResampleLine(SInt32 y, ZSpaceResampleTask& task) {
    ZSpaceResampleLayerBuffer& own = task.GetLayerBuffer(fLayerIndex);
    if (fSupport == nullptr) {
        // Zero coverage marks the whole row as untouched by this layer, so stale corners from an
        // earlier row are not taken for its own.
        std::fill(own.nextCoverage, own.nextCoverage + fGridWidth, UInt8(0));
        return;
    }
    switch (fSphereRole) {
    case kSingleSphere:
        if (fCurrentSphere.GetFaceMode() != kRenderFrontAndBack)
            fSupport->MapLayerLine(y, own, nullptr, task.GetCornerBuffer());
        break;
    case kOuterFace:
        // One pass serves both faces.
        fSupport->MapLayerLine(
            y, own, fBackTwin != nullptr ? &task.GetLayerBuffer(fBackTwin->fLayerIndex) : nullptr,
            task.GetCornerBuffer());
        break;
    // The inner face does nothing itself, because the outer face's pass writes its buffer too. The
    // outer face must therefore handle a row before the inner face's pixels of that row are read.
    default:
        break;
    }
}

void ZSpaceSphereLayer::InitLineLightLimits(SInt32 y, ZSpaceResampleLayerBuffer& buffer,
                                            RectangleMapper&) {
    ReadLineLightSpan(y, buffer);
}

void ZSpaceSphereLayer::ReadLineLightSpan(SInt32 y, ZSpaceResampleLayerBuffer& buffer) const {
    // Lights are not narrowed by column: a row that the sphere touches gets the full width, any
    // other row an empty span.
    if (y >= 0 && y < fDestHeight && fLineUsed[size_t(y)] != 0 && fLightCount > 0)
        buffer.SetNextLightSpan(0, fDestWidth);
    else
        buffer.SetNextLightSpan(fDestWidth, -1);
}

// A false answer and a true one with zero alpha come to the same for both callers, which test the
// alpha as well and then skip the lights.
bool ZSpaceSphereLayer::SampleTexture(SInt32 y, SInt32 x, EnginePixel& out,
                                      const ZSpaceResampleLayerBuffer& buffer) const {
    const ResampleBuffer& r = *buffer.resample;
    // Quality 1 takes the single texel nearest to the pixel's first corner; otherwise the area
    // between the four corners is mixed.
    if (fHost != nullptr && fHost->GetQuality() == 1) {
        const Fixed24Point& p = r.pointLineA[x];
        // Rounds a 24.8 position to the nearest texel: 640, which is 2.5, gives 768 >> 8 = 3. The
        // sum is 64 bits wide so that positions near the 32-bit limit do not overflow, and -129
        // gives -1, which the range test rejects.
        const SInt64 row = (SInt64(p.v) + 128) >> 8;
        const SInt64 column = (SInt64(p.h) + 128) >> 8;
        if (row < 0 || row >= fSourceHeight || column < 0 || column >= fSourceWidth) {
            out = EnginePixel::Transparent;
            return true;
        }
        out = fSource->LineStart(SInt32(row))[column];
        if (out.alpha == 0)
            return false;
    } else {
        out = EnginePixel::Transparent;
        // Reads corners x and x + 1 of both lines, so the buffers need one entry more than there
        // are pixels.
        fCurvyResampler->MixQuad(r.pointLineA[x], r.pointLineA[x + 1], r.pointLineB[x],
                                 r.pointLineB[x + 1], out);
        // Columns from secondFirst up to secondEnd skip the edge query and count as fully covered.
        if (x < buffer.secondFirst || x >= buffer.secondEnd) {
            const UInt32 coverage = UInt32(fSupport->EdgeCoverage(y, x));
            // Full coverage skips the multiplication because the shift is not an exact division:
            // in 8 bits, 255 * 255 >> 8 would give 254.
            if (coverage != UInt32(kEngineChannelMax))
                out.alpha =
                    decltype(out.alpha)((UInt32(out.alpha) * coverage) >> (ZKT_IS_16BIT ? 15 : 8));
        }
    }
    // An opacity of 128 turns alpha 255 into 127.
    if (!fFullyOpaque)
        out.alpha = decltype(out.alpha)((UInt32(out.alpha) * UInt32(fOpacity)) >> 8);
    return true;
}

void ZSpaceSphereLayer::ApplyLights(SInt32 x, EnginePixel& out,
                                    const ZSpaceResampleLayerBuffer& buffer) const {
    if (x < buffer.lightFirst || x >= buffer.lightEnd)
        return;
    // The surface points are packed as three floats per column.
    const float* q = buffer.lightingPoints + 3 * size_t(x);
    const Vector3 p(q[0], q[1], q[2]);
    // Every light receives both the result so far and this untouched colour.
    const EnginePixel unlit = out;
    EnginePixel in = out;
    for (SInt32 i = 0; i < std::min<SInt32>(fLightCount, kZSpaceLightCount); ++i) {
        const SphereLight* light = fSphereLights[i].get();
        if (light == nullptr || light->GetLightApply() == nullptr)
            continue;
        // The sphere's levels are on the 8-bit scale (256 full light); the
        // 16-bit apply reads 32768 as full, as the flat layers' levels give.
        UInt32 level = light->PointLightLevel(p, fInnerFace != 0);
        // A shift by 7 takes 256 to 32768. Levels above 0x1FFFFFF would lose their top bits, so
        // they are held at the largest value.
        if (ZKT_IS_16BIT)
            level = level > (0xFFFFFFFFu >> 7) ? 0xFFFFFFFFu : level << 7;
        EnginePixel lit;
        light->GetLightApply()->ApplyLight(lit, in, unlit, level);
        in = lit;
    }
    out = in;
}

// Unlike ResamplePixel this tests neither row nor column, so the caller must know that the layer
// covers the pixel. Without a support, out is left as it was.
void ZSpaceSphereLayer::ShadePixel(SInt32 y, SInt32 x, EnginePixel& out,
                                   ZSpaceResampleLayerBuffer& buffer) {
    if (fSupport == nullptr || !SampleTexture(y, x, out, buffer) || out.alpha == 0)
        return;
    ApplyLights(x, out, buffer);
}

void ZSpaceSphereLayer::ResamplePixel(SInt32 y, SInt32 x, ResampleMixedPoint& point, SInt32 slot,
                                      ZSpaceResampleLayerBuffer& buffer) {
    EnginePixel out = EnginePixel::Transparent;
    // Outside the row's span the corner buffers hold nothing for this pixel, so the test has to
    // come before SampleTexture. Uncovered pixels are still stored, as transparent.
    const bool covers = fSupport != nullptr && y >= 0 && y < fDestHeight &&
                        fLineUsed[size_t(y)] != 0 && x >= fLineStart[size_t(y)] &&
                        x < fLineEnd[size_t(y)];
    if (covers && SampleTexture(y, x, out, buffer) && out.alpha != 0)
        ApplyLights(x, out, buffer);
    point.SetShaded(slot, out, out);
    // The colour carries its own lights and shadows.
    point.SetShadowByte(slot, 0);
    // Zero levels keep these lights from being counted again when the point is mixed.
    for (SInt32 i = 0; i < fLightCount; ++i)
        point.SetLightLevel(slot, i, 0);
}

void ZSpaceSphereLayer::CastShadowByIndex(SInt32, SInt32, SInt32, UInt8, UInt8* first,
                                          UInt8* second, ZSpaceResampleLayerBuffer&) {
    // No cast-shadow records are set up yet: nothing is shadowed.
    if (first != nullptr)
        *first = 0;
    if (second != nullptr)
        *second = 0;
}

void ZSpaceSphereLayer::MapToWorld(Vector3& out, float line, float column) {
    if (fSupport != nullptr)
        fSupport->HitPointAtPixel(&out, line, column, fInnerFace != 0);
    else
        out = Vector3(0, 0, 0);
}

ZKT_END_NAMESPACE
