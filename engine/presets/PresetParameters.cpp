/*
 * Holds a preset's parameter records and tagged data blocks in memory, and turns them into a byte
 * stream and back. Write puts out the version, the two names, a flag, the blocks if there are
 * some, and then the records; ReadBody takes them in the same order, so a change to one needs the
 * matching change in the other. Choices pass through ChoiceToFile and ChoiceFromFile on the way,
 * because the shell may number a region differently from the file. Load failures reach the caller
 * through the stream's status. HoldPresetRecord stands apart: it fits one loaded record to a
 * parameter's range and leaves the preset as it was.
 */
#include "PresetParameters.h"

#include "platform/AlertBox.h"
#include "platform/StringUtilities.h"
#include "shell/FilterShell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ZKT_BEGIN_NAMESPACE

const SInt16 PresetParameters::kVersion = 3;

namespace {

// A malformed file and an exception during the load both end in this one status, so callers cannot
// tell them apart from a plain read error.
constexpr int16_t kFormatError = ioErr;
// Block data is read in steps of this size, so a size field that lies costs
// no more memory than the file really holds.
constexpr SInt32 kBlockReadStep = 64 * 1024;

// Answers a new handle that the caller must dispose of, or null after the alert has been shown. A
// source of size 0 is valid and gives an empty handle, which is why a null data pointer counts as
// failure for larger sizes alone.
HandleStruct* CopyHandle(const HandleStruct* source) {
    SInt32 size = GetHandleStructSize(source);
    HandleStruct* copy = NewHandleStruct(size);
    if (!copy || (size > 0 && !copy->data)) {
        DisposeHandleStruct(copy);
        PostErrorAlert(PresetParameters::kMemoryAllocationAlert);
        return nullptr;
    }
    if (size > 0)
        std::memcpy(copy->data, source->data, static_cast<size_t>(size));
    return copy;
}

} // namespace

PresetBlock::PresetBlock(const PresetBlock& other)
    : fTag(other.fTag), fData(other.fData ? CopyHandle(other.fData) : nullptr) {}

PresetBlock& PresetBlock::operator=(const PresetBlock& other) {
    if (this != &other) {
        // The copy is made before the old data is disposed of. If it fails, the block takes the
        // other's tag and holds null.
        HandleStruct* copy = other.fData ? CopyHandle(other.fData) : nullptr;
        DisposeHandleStruct(fData);
        fData = copy;
        fTag = other.fTag;
    }
    return *this;
}

PresetBlock& PresetBlock::operator=(PresetBlock&& other) noexcept {
    // Without this test a block moved onto itself would dispose of its own data and end up holding
    // null.
    if (this != &other) {
        DisposeHandleStruct(fData);
        fTag = other.fTag;
        fData = other.fData;
        // Ownership passes with the pointer: a source that kept it would dispose of the same
        // handle again in its destructor.
        other.fData = nullptr;
    }
    return *this;
}

PresetBlock::~PresetBlock() {
    DisposeHandleStruct(fData);
}

// A negative count is taken as 0. The size of fControls is read from fNumParams, which works
// because the class declares fNumParams first; keep that order.
PresetParameters::PresetParameters(SInt32 count, FilterShell* shell)
    : fNumParams(std::max<SInt32>(count, 0)), fControls(static_cast<size_t>(fNumParams)),
      fShell(shell) {}

void PresetParameters::SetPresetName(const unsigned char* name) {
    PStringCopy(name, fPresetName);
}
unsigned char* PresetParameters::GetPresetName(unsigned char* out) const {
    PStringCopy(fPresetName, out);
    return out;
}
void PresetParameters::SetFilterName(const unsigned char* name) {
    PStringCopy(name, fFilterName);
}
unsigned char* PresetParameters::GetFilterName(unsigned char* out) const {
    PStringCopy(fFilterName, out);
    return out;
}

// The search runs from the end, so of several records with one ID the last is found: with IDs 5,
// 7, 5, asking for 5 gives 2. Records not yet given an ID hold 0 and match 0.
SInt32 PresetParameters::GetParamIndex(SInt32 id) const {
    for (size_t i = fControls.size(); i-- > 0;)
        if (fControls[i].paramID == id)
            return static_cast<SInt32>(i);
    return -1;
}

// When the ID has no record, out keeps what it held and the answer is false.
bool PresetParameters::GetParamValue(SInt32 id, aecontrol& out) const {
    SInt32 index = GetParamIndex(id);
    if (index < 0)
        return false;
    out = fControls[static_cast<size_t>(index)];
    return true;
}

