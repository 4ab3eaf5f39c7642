// The 3D render system's string: names of shaders, textures and files, log
// text, and the key of the string-keyed maps.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdarg>
#include <memory>
#include <string>

ZKT_BEGIN_NAMESPACE

class LogString {
public:
    // Formatted results are cut to this many characters.
    static constexpr int kMaxFormatted = 2047;

    LogString();
    LogString(const LogString& other);
    // printf-style; a null format gives an empty text.
    LogString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual ~LogString();

    operator const char*() const { return fText->c_str(); }
    int GetLength() const { return static_cast<int>(fText->size()); }

    bool operator==(const LogString& other) const { return *fText == *other.fText; }
    bool operator!=(const LogString& other) const { return !(*this == other); }
    // A null text compares as the empty text.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    // Unsigned byte order; a proper prefix sorts first.
    bool operator<(const LogString& other) const;

    LogString& operator=(const LogString& other);
    LogString& operator+=(const LogString& other);

    void Empty() { fText->clear(); }
    // Replaces the text; a null format leaves it as it is.
    LogString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Replaces the text by the characters of a length-prefixed string.
    LogString& Format(ConstStr255Param pascalText);

    LogString& MakeLower();
    LogString& MakeUpper();
    int ReverseFind(char c) const;
    LogString Mid(int start, int count) const;
    LogString Left(int count) const;

    // Path operations; '\' and '/' both separate folders.
    const char* MakePath();
    LogString& SetToFile();
    LogString Extension() const;
    LogString& RemoveExtension();
    LogString& ReplaceFileExtension(const char* extension);

private:
    void FormatList(const char* format, va_list args);
    int LastSeparator() const;

    std::unique_ptr<std::string> fText;
};

ZKT_END_NAMESPACE
