// A whole text file handed out line by line: every carriage return, line
// feed and zero byte ends a line, empty lines never come back, and a line longer than the
// asked length comes back in pieces.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

class LineFileReader {
public:
    // A file that cannot be opened or read gives no lines.
    explicit LineFileReader(const char* path);
    // A text already read.
    LineFileReader(const char* text, size_t size);
    LineFileReader(const LineFileReader&) = delete;
    LineFileReader& operator=(const LineFileReader&) = delete;

    // Copies the next line, at most maxLength characters, into buffer
    // (which holds maxLength + 1 bytes) and terminates it; answers the
    // characters copied, 0 at the end.
    SInt32 NextLine(char* buffer, SInt32 maxLength);
    // Where the line NextLine gave last starts in the text.
    size_t LineStart() const { return fLineStart; }

private:
    void EndLines();

    std::vector<char> fData; // line ends replaced by zero bytes
    size_t fPosition = 0;
    size_t fLineStart = 0;
};

ZKT_END_NAMESPACE
