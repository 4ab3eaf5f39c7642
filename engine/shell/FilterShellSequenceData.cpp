// Sequence data: the live block in the host's handle, the flat big-endian
// stream that replaces it when the host saves, and the shell's record of
// the preset names last applied.
#include "FilterShell.h"

#include "ShellHandles.h"
#include "ShellHostScope.h"
#include "params/BigEndian.h"
#include "params/RPXStreamOutHandle.h"
#include "params/Stream.h"
#include "params/StreamInPointer.h"
#include "platform/MillisecondTimer.h"
#include "platform/StringUtilities.h"
#include "zktport/LiveBlocks.h"

#include <algorithm>
#include <cstring>
#include <optional>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFlatBaseSize = 16384;
constexpr SInt32 kFlatBytesPerFrame = 64;
constexpr SInt32 kFlatMinFrames = 7200;
// The first estimate of the flat size is only a start (the stream grows as
// needed); a huge duration must not ask the host for gigabytes up front.
constexpr int64_t kFlatMaxEstimate = 16 << 20;
constexpr size_t kMaxPresetName = 255;

SInt32 HostHandleSize(const PF_InData* in, PF_Handle handle) {
    if (!handle || !in || !in->utils || !in->utils->host_get_handle_size)
        return 0;
    return in->utils->host_get_handle_size(handle);
}

const std::string kCurrentPresetName = "Current";

void CopyName(const std::string& name, unsigned char* out) {
    C2PString(name, out);
}

// One big-endian word; false when the stream has no four bytes left. The
// stream's status may carry an earlier failure that reading goes past.
bool ReadWord(Stream& stream, uint32_t& value) {
    uint32_t raw = 0;
    if (stream.NoteResult(stream.ReadBytes(&raw, 4)) != 0)
        return false;
    value = stream.GetEndian().ConvertULong(raw);
    return true;
}

} // namespace

Stream& ReadShellStreamVersion(Stream& stream) {
    int16_t raw = 0;
    if (stream.NoteResult(stream.ReadBytes(&raw, 2)) == 0 &&
        stream.GetEndian().ConvertShort(raw) != FilterShell::kShellStreamVersion)
        stream.SetError(ioErr); // reading goes on
    return stream;
}

Stream& WriteShellStreamVersion(Stream& stream) {
    return stream << static_cast<int16_t>(FilterShell::kShellStreamVersion);
}

PF_Handle FilterShell::RPX_NewHandle(SInt32 size) {
    const PF_UtilCallbacks* utils = fInData ? fInData->utils : nullptr;
    if (!utils || !utils->host_new_handle || size < 0)
        return nullptr;
    return utils->host_new_handle(size);
}

void* FilterShell::RPX_LockHandle(PF_Handle& handle) {
    const PF_UtilCallbacks* utils = fInData ? fInData->utils : nullptr;
    if (!handle || !utils || !utils->host_lock_handle)
        return nullptr;
    return utils->host_lock_handle(handle);
}

void FilterShell::RPX_UnlockHandle(PF_Handle& handle) {
    const PF_UtilCallbacks* utils = fInData ? fInData->utils : nullptr;
    if (handle && utils && utils->host_unlock_handle)
        utils->host_unlock_handle(handle);
}

void FilterShell::RPX_DisposeHandle(PF_Handle& handle) {
    const PF_UtilCallbacks* utils = fInData ? fInData->utils : nullptr;
    if (handle && utils && utils->host_dispose_handle)
        utils->host_dispose_handle(handle);
}

void FilterShell::LockSequenceDataHandle(PF_Handle handle) {
    fSequenceHandle = handle;
    fLockedSequence = RPX_LockHandle(handle);
    fSequenceLocked = true;
}

void FilterShell::UnlockSequenceDataHandle() {
    if (fSequenceHandle && fSequenceLocked)
        RPX_UnlockHandle(fSequenceHandle);
    fSequenceLocked = false;
    fLockedSequence = nullptr;
}

