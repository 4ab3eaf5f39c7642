/*
 * Turns the lighting parameters of a key frame into three parallel record arrays, then packs away
 * the lights that would add nothing. The extraction works in passes: placement and colour, gel
 * quality, specular and camera terms, then the switches that zero unlit lights, and last the polar
 * source positions and shadow settings. Later passes overwrite some of what earlier ones stored,
 * so their order matters. The packing judges a light by its intensities alone and therefore has to
 * follow the extraction.
 */
#include "SceneLights.h"

#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "image/PixelApplyMode.h"
#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// A light's own parameters take 14 consecutive ids from b - 2 to b + 11: light 0 uses 455 to 468
// and light 1 starts at 469.
constexpr uint32_t kLightBase = 457;
constexpr uint32_t kLightStride = 14;
constexpr uint32_t kAmbientParam = 53;
constexpr uint32_t kCameraCol = 40, kCameraRow = 41, kCameraHeight = 42;
constexpr uint32_t kLightType = 2084, kPointAtSource = 2087, kLightOn = 2091;
constexpr uint32_t kApplyMode = 2078;
constexpr uint32_t kBestQualityGel = 2070, kAlphaOutput = 2071;
constexpr uint32_t kSecondFalloff = 547, kSweepAngle = 707, kSweepWidth = 710;
constexpr uint32_t kAuxLevel = 717, kAuxValue = 720;
constexpr uint32_t kSourceMode = 0x07D70800;
constexpr uint32_t kDirectional = 0x07D70001;
constexpr uint32_t kShadowSoftness[kSceneLightCount] = {723, 729, 730};
constexpr float kMinSourceHeight = 0.01f;
constexpr float kFullAmbient = 100.0f;

// Maps percent to a scale where 256 is the whole: 100 gives 256 and 50 gives 128.
float Percent256(float v) {
    return float(double(v) * 2.56);
}

bool InUse(const SpotLightDataBlock&, const LightApplyDataBlock& apply,
           const FindEdgesDataBlock& edges) {
    return apply.lightIntensity != 0 || apply.specularIntensity != 0 || edges.edgeIntensity != 0;
}

} // namespace

