/*
 * Holds the state and the shadow set-up that the concrete layers share. The constructor reads the
 * layer's data and sizes the per-line tables. For shadows the per-layer tables come first, then
 * the caster count, the records and the set-up of each caster; only then can the scene shadow at a
 * pixel be read. Blurred alpha maps are built when first asked for and stay until BaseCleanUp
 * drops them. The lights are not owned here, but their shadow tables are allocated along with the
 * layer's own.
 */
#include "ZSpaceLayer.h"

#include "CastShadow.h"
#include "LayersProcessedList.h"
#include "ResampleMixedPoint.h"
#include "ThreeDLight.h"
#include "MultiPlane.h"
#include "ZSpaceResampleBuffers.h"
#include "foundation/ChannelMath.h"
#include "foundation/LException.h"
#include "image/AlphaMap.h"
#include "image/FilterUtil.h"
#include "params/KeyFrame.h"
#include "render/compositing/AlphaProcess.h"
#include "platform/Handles.h"
#include "render/compositing/LayeredComposite.h"
#include "render/resampling/DistortionMap.h"
#include "zktport/Statuses.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

ZSpaceLayer::ZSpaceLayer(MultiPlane* scene, const PixWorld& source, const ZSpaceLayerData* data,
                         SInt32 index, bool copyFlag)
    : fLayerIndex(index), fScene(scene) {
    const ZSpaceLayerData defaults;
    const ZSpaceLayerData& d = data != nullptr ? *data : defaults;
    fOpacity = d.fOpacity;
    // The opacity scale ends at 256, not 255.
    fFullyOpaque = fOpacity == 256;
    fTransparencyMode = d.fTransparency;
    fSourceOpaque = fTransparencyMode == 1;
    fMasked = fTransparencyMode == 2 || fTransparencyMode == 3;

    fDestWidth = std::max<SInt32>(scene->GetDestWidth(), 0);
    fDestHeight = std::max<SInt32>(scene->GetDestHeight(), 0);
    // Corners outnumber pixels by one: 100 columns have 101 corners.
    fGridWidth = fDestWidth + 1;

    fCastsSceneShadow = d.fCastsShadows != 0;
    fShadowOnly = d.fShadowOnly != 0;
    // Whether the scene has shadows is read at this point, so it must be settled before the layer
    // is built.
    fMayReceiveSceneShadow = d.fReceivesShadows != 0 && scene->HasShadows();
    fLightsCastShadowsOnIt = d.fIsLit != 0;

    fHost = scene->GetHost();
    if (d.fCompositeData.NeedsComposite()) {
        fBlendCompositor.reset(new LayeredComposite(d.fCompositeData));
        scene->SetNeedsCompositeOn();
    }

    // Without copyFlag the layer only points at the caller's image, which must then outlive it.
    fSource = &source;
    fSourceWidth = source.Valid() ? source.Width() : 0;
    fSourceHeight = source.Valid() ? source.Height() : 0;
    if (copyFlag && source.Valid()) {
        // A result of 0 means the allocation failed. MemError may still report no error, and
        // memFullErr then keeps the exception from carrying a 0.
        if (fOwnSource.Size(source.Box()) == 0) {
            const OSErr err = MemError();
            ThrowOSErr(err != 0 ? SInt32(err) : SInt32(memFullErr));
        }
        source.CopyTo(fOwnSource, nullptr);
        fSource = &fOwnSource;
    }

    // Built after the copy, so that it works on the same image as fSource.
    fSourceUtil.reset(new FilterUtil(*fSource, 0, FilterQuality(1), fSourceOpaque));
    // There is at least one entry even for an empty destination, and the trailing () zeroes the
    // tables, so each line starts as unused.
    const size_t lines = size_t(std::max<SInt32>(fDestHeight, 1));
    fLineStart.reset(new SInt32[lines]());
    fLineEnd.reset(new SInt32[lines]());
    fLineUsed.reset(new UInt8[lines]());
}

ZSpaceLayer::~ZSpaceLayer() {
    // A virtual CleanUp called from here would no longer reach the concrete layer, so only the
    // base part is released.
    BaseCleanUp();
}