// The locked block when it is a live one. Any other handle (a flat stream,
// or whatever a host hands back) holds words that are no pointers.
LiveSequenceBlock* FilterShell::LiveBlock() const {
    if (!fSequenceLocked || !fLockedSequence)
        return nullptr;
    if (!IsLiveSequenceBlock(fSequenceHandle, fLockedSequence,
                             HostHandleSize(fInData, fSequenceHandle)))
        return nullptr;
    return static_cast<LiveSequenceBlock*>(fLockedSequence);
}

ShellRecord* FilterShell::LockedShellRecord() const {
    LiveSequenceBlock* block = LiveBlock();
    return block ? block->shellRecord : nullptr;
}

void* FilterShell::GetSequenceData() {
    LiveSequenceBlock* block = LiveBlock();
    return block ? block->effectData : nullptr;
}

void FilterShell::SetSequenceData(void* data) {
    if (LiveSequenceBlock* block = LiveBlock())
        block->effectData = data;
}

bool FilterShell::HasSequenceDataAvailable() {
    return GetSequenceData() != nullptr;
}

void FilterShell::SequenceSetup() {
    LiveSequenceBlock* block = LiveBlock();
    if (block && !block->shellRecord)
        block->shellRecord = NewShellRecord(GetMilliseconds());
}

void FilterShell::SequenceSetdown() {
    if (LiveSequenceBlock* block = LiveBlock()) {
        DeleteShellRecord(block->shellRecord);
        block->shellRecord = nullptr;
    }
}

// Locks a fresh handle as an empty live block and makes it known to the
// process; a handle that cannot be locked or is too small stays unknown.
void FilterShell::MakeLiveBlock(PF_Handle handle) {
    LockSequenceDataHandle(handle);
    if (fLockedSequence && HostHandleSize(fInData, handle) >= SInt32(sizeof(LiveSequenceBlock))) {
        auto* block = static_cast<LiveSequenceBlock*>(fLockedSequence);
        *block = LiveSequenceBlock{0, kLiveSequenceTag, nullptr, nullptr};
        zkt_live_block_add(handle);
    }
}

// Frees what a live block points to, forgets it and disposes the handle; a
// handle that is no live block is only disposed.
void FilterShell::DisposeSequenceHandle(PF_Handle handle) {
    LockSequenceDataHandle(handle);
    if (LiveSequenceBlock* block = LiveBlock()) {
        if (HasSequenceData()) {
            SequenceSetdown();
            block->effectData = nullptr;
        }
        DeleteShellRecord(block->shellRecord);
        block->shellRecord = nullptr;
    }
    UnlockSequenceDataHandle();
    zkt_live_block_remove(handle);
    RPX_DisposeHandle(handle);
    fSequenceHandle = nullptr;
}

SInt32 FilterShell::DoSequenceSetup() {
    if (fInData->sequence_data)
        DoSequenceSetDown();

    PF_Handle handle = RPX_NewHandle(sizeof(LiveSequenceBlock));
    if (handle) {
        fOutData->sequence_data = handle;
        MakeLiveBlock(handle);
        if (LiveSequenceBlock* block = LiveBlock()) {
            block->shellRecord = NewShellRecord(GetMilliseconds());
            if (HasSequenceData()) {
                const bool needsHost = GetHost() == nullptr;
                ShellHostScope host(*this, true);
                if (needsHost)
                    PrepareParams();
                SequenceSetup();
            }
        }
        UnlockSequenceDataHandle();
    }

    if (HasSetupDialog())
        fOutData->out_flags |= PF_OutFlag_SEND_DO_DIALOG;
    return 0;
}

