/*
 * Renders a stack of flat and sphere layers, with their lights and shadows, into one destination
 * image. Layers are appended to an owning list, and Process turns that list into an indexed array
 * with a linked chain before it draws. One pass prepares the layers, then sets up their shadows,
 * then runs the bands of lines, on the host's queue if there is one. With motion blur the pass is
 * repeated for each snapshot and the images are accumulated. The member light blocks and shadow
 * data are the working copy for the current pass, so they must be loaded from a snapshot's record
 * before that pass starts.
 */
#include "MultiPlane.h"

#include "ResampleMixedPoint.h"
#include "ZSpaceResampleTask.h"
#include "ZSpaceSphereLayer.h"
#include "jobs/BankQueue.h"

#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/LookupTables.h"
#include "image/PixWorldBands.h"
#include "params/BaseKeyFrame.h"
#include "render/resampling/MotionBlurPixel.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Lines per run of the banded scene: each run resamples one corner row
// more than its lines, so not much shorter.
constexpr SInt32 kSceneRunLines = 16;

enum : uint32_t {
    kShadowIntensityParam = 14,
    kShadowColourParam = 17,
    kShutterAngleParam = 283,
    kShadowDirectionParam = 561,
    kShadowElevationParam = 562,
    kShadowSoftnessParam = 567,
    kMotionBlurParam = 2055,
    kSmoothnessParam = 2059,
    kSceneShadowParam = 2094,
    kShadowShapeParam = 2104,
    kLightsCastShadowsParam = 2130
};

// Channels scale by the build's full scale; shadow strengths are out of
// 256 (8 bits) or 0x8000 (16 bits).
constexpr SInt32 kFull = kEngineChannelMax;
constexpr int kChannelShift = kBlendWeightShift;

bool Flag(BaseKeyFrame& k, uint32_t id) {
    return k.GetParamValue(id).GetUInt32() != 0;
}

float Value(BaseKeyFrame& k, uint32_t id) {
    return k.GetParamValue(id).GetFloat();
}

// Rounds towards minus infinity, as an arithmetic shift does.
SInt32 FloorShift(SInt32 v, int shift) {
    // A negative value is shifted as a positive one, rounded up, and then negated. For v = -5 and
    // a shift of 1, (5 + 1) >> 1 is 3, so the result is -3, where plain division would give -2.
    return v >= 0 ? v >> shift : -((-v + (1 << shift) - 1) >> shift);
}

// A percent as 0..256, truncated; out of range or not a number is limited.
SInt32 IntensityFromPercent(float percent) {
    const float v = percent / 100.0f * 256.0f;
    // Written as a negated test so that a value that is not a number, which fails every
    // comparison, also ends as 0. 50 percent gives 128; 0.3 percent gives 0.768, which truncates
    // to 0.
    if (!(v > 0))
        return 0;
    return std::min<SInt32>(TruncToSInt32(v), 256);
}

} // namespace

MultiPlane::MultiPlane(Host* host, const PixWorld* destination, BaseKeyFrame& keyFrame)
    : LineGroup(host), fDestination(destination) {
    try {
        // The destructor does not run for an object whose constructor throws, so the catch below
        // has to release what was built so far.
        Construct(keyFrame);
    } catch (...) {
        if (host != nullptr)
            host->PostMemoryAlert();
        CleanUp();
        throw;
    }
}

