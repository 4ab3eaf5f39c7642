/*
 * Loads a whole text into memory, turns its line ends into zero bytes and hands out the runs
 * between them. Both constructors finish with EndLines, on which NextLine relies, since it looks
 * for zero bytes only.
 */
#include "LineFileReader.h"

#include "zktport/FileKinds.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

LineFileReader::LineFileReader(const char* path) {
    // Only a regular file is read: a FIFO would wait for a writer, a device
    // never ends, a folder's end says nothing.
    std::FILE* file = path ? zkt_fopen_regular_file(path, O_RDONLY | O_CLOEXEC, 0, "rb") : nullptr;
    if (!file)
        return;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        try {
            fData.resize(static_cast<size_t>(size));
            fData.resize(std::fread(fData.data(), 1, fData.size(), file));
        } catch (...) {
            fData.clear();
        }
    }
    std::fclose(file);
    EndLines();
}

LineFileReader::LineFileReader(const char* text, size_t size) {
    if (text)
        fData.assign(text, text + size);
    EndLines();
}

void LineFileReader::EndLines() {
    for (char& c : fData)
        if (c == '\r' || c == '\n')
            c = 0;
}

SInt32 LineFileReader::NextLine(char* buffer, SInt32 maxLength) {
    if (!buffer || maxLength < 0)
        return 0;
    // Passing over the whole run of zero bytes drops empty lines and the second half of a CR LF
    // pair: "a\r\n\r\nb" gives "a", then "b".
    while (fPosition < fData.size() && fData[fPosition] == 0)
        ++fPosition;
    if (fPosition >= fData.size()) {
        buffer[0] = 0;
        return 0;
    }
    fLineStart = fPosition;
    size_t n = 0;
    while (fPosition + n < fData.size() && fData[fPosition + n] != 0 &&
           n < static_cast<size_t>(maxLength))
        ++n;
    std::memcpy(buffer, fData.data() + fPosition, n);
    buffer[n] = 0;
    // Stops at the zero byte, or inside a line that was too long: "abcdef" with a maxLength of 4
    // gives "abcd", then "ef".
    fPosition += n;
    return static_cast<SInt32>(n);
}

ZKT_END_NAMESPACE
