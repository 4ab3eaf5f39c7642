/*
 * Holds the Match Grain effect's parameter table, the life of its per-instance grain block, and
 * the reactions to controls, presets and the preset buttons. The grain lives in the host's
 * sequence data; GetGrainData looks it up, checks it and caches the pointer in fGrainData, which
 * the name and record methods then use without looking again. Entry points therefore call it
 * first. Where no block exists, writing falls back to shared flat records, while reading from a
 * file is refused. Preset blocks and sequence streams share one layout, the name followed by three
 * records, through Read and Write.
 */
#include "MatchGrain.h"

#include "EffectFrame.h"
#include "GrainPresets.h"
#include "PluginEntry.h"
#include "StandaloneRows.h"
#include "params/BigEndian.h"
#include "params/ParamDescription.h"
#include "params/StreamInHandle.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"
#include "presets/PresetParameters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Match Grain", 0x16, 5258};

namespace {

constexpr SInt32 kCollapsed = 0x20;
constexpr SInt32 kSupervised = 0x40;
constexpr SInt32 kNoTimeVary = 0x02;
constexpr SInt16 kAlertStreamError = 73;

constexpr char kViewItems[] = "Final Output|Sample Layer|Generated Grain";
constexpr char kGrainItems[] = "Monochrome|RGB";

AEParamInfo Entry(SInt32 id, const char* name, SInt32 precision, SInt32 flags) {
    return AEParamInfo(id, name, precision, flags, false, ParameterValue(0.0f));
}

// Adding or removing a row means changing MatchGrain::kRowCount with it, or the assertion below
// stops the build.
AEParamInfo gMatchGrainRows[] = {
    Entry(0, "", 2, kCollapsed),
    Entry(1, "MatchGrain", 2, kCollapsed),
    Entry(MatchGrain::kGrainPresetsID, "Grain Presets", 0, kSupervised),
    ZKT_SPOPUP(MatchGrain::kViewID, "View", kViewItems, kNoTimeVary),
    ZKT_SPOPUP(MatchGrain::kGrainID, "Grain", kGrainItems, 0),
    ZKT_SROW(MatchGrain::kMatchContrastID, "Match Contrast", 0, kSupervised),
    Entry(MatchGrain::kGrainContrastID, "Grain Contrast", 2, kCollapsed),
    Entry(MatchGrain::kGrainSizeID, "Grain Size", 2, kCollapsed),
    Entry(MatchGrain::kGrainFilterID, "Grain Filter", 2, kCollapsed),
    ZKT_SROW(MatchGrain::kLockSampleID, "Lock Sample", 0, kSupervised),
    Entry(MatchGrain::kSampleGroupID, "Sample Controls", 2, kCollapsed),
    Entry(MatchGrain::kSampleLayerID, "Sample Layer", 0, kSupervised),
    Entry(MatchGrain::kSampleFrameID, "Sample Frame #", 0, kSupervised | kCollapsed),
    Entry(MatchGrain::kSampleSizeID, "Sample Size", 2, kSupervised | kCollapsed),
    Entry(MatchGrain::kSampleCenterID, "Sample Center", 2, kSupervised | kCollapsed),
    Entry(MatchGrain::kSampleGroupEndID, "", 2, kCollapsed),
    Entry(MatchGrain::kRandomSeedID, "Random Seed", 2, kCollapsed),
    Entry(MatchGrain::kMixID, "Mix with Original", 2, kCollapsed),
    ZKT_PIXEL_CHOOSER_ROWS,
};
static_assert(sizeof gMatchGrainRows / sizeof gMatchGrainRows[0] == MatchGrain::kRowCount,
              "one row per host parameter");

// Owns one memory handle for a scope.
class HandleHolder {
public:
    // Whatever handle is held at the end of the scope is freed, including one put there through
    // Handle(), which returns a reference so that a callee can fill it in. Copying is barred
    // because two holders would free the same handle twice.
    explicit HandleHolder(HandleStruct* handle = nullptr) : fHandle(handle) {}
    ~HandleHolder() {
        if (fHandle)
            DisposeHandleStruct(fHandle);
        fHandle = nullptr;
    }
    HandleHolder(const HandleHolder&) = delete;
    HandleHolder& operator=(const HandleHolder&) = delete;
    HandleStruct*& Handle() { return fHandle; }

private:
    HandleStruct* fHandle;
};

// Flat records for an instance whose host kept no block.
const GrainSequenceData& FlatDefaults() {
    // Built on first use and shared by all instances, hence const: callers may read from it but
    // must not store a grain in it.
    static const GrainSequenceData flat;
    return flat;
}

// Runs read on every tag-1 block that carries the grain magic, in order,
// over its stream after the magic, until read answers false.
template <class Read> void ForEachGrainBlock(PresetParameters& preset, Read read) {
    for (SInt32 i = 0; i < preset.NumPresetBlocks(); ++i) {
        if (preset.GetBlockTag(i) != MatchGrain::kPresetTag)
            continue;
        // A fresh holder for each round frees one block's handle before the next is fetched, also
        // when the loop continues or returns early.
        HandleHolder holder;
        preset.GetBlockHandle(i, holder.Handle());
        if (!holder.Handle())
            continue;
        StreamInHandle<BigEndian> in(holder.Handle());
        uint32_t magic = 0;
        in >> magic;
        // A block that is too short for the magic, or carries another one, is passed over. Only a
        // false answer from read ends the walk.
        if (in.GetError() == 0 && magic == MatchGrain::kPresetMagic && !read(in))
            return;
    }
}

} // namespace

