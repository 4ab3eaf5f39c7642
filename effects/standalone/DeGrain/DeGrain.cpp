/*
 * Sets up the host side of the grain filter: its parameter rows and ranges, the values each Setup
 * step forces, the record kept in the sequence data, and which controls are enabled. The effect
 * object lasts for one host call, so whatever must survive lives in that record, and methods fetch
 * it from the host before using it. Supervision compares the sample controls with the host state
 * saved in the record and raises needsSample. RenderCore later acts on that flag and clears it
 * after a complete analysis.
 */
#include "DeGrain.h"

#include "EffectFrame.h"
#include "PluginEntry.h"
#include "StandaloneRows.h"
#include "params/ParamDescription.h"

#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT DeGrain", 0x12, 5257};

namespace {

constexpr SInt32 kCollapsed = 0x20;
constexpr SInt32 kSupervised = 0x40;
constexpr SInt32 kNoTimeVary = 0x02;

// The item order is fixed by the View enum: the chosen index, 0 to 2, is compared directly with
// its enumerators.
constexpr char kViewItems[] = "Final Output|Sample Layer|Removed Grain";
// The item order must match the Setup enum, and the rows of kEnabled in SuperviseEffectControls,
// since the index selects both.
constexpr char kSetupItems[] =
    "Normal|1: Select Sample|2: Blur Grain|3: Suppress Ripples|4: Restore Detail";

// Fills in a zero value for every row made here; the ranges and starting values are given
// separately, by id, in InitParameterMap.
AEParamInfo Entry(SInt32 id, const char* name, SInt32 precision, SInt32 flags) {
    return AEParamInfo(id, name, precision, flags, false, ParameterValue(0.0f));
}

AEParamInfo gDeGrainRows[] = {
    Entry(0, "", 2, kCollapsed),
    Entry(1, "DeGrain", 2, kCollapsed),
    ZKT_SPOPUP(DeGrain::kViewID, "View", kViewItems, kSupervised),
    Entry(DeGrain::kViewContrastID, "View Contrast", 2, kCollapsed),
    ZKT_SPOPUP(DeGrain::kSetupID, "Setup", kSetupItems, kSupervised | kNoTimeVary),
    ZKT_SROW(DeGrain::kLockSampleID, "Lock Sample", 0, kSupervised),
    Entry(DeGrain::kSampleGroupID, "Sample Controls", 0, 0),
    Entry(DeGrain::kSampleLayerID, "Sample Layer", 0, kSupervised),
    Entry(DeGrain::kSampleSizeID, "Sample Size", 2, kSupervised | kCollapsed),
    Entry(DeGrain::kSampleCenterID, "Sample Center", 2, kSupervised),
    Entry(DeGrain::kSampleFrameID, "Sample Frame #", 0, kSupervised | kCollapsed),
    Entry(DeGrain::kSampleGroupEndID, "", 0, 0),
    Entry(DeGrain::kFilterStrengthID, "Filter Strength", 2, kCollapsed),
    Entry(DeGrain::kHiPassID, "HiPass Filter", 2, kCollapsed),
    Entry(DeGrain::kThresholdID, "Threshold", 2, kCollapsed),
    Entry(DeGrain::kEdgePaddingID, "Edge Padding", 0, kCollapsed),
    Entry(DeGrain::kMixID, "Mix with Original", 2, kCollapsed),
    ZKT_PIXEL_CHOOSER_ROWS,
};
static_assert(sizeof gDeGrainRows / sizeof gDeGrainRows[0] == DeGrain::kRowCount,
              "one row per host parameter");

// Turns a nonzero host error code into an exception of type long, so the suite calls below cannot
// carry on with an unfilled result.
void ThrowIfError(long error) {
    if (error != 0)
        throw error;
}

} // namespace

DeGrain::DeGrain() : SFilterShell(gDeGrainRows, kRowCount) {
    for (DeGrainSample& w : work)
        w.rowsHalf = 0;
    InitParameterMap(GetParamInfo());
}

DeGrain::~DeGrain() = default;

