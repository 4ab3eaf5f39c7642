/*
 * Builds, checks and tears down a heap record that holds three profiles and a transform
 * constructed in place in raw bytes. The memory comes from malloc, so the transform's constructor
 * and destructor are called by hand, and Destroy, not delete, must end a record's life.
 */
#include "DeGrainSequenceData.h"

#include <cstdlib>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

DeGrainSequenceData* DeGrainSequenceData::Create() {
    void* memory = std::malloc(sizeof(DeGrainSequenceData));
    if (!memory)
        throw std::bad_alloc();
    // Clears padding and hostState too, which nothing below sets.
    std::memset(memory, 0, sizeof(DeGrainSequenceData));
    auto* record = static_cast<DeGrainSequenceData*>(memory);
    for (DeGrainSample& s : record->samples)
        s.rowsHalf = 0;
    new (record->filterStorage) FFT2D;
    record->tag = kTag;
    record->size = int32_t(sizeof(DeGrainSequenceData));
    record->needsSample = 1;
    record->ResetSamples();
    return record;
}

void DeGrainSequenceData::Destroy(DeGrainSequenceData* record) {
    if (!record)
        return;
    record->FilterFFT().~FFT2D();
    record->tag = 0;
    std::free(record);
}

bool DeGrainSequenceData::IsValid(const void* pointer) {
    if (!pointer)
        return false;
    int32_t head[2];
    // Copies the two words instead of reading through a record pointer, as the bytes may hold no
    // record; eight bytes must be readable.
    std::memcpy(head, pointer, sizeof head);
    return head[0] == kTag && head[1] == int32_t(sizeof(DeGrainSequenceData));
}

void DeGrainSequenceData::ResetSamples() {
    for (DeGrainSample& s : samples)
        s.Reset();
}

void DeGrainSequenceData::WriteSamples(Stream& out) const {
    for (const DeGrainSample& s : samples)
        s.Write(out);
}

void DeGrainSequenceData::ReadSamples(Stream& in) {
    for (DeGrainSample& s : samples)
        s.Read(in);
}

void DeGrainSequenceData::WriteDefaultSamples(Stream& out) {
    for (int i = 0; i < kFlatFloats; ++i)
        out << DeGrainSample::kDefault;
}

ZKT_END_NAMESPACE