// Adding an ID that is already there gives its existing index and changes nothing, so callers may
// call this repeatedly. fNumParams grows together with the list because Write works out how many
// records to save from it.
SInt32 PresetParameters::AddNewParam(SInt32 id) {
    SInt32 index = GetParamIndex(id);
    if (index >= 0)
        return index;
    aecontrol record;
    record.paramID = id;
    fControls.push_back(record);
    ++fNumParams;
    return static_cast<SInt32>(fControls.size() - 1);
}

// The setters below go through this check, so an index outside the list is ignored silently. The
// pointer is good until fControls next grows or is cleared.
aecontrol* PresetParameters::Record(SInt32 index) {
    if (index < 0 || static_cast<size_t>(index) >= fControls.size())
        return nullptr;
    return &fControls[static_cast<size_t>(index)];
}

void PresetParameters::SetPresetParamID(SInt32 index, SInt32 id) {
    if (aecontrol* r = Record(index))
        r->paramID = id;
}
SInt32 PresetParameters::GetPresetParamID(SInt32 index) const {
    if (index < 0 || static_cast<size_t>(index) >= fControls.size())
        return 0;
    return fControls[static_cast<size_t>(index)].paramID;
}

void PresetParameters::SetSliderValue(SInt32 index, SInt32 v) {
    if (aecontrol* r = Record(index))
        r->value = v;
}
// Stores the raw 16.16 number with no conversion, in the field a plain slider uses: 1.5 goes in as
// 98304.
void PresetParameters::SetFixSliderValue(SInt32 index, SInt32 v) {
    SetSliderValue(index, v);
}
void PresetParameters::SetAngleValue(SInt32 index, SInt32 v) {
    SetSliderValue(index, v);
}
void PresetParameters::SetCheckboxValue(SInt32 index, char c) {
    // Whether plain char is signed depends on the platform; the cast makes the byte 0xFF read as
    // -1 on all of them.
    if (aecontrol* r = Record(index))
        r->choice = static_cast<signed char>(c);
}
void PresetParameters::SetPopupValue(SInt32 index, SInt32 v) {
    if (aecontrol* r = Record(index))
        r->choice = v;
}
void PresetParameters::SetPointValue(SInt32 index, SInt32 x, SInt32 y) {
    if (aecontrol* r = Record(index)) {
        r->value = x;
        r->pointY = y;
    }
}
void PresetParameters::SetColorValue(SInt32 index, PF_Pixel color) {
    if (aecontrol* r = Record(index))
        r->color = color;
}

// Stores a copy, so the caller still owns data; null makes an empty block. If the copy fails, no
// block is added. The tag must not be 0, which ReadBody takes as the end of the list.
void PresetParameters::AddNewBlock(SInt32 tag, HandleStruct* data) {
    HandleStruct* copy = data ? CopyHandle(data) : NewHandleStruct(0);
    if (!copy)
        return;
    fBlocks.emplace_back(tag, copy);
}

SInt32 PresetParameters::GetBlockTag(SInt32 index) const {
    if (index < 0 || index >= NumPresetBlocks())
        return 0;
    return fBlocks[static_cast<size_t>(index)].Tag();
}

// Resizes the caller's handle, or makes one when out is null; either way the caller owns it. An
// index outside the list leaves out untouched.
void PresetParameters::GetBlockHandle(SInt32 index, HandleStruct*& out) const {
    if (index < 0 || index >= NumPresetBlocks())
        return;
    const PresetBlock& block = fBlocks[static_cast<size_t>(index)];
    SInt32 size = block.Size();
    if (out)
        SetHandleStructSize(out, size);
    else
        out = NewHandleStruct(size);
    // The resize gives no result here, so failure is found by reading the size back.
    if (!out || GetHandleStructSize(out) != size || (size > 0 && !out->data)) {
        PostErrorAlert(kMemoryAllocationAlert);
        return;
    }
    if (size > 0)
        std::memcpy(out->data, block.Data()->data, static_cast<size_t>(size));
}

// The inverse of ChoiceFromFile: a region chooser's item is stored as its region type, other
// choices as they are. Without a shell the choice is written unchanged.
SInt32 PresetParameters::ChoiceToFile(const aecontrol& record) const {
    if (fShell && fShell->IsPixelChooserRegionID(static_cast<UInt32>(record.paramID)))
        return fShell->UserChoiceToPCRType(static_cast<UInt32>(record.choice));
    return record.choice;
}

SInt32 PresetParameters::ChoiceFromFile(SInt32 id, SInt32 stored) const {
    if (!fShell || !fShell->IsPixelChooserRegionID(static_cast<UInt32>(id)))
        return stored;
    // The file holds the region type in its low byte; the chooser maps it
    // to its own item, so a preset of a chooser whose regions differ still
    // loads. A type it maps outside its items is held at the load, as any
    // popup's value is.
    return static_cast<SInt32>(fShell->PCRTypeToUserChoice(stored & 0xFF));
}