void MultiPlane::Construct(BaseKeyFrame& keyFrame) {
    Host* host = GetHost();
    // One more than the pixels each way, because the grid counts corners: 100 pixels have 101.
    // Without a valid destination the size is 0 and the grid is 1 by 1.
    fGridWidth = GetDestWidth() + 1;
    fGridHeight = GetDestHeight() + 1;
    DefaultLightSlots(fSpotLights, fLightApply, fFindEdges);

    fLightsCastShadows = Flag(keyFrame, kLightsCastShadowsParam);
    // Without a host the quality counts as 2, the value at which neither the snapshot count nor
    // the sub-sampling is reduced.
    const RenderQuality quality = host != nullptr ? host->GetQuality() : 2;
    const ShortRect bounds = fDestination != nullptr ? fDestination->Box() : ShortRect();
    ExtractSpotLightDataBlocks(bounds, &keyFrame, fSpotLights, fLightApply, fFindEdges, fShadowBlur,
                               quality, host);
    for (SpotLightDataBlock& s : fSpotLights)
        s.pointAtSource = 0;

    fLayerList.reset(new DynamicArray(sizeof(ZSpaceLayer*), 4));

    fDoingMP = host != nullptr && host->GetBankQueue() != nullptr;
    if (fDoingMP)
        LineGroupSetup(GetDestHeight(), 2 * CountProcessors(), 0);
    else
        LineGroupSetup(GetDestHeight(), 1, 0);

    gIntToFloat.Initialize();

    // A host total below one part per second counts as one: no endless
    // shutter and no snapshot times that are not numbers.
    const SInt32 total = host != nullptr ? std::max<SInt32>(host->GetTotal(), 1) : 30;
    // The angle is a share of a full turn within one part of a second: 180 degrees at a total of
    // 30 gives 180 / 10800, a sixtieth of a second. Fields double it to a thirtieth.
    fShutterTime = Value(keyFrame, kShutterAngleParam) / (float(total) * 360.0f);
    if (host != nullptr && (host->GetFieldRendering() || host->IsFieldDoubled()))
        fShutterTime *= 2.0f;
    fMotionBlur = fShutterTime != 0 && Flag(keyFrame, kMotionBlurParam);

    // The parameter counts from 0 and the exponent from 1: a smoothness of 2 gives exponent 3 and
    // 8 snapshots, or exponent 2 and 4 snapshots when the quality is not 2.
    fSnapShotExponent =
        SnapShotExponentFor(SInt32(keyFrame.GetParamValue(kSmoothnessParam).GetLong()) + 1);
    fSnapShotCount = 1 << fSnapShotExponent;

    if (fMotionBlur) {
        fSnapShots.reset(new SnapShotData[size_t(fSnapShotCount)]);
        // The records wait for their snapshots, but layers added before then
        // take the frame's shadow setting.
        fHasShadows = Flag(keyFrame, kSceneShadowParam) &&
                      IntensityFromPercent(Value(keyFrame, kShadowIntensityParam)) != 0;
    } else {
        // Snapshot -1 means the frame itself. Its lights were extracted above, so this call reads
        // just the shadow settings.
        SetSnapShotData(-1, keyFrame);
    }
}

MultiPlane::~MultiPlane() {
    CleanUp();
}

SInt32 MultiPlane::SnapShotExponentFor(SInt32 exponent) {
    // Every layer keeps 16 snapshot records.
    exponent = std::clamp<SInt32>(exponent, 1, kMaxSnapShotExponent);
    Host* host = GetHost();
    const RenderQuality quality = host != nullptr ? host->GetQuality() : 2;
    // Lower quality halves the snapshots, but not below 4: exponent 3 becomes 2, while 2 and 1
    // stay as they are.
    if (quality != 2 && exponent > 2)
        --exponent;
    return exponent;
}

SInt32 MultiPlane::GetDestWidth() const {
    return fDestination != nullptr && fDestination->Valid() ? fDestination->Width() : 0;
}

SInt32 MultiPlane::GetDestHeight() const {
    return fDestination != nullptr && fDestination->Valid() ? fDestination->Height() : 0;
}

// Reads the built array, so it returns null for every index until MakeZSpaceLayerArray has run.
// GetAddedLayer reads the list instead and finds a layer as soon as it is appended.
ZSpaceLayer* MultiPlane::GetLayer(SInt32 i) const {
    if (!fLayerArray || i < 0 || i >= fLayerCount)
        return nullptr;
    return fLayerArray[size_t(i)];
}

ZSpaceLayer* MultiPlane::GetAddedLayer(SInt32 i) const {
    ZSpaceLayer* layer = nullptr;
    // The list counts from 1 and the callers from 0. A fetch that finds nothing leaves the null
    // set above.
    if (fLayerList && i >= 0 && i < fLayerCount)
        fLayerList->FetchItemAt(i + 1, &layer);
    return layer;
}