SInt32 FilterShell::DoSequenceReSetup() {
    if (!fInData->sequence_data)
        return DoSequenceSetup();

    PF_Handle flat = fInData->sequence_data;
    const void* flatData = RPX_LockHandle(flat);
    const SInt32 flatSize = HostHandleSize(fInData, flat);
    if (IsLiveSequenceBlock(flat, flatData, flatSize)) {
        RPX_UnlockHandle(flat);
        return 0;
    }
    // Anything else is a flat stream; one that reads badly is refused with
    // its stream status and stays with the host.
    StreamInPointer<BigEndian> stream(flatData, flatSize);
    uint32_t marker = 0;
    if (!ReadWord(stream, marker) || marker != kFlatSequenceMarker) {
        RPX_UnlockHandle(flat);
        return stream.GetError() != 0 ? stream.GetError() : SInt16(ioErr);
    }

    PF_Handle handle = RPX_NewHandle(sizeof(LiveSequenceBlock));
    if (!handle) {
        RPX_UnlockHandle(flat);
        return 4;
    }
    MakeLiveBlock(handle);
    fOutData->sequence_data = handle;

    ReadShellStreamVersion(stream);
    SInt32 status = stream.GetError() == eofErr ? eofErr : 0;
    // Another version is read on: its mark would hide the failures after it.
    stream.SetError(0);
    if (status == 0 && HasSequenceData()) {
        ShellHostScope host(*this, true);
        Read(stream);
        status = stream.GetError();
    }
    if (status == 0) {
        // A stream may end before the record: the block had none.
        const bool hasRecord = stream.GetPosition() < stream.GetLength();
        FilterShell::Read(stream);
        if (hasRecord && stream.GetError() != 0)
            status = stream.GetError();
    }

    UnlockSequenceDataHandle();
    if (status != 0) {
        DisposeSequenceHandle(handle);
        fOutData->sequence_data = flat;
        RPX_UnlockHandle(flat);
        return status;
    }
    RPX_UnlockHandle(flat);
    RPX_DisposeHandle(flat);
    return 0;
}

void FilterShell::Read(Stream& stream) {
    LiveSequenceBlock* block = LiveBlock();
    if (!block)
        return;
    if (!block->shellRecord) {
        block->shellRecord = NewShellRecord(GetMilliseconds());
        if (!block->shellRecord)
            return;
    }
    ShellRecord& record = *block->shellRecord;

    uint32_t word = 0;
    if (!ReadWord(stream, word))
        return;
    if (word != kShellRecordMagic) {
        // An older stream without the record header: its first word is the
        // stamp and it carries no names.
        record.magic = kShellRecordMagic;
        record.version = kShellRecordVersion;
        record.stamp = word;
        ClearCurrentPresetName(0);
        return;
    }

    uint32_t tag = 0;
    if (!ReadWord(stream, record.version) || !ReadWord(stream, record.stamp) ||
        !ReadWord(stream, tag))
        return;
    if (tag != kPresetNameListTag) {
        stream.SetError(ioErr);
        return;
    }
    uint32_t count = 0;
    if (!ReadWord(stream, count))
        return;
    // Counts and lengths come from outside: every read is bounded by the
    // bytes that are there, and only a name's first 255 bytes are kept.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = 0;
        uint32_t length = 0;
        if (!ReadWord(stream, key) || !ReadWord(stream, length))
            return;
        unsigned char bytes[kMaxPresetName];
        const uint32_t kept = std::min<uint32_t>(length, kMaxPresetName);
        if (stream.NoteResult(stream.ReadBytes(bytes, static_cast<int32_t>(kept))) != 0)
            return;
        const uint32_t rest = length - kept;
        if (rest > 0 &&
            (rest > INT32_MAX || stream.NoteResult(stream.Skip(static_cast<int32_t>(rest))) != 0))
            return;
        const size_t n = Utf8CutLength(bytes, kept, kMaxPresetName);
        (*record.names)[key].assign(reinterpret_cast<const char*>(bytes), n);
    }
}

SInt32 FilterShell::FlatFrameCount() const {
    const int64_t frames = int64_t(fInData->total_time) / GetTimeStep();
    return static_cast<SInt32>(std::clamp<int64_t>(frames, kFlatMinFrames, INT32_MAX));
}