// The field order is the file format, and ReadBody must read the same one: four 32-bit numbers,
// then alpha, red, green, blue.
void PresetParameters::WriteRecord(Stream& s, const aecontrol& r) const {
    s << r.paramID << ChoiceToFile(r) << r.value << r.pointY;
    s << r.color.alpha << r.color.red << r.color.green << r.color.blue;
}

// A null ids saves the whole supported list; otherwise a record is written if its ID is among the
// idCount given. With ids set and idCount 0, the file holds a count of 0.
void PresetParameters::Write(Stream& s, const SInt32* ids, UInt32 idCount) {
    // Without blocks the file is marked 2, since ReadBody expects a block list, even an empty one,
    // in version 3.
    SInt16 version = fBlocks.empty() ? 2 : 3;
    s << version;
    WriteLengthPrefixed(s, fPresetName);
    WriteLengthPrefixed(s, fFilterName);
    s << static_cast<uint8_t>(fSharesLightRays ? 1 : 0);
    if (version == 3) {
        for (const PresetBlock& block : fBlocks) {
            SInt32 size = block.Size();
            s << block.Tag() << size;
            // A lost data write would misplace everything after it.
            if (size > 0)
                s.NoteResult(s.WriteBytes(block.Data()->data, size));
        }
        // A pair of zeros ends the block list. Both numbers are needed, as ReadBody reads tag and
        // size together before it looks at the tag.
        s << SInt32(0) << SInt32(0);
    }
    // The unsupported parameters are the last ones in the list and are left out: 10 parameters
    // with 2 unsupported save the first 8. The clamp turns 1 less 2 into 0 and keeps the loops
    // inside fControls.
    size_t saved = static_cast<size_t>(
        std::clamp<SInt32>(fNumParams - fNumUnsupported, 0, static_cast<SInt32>(fControls.size())));
    if (!ids) {
        s << static_cast<SInt32>(saved);
        for (size_t i = 0; i < saved; ++i)
            WriteRecord(s, fControls[i]);
        return;
    }
    auto listed = [&](SInt32 id) { return std::find(ids, ids + idCount, id) != ids + idCount; };
    // The count stands before the records in the file, so matches are counted in a pass of their
    // own.
    SInt32 n = 0;
    for (size_t i = 0; i < saved; ++i)
        n += listed(fControls[i].paramID) ? 1 : 0;
    s << n;
    for (size_t i = 0; i < saved; ++i)
        if (listed(fControls[i].paramID))
            WriteRecord(s, fControls[i]);
}

void PresetParameters::Read(Stream& s) {
    // The old records and blocks go before the stream is even checked, so a failed load does not
    // bring them back.
    fControls.clear();
    fBlocks.clear();
    if (s.GetError() != 0) {
        s.SetError(kFormatError);
        return;
    }
    // Growing the lists can throw; the exception becomes a stream error here, so callers have one
    // place to check.
    try {
        ReadBody(s);
    } catch (...) {
        s.SetError(kFormatError);
    }
}

