// Length-prefixed strings (a length byte 0..255, then the characters, no
// terminator), their conversions to zero-terminated and standard strings,
// and a few std::string helpers. Text is UTF-8: wherever a text is cut to
// fit, the cut never splits a UTF-8 sequence.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <string>

ZKT_BEGIN_NAMESPACE

// The largest length <= limit at which text (of length bytes) can be cut
// without splitting a UTF-8 sequence.
size_t Utf8CutLength(const unsigned char* text, size_t length, size_t limit);

// Conversions. A zero-terminated destination must hold the length + 1 bytes.
void CopyCToPString(unsigned char* dst, const char* src);
void CopyPToCString(char* dst, const unsigned char* src);
unsigned char* PToCStringInPlace(unsigned char* s);
void C2PString(const char* src, unsigned char* dst);
void C2PString(const std::string& src, unsigned char* dst);
void P2CString(const unsigned char* src, char* dst);
void P2CString(const unsigned char* src, std::string& dst);

// Length-prefixed operations.
void PStringCopy(const unsigned char* src, unsigned char* dst);
// Copies what fits a buffer of dstSize bytes, length byte included.
void PStringCopy(const unsigned char* src, unsigned char* dst, SInt32 dstSize);
// Appends what fits within 255 characters.
void PStringConcat(unsigned char* dst, const unsigned char* src);
bool ComparePStr(const unsigned char* a, const unsigned char* b);
// Compares two counted runs (each stops early at a zero byte) as unsigned
// bytes; answers the difference of the first unequal bytes, 0 when equal.
int CompareCountedStrings(const char* a, const char* b, SInt16 lengthA, SInt16 lengthB);

// Numbers.
void NumToString(SInt32 value, unsigned char* out);
void FloatToString(float value, unsigned char* out, UInt16 decimals);
// 0 when the text holds no number.
float StringToFloat(const unsigned char* text);

// std::string helpers.
__attribute__((format(printf, 2, 3))) void StringPrintf(std::string& out, const char* format, ...);
// Lowers the characters below 128; bytes from 128 up stay.
void MapStringCase(std::string& s);
// Resizes s to n characters (new ones zero) for a system call to fill.
char* StringReserveBuffer(std::string& s, size_t n);
// Shortens s to the zero-terminated text at its start.
void StringTrimToCString(std::string& s);

ZKT_END_NAMESPACE