void ThrowIfError(long error) {
    // The host's error code travels as a thrown long, so a handler has to catch that type.
    if (error != 0)
        throw error;
}

GrainSequenceData::GrainSequenceData() {
    // Has to come first, as it wipes the whole object, members already constructed included. It
    // gives counts, scales and parameter state defined values, which the record constructor does
    // not; the flat amplitudes and header fields are set on top.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    for (GrainRecord& r : records) {
        r.halfRows = 0;
        r.SetFlat();
    }
    version = kVersion;
    size = kSize;
    needsAnalysis = 1;
    grainName[0] = 0;
}

MatchGrain::MatchGrain() : SFilterShell(gMatchGrainRows, kRowCount) {
    // Needs the table passed to the base constructor, since the parameter descriptions are filled
    // in on top of it.
    InitParameterMap(GetParamInfo());
}

MatchGrain::~MatchGrain() = default;

void MatchGrain::InitParameterMap(ParamDescription& d) {
    using effectframe::DescribeIfAbsent;
    using effectframe::OwnEntry;
    // These are the effect's own parameters; the shell's and the pixel chooser's are added after
    // them. The sample centre is one row in the table but takes two entries here, one per
    // coordinate.
    const OwnEntry own[] = {
        {SInt32(kGrainPresetsID), ParamDescriptor(0u, 28, false)},
        {SInt32(kViewID), ParamDescriptor(0u, 18, false)},
        {SInt32(kGrainID), ParamDescriptor(0u, 18, true)},
        {SInt32(kMatchContrastID), ParamDescriptor(1u, 17, true)},
        {SInt32(kGrainContrastID), ParamDescriptor(0.0f, 100.0f, 20.0f, 0, 0)},
        {SInt32(kGrainSizeID), ParamDescriptor(50.0f, 200.0f, 100.0f, 0, 0)},
        {SInt32(kGrainFilterID), ParamDescriptor(0.0f, 100.0f, 10.0f, 0, 0)},
        {SInt32(kLockSampleID), ParamDescriptor(0u, 17, true)},
        {SInt32(kSampleGroupID), ParamDescriptor(0u, 23, false)},
        {SInt32(kSampleLayerID), ParamDescriptor(UInt32(mInVKF), 19, true)},
        {SInt32(kSampleFrameID), ParamDescriptor(0.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0)},
        {SInt32(kSampleSizeID), ParamDescriptor(32.0f, 256.0f, 32.0f, 100.0f, 32.0f, 0, 0)},
        {SInt32(kSampleCenterID), ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0u, 0u, 0)},
        {SInt32(kSampleCenterYID), ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0u, 0u, 0)},
        {SInt32(kSampleGroupEndID), ParamDescriptor(0u, 24, false)},
        {SInt32(kRandomSeedID), ParamDescriptor(0.0f, 1000.0f, 0.0f, 100, 0)},
        {SInt32(kMixID), ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
    };
    DescribeIfAbsent(d, own);
    SFilterShell::InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 0x40);
}

