// The four-byte value cell of the parameter system: a float for numbers, a
// 32-bit integer for options and choices, the four bytes of a Pix32 for
// colours. The cell carries no tag; the reader decides.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <cstdint>
#include <cstring>

ZKT_BEGIN_NAMESPACE

class ParameterValue {
public:
    ParameterValue() { SetFloat(0.0f); }
    ParameterValue(float f) { SetFloat(f); }
    // Doubles are narrowed to the float they would be stored as.
    ParameterValue(double f) { SetFloat(static_cast<float>(f)); }
    ParameterValue(int v) { SetUInt32(static_cast<uint32_t>(v)); }
    ParameterValue(unsigned int v) { SetUInt32(v); }
    // Wider integers keep their low 32 bits, as the 32-bit cell always did.
    ParameterValue(long v) { SetUInt32(static_cast<uint32_t>(v)); }
    ParameterValue(unsigned long v) { SetUInt32(static_cast<uint32_t>(v)); }
    ParameterValue(const Pix32& p) { SetPix32(p); }

    void SetFloat(float f) { std::memcpy(fBytes, &f, 4); }
    void SetUInt32(uint32_t v) { std::memcpy(fBytes, &v, 4); }
    void SetLong(int32_t v) { std::memcpy(fBytes, &v, 4); }
    void SetPix32(const Pix32& p) {
        fBytes[0] = p.alpha;
        fBytes[1] = p.red;
        fBytes[2] = p.green;
        fBytes[3] = p.blue;
    }

    float GetFloat() const {
        float f;
        std::memcpy(&f, fBytes, 4);
        return f;
    }
    int32_t GetLong() const {
        int32_t v;
        std::memcpy(&v, fBytes, 4);
        return v;
    }
    uint32_t GetUInt32() const { return static_cast<uint32_t>(GetLong()); }
    Pix32 GetPix32() const { return Pix32(fBytes[0], fBytes[1], fBytes[2], fBytes[3]); }
    // The colour in the build's pixel type; the cell itself stays 8-bit.
    EnginePixel GetColor() const {
        Pix32 p = GetPix32();
        return EnginePixel(p);
    }

    // The raw cell, in memory order (for a colour: alpha, red, green, blue).
    const uint8_t* Bytes() const { return fBytes; }
    uint8_t* Bytes() { return fBytes; }

private:
    uint8_t fBytes[4];
};

static_assert(sizeof(ParameterValue) == 4, "ParameterValue is a 32-bit cell");

ZKT_END_NAMESPACE