float ZSpaceLayer::CornerDepth(bool top, SInt32 column,
                               const ZSpaceResampleLayerBuffer& buffer) const {
    if (fRectangleMapperFlag)
        return fDepth;
    return (top ? buffer.depth : buffer.nextDepth)[column];
}

void ZSpaceLayer::ReadLineLightSpan(SInt32, ZSpaceResampleLayerBuffer& buffer) const {
    buffer.SetNextLightSpan(fDestWidth, 0);
}

void ZSpaceLayer::SetSphereDistortion(SInt32, SphereDistortionData*) {}

void ZSpaceLayer::BaseCleanUp() {
    // The source, its copy, the line tables and the compositor stay. Pointers handed out by
    // GetShadowSourceAlpha and GetSceneShadowSource are dead after this.
    fDistortionMap.reset();
    fCastShadows.reset();
    fShadowKind.reset();
    fShadowRecord.reset();
    fCoincident.reset();
    fCastShadowCount = 0;
    for (auto& source : fShadowSources)
        source.reset();
    fSceneShadowSource.reset();
}

std::unique_ptr<AlphaMap> ZSpaceLayer::MakeShadowSource(BaseKeyFrame& settings) {
    // An invalid source is refused before the try block, so it raises no memory alert. A failure
    // inside the block does, and is then passed on, while the unique_ptr frees the unfinished map.
    if (fSource == nullptr || !fSource->Valid())
        ThrowOSErr(paramErr);
    std::unique_ptr<AlphaMap> map;
    try {
        map.reset(new AlphaMap(fHost, fSource->Height(), fSource->Width()));
        ShortRect rect = fSource->Box();
        AlphaProcess process(fHost, settings, *fSource, *fSource, rect, eAlphaProcessAlphaMap);
        process.RenderToAlphaMap(map.get());
    } catch (...) {
        if (fHost != nullptr)
            fHost->PostMemoryAlert();
        throw;
    }
    return map;
}

AlphaMap* ZSpaceLayer::GetShadowSourceAlpha(SInt32 light) {
    if (light < 0 || light >= kZSpaceLightCount)
        return nullptr;
    // The slot is filled only once MakeShadowSource has succeeded, so a throw leaves it empty and
    // the next call tries again. The layer keeps ownership of the returned map.
    if (fShadowSources[light])
        return fShadowSources[light].get();
    const ShadowSourceBlurDataBlock* blur = fScene->GetShadowSourceBlurDataBlock(light);
    if (blur == nullptr || blur->softness == 0)
        return nullptr;
    KeyFrame settings(fHost);
    // 395 carries the softness here as in MakeSceneShadowSource, but 2131 and 2052 come from the
    // light's block, while the scene version sets both to 1.
    settings.SetParamValue(395, ParameterValue(blur->softness));
    settings.SetParamValue(397, blur->param397);
    settings.SetParamValue(399, blur->param399);
    settings.SetParamValue(724, blur->param724);
    settings.SetParamValue(725, blur->param725);
    settings.SetParamValue(2131, ParameterValue(UInt32(blur->enabled)));
    settings.SetParamValue(2052, ParameterValue(UInt32(blur->mode)));
    fShadowSources[light] = MakeShadowSource(settings);
    return fShadowSources[light].get();
}

// The spans count from the box's top left corner, while the line tables use destination
// coordinates. With box.left = 10, a layer span of 30 to 80 and a shadow span of 5 to 90, the
// result is 20 to 70.
void ZSpaceLayer::ClipShadowSpans(UInt8* used, SInt32* start, SInt32* end,
                                  const ShortRect& box) const {
    const SInt32 height = box.Height(), width = box.Width();
    for (SInt32 y = 0; y < height; ++y) {
        const SInt32 line = box.top + y;
        const bool touches =
            fLineUsed && line >= 0 && line < fDestHeight && fLineUsed[size_t(line)] != 0;
        // This also catches box rows above or below the destination. end is left as it was, so it
        // means nothing once used is 0.
        if (!touches) {
            used[y] = 0;
            start[y] = width;
            continue;
        }
        if (used[y] != 0) {
            // Spans that do not meet leave start beyond end with used still set: a shadow of 5 to
            // 15 against a layer at 20 to 70 gives 20 to 15.
            start[y] = std::max(start[y], fLineStart[size_t(line)] - box.left);
            end[y] = std::min(end[y], fLineEnd[size_t(line)] - box.left);
        }
    }
}

