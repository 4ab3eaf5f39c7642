// Byte-order converters of the streams. Serialised forms are big-endian on
// every platform: each multi-byte value passes through the converter before
// it is written and after it is read. The conversions are their own inverse.
#pragma once

#include "ZktConfig.h"

#include <cstdint>
#include <cstring>

ZKT_BEGIN_NAMESPACE

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the converters swap unconditionally");

class BaseEndian {
public:
    virtual bool IsBigEndian() const = 0;
    virtual int16_t ConvertShort(int16_t v) const = 0;
    virtual uint16_t ConvertUShort(uint16_t v) const = 0;
    virtual int32_t ConvertLong(int32_t v) const = 0;
    virtual uint32_t ConvertULong(uint32_t v) const = 0;
    virtual float ConvertFloat(float v) const = 0;
    virtual int32_t ConvertInt(int32_t v) const = 0;

protected:
    ~BaseEndian() = default;
};

class BigEndian : public BaseEndian {
public:
    bool IsBigEndian() const override { return true; }
    int16_t ConvertShort(int16_t v) const override {
        return static_cast<int16_t>(ConvertUShort(static_cast<uint16_t>(v)));
    }
    uint16_t ConvertUShort(uint16_t v) const override { return __builtin_bswap16(v); }
    int32_t ConvertLong(int32_t v) const override {
        return static_cast<int32_t>(ConvertULong(static_cast<uint32_t>(v)));
    }
    uint32_t ConvertULong(uint32_t v) const override { return __builtin_bswap32(v); }
    float ConvertFloat(float v) const override {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        bits = __builtin_bswap32(bits);
        std::memcpy(&v, &bits, 4);
        return v;
    }
    int32_t ConvertInt(int32_t v) const override { return ConvertLong(v); }
};

ZKT_END_NAMESPACE