void ExtractSpotLightDataBlocks(ShortRect bounds, BaseKeyFrame* keyFrame, SpotLightDataBlock* spots,
                                LightApplyDataBlock* applies, FindEdgesDataBlock* edges,
                                LightShadowSettings* shadows, long quality, Host* host) {
    if (keyFrame == nullptr || spots == nullptr || applies == nullptr || edges == nullptr)
        return;
    BaseKeyFrame& key = *keyFrame;
    const float w = float(SInt16(bounds.right - bounds.left));
    const float h = float(SInt16(bounds.bottom - bounds.top));
    auto param = [&](uint32_t id) { return key.GetParamValue(id); };
    auto on = [&](uint32_t id) { return param(id).GetUInt32() != 0; };

    for (int k = 0; k < kSceneLightCount; ++k) {
        const uint32_t b = kLightBase + kLightStride * uint32_t(k);
        SpotLightDataBlock& spot = spots[k];
        LightApplyDataBlock& apply = applies[k];
        // Columns and heights scale with the frame width, rows with the frame height: a column
        // parameter of 0.5 on a 200 px wide frame gives 100.
        spot.sourceCol = param(b).GetFloat() * w;
        spot.sourceRow = param(b + 1).GetFloat() * h;
        spot.targetCol = param(b + 3).GetFloat() * w;
        spot.targetRow = param(b + 4).GetFloat() * h;
        spot.sourceHeight = param(b + 2).GetFloat() * w;
        if (std::fabs(spot.sourceHeight) < kMinSourceHeight)
            spot.sourceHeight = kMinSourceHeight;
        spot.perspectiveGel = 1;
        spot.lightType = param(kLightType + uint32_t(k)).Bytes()[0];
        spot.pointAtSource = on(kPointAtSource + uint32_t(k)) ? 1 : 0;
        // The extra 0.1 degree keeps a cone of 0 open, since SpotLight divides by the half angle.
        spot.coneAngle = param(b + 6).GetFloat() + 0.1f;
        apply.lightIntensity = Percent256(param(b + 7).GetFloat());
        // One light carries the scene's ambient darkening. The others get the neutral 100, so that
        // the darkening is not applied once per light.
        apply.ambient = k == 0 ? param(kAmbientParam).GetFloat() : kFullAmbient;
        apply.ambientFollow = param(b - 2).GetFloat();
        spot.centerFalloff = param(b + 10).GetFloat() / 100;
        spot.edgeFalloff = param(b + 11).GetFloat() / 100;
        apply.applyMix = Percent256(param(b - 1).GetFloat());
        // Done once for all lights. With the edge intensity at 0, the light and specular
        // intensities alone decide later whether a light is in use.
        if (k == 0) {
            for (int j = 0; j < kSceneLightCount; ++j) {
                edges[j].edgeIntensity = 0;
                applies[j].viewEdgesOnly = 0;
            }
        }
        EnginePixel color = param(b + 9).GetColor();
        color.alpha = EngineChannel(kEngineChannelMax);
        apply.color = color;
        if (k == 0) {
            // The alpha output is read and then switched off: no scene light
            // writes into alpha.
            for (int j = 0; j < kSceneLightCount; ++j) {
                applies[j].alphaOutput = on(kAlphaOutput) ? 1 : 0;
                applies[j].alphaOutput = 0;
            }
        }
        apply.applyMode =
            ConvertLightApplyMode(LightApplyMode(param(kApplyMode + uint32_t(k)).Bytes()[0]));
        apply.gelMode = kLightGelNone;
        spot.endKnot = 1.0f;
        // A light aimed straight up or down the frame is tilted a little.
        if (std::fabs(spot.targetCol - spot.sourceCol) < 0.01f && spot.targetRow != spot.sourceRow)
            spot.targetCol = spot.sourceCol + 0.01f;
    }
    for (int k = 0; k < kSceneLightCount; ++k)
        spots[k].deferredSetup = 1;

    // Nearest serves every quality but 2. kFilterQualityNone does not mean an unfiltered gel:
    // SpotLight takes it as the request to project the whole gel into a pixel map first.
    FilterQuality gelQuality = kFilterQualityNearest;
    if (quality == 2)
        gelQuality = on(kBestQualityGel) ? kFilterQualityNone : kFilterQualityBilinear;
    for (int k = 0; k < kSceneLightCount; ++k)
        spots[k].gelQuality = gelQuality;

    for (int k = 0; k < kSceneLightCount; ++k) {
        const uint32_t b = kLightBase + kLightStride * uint32_t(k);
        applies[k].specularIntensity = param(b + 8).GetFloat();
        applies[k].specularFalloff =
            float(double(param(kSecondFalloff + uint32_t(k)).GetFloat()) * 5.12);
    }
    const float cameraCol = param(kCameraCol).GetFloat() * w;
    const float cameraRow = param(kCameraRow).GetFloat() * h;
    const float cameraHeight = param(kCameraHeight).GetFloat() * w;
    for (int k = 0; k < kSceneLightCount; ++k) {
        spots[k].cameraCol = cameraCol;
        spots[k].cameraRow = cameraRow;
        spots[k].cameraHeight = cameraHeight;
        if (spots[k].lightType != 0)
            applies[k].specularIntensity = 0;
        applies[k].color.alpha = EngineChannel(kEngineChannelMax);
    }
    // A light that is switched off keeps its geometry; the zero intensities make
    // RemoveUnusedLights drop it. This has to follow the passes that set the intensities.
    for (int k = 0; k < kSceneLightCount; ++k) {
        if (!on(kLightOn + uint32_t(k))) {
            applies[k].specularIntensity = 0;
            applies[k].lightIntensity = 0;
        }
    }
    for (int k = 0; k < kSceneLightCount; ++k) {
        spots[k].sweepAngle = param(kSweepAngle + uint32_t(k)).GetFloat();
        spots[k].sweepWidth = param(kSweepWidth + uint32_t(k)).GetFloat();
    }

    for (int k = 0; k < kSceneLightCount; ++k) {
        SpotLightDataBlock& spot = spots[k];
        // Mode 1 gives the source as distance, direction and elevation around the frame centre and
        // replaces the position set above. With w = 200, a distance parameter of 0.5, direction 0
        // and elevation 60 degrees, d is 100, the height 86.6 and the column 50 + 100 = 150 for
        // square pixels.
        if (param(kSourceMode + uint32_t(k)).GetUInt32() == 1) {
            const uint32_t id = kDirectional + 3 * uint32_t(k);
            const float d = param(id).GetFloat() * w;
            const float a = param(id + 1).GetFloat() * kPi180;
            const float e = param(id + 2).GetFloat() * kPi180;
            // A host without a usable aspect is taken as square pixels.
            float aspect = host != nullptr ? host->GetPixelAspect() : 1.0f;
            if (!(aspect > 0))
                aspect = 1.0f;
            const bool fields = host != nullptr && host->GetFieldRendering();
            spot.sourceHeight = d * std::sin(e);
            spot.sourceCol = (d * std::cos(e) * std::cos(a) + w / 2) / aspect;
            spot.sourceRow = (d * std::cos(e) * std::sin(a) + h / 2) / (fields ? 2.0f : 1.0f);
        }
        applies[k].shadowStrength =
            TruncToSInt32(double(param(kAuxLevel + uint32_t(k)).GetFloat()) * 2.565);
        spot.auxValue = param(kAuxValue + uint32_t(k)).GetLong();
        if (shadows != nullptr) {
            LightShadowSettings& s = shadows[k];
            s.softness = param(kShadowSoftness[k]).GetFloat();
            s.param397 = param(397);
            s.param399 = param(399);
            s.param724 = param(724);
            s.param725 = param(725);
            s.enabled = 1;
            s.mode = 1;
            s.flag2132 = param(2132).Bytes()[0];
        }
    }
}

