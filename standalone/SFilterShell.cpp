/*
 * Stands between the host and an effect's RenderCore: it builds and supervises the controls, then
 * takes each frame through source choice, render context, optional enlargement, pixel choosers,
 * core and final mix. SetupPixelChoosers has to run before the core, because it leaves the chooser
 * flags, the active count and the selection map in members that the later steps of Render read.
 * The map is kept between frames and resized. Numbers thrown inside Render become its result,
 * while an LException passes on to the caller.
 */
#include "SFilterShell.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/OffsetPixMaps.h"
#include "image/PixWorldRows.h"
#include "image/WorkImage.h"
#include "params/KeyFrame.h"
#include "render/chooser/PixelChooser.h"
#include "render/chooser/PixelChooserSetup.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kNoLayer = -1;
constexpr SInt32 kChooserCount = 2;

// A world of its own that got every pixel of like's bounds (the image layer
// clips what it cannot hold instead of failing).
bool HoldsBoundsOf(const PixWorld& world, const PixWorld& like) {
    return pixrows::HasEnginePixels(world) && world.Width() == like.Width() &&
           world.Height() == like.Height();
}

// Both sides become float before dividing, so 1 over 2 gives 0.5 and not the 0 of an integer
// division.
float Ratio(SInt32 numerator, UInt32 denominator) {
    // A host that gives no ratio counts as full resolution.
    return denominator == 0 ? 1.0f : float(numerator) / float(denominator);
}

// The host's parameter utilities for one supervision, released after it.
class ParamUtilsSuite {
public:
    // A failed step leaves fSuite null, which callers test through Get. fIn is set only together
    // with fSuite, so the destructor may use fIn once it has seen a suite.
    explicit ParamUtilsSuite(PF_InData* in) {
        if (!in || !in->pica_basicP || !in->pica_basicP->AcquireSuite)
            return;
        const void* acquired = nullptr;
        if (in->pica_basicP->AcquireSuite(kPFParamUtilsSuite, 1, &acquired) != 0 || !acquired)
            return;
        fIn = in;
        fSuite = static_cast<const PF_ParamUtilsSuite1*>(acquired);
    }
    ~ParamUtilsSuite() {
        if (fSuite && fIn->pica_basicP->ReleaseSuite)
            fIn->pica_basicP->ReleaseSuite(kPFParamUtilsSuite, 1);
    }
    // A copy would release the same acquired suite a second time.
    ParamUtilsSuite(const ParamUtilsSuite&) = delete;
    ParamUtilsSuite& operator=(const ParamUtilsSuite&) = delete;
    const PF_ParamUtilsSuite1* Get() const { return fSuite; }

private:
    PF_InData* fIn = nullptr;
    const PF_ParamUtilsSuite1* fSuite = nullptr;
};

} // namespace

SFilterShell::SFilterShell(AEParamInfo* table, SInt32 rowCount)
    : mParamInfo(table), mParamCount(rowCount), mProgress(this, 0.0f, 1.0f, 10),
      mInVKF(AreWeInVKF() ? -1 : 0) {}

SFilterShell::~SFilterShell() {
    delete mChooserMap;
}

SInt32 SFilterShell::About(char* text) const {
    return effectframe::About(text, gStandalonePlugin.displayName);
}

// The index is a position in the parameter table, and the answer is the ID stored in that row. An
// index outside the table, or a missing table, gives 0.
SInt32 SFilterShell::MapControlID(SInt16 index) {
    if (!mParamInfo || index < 0 || index >= mParamCount)
        return 0;
    return mParamInfo[index].GetParamID();
}

void SFilterShell::InitParamObjects() {
    AEControl::SetDefaultParamFlags(0);
    AEControl::SetDefaultPrecision(0);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, gStandalonePlugin.displayName,
                                            gStandalonePlugin.bannerID, 0, 0));
    // Rows 0 and 1 have their controls already. Pointer and first number both advance by 2, so
    // that a control's number stays equal to its table row.
    if (mParamInfo && mParamCount > 2)
        InitParamObjectArray(mParamInfo + 2, 2, mParamCount - 2);
    AEPixelChooserFilter::SetSupervisorParameters();
}

void SFilterShell::InitShellParameters(ParamDescription& description) {
    // The test keeps a descriptor the effect has put in itself; assigning without it would replace
    // the effect's own settings.
    if (!description.exists(kTrackerPopupID)) {
        ParamDescriptor popup(0u, 18, false);
        popup.SetPrecision(2);
        popup.SetContainerOverride(0);
        popup.SetBroadcastMessage(4);
        description[kTrackerPopupID] = popup;
    }
    for (UInt32 id : {kShellPointXID, kShellPointYID}) {
        if (description.exists(id))
            continue;
        const UInt8 type = id == kShellPointXID ? 2 : 3;
        ParamDescriptor point(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, type, 0, 0, 0);
        point.SetPrecision(2);
        point.SetBroadcastMessage(4);
        description[id] = point;
    }
}

