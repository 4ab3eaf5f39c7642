#include "ZSpaceLayer.h"

#include "LayersProcessedList.h"
#include "MultiPlane.h"
#include "ZSpaceResampleBuffers.h"
#include "foundation/LException.h"
#include "image/FilterUtil.h"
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
    fFullyOpaque = fOpacity == 256;
    fTransparencyMode = d.fTransparency;
    fSourceOpaque = fTransparencyMode == 1;
    fMasked = fTransparencyMode == 2 || fTransparencyMode == 3;

    fDestWidth = std::max<SInt32>(scene->GetDestWidth(), 0);
    fDestHeight = std::max<SInt32>(scene->GetDestHeight(), 0);
    fGridWidth = fDestWidth + 1;

    fCastsSceneShadow = d.fCastsShadows != 0;
    fShadowOnly = d.fShadowOnly != 0;
    fMayReceiveSceneShadow = d.fReceivesShadows != 0 && scene->HasShadows();
    fLightsCastShadowsOnIt = d.fIsLit != 0;

    fHost = scene->GetHost();
    if (d.fCompositeData.NeedsComposite()) {
        fBlendCompositor.reset(new LayeredComposite(d.fCompositeData));
        scene->SetNeedsCompositeOn();
    }

    fSource = &source;
    fSourceWidth = source.Valid() ? source.Width() : 0;
    fSourceHeight = source.Valid() ? source.Height() : 0;
    if (copyFlag && source.Valid()) {
        if (fOwnSource.Size(source.Box()) == 0) {
            const OSErr err = MemError();
            ThrowOSErr(err != 0 ? SInt32(err) : SInt32(memFullErr));
        }
        source.CopyTo(fOwnSource, nullptr);
        fSource = &fOwnSource;
    }

    fSourceUtil.reset(new FilterUtil(*fSource, 0, FilterQuality(1), fSourceOpaque));
    const size_t lines = size_t(std::max<SInt32>(fDestHeight, 1));
    fLineStart.reset(new SInt32[lines]());
    fLineEnd.reset(new SInt32[lines]());
    fLineUsed.reset(new UInt8[lines]());
}

ZSpaceLayer::~ZSpaceLayer() {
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
    fDistortionMap.reset();
    fShadowKind.reset();
    fShadowRecord.reset();
    fCoincident.reset();
    fCastShadowCount = 0;
}

const CastShadow* ZSpaceLayer::SceneCastShadow(SInt32) const {
    return nullptr;
}

void ZSpaceLayer::MarkCoincidentLayers(bool (*same)(const ZSpaceLayer&, const ZSpaceLayer&)) {
    fCoincidentWithEarlier = false;
    const SInt32 n = fScene->GetLayerCount();
    fCoincident.reset(new UInt8[size_t(std::max<SInt32>(n, 1))]());
    for (SInt32 i = 0; i < n; ++i) {
        const ZSpaceLayer* other = fScene->GetLayer(i);
        const bool coincident = i != fLayerIndex && other != nullptr && same(*this, *other);
        fCoincident[size_t(i)] = coincident ? 1 : 0;
        if (coincident && i < fLayerIndex) {
            fCoincidentWithEarlier = true;
            fScene->SetCoincidentShapeFlag();
        }
    }
}

bool ZSpaceLayer::AnyCoincidentLayerUnprocessed(const LayersProcessedList& processed) const {
    if (!fScene->GetCoincidentShapeFlag() || !fCoincident)
        return false;
    for (SInt32 i = 0; i < fScene->GetLayerCount(); ++i)
        if (fCoincident[size_t(i)] != 0 && !processed.Contains(fScene->GetLayer(i)))
            return true;
    return false;
}

ZKT_END_NAMESPACE
