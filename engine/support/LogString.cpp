/*
 * Holds text in a heap string that each object owns alone, and adds printf-style formatting,
 * comparison and path editing. Both formatting routes run through FormatList, which limits the
 * length and then replaces the text. The path methods build on ReverseFind, whose -1 for "not
 * found" becomes position 0 once 1 is added. Methods returning a reference change the object
 * itself, while Mid, Left and Extension return a new one.
 */
#include "LogString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// A cut at the buffer's end must not leave half a UTF-8 sequence behind.
size_t CompleteUtf8Length(const char* text, size_t length) {
    if (length == 0)
        return 0;
    size_t start = length - 1;
    size_t continuation = 0;
    // Steps back over at most three continuation bytes to reach the byte that starts the last
    // sequence.
    while (start > 0 && continuation < 3 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
        ++continuation;
    }
    const unsigned char lead = static_cast<unsigned char>(text[start]);
    size_t expected = 1;
    if (lead >= 0xF0 && lead <= 0xF7)
        expected = 4;
    else if (lead >= 0xE0)
        expected = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC0)
        expected = 2;
    // A sequence cut short is dropped whole. If the text ends in E2 82, the lead asks for 3 bytes
    // but only 2 are there, so the cut moves to before E2.
    if (expected > 1 && length - start < expected)
        return start;
    return length;
}

} // namespace

LogString::LogString() : fText(new std::string) {}

// Copies the characters, not the pointer. Every constructor allocates fText, so the methods use it
// without a null test.
LogString::LogString(const LogString& other) : fText(new std::string(*other.fText)) {}

LogString::LogString(const char* format, ...) : fText(new std::string) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    FormatList(format, args);
    va_end(args);
}

LogString::~LogString() = default;

void LogString::FormatList(const char* format, va_list args) {
    // The extra place is for the terminating zero. Formatting into a separate buffer also lets an
    // argument point into this object's own text, which is replaced only afterwards.
    std::vector<char> buffer(kMaxFormatted + 1);
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (written < 0) {
        fText->clear();
        return;
    }
    size_t length = static_cast<size_t>(written);
    // vsnprintf returns the length the full text would have had, so a result of 3000 means the
    // buffer holds just the first 2047 characters.
    if (length > static_cast<size_t>(kMaxFormatted))
        length = CompleteUtf8Length(buffer.data(), kMaxFormatted);
    fText->assign(buffer.data(), length);
}

bool LogString::operator==(const char* text) const {
    if (!text)
        return fText->empty();
    const size_t length = std::strlen(text);
    return length == fText->size() && std::memcmp(text, fText->data(), length) == 0;
}

bool LogString::operator<(const LogString& other) const {
    const size_t common = std::min(fText->size(), other.fText->size());
    const int order = common ? std::memcmp(fText->data(), other.fText->data(), common) : 0;
    if (order != 0)
        return order < 0;
    return fText->size() < other.fText->size();
}

LogString& LogString::operator=(const LogString& other) {
    if (this != &other)
        *fText = *other.fText;
    return *this;
}

LogString& LogString::operator+=(const LogString& other) {
    fText->append(*other.fText);
    return *this;
}

LogString& LogString::Format(const char* format, ...) {
    if (!format)
        return *this;
    va_list args;
    va_start(args, format);
    FormatList(format, args);
    va_end(args);
    return *this;
}

LogString& LogString::Format(ConstStr255Param pascalText) {
    if (pascalText)
        fText->assign(reinterpret_cast<const char*>(pascalText + 1), pascalText[0]);
    return *this;
}

LogString& LogString::MakeLower() {
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters stay intact.
    for (char& c : *fText)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return *this;
}

LogString& LogString::MakeUpper() {
    for (char& c : *fText)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

int LogString::ReverseFind(char c) const {
    const size_t at = fText->rfind(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

LogString LogString::Mid(int start, int count) const {
    // A start equal to the length is allowed and gives an empty text. A negative count means
    // everything up to the end.
    if (start < 0 || static_cast<size_t>(start) > fText->size())
        throw std::out_of_range("basic_string::substr pos out of range");
    LogString result;
    const size_t n = count < 0 ? std::string::npos : static_cast<size_t>(count);
    result.fText->assign(*fText, static_cast<size_t>(start), n);
    return result;
}

LogString LogString::Left(int count) const {
    LogString result;
    const size_t n = count < 0 ? std::string::npos : static_cast<size_t>(count);
    result.fText->assign(*fText, 0, n);
    return result;
}

int LogString::LastSeparator() const {
    return std::max(ReverseFind('\\'), ReverseFind('/'));
}

const char* LogString::MakePath() {
    // Keeps the last separator: "a/b/c.fx" becomes "a/b/", and a bare file name becomes empty. The
    // returned pointer holds only until the text next changes.
    fText->resize(static_cast<size_t>(LastSeparator() + 1));
    return fText->c_str();
}

LogString& LogString::SetToFile() {
    fText->erase(0, static_cast<size_t>(LastSeparator() + 1));
    return *this;
}

LogString LogString::Extension() const {
    LogString result;
    // The dot is left out: "Wood.PNG" gives "png". Without a dot the copy starts at 0, so the
    // whole text comes back in lower case.
    result.fText->assign(*fText, static_cast<size_t>(ReverseFind('.') + 1), std::string::npos);
    result.MakeLower();
    return result;
}

LogString& LogString::RemoveExtension() {
    const int dot = ReverseFind('.');
    if (dot >= 0)
        fText->resize(static_cast<size_t>(dot));
    return *this;
}

LogString& LogString::ReplaceFileExtension(const char* extension) {
    RemoveExtension();
    // The extension is appended as given and must bring its own dot; null just removes the old
    // one.
    if (extension)
        fText->append(extension);
    return *this;
}

ZKT_END_NAMESPACE