void SFilterShell::SuperviseEffectControls(PF_ParamDef*, const PF_ParamUtilsSuite1*) {}

SInt32 SFilterShell::HandleUserChangedSupervisorParameter() {
    AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
    PF_InData* in = GetInData();
    if (!in || !in->effect_ref)
        return 0;
    // Without the suite the hook is not called: it could grey nothing.
    ParamUtilsSuite suite(in);
    if (!suite.Get())
        return 0;
    // The hook works on this copy, so its edits do not land in the host's list. The array starts
    // zeroed, stays so when there is no list, and bounds the count at kMaxHostParams entries.
    PF_ParamDef copies[kMaxHostParams] = {};
    const SInt32 count = std::min<SInt32>(GetNumberOfParams(), kMaxHostParams);
    if (GetParams())
        MakeParamListCopy(GetParams(), copies, count);
    try {
        SuperviseEffectControls(copies, suite.Get());
    } catch (long code) {
        return SInt32(code);
    }
    return 0;
}

SInt32 SFilterShell::GetRoundedParam(SInt32 paramID) {
    const float value = GetKeyFrame().GetParamValue(UInt32(paramID)).GetFloat();
    // The cast cuts toward zero, so the half is added on the value's own side: 2.5 becomes 3.0 and
    // gives 3, -2.5 becomes -3.0 and gives -3.
    return SInt32(value >= 0.0f ? value + 0.5f : value - 0.5f);
}

bool SFilterShell::SetupPixelChoosers(const PixWorld& source, const PixWorld& destination) {
    Host* host = GetHost();
    KeyFrame keyFrame(host);
    StuffPixelChooserParmsInKeyframe(keyFrame);
    PixelChooserSetup setup(host, keyFrame, destination, GetMaskPaths());
    FilterPixelChoosers choosers(host, GetPixelChooserWorld(source), setup);

    const bool useAny = setup.GetUseAnyPixelChooser();
    // The option is zero-based: 0 acts after the effect, 1 before it, 2 on both sides. Without a
    // chooser in use both flags are false whatever the option says.
    if (UsesPixelChooserApplyOption()) {
        const UInt32 option = GetOption(kApplyPixelChooserID);
        mPreEffectChooser = useAny && (option == 1 || option == 2);
        mPostEffectChooser = useAny && (option == 0 || option == 2);
    } else {
        mPreEffectChooser = false;
        mPostEffectChooser = useAny;
    }
    // Errors met while building the choosers are picked up from the status here. The cast to long
    // is needed: a handler does not convert integer types, so a thrown SInt16 would match neither
    // catch in Render.
    if (const SInt16 status = GetErrorStatus())
        throw long(status);

    // This way out leaves the active count, the map and mChooseNone untouched, so a caller has to
    // end the frame on true and not read them.
    if (setup.GetViewPixelChoosers()) {
        choosers.MaskPixelChooser(destination);
        if (const SInt16 status = GetErrorStatus())
            throw long(status);
        return true;
    }

    PixelChooser** list = choosers.GetPixelChooserList();
    const SInt32 count = std::min(choosers.GetPixelChooserCount(), kChooserCount);
    mActiveChoosers = 0;
    // Larger than any index the loop can reach, so the first active chooser replaces it.
    SInt32 first = 9999;
    for (SInt32 i = 0; i < count; ++i) {
        if (list && list[i] && !list[i]->GetChooseAll()) {
            first = std::min(first, i);
            ++mActiveChoosers;
        }
    }
    // The map is made or resized only here. Code that uses mChooserMap must therefore check
    // mActiveChoosers first, since the pointer may be null or the map may have an earlier frame's
    // size.
    if (mActiveChoosers > 0) {
        const SInt16 rows = SInt16(source.Height());
        const SInt16 columns = SInt16(source.Width());
        if (!mChooserMap)
            mChooserMap = new ChannelProcessMap(rows, columns, false, true);
        else
            mChooserMap->Size(ShortRect(0, 0, rows, columns), false, true);
        // The first active chooser writes the map and the later ones scale what is there. With
        // both active, chooser 0 makes it and chooser 1 scales it; an active count above 0
        // guarantees that list and first are valid.
        list[first]->MakeProcessMap(false, mChooserMap);
        for (SInt32 i = first + 1; i < count; ++i)
            if (list[i] && !list[i]->GetChooseAll())
                list[i]->ScaleProcessMap(false, mChooserMap);
        // The intensity is handed on unapplied, as the shared chooser base
        // does: it never scales the selection.
        mChooserMap->Scale(GetKeyFrame().GetParamValue(kPCIntensityID).GetFloat() / 100.0f, false);
    }
    mChooseNone = choosers.GetChooseNone();
    return false;
}