SInt32 MatchGrain::HandleAECustomInit(SInt32 controlIndex, AEParamInfo& row) {
    // The preset row gets a control of its own type, which CustomControlEventFilter later finds
    // again by dynamic_cast. With nothrow, a failed allocation passes null on to SetControl
    // instead of throwing.
    auto* control = new (std::nothrow)
        AEGrainPresetControl(controlIndex, row.fName, AEGrainPresetControl::kPicture,
                             GetControlNumber(SInt32(kViewID)), 0);
    return SetControl(controlIndex, control);
}

// Sequence data.

GrainSequenceData* MatchGrain::GetGrainData(bool create) {
    // The host's pointer is fetched at each call, because the cached one may be out of date by
    // then.
    fGrainData = static_cast<GrainSequenceData*>(GetSequenceData());
    if (fGrainData && fGrainData->IsValid())
        return fGrainData;
    // Something that is no grain block is not ours to free.
    fGrainData = nullptr;
    if (create) {
        // Raw memory plus placement new means that the block must be ended by an explicit
        // destructor call and std::free, as SequenceSetdown does, and never by delete.
        void* memory = std::malloc(sizeof(GrainSequenceData));
        if (!memory)
            throw std::bad_alloc();
        fGrainData = new (memory) GrainSequenceData;
    }
    // Also reached with null: if the host's block failed the check and none is to be created, the
    // host's slot is cleared.
    SetSequenceData(fGrainData);
    return fGrainData;
}

const GrainRecord* MatchGrain::Records() {
    return fGrainData ? fGrainData->records : FlatDefaults().records;
}

void MatchGrain::SequenceSetup() {
    // A valid block that the host already holds is kept; only a missing or unusable one is
    // replaced by a new flat one.
    if (!GetGrainData(false))
        GetGrainData(true);
}

void MatchGrain::SequenceSetdown() {
    if (GrainSequenceData* data = GetGrainData(false)) {
        // The counterpart of the malloc and placement new in GetGrainData. Both the cached pointer
        // and the host's are cleared afterwards, so that neither refers to freed memory.
        data->~GrainSequenceData();
        std::free(data);
        fGrainData = nullptr;
        SetSequenceData(nullptr);
    }
}

void MatchGrain::Read(Stream& stream) {
    // Creates the block if needed, since the readers below store into it. The order, name and then
    // records, must match Write. Amplitudes are taken without a range check here;
    // WhyPresetBlocksRefused makes that check over the same layout.
    GrainSequenceData* data = GetGrainData(true);
    ReadLengthPrefixed(stream, data->grainName);
    ReadGrainRecords(stream);
}

void MatchGrain::Write(Stream& stream) {
    // Refreshes the cached pointer without creating anything. With no block, the name and the
    // records both come from the flat defaults, so the stream is still complete.
    GetGrainData(false);
    unsigned char name[256];
    GetGrainName(name);
    WriteLengthPrefixed(stream, name);
    WriteGrainRecords(stream);
}

void MatchGrain::GetGrainName(unsigned char* out) {
    const unsigned char* name = fGrainData ? fGrainData->grainName : FlatDefaults().grainName;
    // Copies the length byte and the text after it, so a name of 3 characters moves 4 bytes. out
    // should have room for 256.
    std::memcpy(out, name, size_t(name[0]) + 1);
}