void ZSpaceLayer::MakeSceneShadowSource() {
    if (fSceneShadowSource || fLayerKind == kFlatLayer)
        return;
    // A softness of 20 blurs by 3. At 0 no map is made, and SetupSceneShadow hands on a null
    // pointer.
    const float blur = fScene->GetShadowData()->softness * 0.15f;
    if (blur == 0)
        return;
    KeyFrame settings(fHost);
    settings.SetParamValue(395, ParameterValue(blur));
    settings.SetParamValue(2131, ParameterValue(1u));
    settings.SetParamValue(2052, ParameterValue(1u));
    fSceneShadowSource = MakeShadowSource(settings);
}

const CastShadow* ZSpaceLayer::SceneCastShadow(SInt32 casterIndex) const {
    if (!fReceivesSceneShadow || !fCastShadows || !fShadowRecord || casterIndex < 0 ||
        casterIndex >= fScene->GetLayerCount())
        return nullptr;
    // The caster's layer index leads to a slot and the slot to the record; a slot of -1 means this
    // caster has none.
    const SInt32 record = fShadowRecord[size_t(casterIndex)];
    return record >= 0 && record < fCastShadowCount ? &fCastShadows[size_t(record)] : nullptr;
}

void ZSpaceLayer::AllocateShadowTables() {
    const SInt32 n = std::max<SInt32>(fScene->GetLayerCount(), 1);
    fShadowKind.reset(new UInt8[size_t(n)]());
    fShadowRecord.reset(new SInt32[size_t(n)]);
    // 0 is a valid slot, so the mark for no record has to be -1.
    std::fill(fShadowRecord.get(), fShadowRecord.get() + n, -1);
    for (SInt32 i = 0; i < std::min<SInt32>(fLightCount, kZSpaceLightCount); ++i)
        if (fLights[i] != nullptr)
            fLights[i]->AllocateLayerShadowTables(n);
}

void ZSpaceLayer::ResetShadowFlags() {
    fReceivesSceneShadow = false;
    fShadowed = false;
}

void ZSpaceLayer::SetSceneShadowCasterCount(SInt32 casters) {
    // A casting layer does not shadow itself and takes itself off the count: 3 casters leave 2
    // slots. The test against 0 prevents a count of -1. The old records go because they were sized
    // for the former count.
    fCastShadowCount = fCastsSceneShadow && casters != 0 ? casters - 1 : casters;
    fCastShadows.reset();
}

void ZSpaceLayer::AllocateSceneShadows() {
    if (fCastShadowCount <= 0) {
        fReceivesLightShadows = false;
        fReceivesSceneShadow = false;
        return;
    }
    // Only a flat layer receives scene shadows. Records are allocated for the other kind too, but
    // SceneCastShadow answers null there.
    fReceivesSceneShadow = fLayerKind == kFlatLayer && fMayReceiveSceneShadow;
    fCastShadows.reset(new CastShadow[size_t(fCastShadowCount)]);
    // AllocateShadowTables must have run before, or this would write through a null pointer.
    std::fill(fShadowKind.get(), fShadowKind.get() + std::max<SInt32>(fScene->GetLayerCount(), 1),
              UInt8(0));
}

void ZSpaceLayer::SetupSceneShadow(ZSpaceLayer* caster, SInt32 slot, SInt32 casterIndex) {
    if (!fCastShadows || slot < 0 || slot >= fCastShadowCount || caster == nullptr)
        return;
    CastShadow& record = fCastShadows[size_t(slot)];
    const PixWorld* dest = fScene->GetDest();
    const ShortRect box = dest != nullptr ? dest->Box() : ShortRect();
    // The caster's map has to be made first, because the next call hands its pointer to the
    // record.
    caster->MakeSceneShadowSource();
    record.SetupSceneShadow(fScene->GetHost(), caster, this, box, *fScene->GetShadowData(),
                            caster->GetSceneShadowSource());
    if (casterIndex >= 0 && casterIndex < fScene->GetLayerCount()) {
        // 0 remains the mark for a layer without a shadow here. Straddling is tested first, so it
        // wins over the caster flag.
        fShadowKind[size_t(casterIndex)] =
            record.GetStraddles() ? 3 : (record.GetCasterFlag() != 0 ? 2 : 1);
        fShadowRecord[size_t(casterIndex)] = slot;
    }
}