// Takes ownership from the moment of the call: if the list cannot take the layer, it is deleted
// here, so the caller must not use or delete it after an exception.
void MultiPlane::AppendLayer(ZSpaceLayer* layer) {
    std::unique_ptr<ZSpaceLayer> owned(layer);
    if (!fLayerList)
        fLayerList.reset(new DynamicArray(sizeof(ZSpaceLayer*), 4));
    fLayerList->InsertItemsAt(1, DynamicArray::kLastIndex, &layer);
    // A failed insert shows in the count, which must be exactly one more than before. The pointer
    // is released only after this test, so until then a throw still deletes the layer.
    if (fLayerList->GetCount() != fLayerCount + 1)
        throw std::bad_alloc();
    owned.release();
    ++fLayerCount;
    // An array built before this layer would be too short for it.
    if (fLayerArray) {
        try {
            MakeZSpaceLayerArray();
        } catch (...) {
            // The list already owns the layer and it is counted, so only the short array is
            // dropped. Process builds a new one when it finds none.
            fLayerArray.reset();
            throw;
        }
    }
}

MultiPlaneLayer* MultiPlane::AddFlatLayer(const PixWorld& source, MultiPlaneLayerData& data,
                                          const PixWorld* second, bool flag) {
    // This clears the flags in the caller's own data, before the layer is constructed from it, so
    // the caller sees the change too.
    if (!fLightsCastShadows)
        for (LightApplyDataBlock& a : data.lightApply)
            a.flag = 0;
    // A layer whose construction throws is not added.
    std::unique_ptr<MultiPlaneLayer> layer(
        new MultiPlaneLayer(this, source, &data, second, fLayerCount, flag));
    MultiPlaneLayer* added = layer.get();
    AppendLayer(layer.release());
    return added;
}

ZSpaceSphereLayer* MultiPlane::AddSphereLayer(const PixWorld& source, const PixWorld& second,
                                              SphereDistortionData* sphere, ZSpaceLayerData* data,
                                              bool flag) {
    if (sphere == nullptr || data == nullptr)
        ThrowOSErr(paramErr);
    // The face mode decides the number of layers. Front alone makes one layer from source and back
    // alone makes one from second. Both make an outer layer from source and an inner one from
    // second at the next index, and the outer one is returned.
    const SInt32 face = sphere->GetFaceMode();
    if (face < kRenderFront || face > kRenderFrontAndBack)
        ThrowOSErr(paramErr);
    // A layer whose construction throws is not added.
    std::unique_ptr<ZSpaceSphereLayer> outer(new ZSpaceSphereLayer(
        this, face == kRenderBack ? second : source, sphere, data, fLayerCount, flag, nullptr));
    outer->fCurrentData = *data;
    outer->SetSphereDistortion(0, sphere);
    if (face != kRenderFrontAndBack) {
        ZSpaceSphereLayer* added = outer.get();
        AppendLayer(outer.release());
        return added;
    }
    ZSpaceLayerData inner = *data;
    const float opacity = sphere->GetFloat(SphereDistortionData::kInnerOpacity);
    // The opacity is limited to 256 before the conversion and then truncated: 300 gives 256, 127.9
    // gives 127, and a negative value or one that is not a number gives 0.
    inner.fOpacity = opacity > 0 ? SInt32(std::trunc(std::min(opacity, 256.0f))) : 0;
    // The outer layer is not appended yet, hence the index fLayerCount + 1. Both layers are
    // constructed before either is appended, so a throw in this constructor leaves the stack as it
    // was.
    std::unique_ptr<ZSpaceSphereLayer> back(
        new ZSpaceSphereLayer(this, second, sphere, &inner, fLayerCount + 1, flag, outer.get()));
    back->fCurrentData = inner;
    back->SetSphereDistortion(0, sphere);
    ZSpaceSphereLayer* added = outer.get();
    AppendLayer(outer.release());
    AppendLayer(back.release());
    return added;
}

// A record holds all the lights of one snapshot, so the light index is only checked for range
// here. Callers that want the whole record pass 0. The result is null while no records are
// allocated.
const SnapShotData* MultiPlane::Record(SInt32 light, SInt32 snapshot) const {
    if (light < 0 || light >= kZSpaceLightCount || !fSnapShots || snapshot < 0 ||
        snapshot >= fSnapShotCount)
        return nullptr;
    return &fSnapShots[size_t(snapshot)];
}

