/*
 * Implements the typed stream operators on top of a stream's raw byte calls. A write converts the
 * value and then sends its bytes; a read fetches raw bytes and converts them afterwards. Results
 * go through NoteResult, so a chain of operators can run to its end and the caller can check
 * GetError once.
 */
#include "Stream.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

// The type deduced for v sets the number of bytes written.
template <class T> Stream& Write(Stream& s, T v) {
    s.NoteResult(s.WriteBytes(&v, sizeof v));
    return s;
}

// Converts only what was read: on failure the destination keeps its bytes.
template <class T, class Convert> Stream& Read(Stream& s, T& v, Convert convert) {
    T raw;
    // NoteResult answers this read's own result, so a read that succeeds after an earlier failure
    // still stores its value.
    int16_t result = s.NoteResult(s.ReadBytes(&raw, sizeof raw));
    if (result == 0)
        v = convert(raw);
    return s;
}

template <class T> T Same(T v) {
    return v;
}

} // namespace

Stream& operator<<(Stream& s, int16_t v) {
    return Write(s, s.GetEndian().ConvertShort(v));
}
Stream& operator<<(Stream& s, uint16_t v) {
    return Write(s, s.GetEndian().ConvertUShort(v));
}
Stream& operator<<(Stream& s, int32_t v) {
    return Write(s, s.GetEndian().ConvertLong(v));
}
Stream& operator<<(Stream& s, uint32_t v) {
    return Write(s, s.GetEndian().ConvertULong(v));
}
Stream& operator<<(Stream& s, float v) {
    return Write(s, s.GetEndian().ConvertFloat(v));
}
Stream& operator<<(Stream& s, uint8_t v) {
    return Write(s, v);
}
Stream& operator<<(Stream& s, int8_t v) {
    return Write(s, v);
}
Stream& operator<<(Stream& s, char v) {
    return Write(s, v);
}

Stream& operator>>(Stream& s, int16_t& v) {
    BaseEndian& e = s.GetEndian();
    return Read(s, v, [&e](int16_t x) { return e.ConvertShort(x); });
}
Stream& operator>>(Stream& s, uint16_t& v) {
    BaseEndian& e = s.GetEndian();
    return Read(s, v, [&e](uint16_t x) { return e.ConvertUShort(x); });
}
Stream& operator>>(Stream& s, int32_t& v) {
    BaseEndian& e = s.GetEndian();
    return Read(s, v, [&e](int32_t x) { return e.ConvertLong(x); });
}
Stream& operator>>(Stream& s, uint32_t& v) {
    BaseEndian& e = s.GetEndian();
    return Read(s, v, [&e](uint32_t x) { return e.ConvertULong(x); });
}
Stream& operator>>(Stream& s, float& v) {
    BaseEndian& e = s.GetEndian();
    return Read(s, v, [&e](float x) { return e.ConvertFloat(x); });
}
Stream& operator>>(Stream& s, uint8_t& v) {
    return Read(s, v, Same<uint8_t>);
}
Stream& operator>>(Stream& s, int8_t& v) {
    return Read(s, v, Same<int8_t>);
}
Stream& operator>>(Stream& s, char& v) {
    return Read(s, v, Same<char>);
}

// The length sits in name[0], so a name has at most 255 bytes; an empty one is written as a single
// 0.
void WriteLengthPrefixed(Stream& s, const unsigned char* name) {
    s << static_cast<uint8_t>(name[0]);
    if (name[0] > 0)
        s.NoteResult(s.WriteBytes(name + 1, name[0]));
}

void ReadLengthPrefixed(Stream& s, unsigned char* name) {
    uint8_t length = 0;
    s >> length;
    // An earlier failure of the stream also stops here, even if the length byte itself was read.
    if (s.GetError() != 0)
        return;
    // The local buffer keeps name untouched until all bytes have arrived. The caller's array needs
    // room for length + 1 bytes, 256 at most.
    unsigned char text[256];
    if (s.NoteResult(s.ReadBytes(text, length)) != 0)
        return;
    name[0] = length;
    std::memcpy(name + 1, text, length);
}

ZKT_END_NAMESPACE
