/*
 * Builds a flat list of 32-bit words from numbers, pixels, memory blocks and strings, and compares
 * two such lists for equality. Insertions append, so the order of the << calls is part of the key,
 * and equal keys need the same words in the same sequence. A file-wide flag, switched by the
 * scoped disabler, makes the comparison fail without looking at the words.
 */
#include "RenderKey.h"

#include <cstring>
#include <stdexcept>

ZKT_BEGIN_NAMESPACE

namespace {

bool gKeyMatchingDisabled = false;

ParameterValue Word(uint32_t bits) {
    ParameterValue value;
    value.SetUInt32(bits);
    return value;
}

} // namespace

RenderKey::RenderKey(bool ignoreAcceleratedParameters, bool ignoreExtendedParameters)
    : fValues(new std::vector<ParameterValue>), fIgnoreAccelerated(ignoreAcceleratedParameters),
      fIgnoreExtended(ignoreExtendedParameters) {}

// Copies the vector rather than sharing it, so later insertions into one key leave the other
// alone.
RenderKey::RenderKey(const RenderKey& other)
    : fValues(new std::vector<ParameterValue>(*other.fValues)), fIgnoreAccelerated(false),
      fIgnoreExtended(false) {}

// Unlike the copy constructor, assignment also takes over both ignore flags.
RenderKey& RenderKey::operator=(const RenderKey& other) {
    if (fValues != other.fValues)
        *fValues = *other.fValues;
    fIgnoreAccelerated = other.fIgnoreAccelerated;
    fIgnoreExtended = other.fIgnoreExtended;
    return *this;
}

RenderKey::~RenderKey() = default;

void RenderKey::insert(uint32_t value) {
    fValues->push_back(Word(value));
}

ParameterValue RenderKey::operator[](int32_t index) const {
    if (index < 1 || index > size())
        throw std::out_of_range("RenderKey index out of range");
    return (*fValues)[static_cast<size_t>(index - 1)];
}

void RenderKey::Reserve(size_t bytes) {
    // The extra word covers a short tail: 10 bytes reserve 10 / 4 + 1 = 3 more words, just what
    // Write appends for them.
    fValues->reserve(fValues->size() + bytes / 4 + 1);
}

void RenderKey::Write(size_t bytes, const void* data) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        ParameterValue value;
        std::memcpy(value.Bytes(), p + i, 4);
        fValues->push_back(value);
    }
    // Of 10 bytes the loop takes offsets 0 and 4; the last 2 are copied from offset 8 into a
    // zeroed word.
    const size_t tail = bytes % 4;
    if (tail != 0) {
        ParameterValue value = Word(0);
        std::memcpy(value.Bytes(), p + bytes - tail, tail);
        fValues->push_back(value);
    }
}

RenderKey& operator<<(RenderKey& key, ParameterValue value) {
    key.fValues->push_back(value);
    return key;
}

RenderKey& operator<<(RenderKey& key, const Pix64Base& pixel) {
    // Red takes the low half: red 0x1234 and green 0xABCD give 0xABCD1234.
    key.fValues->push_back(Word(uint32_t(pixel.red) | uint32_t(pixel.green) << 16));
    key.fValues->push_back(Word(uint32_t(pixel.blue) | uint32_t(pixel.alpha) << 16));
    return key;
}

// The whole block as the handle reports it. Blocks are zero-filled when
// made and grown, and a detached resource's rounding slack is zeroed, so
// every byte read here is defined; a record without a block (null, empty,
// or still attached to its resource) adds nothing. Blocks stay locked for
// their whole life, so no locking is needed around the read.
RenderKey& operator<<(RenderKey& key, const HandleStruct* handle) {
    const SInt32 bytes = GetHandleStructSize(handle);
    if (bytes <= 0 || !handle->data)
        return key;
    key.Reserve(static_cast<size_t>(bytes));
    key.Write(static_cast<size_t>(bytes), handle->data);
    return key;
}

RenderKey& operator<<(RenderKey& key, const std::string& text) {
    key.Reserve(text.size());
    key.Write(text.size(), text.data());
    return key;
}

// The ignore flags take no part, so keys that differ only in them are equal.
bool operator==(const RenderKey& a, const RenderKey& b) {
    if (gKeyMatchingDisabled)
        return false;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.fValues->size(); ++i)
        if ((*a.fValues)[i].GetUInt32() != (*b.fValues)[i].GetUInt32())
            return false;
    return true;
}

// Saving the earlier state lets disablers nest, provided they end in reverse order: an inner one
// restores true.
StRenderKeyMatchDisabler::StRenderKeyMatchDisabler() : fSaved(gKeyMatchingDisabled) {
    gKeyMatchingDisabled = true;
}

StRenderKeyMatchDisabler::~StRenderKeyMatchDisabler() {
    gKeyMatchingDisabled = fSaved;
}

ZKT_END_NAMESPACE