// Snapshot -1 copies the member blocks, which hold whatever was last extracted or loaded. Any
// other value copies that snapshot's record and throws if there is none.
void MultiPlane::ExtractLightData(ZSpaceLayerData& data, SInt32 snapshot) {
    const SpotLightDataBlock* spots = fSpotLights;
    const LightApplyDataBlock* applies = fLightApply;
    const FindEdgesDataBlock* edges = fFindEdges;
    if (snapshot != -1) {
        const SnapShotData* r = Record(0, snapshot);
        if (r == nullptr)
            ThrowOSErr(paramErr);
        spots = r->spotLights;
        applies = r->lightApply;
        edges = r->findEdges;
    }
    for (int i = 0; i < kZSpaceLightCount; ++i) {
        data.spotLights[i] = spots[i];
        data.lightApply[i] = applies[i];
        data.findEdges[i] = edges[i];
        data.lightIndex[i] = i;
    }
}

// Replaces the records with new ones, so it must be called before SetSnapShotData fills them;
// anything stored earlier is lost. An exponent of 0 changes nothing.
void MultiPlane::SetMotionBlur(SInt32 exponent) {
    if (exponent == 0)
        return;
    fSnapShotExponent = SnapShotExponentFor(exponent);
    fMotionBlur = true;
    fSnapShotCount = 1 << fSnapShotExponent;
    // Frees the old records before the new ones are allocated. If that allocation throws, the
    // pointer is null and Record finds nothing, rather than reading old records against the new
    // count.
    fSnapShots.reset();
    fSnapShots.reset(new SnapShotData[size_t(fSnapShotCount)]);
    MakeZSpaceLayerArray();
}

void MultiPlane::ReadShadowSettings(BaseKeyFrame& k) {
    fLightsCastShadows = Flag(k, kLightsCastShadowsParam);
    ZSpaceShadowData& s = fShadowData;
    s.on = Flag(k, kSceneShadowParam) ? 1 : 0;
    // Only the angles are stored here. SetupShadows turns them into a direction and a point before
    // each pass that needs them.
    s.lightPoint.kind = General3Point::kDirection;
    s.lightPoint.spherical.x = Value(k, kShadowDirectionParam);
    s.lightPoint.spherical.y = Value(k, kShadowElevationParam);
    s.intensity = IntensityFromPercent(Value(k, kShadowIntensityParam));
    s.softness = Value(k, kShadowSoftnessParam);
    Pix32 colour = k.GetParamValue(kShadowColourParam).GetPix32();
    // SetupShadows compares the alpha as well when it looks for a black shadow, so the alpha held
    // in the parameter is overridden and plays no part in that choice.
    colour.alpha = 255;
    s.colour = EnginePixel(colour);
    s.shape = UInt8(k.GetParamValue(kShadowShapeParam).GetUInt32());
    // The truncated intensity is tested, not the percent, so a setting too weak to reach one part
    // in 256 switches the scene shadow off.
    fHasShadows = s.on != 0 && s.intensity != 0;
}

// Uses the member blocks as scratch space on the way to the record, so afterwards they hold this
// snapshot's lights and shadow. The range is checked first, so a bad index throws before any
// member changes.
void MultiPlane::SetSnapShotData(SInt32 snapshot, BaseKeyFrame& keyFrame) {
    if (snapshot != -1 && Record(0, snapshot) == nullptr)
        ThrowOSErr(paramErr);
    ReadShadowSettings(keyFrame);
    if (snapshot == -1)
        return;
    Host* host = GetHost();
    const RenderQuality quality = host != nullptr ? host->GetQuality() : 2;
    const ShortRect bounds = fDestination != nullptr ? fDestination->Box() : ShortRect();
    ExtractSpotLightDataBlocks(bounds, &keyFrame, fSpotLights, fLightApply, fFindEdges, fShadowBlur,
                               quality, host);
    SnapShotData& r = fSnapShots[size_t(snapshot)];
    for (int i = 0; i < kZSpaceLightCount; ++i) {
        r.spotLights[i] = fSpotLights[i];
        r.lightApply[i] = fLightApply[i];
        r.findEdges[i] = fFindEdges[i];
        r.shadowBlur[i] = fShadowBlur[i];
    }
    r.shadow = fShadowData;
}