// Stops at the first failed read: the stream keeps that failure, and the
// sizes and counts of a damaged file are never trusted further.
void PresetParameters::ReadBody(Stream& s) {
    SInt16 version = 0;
    s >> version;
    if (s.GetError() != 0)
        return;
    // Versions below 2 have neither flag nor blocks, 2 adds the flag and 3 the blocks; a higher
    // number has an unknown layout and is refused.
    if (version > 3) {
        s.SetError(kFormatError);
        return;
    }
    ReadLengthPrefixed(s, fPresetName);
    ReadLengthPrefixed(s, fFilterName);
    fSharesLightRays = false;
    if (version >= 2) {
        uint8_t flag = 0;
        s >> flag;
        fSharesLightRays = flag != 0;
    }
    if (s.GetError() != 0)
        return;
    if (version >= 3) {
        for (;;) {
            SInt32 tag = 0, size = 0;
            s >> tag >> size;
            if (s.GetError() != 0 || tag == 0)
                break;
            if (size < 0) {
                s.SetError(kFormatError);
                return;
            }
            HandleStruct* data = NewHandleStruct(0);
            if (!data) {
                PostErrorAlert(kMemoryAllocationAlert);
                s.SetError(memFullErr);
                return;
            }
            // The block takes ownership at once, so the early returns below dispose of the
            // half-filled handle through its destructor.
            PresetBlock block(tag, data);
            // A size of 150000 is read as 65536, 65536 and 18928 bytes, the handle growing before
            // each read. data->data is fetched anew after each resize, as the bytes may have
            // moved.
            for (SInt32 done = 0; done < size;) {
                SInt32 step = std::min(kBlockReadStep, size - done);
                SetHandleStructSize(data, done + step);
                if (GetHandleStructSize(data) != done + step) {
                    PostErrorAlert(kMemoryAllocationAlert);
                    s.SetError(memFullErr);
                    return;
                }
                if (s.ReadBytes(data->data + done, step) != 0) {
                    s.SetError(kFormatError);
                    return;
                }
                done += step;
            }
            fBlocks.push_back(std::move(block));
        }
        if (s.GetError() != 0)
            return;
    }
    SInt32 count = 0;
    s >> count;
    if (s.GetError() != 0)
        return;
    if (count < 0) {
        s.SetError(kFormatError);
        return;
    }
    fNumParams = count;
    // The list grows by one record per successful read instead of being sized from count. If the
    // file says 1000 but ends after 3, the fourth read fails, 3 records stay and fNumParams
    // becomes 3.
    for (SInt32 i = 0; i < count; ++i) {
        aecontrol r;
        SInt32 stored = 0;
        s >> r.paramID >> stored >> r.value >> r.pointY;
        s >> r.color.alpha >> r.color.red >> r.color.green >> r.color.blue;
        if (s.GetError() != 0) {
            fNumParams = static_cast<SInt32>(fControls.size());
            return;
        }
        r.choice = ChoiceFromFile(r.paramID, stored);
        if (r.choice != stored)
            r.fileChoice = stored;
        fControls.push_back(r);
    }
}

namespace {

// A number as a user reads it: whole, or 16.16 in six digits.
std::string Shown(SInt32 v, bool fixed) {
    char text[32];
    if (fixed)
        std::snprintf(text, sizeof text, "%.6g", v / 65536.0);
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    return text;
}

// v within [lo, hi]; a range of 0 to 0 is none declared. A value outside
// that shows as its bound is that bound, silently. The note names held, the
// number the file holds, which v was read from.
SInt32 Held(SInt32 v, SInt32 lo, SInt32 hi, bool fixed, const char* range, std::string& note,
            SInt32 held) {
    if ((lo == 0 && hi == 0) || lo > hi || (v >= lo && v <= hi))
        return v;
    const SInt32 taken = v < lo ? lo : hi;
    // The note is left out when both numbers print alike: with an upper bound of 100 (6553600),
    // 6553601 also shows as 100 and is lowered without a word.
    if (Shown(v, fixed) != Shown(taken, fixed))
        note = Shown(held, fixed) + " is outside its " + range + " " + Shown(lo, fixed) + " to " +
               Shown(hi, fixed) + "; taken as " + Shown(taken, fixed);
    return taken;
}

SInt32 Held(SInt32 v, SInt32 lo, SInt32 hi, bool fixed, const char* range, std::string& note) {
    return Held(v, lo, hi, fixed, range, note, v);
}

} // namespace

// Clears the note first, so a string reused across records carries no old warning.
aecontrol HoldPresetRecord(const PF_ParamDef& def, const aecontrol& record, std::string& note) {
    note.clear();
    aecontrol held = record;
    switch (def.param_type) {
    case PF_Param_SLIDER:
        held.value =
            Held(record.value, def.u.sd.valid_min, def.u.sd.valid_max, false, "range", note);
        break;
    case PF_Param_FIX_SLIDER:
        // The limits are compared as raw 16.16 numbers; the true flag affects the note alone.
        held.value =
            Held(record.value, def.u.fd.valid_min, def.u.fd.valid_max, true, "range", note);
        break;
    case PF_Param_ANGLE:
        held.value =
            Held(record.value, def.u.ad.valid_min, def.u.ad.valid_max, true, "range", note);
        break;
    case PF_Param_POPUP:
        // Items count from 1, so with 5 items a choice of 0 becomes 1 and 7 becomes 5. The
        // converted choice is tested, but the note quotes the file's own number if the load
        // changed it. A popup that declares no items is left alone.
        if (def.u.pd.num_choices > 0)
            held.choice = Held(record.choice, 1, def.u.pd.num_choices, false, "items", note,
                               record.fileChoice.value_or(record.choice));
        break;
    case PF_Param_CHECKBOX:
        // A box is on for any value but 0, as the effects read it.
        if (record.choice != 0 && record.choice != 1) {
            held.choice = 1;
            note = Shown(record.choice, false) + " is neither 0 nor 1; taken as 1";
        }
        break;
    default: // points and colours hold what their fields hold
        break;
    }
    return held;
}

ZKT_END_NAMESPACE
