// Byte streams of everything the system serialises (sequence data, presets,
// parameter records). A stream moves raw bytes; the typed operators pass
// values through the stream's byte-order converter.
#pragma once

#include "BigEndian.h"
#include "ZktConfig.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class Stream {
public:
    virtual ~Stream() = default;
    virtual int16_t Skip(int32_t n) = 0;
    virtual int16_t ReadBytes(void* destination, int32_t n) = 0;
    virtual int16_t WriteBytes(const void* source, int32_t n) = 0;
    virtual BaseEndian& GetEndian() = 0;
    // How many bytes a reader may still take, or -1 when the stream cannot
    // tell; readers bound counts from outside input by it.
    virtual int64_t BytesLeft() const { return -1; }
    // WriteBytes(source, n), the stream's memory for the bytes handed to
    // copy(to) to fill from source as it likes (e.g. in bands); a stream
    // without such memory writes them itself.
    template <class Copy> int16_t WriteBytesWith(const void* source, int32_t n, Copy&& copy) {
        if (void* to = BeginDirectWrite(n)) {
            copy(static_cast<uint8_t*>(to));
            return EndDirectWrite(n);
        }
        return WriteBytes(source, n);
    }

    // The first failure of the stream. Later operations do not clear it, so
    // data written after a failed write is never reported as good.
    int16_t GetError() const { return fError; }
    void SetError(int16_t e) { fError = e; }
    // Keeps result as the status when no failure came before; answers it.
    int16_t NoteResult(int16_t result) {
        if (fError == 0)
            fError = result;
        return result;
    }

    // The record layout version that versioned readers consult; the
    // container of the records sets it before reading them.
    int16_t GetStreamVersion() const { return fVersion; }
    void SetStreamVersion(int16_t v) { fVersion = v; }

protected:
    // Room for n bytes at the write position, held until EndDirectWrite(n),
    // or null where the stream cannot give it.
    virtual void* BeginDirectWrite(int32_t) { return nullptr; }
    virtual int16_t EndDirectWrite(int32_t) { return 0; }

private:
    int16_t fError = 0;
    int16_t fVersion = 0;
};

// Typed writes and reads; multi-byte values are converted, single bytes not.
// A failed read leaves the value as it was.
Stream& operator<<(Stream& s, int16_t v);
Stream& operator<<(Stream& s, uint16_t v);
Stream& operator<<(Stream& s, int32_t v);
Stream& operator<<(Stream& s, uint32_t v);
Stream& operator<<(Stream& s, float v);
Stream& operator<<(Stream& s, uint8_t v);
Stream& operator<<(Stream& s, int8_t v);
Stream& operator<<(Stream& s, char v);

Stream& operator>>(Stream& s, int16_t& v);
Stream& operator>>(Stream& s, uint16_t& v);
Stream& operator>>(Stream& s, int32_t& v);
Stream& operator>>(Stream& s, uint32_t& v);
Stream& operator>>(Stream& s, float& v);
Stream& operator>>(Stream& s, uint8_t& v);
Stream& operator>>(Stream& s, int8_t& v);
Stream& operator>>(Stream& s, char& v);

// A length-prefixed name: its length byte, then that many bytes. A failed
// read leaves the name as it was.
void WriteLengthPrefixed(Stream& s, const unsigned char* name);
void ReadLengthPrefixed(Stream& s, unsigned char* name);

ZKT_END_NAMESPACE