// Loads a record into the members for the next pass. The copy matters because SetupShadows alters
// fShadowData in place, and the record has to stay as it was read. Without a record the members
// are left alone.
void MultiPlane::GetSnapShotData(SInt32 snapshot) {
    const SnapShotData* r = Record(0, snapshot);
    if (r == nullptr)
        return;
    fShadowData = r->shadow;
    for (int i = 0; i < kZSpaceLightCount; ++i) {
        fSpotLights[i] = r->spotLights[i];
        fLightApply[i] = r->lightApply[i];
        fFindEdges[i] = r->findEdges[i];
        fShadowBlur[i] = r->shadowBlur[i];
    }
}

// Finds the layer through the built array, so the layers must be added and MakeZSpaceLayerArray
// run first; otherwise this throws.
void MultiPlane::SetFlatLayerSnapshot(MultiPlaneLayerData& data, SInt32 layerIndex,
                                      SInt32 snapshot) {
    ZSpaceLayer* layer = GetLayer(layerIndex);
    if (layer == nullptr || snapshot < 0 || snapshot >= ZSpaceLayer::kMaxSnapShots)
        ThrowOSErr(paramErr);
    layer->SetSnapShot(snapshot, data);
}

void MultiPlane::MakeZSpaceLayerArray() {
    // At least one slot, so that the pointer is not null even with no layers and Process can tell
    // a built array from a missing one. The slots start as null.
    fLayerArray.reset(new ZSpaceLayer*[size_t(std::max<SInt32>(fLayerCount, 1))]());
    fFirstLayer = nullptr;
    ZSpaceLayer* previous = nullptr;
    for (SInt32 i = 0; i < fLayerCount; ++i) {
        ZSpaceLayer* layer = nullptr;
        if (fLayerList)
            fLayerList->FetchItemAt(i + 1, &layer);
        fLayerArray[size_t(i)] = layer;
        if (layer == nullptr)
            continue;
        layer->fNextLayer = nullptr;
        // Links the layers in the order they were added, passing over empty slots, so the chain
        // from fFirstLayer holds no gaps even if the array does.
        if (previous != nullptr)
            previous->fNextLayer = layer;
        else
            fFirstLayer = layer;
        previous = layer;
    }
}

// Decides whether the blur is worth its passes: either a layer reports motion, or the scene shadow
// differs between the first and last records. The records in between are not compared.
bool MultiPlane::HasMotion() const {
    for (SInt32 i = 0; i < fLayerCount; ++i)
        if (ZSpaceLayer* layer = GetLayer(i); layer != nullptr && layer->HasMotion())
            return true;
    if (!fHasShadows || !fSnapShots)
        return false;
    return fSnapShots[0].shadow.Differs(fSnapShots[size_t(fSnapShotCount - 1)].shadow);
}

void MultiPlane::SetupShadows() {
#if ZKT_IS_16BIT
    // At 16 bits the amount times the factor is shifted by 8. An intensity of 128 with an amount
    // of 16384 gives 8192, half of the 16384 that a full amount gets.
    fShadowFactor = UInt32(fShadowData.intensity);
    fShadowIntensity = UInt32(fShadowData.intensity) * 128;
#else
    // 65794 is 2 to the 24th divided by 255, rounded up, so the later shift by 24 acts as a
    // division by 255. Intensity 128 and amount 128 give 64.25, which truncates to 64.
    fShadowFactor = UInt32(fShadowData.intensity) * 65794u;
    fShadowIntensity = UInt32(fShadowData.intensity);
#endif
    // Just off the vertical, so that the light's frame stays defined.
    General3Point& light = fShadowData.lightPoint;
    // The factor takes one part in 90000 off the elevation, so 90 degrees becomes 89.999.
    light.spherical.y = float(double(light.spherical.y) * 0.9999888888888888);
    const EnginePixel& c = fShadowData.colour;
    const EnginePixel& black = EnginePixel::Black;
    fHasBlackShadow = c.alpha == black.alpha && c.red == black.red && c.green == black.green &&
                      c.blue == black.blue;
    if (light.kind == General3Point::kDirection) {
        General3PointDirection(light.direction, light.spherical);
        // The light is placed very far out along its direction, so its rays reach the whole scene
        // almost parallel.
        light.point = light.direction * 1000000.0f;
        if (fShadowData.softness != 0)
            fShadowData.samples.Build(light, fShadowData.softness / 10.0f, fShadowData.shape);
    }
    SInt32 casters = 0;
    for (SInt32 i = 0; i < fLayerCount; ++i)
        if (ZSpaceLayer* layer = GetLayer(i); layer != nullptr && layer->fCastsSceneShadow)
            ++casters;
    // SetupLayerShadows tests this flag next, so clearing it here saves the scene shadow set-up
    // when no layer casts. Shadows from the lights have their own flag and are not affected.
    if (casters == 0 || fShadowData.intensity == 0)
        fHasShadows = false;
}

