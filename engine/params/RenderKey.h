// The identity of a rendered image's content: the 32-bit values of every
// parameter that went into it, compared value by value.
#pragma once

#include "ParameterValue.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "platform/Handles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class RenderKey {
public:
    explicit RenderKey(bool ignoreAcceleratedParameters = false,
                       bool ignoreExtendedParameters = false);
    // The values only: a copy ignores nothing.
    RenderKey(const RenderKey& other);
    RenderKey& operator=(const RenderKey& other);
    ~RenderKey();

    void insert(uint32_t value);
    int32_t size() const { return static_cast<int32_t>(fValues->size()); }
    // Counted from 1; an index outside 1..size is an out-of-range error.
    ParameterValue operator[](int32_t index) const;
    void clear() { fValues->clear(); }

    void SetIgnoreAcceleratedParameters(bool ignore) { fIgnoreAccelerated = ignore; }
    bool IgnoresAcceleratedParameters() const { return fIgnoreAccelerated || fIgnoreExtended; }
    // The flag stores the opposite of the argument.
    void SetIgnoreExtendedParameters(bool use) { fIgnoreExtended = !use; }
    bool IgnoresExtendedParameters() const { return fIgnoreExtended; }

    friend RenderKey& operator<<(RenderKey& key, ParameterValue value);
    friend RenderKey& operator<<(RenderKey& key, const Pix64Base& pixel);
    friend RenderKey& operator<<(RenderKey& key, const HandleStruct* handle);
    friend RenderKey& operator<<(RenderKey& key, const std::string& text);
    friend bool operator==(const RenderKey& a, const RenderKey& b);

private:
    void Reserve(size_t bytes);
    // Packs bytes four to a value; a short tail is zero-padded, and nothing
    // beyond the given bytes is read.
    void Write(size_t bytes, const void* data);

    std::unique_ptr<std::vector<ParameterValue>> fValues;
    bool fIgnoreAccelerated;
    bool fIgnoreExtended;
};

RenderKey& operator<<(RenderKey& key, ParameterValue value);
RenderKey& operator<<(RenderKey& key, const Pix64Base& pixel);
RenderKey& operator<<(RenderKey& key, const HandleStruct* handle);
RenderKey& operator<<(RenderKey& key, const std::string& text);
// False for every pair while a StRenderKeyMatchDisabler exists.
bool operator==(const RenderKey& a, const RenderKey& b);
inline bool operator!=(const RenderKey& a, const RenderKey& b) {
    return !(a == b);
}

// While one exists no key equals another, so nothing cached is reused.
class StRenderKeyMatchDisabler {
public:
    StRenderKeyMatchDisabler();
    StRenderKeyMatchDisabler(const StRenderKeyMatchDisabler& other) : fSaved(other.fSaved) {}
    StRenderKeyMatchDisabler& operator=(const StRenderKeyMatchDisabler& other) {
        fSaved = other.fSaved;
        return *this;
    }
    virtual ~StRenderKeyMatchDisabler();

private:
    bool fSaved;
};

ZKT_END_NAMESPACE
