// Single-channel working buffers: a rectangle of one scalar per pixel, rows
// top-down and padded to a multiple of 4 bytes, owning its rows or viewing
// caller memory, with the integer limits of its values.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

class PixWorld;

namespace channelbuffer {

// Largest meaningful value by element type; every minimum is 0.
template <class T> struct Limits;
template <> struct Limits<unsigned char> { static constexpr SInt32 kMax = 255; };
template <> struct Limits<float> { static constexpr SInt32 kMax = 1; };
template <> struct Limits<SInt32> { static constexpr SInt32 kMax = 0xFFFF; };
// The 16-bit build's channel full scale.
template <> struct Limits<unsigned short> { static constexpr SInt32 kMax = 0x8000; };

// Rows are padded to a multiple of 4 bytes.
constexpr int64_t RowBytesFor(int64_t width, int64_t elementSize) {
    return (width * elementSize + 3) & ~int64_t(3);
}

} // namespace channelbuffer

template <class T> class TBuffer {
public:
    virtual ~TBuffer() { Release(); }

    char* Data() const { return fData; }
    SInt32 RowBytes() const { return fRowBytes; }
    SInt32 Width() const { return fWidth; }
    SInt32 Height() const { return fHeight; }
    bool Owns() const { return fOwns; }
    SInt32 MaxValue() const { return fMaxValue; }
    SInt32 MinValue() const { return fMinValue; }
    // Callers that store other scales (16.16) set their own full scale.
    void SetMaxValue(SInt32 v) { fMaxValue = v; }

    // Row y, value (x, y); unchecked.
    T* Row(SInt32 y) const { return reinterpret_cast<T*>(fData + ptrdiff_t(y) * fRowBytes); }
    T& Value(SInt32 x, SInt32 y) const { return Row(y)[x]; }

protected:
    TBuffer() = default;
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    // Row bytes by the padding rule, then rowBytes x height bytes of
    // uninitialised rows. Rows owned before are released first; a failure
    // (std::bad_alloc) leaves an empty buffer.
    void Allocate() {
        Release();
        const int64_t rowBytes = channelbuffer::RowBytesFor(fWidth, sizeof(T));
        const int64_t bytes = rowBytes * int64_t(fHeight);
        if (fWidth < 0 || fHeight < 0 || rowBytes > INT32_MAX || bytes > INT32_MAX) {
            fWidth = fHeight = 0;
            throw std::bad_alloc();
        }
        fRowBytes = SInt32(rowBytes);
        if (bytes > 0) {
            try {
                fData = new char[size_t(bytes)];
            } catch (...) {
                fWidth = fHeight = 0;
                fRowBytes = 0;
                throw;
            }
            fOwns = true;
        }
    }
    void SetSize(SInt32 width, SInt32 height) {
        fWidth = width;
        fHeight = height;
        Allocate();
    }
    // Size and rows of other; the limits come along too.
    void CopyFrom(const TBuffer& other) {
        if (&other == this)
            return;
        SetSize(other.fWidth, other.fHeight);
        const size_t rowLength = size_t(fWidth) * sizeof(T);
        for (SInt32 y = 0; y < fHeight; ++y)
            std::memcpy(Row(y), other.Row(y), rowLength);
        fMaxValue = other.fMaxValue;
        fMinValue = other.fMinValue;
    }
    void SetLimits(SInt32 maxValue, SInt32 minValue) {
        fMaxValue = maxValue;
        fMinValue = minValue;
    }
    void SetView(SInt32 width, SInt32 height, char* data, SInt32 rowBytes) {
        Release();
        fWidth = width;
        fHeight = height;
        fData = data;
        fRowBytes = rowBytes;
    }

private:
    void Release() {
        if (fOwns)
            delete[] fData;
        fData = nullptr;
        fOwns = false;
    }

    char* fData = nullptr;
    SInt32 fRowBytes = 0;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    bool fOwns = false;
    SInt32 fMaxValue = 0;
    SInt32 fMinValue = 0;
};

// The image operations exist for float buffers (initWorld, storeAlpha and
// both storeColor) and for byte buffers (storeColor without gamma).
template <class T> class ChannelBuffer : public TBuffer<T> {
public:
    // Empty: no rows; a later initWorld gives size and rows.
    ChannelBuffer() { this->SetLimits(channelbuffer::Limits<T>::kMax, 0); }
    // Owned, uninitialised rows. Negative sizes throw std::bad_alloc.
    ChannelBuffer(SInt32 width, SInt32 height) {
        this->SetLimits(channelbuffer::Limits<T>::kMax, 0);
        this->SetSize(width, height);
    }
    // A view of caller memory that must outlive it; releases nothing.
    ChannelBuffer(SInt32 width, SInt32 height, char* data, SInt32 rowBytes) {
        this->SetLimits(channelbuffer::Limits<T>::kMax, 0);
        this->SetView(width, height, data, rowBytes);
    }
    explicit ChannelBuffer(const PixWorld& world) : ChannelBuffer() { initWorld(world); }
    // Copies own their rows, whatever the source is.
    ChannelBuffer(const ChannelBuffer& other) : TBuffer<T>() { this->CopyFrom(other); }
    ChannelBuffer& operator=(const ChannelBuffer& other) {
        this->CopyFrom(other);
        return *this;
    }
    ~ChannelBuffer() override = default;

    // Alpha of every image pixel scaled to 0..1.
    void initWorld(const PixWorld& world);
    // The buffer centred in the image's alpha; alpha outside it becomes 0.
    void storeAlpha(const PixWorld& world) const;
    // The buffer from the image's top-left corner as an opaque image of the
    // colour scaled by each value; clipped to the image.
    void storeColor(const PixWorld& world, EnginePixel colour) const;
    void storeColor(const PixWorld& world, EnginePixel colour, float gamma) const;
};

template <> void ChannelBuffer<float>::initWorld(const PixWorld& world);
template <> void ChannelBuffer<float>::storeAlpha(const PixWorld& world) const;
template <> void ChannelBuffer<float>::storeColor(const PixWorld& world, EnginePixel colour) const;
template <>
void ChannelBuffer<float>::storeColor(const PixWorld& world, EnginePixel colour, float gamma) const;
template <>
void ChannelBuffer<unsigned char>::storeColor(const PixWorld& world, EnginePixel colour) const;

ZKT_END_NAMESPACE