void MultiPlane::ProcessSnapshot() {
    Host* host = GetHost();
    try {
        const RenderQuality quality = host != nullptr ? host->GetQuality() : 2;
        // The value must be at least 1, because the soft count shifts by one less. A value of 2
        // gives counts of 4 and 2; a value of 1 gives 2 and 1.
        fZSubSample = std::max<SInt32>(fZSubSample, 1);
        if (quality != 2)
            fZSubSample = 1;
        fZSubSampleCount = 1 << fZSubSample;
        fSoftZSubSampleCount = 1 << (fZSubSample - 1);
        for (SInt32 i = 0; i < fLayerCount; ++i) {
            ZSpaceLayer* layer = GetLayer(i);
            layer->FindCoincidentLayers();
            layer->InitLights();
            layer->PrepareSnapShot();
        }
        if (fHasShadows || fLightsCastShadows)
            SetupShadows();
        SetupLayerShadows();
        RenderBands();
    } catch (...) {
        if (host != nullptr)
            host->PostMemoryAlert();
        throw;
    }
}

void MultiPlane::SetupLayerShadows() {
    for (SInt32 i = 0; i < fLayerCount; ++i)
        GetLayer(i)->AllocateShadowTables();
    for (SInt32 i = 0; i < fLayerCount; ++i)
        GetLayer(i)->ResetShadowFlags();
    if (!fHasShadows && !fLightsCastShadows)
        return;
    SInt32 casters = 0;
    bool sphereCasters = false;
    for (SInt32 i = 0; i < fLayerCount; ++i)
        if (const ZSpaceLayer* layer = GetLayer(i); layer->fCastsSceneShadow) {
            ++casters;
            sphereCasters = sphereCasters || layer->fLayerKind == ZSpaceLayer::kSphereLayer;
        }
    // Set up here, before any band runs: the bands only read the shadows.
    for (SInt32 i = 0; i < fLayerCount; ++i) {
        ZSpaceLayer* receiver = GetLayer(i);
        receiver->SetSceneShadowCasterCount(casters);
        if (receiver->fMayReceiveSceneShadow && fShadowData.intensity != 0 && fHasShadows) {
            receiver->AllocateSceneShadows();
            // Slots are numbered without gaps, passing over the receiver itself. If layers 0, 1
            // and 2 all cast, receiver 1 gets layer 0 in slot 0 and layer 2 in slot 1. The caster
            // count given above still includes the receiver.
            SInt32 slot = 0;
            for (SInt32 j = 0; j < fLayerCount; ++j)
                if (j != i && GetLayer(j)->fCastsSceneShadow)
                    receiver->SetupSceneShadow(GetLayer(j), slot++, j);
        }
        // Only flat layers take shadows from the lights. Their storage is allocated even if the
        // layer does not accept such shadows; the casters are then left out.
        if (fLightsCastShadows && receiver->fLayerKind == ZSpaceLayer::kFlatLayer) {
            receiver->AllocateLightShadows();
            if (receiver->fLightsCastShadowsOnIt) {
                SInt32 slot = 0;
                for (SInt32 j = 0; j < fLayerCount; ++j)
                    if (j != i && GetLayer(j)->fCastsSceneShadow)
                        receiver->SetupCastShadows(GetLayer(j), slot++, j);
            }
        }
        receiver->FinishShadowSetup(sphereCasters);
    }
}