void DeGrain::InitParameterMap(ParamDescription& d) {
    using effectframe::DescribeIfAbsent;
    using effectframe::OwnEntry;
    // Sample Center needs two entries, one for each coordinate, although it takes up a single row
    // in gDeGrainRows.
    const OwnEntry own[] = {
        {SInt32(kViewID), ParamDescriptor(0u, 18, false)},
        {SInt32(kViewContrastID), ParamDescriptor(0.0f, 100.0f, 50.0f, 0, 0)},
        {SInt32(kSetupID), ParamDescriptor(0u, 18, false)},
        {SInt32(kLockSampleID), ParamDescriptor(0u, 17, false)},
        {SInt32(kSampleGroupID), ParamDescriptor(0u, 23, false)},
        {SInt32(kSampleLayerID), ParamDescriptor(0xFFFFFFFFu, 19, true)},
        {SInt32(kSampleSizeID), ParamDescriptor(16.0f, 64.0f, 32.0f, 0, 0)},
        {SInt32(kSampleCenterID), ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0u, 0u, 0)},
        {SInt32(kSampleCenterYID), ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0u, 0u, 0)},
        {SInt32(kSampleFrameID), ParamDescriptor(0.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0)},
        {SInt32(kSampleGroupEndID), ParamDescriptor(0u, 24, false)},
        {SInt32(kFilterStrengthID), ParamDescriptor(1.0f, 100.0f, 20.0f, 0, 0)},
        {SInt32(kHiPassID), ParamDescriptor(0.0f, 100.0f, 10.0f, 0, 0)},
        {SInt32(kThresholdID), ParamDescriptor(0.0f, 100.0f, 0.0f, 10.0f, 3.0f, 0, 0)},
        {SInt32(kEdgePaddingID), ParamDescriptor(0.0f, 200.0f, 64.0f, 0, 0)},
        {SInt32(kMixID), ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
    };
    DescribeIfAbsent(d, own);
    SFilterShell::InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 0x40);
}

// Works on a copy, so a Setup step overrides values for one render without touching the user's
// settings; going back to Normal brings them back. An unknown step changes nothing.
DeGrain::SetupValues DeGrain::ApplySetup(SInt32 setup, const SetupValues& stored) {
    SetupValues v = stored;
    switch (setup) {
    // Unlocking here lets RenderCore analyse the box even if the stored Lock Sample is on.
    case kSelectSample:
        v.view = kSampleLayerView;
        v.lockSample = false;
        break;
    case kBlurGrain:
        v.view = kFinalOutput;
        v.edgePadding = 64;
        v.hiPass = 0.2f;
        // Any threshold of 100 or more makes RestoreDetail return at once, so this step shows the
        // bare result of the filter while Filter Strength is tuned.
        v.threshold = 1000.0f;
        break;
    // HiPass is left as stored because it is the one control this step enables.
    case kSuppressRipples:
        v.view = kRemovedGrain;
        v.edgePadding = 64;
        v.threshold = 1000.0f;
        break;
    case kRestoreDetail:
        v.view = kFinalOutput;
        break;
    default:
        break;
    }
    return v;
}

// Rounds side + pad up to a multiple of 4 and returns the difference, which is between pad and pad
// + 3. Side 1918 with pad 64 gives 1985 / 4 = 496, then 1984 - 1918 = 66. A pad of 0 still adds up
// to 3.
int32_t DeGrain::PaddingFor(int32_t side, int32_t pad) {
    return ((side + pad + 3) / 4) * 4 - side;
}

// Sequence data.

DeGrainSequenceData* DeGrain::FetchSequenceData() {
    void* data = GetSequenceData();
    // Data that fails the check counts as no record, and the null is written back so that the
    // host's pointer and seq agree.
    seq = DeGrainSequenceData::IsValid(data) ? static_cast<DeGrainSequenceData*>(data) : nullptr;
    SetSequenceData(seq);
    return seq;
}

DeGrainSequenceData* DeGrain::FetchOrCreate() {
    if (!FetchSequenceData()) {
        seq = DeGrainSequenceData::Create();
        SetSequenceData(seq);
    }
    return seq;
}

void DeGrain::SequenceSetup() {
    if (seq)
        return;
    seq = DeGrainSequenceData::Create();
    SetSequenceData(seq);
}

// Fetches from the host first, because the record may have been made by an earlier effect object.
// Both pointers are cleared after Destroy so that neither is left pointing at freed data.
void DeGrain::SequenceSetdown() {
    if (DeGrainSequenceData* record = FetchSequenceData()) {
        DeGrainSequenceData::Destroy(record);
        seq = nullptr;
        SetSequenceData(nullptr);
    }
}