void MatchGrain::SetGrainName(const unsigned char* name) {
    if (fGrainData)
        std::memcpy(fGrainData->grainName, name, size_t(name[0]) + 1);
}

void MatchGrain::WriteGrainRecords(Stream& out) {
    const GrainRecord* records = Records();
    for (int c = 0; c < 3; ++c)
        records[c].Write(out);
}

void MatchGrain::ReadGrainRecords(Stream& in) {
    if (!fGrainData)
        return;
    for (GrainRecord& r : fGrainData->records)
        r.Read(in);
}

bool MatchGrain::ReadGrainFile(Stream& in, std::string& why) {
    // Stays in place only when there is no block: the reader overwrites it on each refusal. After
    // a success it still holds this text, so callers must look at the result first.
    why = "the effect has no grain to load into";
    // The qualifier is needed because the member of the same name hides the free function.
    return fGrainData && zkt::ReadGrainFile(in, fGrainData->records, &why);
}

void MatchGrain::WriteGrainFile(Stream& out) {
    zkt::WriteGrainFile(out, Records());
}

void MatchGrain::LockSample() {
    const SInt32 control = GetControlNumber(SInt32(kLockSampleID));
    PF_ParamDef** params = GetParams();
    if (control < 0 || !params || !params[control])
        return;
    // A box that is already ticked is left alone, so no change is reported for it. Otherwise the
    // value needs the changed flag beside it for the host to take it over.
    if (params[control]->u.bd.value == 0) {
        params[control]->u.bd.value = 1;
        params[control]->uu.change_flags |= 1;
    }
}

// Preset blocks.

void MatchGrain::SaveSpecialPresetBlocks() {
    PresetParameters* preset = GetPresetData();
    if (!preset)
        return;
    GetGrainData(false);
    HandleHolder holder;
    int16_t status = 0;
    {
        // The stream starts from an empty holder and leaves its block there, so the holder frees
        // it on the error path too. The scope closes the stream before the handle is used.
        StreamOutHandle<BigEndian> out(holder.Handle(), 8096);
        out << uint32_t(kPresetMagic);
        Write(out);
        status = out.GetError();
    }
    // A missing handle counts as a failure even if the stream reported no error.
    if (status != 0 || !holder.Handle()) {
        PostAlert(kAlertStreamError);
        return;
    }
    preset->AddNewBlock(kPresetTag, holder.Handle());
}

void MatchGrain::LoadSpecialPresetBlocks() {
    // Answering true carries on to the next block, so with several grain blocks the last one read
    // decides the name and the amplitudes it supplies.
    if (PresetParameters* preset = GetPresetData())
        ForEachGrainBlock(*preset, [this](Stream& in) {
            Read(in);
            return true;
        });
}

std::string MatchGrain::WhyPresetBlocksRefused(PresetParameters& preset) {
    // Every block the load would read, as it would read it.
    std::string why;
    ForEachGrainBlock(preset, [&why](Stream& in) {
        unsigned char name[256] = {0};
        ReadLengthPrefixed(in, name);
        GrainRecord records[3];
        // ReadMeasuredRecords starts from a copy of the present amplitudes, which the constructor
        // leaves undefined, so they need values first.
        for (GrainRecord& r : records)
            r.SetFlat();
        // False ends the walk, so why describes the first block refused. A block that merely ends
        // early is not refused here.
        return ReadMeasuredRecords(in, records, why);
    });
    return why;
}

// Supervision.