void MultiPlane::RenderBands() {
    const SInt32 bands = GetNumSequences();
    if (fLayerCount == 0 || bands == 0 || fDestination == nullptr || !fDestination->Valid())
        return;
    Host* host = GetHost();
    BankQueue* queue = fDoingMP && host != nullptr ? host->GetBankQueue() : nullptr;
    std::unique_ptr<ZSpaceResampleTask[]> tasks(new ZSpaceResampleTask[size_t(bands)]);
    // On the queue only the first task is set up here (it prepares the runs'
    // light limits); each other is set up by its own band on its first run,
    // so the bands that find no run left cost nothing.
    std::unique_ptr<bool[]> ready(new bool[size_t(bands)]());
    for (SInt32 i = 0; i < bands; ++i) {
        if (queue != nullptr && i > 0)
            break;
        ZSpaceResampleTask& task = tasks[size_t(i)];
        task.Setup(*this);
        ready[size_t(i)] = true;
        task.SetLines(GetFirstLine(i), GetLastLine(i));
        // Each band's first line before any band runs: no two bands write
        // the lights' limits of one line.
        if (queue == nullptr)
            task.PrepareFirstLightLimits();
    }
    if (queue == nullptr) {
        // A cancel ends a band after its last complete line.
        RunBands(nullptr, 32, [&tasks](SInt32 band, SInt32 first, SInt32 last) {
            ZSpaceResampleTask& task = tasks[size_t(band)];
            // A band may arrive in several pieces here, and StartBand belongs to the first of them
            // only. The later pieces carry on from the state the task already holds.
            if (first == task.GetFirstLine())
                task.StartBand();
            task.RenderLines(first, last);
        });
        return;
    }
    // The layers cost unevenly down the frame: the bands take short runs
    // as they come free, each run a band of its own from its first corner
    // row. The runs' first lines are set up here, before any run.
    const SInt32 lastLine = GetLastLine(bands - 1);
    for (SInt32 y = GetFirstLine(0); y <= lastLine; y += kSceneRunLines) {
        tasks[0].SetLines(y, y);
        tasks[0].PrepareFirstLightLimits();
    }
    RunBandsInRuns(queue, kNoAbortPolling, kSceneRunLines,
                   [&tasks, &ready, this](SInt32 band, SInt32 first, SInt32 last) {
                       ZSpaceResampleTask& task = tasks[size_t(band)];
                       if (!ready[size_t(band)]) {
                           task.Setup(*this);
                           ready[size_t(band)] = true;
                       }
                       task.SetLines(first, last);
                       task.StartBand();
                       task.RenderLines(first, last);
                   });
}

void MultiPlane::Process() {
    Host* host = GetHost();
    try {
        if (!fLayerArray || (fLayerCount > 0 && GetLayer(fLayerCount - 1) == nullptr))
            MakeZSpaceLayerArray();
        // The flag is cleared for good if nothing moves, and the image is then drawn in one pass
        // with the member settings as they stand.
        if (fMotionBlur)
            fMotionBlur = HasMotion();
        if (!fMotionBlur || fDestination == nullptr || !fDestination->Valid()) {
            ProcessSnapshot();
            return;
        }
        const PixWorld& dest = *fDestination;
        fAccumulation.reset();
        fAccumulation.reset(new MotionBlurPixMap(dest.Height(), dest.Width(), host));
        for (SInt32 i = 0; i < fSnapShotCount; ++i) {
            // The first snapshot draws on the destination as it was handed in. Each later one must
            // first clear the image already accumulated and let the layers drop what they built
            // for it.
            if (i > 0) {
                FillInBands(host, dest, EnginePixel::Transparent);
                for (SInt32 j = 0; j < fLayerCount; ++j)
                    GetLayer(j)->CleanUp();
            }
            // The members and the layers must both be at the same snapshot before the pass starts,
            // or the lights and shadow would belong to another moment than the layers.
            GetSnapShotData(i);
            for (SInt32 j = 0; j < fLayerCount; ++j)
                GetLayer(j)->RestoreSnapShot(i);
            ProcessSnapshot();
            if (fSnapShotCount == 1)
                return;
            fAccumulation->AccumulateImage(dest, host);
        }
        PixWorld out(dest);
        // The number of snapshots is a power of two, so the exponent is enough to say how many
        // images were added up: 3 stands for 8.
        fAccumulation->ResolveByLevel(out, fSnapShotExponent, host);
    } catch (...) {
        if (host != nullptr)
            host->PostMemoryAlert();
        throw;
    }
}