SInt32 FilterShell::DoSequenceFlatten() {
    const bool reportsFlatSize = fInData->version.major <= 11;
    if (!fInData->sequence_data) {
        if (reportsFlatSize)
            fOutData->flat_sdata_size = 0;
        return 0;
    }

    LockSequenceDataHandle(fInData->sequence_data);
    if (!LiveBlock()) {
        UnlockSequenceDataHandle();
        return 0;
    }

    SInt32 result = 0;
    RPXHandle flat = nullptr;
    {
        ShellHostScope host(*this);
        int64_t size = kFlatBaseSize;
        if (HasSequenceData())
            size += int64_t(kFlatBytesPerFrame) * FlatFrameCount();
        size = std::min(size, kFlatMaxEstimate);

        ShellHandles handles(*this);
        std::optional<RPXStreamOutHandle<BigEndian>> stream;
        stream.emplace(handles, flat, static_cast<int32_t>(size));
        *stream << kFlatSequenceMarker;
        WriteShellStreamVersion(*stream);
        if (HasSequenceData())
            Write(*stream);
        FilterShell::Write(*stream);
        UnlockSequenceDataHandle();

        const int16_t error = stream->GetError();
        const int32_t written = stream->GetPosition();
        stream.reset(); // cuts the handle to the bytes written
        if (error != 0 || !flat || handles.GetHandleSize(flat) != written) {
            // A partial stream must not replace the instance's data.
            handles.DisposeHandle(flat);
            flat = nullptr;
            result = error != 0 ? SInt32(error) : SInt32(memFullErr);
        }
    }

    if (result != 0)
        return result;
    // The stream holds the effect's data now: what the live block pointed to
    // is freed, as the host frees only the handle.
    LockSequenceDataHandle(fInData->sequence_data);
    if (LiveSequenceBlock* block = LiveBlock(); block && block->effectData && HasSequenceData()) {
        SequenceSetdown();
        block->effectData = nullptr;
    }
    UnlockSequenceDataHandle();
    // The live handle is the host's to free now; it is live no more.
    zkt_live_block_remove(fInData->sequence_data);
    fOutData->sequence_data = static_cast<PF_Handle>(flat);
    if (reportsFlatSize)
        fOutData->flat_sdata_size = HostHandleSize(fInData, fOutData->sequence_data);
    return 0;
}

void FilterShell::Write(Stream& stream) {
    LiveSequenceBlock* block = LiveBlock();
    if (!block || !block->shellRecord)
        return;
    ShellRecord* record = block->shellRecord;
    stream << record->magic << record->version << record->stamp;
    const uint32_t count =
        std::min<uint32_t>(static_cast<uint32_t>(record->names->size()), kMaxFlatPresetNames);
    stream << kPresetNameListTag << count;
    uint32_t written = 0;
    for (const auto& [key, name] : *record->names) {
        if (written++ == count)
            break;
        stream << key << static_cast<int32_t>(name.size());
        stream.NoteResult(stream.WriteBytes(name.data(), static_cast<int32_t>(name.size())));
    }
    // A stream that could not take the record leaves it with the instance.
    if (stream.GetError() != 0)
        return;
    DeleteShellRecord(record);
    block->shellRecord = nullptr;
}

SInt32 FilterShell::DoSequenceSetDown() {
    if (fInData->sequence_data) {
        DisposeSequenceHandle(fInData->sequence_data);
        fInData->sequence_data = nullptr;
    }
    fOutData->sequence_data = nullptr;
    return 0;
}

UInt32 FilterShell::DefaultPresetKey(UInt32 key) const {
    // Only an EVENT call's extra argument is an event record.
    if (key == 0 && fCommand == PF_Cmd_EVENT) {
        const auto* event = static_cast<const PF_EventExtra*>(fExtra);
        if (event && event->context)
            return static_cast<UInt32>(event->context->param_index);
    }
    return key;
}

void FilterShell::GetCurrentPresetName(UInt32 key, unsigned char* out) {
    key = DefaultPresetKey(key);
    ShellRecord* record = LockedShellRecord();
    if (!record) {
        CopyName(kCurrentPresetName, out);
        return;
    }
    const std::string& name = (*record->names)[key];
    CopyName(name.empty() ? kCurrentPresetName : name, out);
}

void FilterShell::SetCurrentPresetName(UInt32 key, const unsigned char* name) {
    key = DefaultPresetKey(key);
    ShellRecord* record = LockedShellRecord();
    if (!record)
        return;
    if (!name || name[0] == 0)
        (*record->names)[key] = kCurrentPresetName;
    else
        (*record->names)[key].assign(reinterpret_cast<const char*>(name + 1), name[0]);
}

void FilterShell::ClearCurrentPresetName(UInt32 key) {
    ShellRecord* record = LockedShellRecord();
    if (!record)
        return;
    if (key == 0)
        record->names->clear();
    else
        (*record->names)[key].clear();
}

ZKT_END_NAMESPACE