bool MatchGrain::HasParamChanged(UInt32 paramID, const PF_ParamUtilsSuite1* suite) {
    // With no stored state to compare against, or no host function to ask, the parameter counts as
    // unchanged.
    if (!fGrainData || !suite || !suite->PF_HasParamChanged)
        return false;
    PF_State state;
    // The saved state is kept as plain bytes in the sequence data, so it is copied into a real
    // PF_State before the host gets its address.
    std::memcpy(&state, fGrainData->paramState, sizeof state);
    PF_Boolean changed = 0;
    ThrowIfError(suite->PF_HasParamChanged(GetInData()->effect_ref, &state,
                                           GetControlNumber(SInt32(paramID)), &changed));
    return changed != 0;
}

void MatchGrain::SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) {
    if (HasSequenceDataAvailable()) {
        GrainSequenceData* data = GetGrainData(true);
        for (UInt32 id : {UInt32(kSampleLayerID), UInt32(kSampleFrameID), UInt32(kSampleSizeID),
                          UInt32(kSampleCenterID)}) {
            // One changed sample control is enough to ask for a new analysis. The comparison has
            // to come before the state is stored below: the other way round, the host would
            // compare the current state with itself and find no change.
            if (HasParamChanged(id, suite)) {
                data->needsAnalysis = 1;
                break;
            }
        }
        if (suite->PF_GetCurrentState) {
            PF_State state = {};
            ThrowIfError(suite->PF_GetCurrentState(GetInData()->effect_ref, &state));
            std::memcpy(data->paramState, &state, sizeof state);
        }
    }
    const SInt32 contrast = GetControlNumber(SInt32(kGrainContrastID));
    // The manual contrast has no use while contrast is matched, so only one of the two is open to
    // the user at a time.
    if (IsParameterChecked(SInt32(kMatchContrastID)))
        DisableControl(contrast, params, suite, false);
    else
        EnableControl(contrast, params, suite, nullptr);
    // Locking closes all four controls that choose the sample, the same four whose changes ask for
    // a new analysis above.
    const bool locked = IsParameterChecked(SInt32(kLockSampleID));
    for (UInt32 id : {UInt32(kSampleLayerID), UInt32(kSampleSizeID), UInt32(kSampleCenterID),
                      UInt32(kSampleFrameID)}) {
        const SInt32 control = GetControlNumber(SInt32(id));
        if (locked)
            DisableControl(control, params, suite, false);
        else
            EnableControl(control, params, suite, nullptr);
    }
}

bool MatchGrain::CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) {
    // Loading and saving go through the cached pointer, so it is refreshed before the click is
    // handled. No block is created here; without one, a load is refused.
    GetGrainData(false);
    auto* control =
        dynamic_cast<AEGrainPresetControl*>(GetControl(GetControlNumber(SInt32(kGrainPresetsID))));
    // The window behind the clicked pane becomes the owner of the file dialogs. If no device
    // context can be had, the owner set earlier stays.
    void* dc = nullptr;
    if (control && GetCGrafData(event.cgraf_port, PF_CGrafData_DC, &dc) == 0 && dc)
        control->SetParentWindow(WindowFromDC(static_cast<HDC>(dc)));
    // The id of the clicked button arrives in the fourth refcon slot; ids not handled here go on
    // to the shell's own filter.
    const auto button = static_cast<UInt16>(event.u.do_click.continue_refcon[3]);
    switch (button) {
    case AEGrainPresetControl::kLoadButton:
        if (control) {
            // A cancelled or refused load reports no change. Saving leaves *changed as the caller
            // set it, since the grain itself stays the same.
            const bool loaded = control->LoadGrainPreset(nullptr);
            if (changed)
                *changed = loaded;
        }
        return true;
    case AEGrainPresetControl::kSaveButton:
        if (control)
            control->SaveGrainPreset();
        return true;
    case 31:
        return true;
    default:
        return SFilterShell::CustomControlEventFilter(event, command, changed);
    }
}

FilterShell* InstantiateFilter() {
    // Gives null rather than throwing when memory for the effect cannot be had, so the caller has
    // to test the result.
    return new (std::nothrow) MatchGrain;
}

const SInt32 gPluginFilterID = 137;

ZKT_END_NAMESPACE