// Darkens red, green and blue in place and leaves alpha alone. The strength is the shadow
// intensity scaled by the amount, and an amount of 0 changes nothing.
void MultiPlane::ApplyShadow(EnginePixel* pixel, UInt32 amount) const {
    if (amount == 0)
        return;
#if ZKT_IS_16BIT
    const SInt32 s =
        SInt32(amount >= UInt32(kFull) ? fShadowIntensity : (amount * fShadowFactor) >> 8);
#else
    // The full amount takes the stored intensity directly. At intensity 256 the product for 255
    // would be 4295032320, too large for 32 bits, while that for 254 still fits.
    const SInt32 s =
        SInt32(amount >= UInt32(kFull) ? fShadowIntensity : (amount * fShadowFactor) >> 24);
#endif
    using Channel = decltype(pixel->red);
    Channel* channels[3] = {&pixel->red, &pixel->green, &pixel->blue};
    const Channel shadow[3] = {fShadowData.colour.red, fShadowData.colour.green,
                               fShadowData.colour.blue};
    for (int i = 0; i < 3; ++i) {
        const SInt32 c = *channels[i];
        SInt32 out;
        if (fHasBlackShadow) {
            out = (c * (kBlendWeightFull - s)) >> kChannelShift;
        } else {
            // The target is the pixel multiplied by the shadow colour. A full channel takes the
            // shadow colour itself, because the shift would lose a step: 255 * 200 >> 8 is 199.
            const SInt32 t =
                c == kFull ? SInt32(shadow[i]) : (c * SInt32(shadow[i])) >> kChannelShift;
            // Moves the channel toward the target by the strength, rounding down. At 8 bits, 200
            // with a target of 100 and a strength of 65 gives -6500 / 256, floored to -26, so the
            // result is 174.
            out = c + FloorShift((t - c) * s, kChannelShift);
        }
        *channels[i] = Channel(std::clamp<SInt32>(out, 0, kFull));
    }
}

const SpotLightDataBlock* MultiPlane::GetSpotLightDataBlock(SInt32 light) const {
    return light >= 0 && light < kZSpaceLightCount ? &fSpotLights[light] : nullptr;
}
const LightApplyDataBlock* MultiPlane::GetLightApplyDataBlock(SInt32 light) const {
    return light >= 0 && light < kZSpaceLightCount ? &fLightApply[light] : nullptr;
}
const FindEdgesDataBlock* MultiPlane::GetFindEdgesDataBlock(SInt32 light) const {
    return light >= 0 && light < kZSpaceLightCount ? &fFindEdges[light] : nullptr;
}
const ShadowSourceBlurDataBlock* MultiPlane::GetShadowSourceBlurDataBlock(SInt32 light) const {
    return light >= 0 && light < kZSpaceLightCount ? &fShadowBlur[light] : nullptr;
}
const SpotLightDataBlock* MultiPlane::GetSnapshotSpotLightDataBlock(SInt32 light,
                                                                    SInt32 snapshot) const {
    const SnapShotData* r = Record(light, snapshot);
    // Record has already checked the light index against the number of lights, so a record that is
    // not null also makes this index valid.
    return r != nullptr ? &r->spotLights[light] : nullptr;
}
const LightApplyDataBlock* MultiPlane::GetSnapshotLightApplyDataBlock(SInt32 light,
                                                                      SInt32 snapshot) const {
    const SnapShotData* r = Record(light, snapshot);
    return r != nullptr ? &r->lightApply[light] : nullptr;
}
const FindEdgesDataBlock* MultiPlane::GetSnapshotFindEdgesDataBlock(SInt32 light,
                                                                    SInt32 snapshot) const {
    const SnapShotData* r = Record(light, snapshot);
    return r != nullptr ? &r->findEdges[light] : nullptr;
}
const ShadowSourceBlurDataBlock*
MultiPlane::GetSnapshotShadowSourceBlurDataBlock(SInt32 light, SInt32 snapshot) const {
    const SnapShotData* r = Record(light, snapshot);
    return r != nullptr ? &r->shadowBlur[light] : nullptr;
}

// The list owns the layers, while the array and the chain merely point at them and so are dropped
// as well. A second call finds no list and does nothing.
void MultiPlane::CleanUp() {
    if (fLayerList) {
        for (SInt32 i = 1; i <= fLayerList->GetCount(); ++i) {
            ZSpaceLayer* layer = nullptr;
            if (fLayerList->FetchItemAt(i, &layer))
                delete layer;
        }
    }
    fLayerArray.reset();
    fFirstLayer = nullptr;
    fLayerList.reset();
    fSnapShots.reset();
    fAccumulation.reset();
}

ZKT_END_NAMESPACE