// Works in place and keeps the order of the lights. slot never passes k, so no copy lands on a
// record still to be read: with lights 0 and 2 in use, light 2 moves to slot 1 and originalIndex
// holds 0 and 2.
long RemoveUnusedLights(SpotLightDataBlock* spots, LightApplyDataBlock* applies,
                        FindEdgesDataBlock* edges, long* originalIndex) {
    if (spots == nullptr || applies == nullptr || edges == nullptr)
        return 0;
    bool used[kSceneLightCount];
    long count = 0;
    for (int k = 0; k < kSceneLightCount; ++k) {
        used[k] = InUse(spots[k], applies[k], edges[k]);
        count += used[k] ? 1 : 0;
    }
    // Saved before packing, because a later light may overwrite slot 0 and then has to take over
    // this value.
    const float ambient = applies[0].ambient;
    // With no light in use, the first light alone carries the scene's
    // ambient darkening.
    if (ambient < kFullAmbient && count == 0) {
        // count stays 1 although every light is marked: the records are copied onto themselves,
        // and slots 1 and 2 are reported as unused.
        count = 1;
        for (bool& u : used)
            u = true;
    }
    if (count != 0) {
        long slot = 0;
        for (int k = 0; k < kSceneLightCount; ++k) {
            if (!used[k])
                continue;
            spots[slot] = spots[k];
            applies[slot] = applies[k];
            edges[slot] = edges[k];
            if (originalIndex != nullptr)
                originalIndex[slot] = k;
            // Whichever light lands in slot 0 inherits the scene's ambient, except in transparency
            // mode, where it gets the neutral 100.
            if (slot == 0)
                applies[slot].ambient =
                    applies[slot].applyMode == ePixelApplyTransparency ? kFullAmbient : ambient;
            else
                applies[slot].ambient = kFullAmbient;
            ++slot;
        }
    }
    // Slots past the packed ones still hold old records, so their intensities are cleared.
    for (long slot = count; slot < kSceneLightCount; ++slot) {
        applies[slot].lightIntensity = 0;
        applies[slot].specularIntensity = 0;
        edges[slot].edgeIntensity = 0;
    }
    return count;
}

ZKT_END_NAMESPACE