void SFilterShell::SetRenderContext(const PixWorld& destination) {
    SInt32 xNum = 1, yNum = 1;
    UInt32 xDen = 1, yDen = 1;
    GetDownsampleRatios(&xNum, &xDen, &yNum, &yDen);
    mDownsampleX = Ratio(xNum, xDen);
    mDownsampleY = Ratio(yNum, yDen);
    mPixelAspect = GetPixelAspect();
    mPixelWidth = float(PixelWidth());
    mPixelHeight = float(PixelHeight());
    mDestHeight = destination.Height();
    mDestWidth = destination.Width();
    // A destination 540 high for a PixelHeight of 1080 gives 0.5. A height of 0 counts as
    // unscaled, which avoids the division.
    mHeightScale = PixelHeight() != 0 ? float(mDestHeight) / float(PixelHeight()) : 1.0f;
}

SInt32 SFilterShell::Render(PixWorld& source, PixWorld& destination) {
    // Everything made here is released on every way out.
    std::unique_ptr<ShellLayer> layer;
    std::unique_ptr<PixWorld> enlarged;
    std::unique_ptr<PixWorld> ownDest;
    try {
        // Re-aimed below at the layer or the enlarged copy. Both owners are declared outside the
        // try block and so outlive each use of src.
        const PixWorld* src = &source;
        const SInt32 layerParam = GetSourceLayerParam();
        if (layerParam != kNoLayer) {
            // In 64 bits: the earliest time over a step of -1 is one frame
            // past the range.
            const SInt32 frame = SInt32(std::clamp<int64_t>(
                int64_t(GetInData()->current_time) / GetTimeStep(), INT32_MIN, INT32_MAX));
            layer = std::make_unique<ShellLayer>(this, GetControlNumber(layerParam),
                                                 SInt16(source.Height()), SInt16(source.Width()),
                                                 float(frame), false);
            // A layer that is not checked out leaves the effect's own input as the source.
            if (layer->IsCheckedOut())
                src = &layer->GetPixWorld();
        }

        // Has to come before the size test below, which compares against the mDestHeight and
        // mDestWidth set here.
        SetRenderContext(destination);

        if (NeedsDestSizedSource() &&
            (src->Height() != mDestHeight || src->Width() != mDestWidth)) {
            enlarged = std::make_unique<PixWorld>(destination.Box());
            if (!HoldsBoundsOf(*enlarged, destination)) {
                PostAlert(kMemoryAlertText);
                // The entry point answers it, not Render.
                throw LException(kOutOfMemory);
            }
            // From here on the choosers, the core and the final mixes all see the enlarged source,
            // so their sizes agree with the destination.
            CopyOffsetPixMap(*src, *enlarged, ExtentOriginOffset());
            src = enlarged.get();
        }

        if (SetupPixelChoosers(*src, destination))
            return 0;

        PixWorld workSource(*src);
        PixWorld workDest(destination);
        // The flag alone is not enough: with no active chooser there is no map to mask with.
        const bool preEffect = mPreEffectChooser && mActiveChoosers > 0;
        if (preEffect) {
            // The destination serves as the masked source here, so the core needs another image to
            // write into.
            workSource = destination;
            // The memory error of this module's handle layer, or -108; the
            // entry point answers it.
            ownDest = MakeWorkImageLike(destination);
            workDest = *ownDest;
            mChooserMap->MaskPixMap(*src, workSource);
        }
        RenderCore(workSource, workDest);
        // Mixes with src, the unmasked source, rather than workSource. With option 2 this runs on
        // the separate work image first, and the composite below follows.
        if (mActiveChoosers > 0 && mPostEffectChooser)
            mChooserMap->MixPixMaps(*src, workDest, 0);
        if (preEffect)
            CompositeSourceUnderDest(*src, destination, workDest, GetHost());
        return 0;
    } catch (long code) {
        // long and SInt32 are distinct types to a handler even where they have the same size,
        // hence the two catches.
        return SInt32(code);
    } catch (SInt32 code) {
        // The progress reporter's 517 for a user abort.
        return code;
    }
}

ZKT_END_NAMESPACE