void ZSpaceLayer::AllocateLightShadows() {
    if (fCastShadowCount <= 0)
        return;
    if (!fLightsCastShadowsOnIt) {
        fReceivesLightShadows = false;
        return;
    }
    fShadowed = true;
    fReceivesLightShadows = true;
    // Each light gets as many records as the layer has scene shadow slots.
    for (SInt32 i = 0; i < std::min<SInt32>(fLightCount, kZSpaceLightCount); ++i)
        if (fLights[i] != nullptr)
            fLights[i]->AllocateCastShadows(fCastShadowCount);
}

void ZSpaceLayer::FinishShadowSetup(bool sphereCasters) {
    // Replaces the value AllocateLightShadows set early with the union of the two final flags.
    fShadowed = fReceivesLightShadows || fReceivesSceneShadow;
    // The flag is only raised here, so a later call with false leaves it set.
    if (sphereCasters)
        fKeepCornerPoints = true;
}

UInt32 ZSpaceLayer::SceneShadowAt(SInt32 line, SInt32 column,
                                  ZSpaceResampleLayerBuffer& buffer) const {
    if (!fCastShadows || fCastShadowCount <= 0)
        return 0;
    // Amounts are capped to a byte before they join the union. 255 is full shadow, so the loop
    // stops there without asking the remaining records.
    UInt32 u = std::min<UInt32>(fCastShadows[0].ShadowAt(line, column, &buffer), 255);
    for (SInt32 k = 1; k < fCastShadowCount && u < 255; ++k)
        u = ResampleMixedPoint::ShadowUnion(
            u, std::min<UInt32>(fCastShadows[size_t(k)].ShadowAt(line, column, &buffer), 255));
    return u;
}

void ZSpaceLayer::ApplySceneShadow(SInt32 line, SInt32 column, EnginePixel& pixel,
                                   ZSpaceResampleLayerBuffer& buffer) const {
    const UInt32 u = SceneShadowAt(line, column, buffer);
    if (u == 0)
        return;
    // Amounts are bytes; the scene darkens on the build's channel range.
    fScene->ApplyShadow(&pixel, ZKT_IS_16BIT ? (u * UInt32(kEngineChannelMax) + 127) / 255 : u);
}

void ZSpaceLayer::MarkCoincidentLayers(bool (*same)(const ZSpaceLayer&, const ZSpaceLayer&)) {
    fCoincidentWithEarlier = false;
    const SInt32 n = fScene->GetLayerCount();
    fCoincident.reset(new UInt8[size_t(std::max<SInt32>(n, 1))]());
    for (SInt32 i = 0; i < n; ++i) {
        const ZSpaceLayer* other = fScene->GetLayer(i);
        const bool coincident = i != fLayerIndex && other != nullptr && same(*this, *other);
        fCoincident[size_t(i)] = coincident ? 1 : 0;
        // The later layer of a pair raises the scene's flag: if layers 1 and 4 match each other,
        // both note it in their tables, but only layer 4 sets the flag.
        if (coincident && i < fLayerIndex) {
            fCoincidentWithEarlier = true;
            fScene->SetCoincidentShapeFlag();
        }
    }
}

bool ZSpaceLayer::AnyCoincidentLayerUnprocessed(const LayersProcessedList& processed) const {
    // The flag spares the loop when no layers coincide. Since the later layer of a pair raises it,
    // all layers must be marked before this is asked.
    if (!fScene->GetCoincidentShapeFlag() || !fCoincident)
        return false;
    for (SInt32 i = 0; i < fScene->GetLayerCount(); ++i)
        if (fCoincident[size_t(i)] != 0 && !processed.Contains(fScene->GetLayer(i)))
            return true;
    return false;
}

ZKT_END_NAMESPACE