void DeGrain::Read(Stream& stream) {
    FetchOrCreate()->ReadSamples(stream);
}

// Saving does not create a record: an instance without one writes the default samples instead.
void DeGrain::Write(Stream& stream) {
    if (FetchSequenceData())
        seq->WriteSamples(stream);
    else
        DeGrainSequenceData::WriteDefaultSamples(stream);
}

// Supervision.

bool DeGrain::HasParamChanged(UInt32 paramID, const PF_ParamUtilsSuite1* suite) {
    // Without the suite nothing can be compared, so the control counts as changed and a new sample
    // is requested rather than an old one kept.
    if (!suite || !suite->PF_HasParamChanged)
        return true;
    // The caller must have checked seq. The record holds the state as raw bytes, hence the copy
    // into a real PF_State before the host sees it.
    PF_State state;
    static_assert(sizeof state == sizeof seq->hostState, "the state is 16 bytes");
    std::memcpy(&state, seq->hostState, sizeof state);
    PF_Boolean changed = 0;
    ThrowIfError(suite->PF_HasParamChanged(GetInData()->effect_ref, &state,
                                           GetControlNumber(SInt32(paramID)), &changed));
    return changed != 0;
}

// Enables controls from the Setup table, then lets Lock Sample refine the result in Normal, and
// last checks whether the sample controls moved since the previous pass.
void DeGrain::SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) {
    const bool available = HasSequenceDataAvailable();
    if (available)
        FetchOrCreate();
    const SInt32 setup = GetPopupOption(SInt32(kSetupID));
    // E per Setup step: View, Lock Sample, the sample controls, Filter
    // Strength, HiPass, Edge Padding, Threshold.
    static const bool kEnabled[5][7] = {
        {true, true, true, true, true, true, true},
        {false, false, true, false, false, false, false},
        {false, false, false, true, false, false, false},
        {false, false, false, false, true, false, false},
        {false, false, false, false, false, false, true},
    };
    // An index outside 0 to 4 falls back to the Normal row, which keeps the table access in
    // bounds.
    const bool* row = kEnabled[setup >= 0 && setup < 5 ? setup : 0];
    auto set = [&](UInt32 id, bool enabled) {
        const SInt32 control = GetControlNumber(SInt32(id));
        if (enabled)
            EnableControl(control, params, suite, nullptr);
        else
            DisableControl(control, params, suite, false);
    };
    // One column of the table governs these four controls together.
    const UInt32 sampleControls[] = {kSampleLayerID, kSampleSizeID, kSampleCenterID,
                                     kSampleFrameID};
    set(kViewID, row[0]);
    set(kLockSampleID, row[1]);
    for (UInt32 id : sampleControls)
        set(id, row[2]);
    set(kFilterStrengthID, row[3]);
    set(kHiPassID, row[4]);
    set(kEdgePaddingID, row[5]);
    set(kThresholdID, row[6]);
    set(kViewContrastID,
        GetPopupOption(SInt32(kViewID)) == kRemovedGrain || setup == kSuppressRipples);
    // Must come after the table was applied, since it overrides the sample column. The other steps
    // ignore the lock: in step 1 the sample controls stay enabled even when the box is ticked.
    if (setup == kNormal) {
        const bool locked = IsParameterChecked(SInt32(kLockSampleID));
        for (UInt32 id : sampleControls)
            set(id, !locked);
    }
    // From here on the record is needed, both for the saved state and for the request flag.
    if (!available || !seq)
        return;
    for (UInt32 id : {UInt32(kSampleLayerID), UInt32(kSampleFrameID), UInt32(kSampleSizeID),
                      UInt32(kSampleCenterID)}) {
        if (HasParamChanged(id, suite)) {
            // One moved control is enough. The flag is only raised here, so a request that has not
            // been served survives later passes without changes.
            seq->needsSample = 1;
            break;
        }
    }
    // The next pass asks what changed since this one.
    if (suite && suite->PF_GetCurrentState) {
        // Has to follow the comparisons above: saved any earlier, the current state would be
        // compared with itself and no change would show.
        PF_State state = {};
        ThrowIfError(suite->PF_GetCurrentState(GetInData()->effect_ref, &state));
        std::memcpy(seq->hostState, &state, sizeof state);
    }
}

// Returns null when the memory cannot be had, so the caller must test the result.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) DeGrain;
}

ZKT_END_NAMESPACE
