/*
 * Walks once through a private copy of the text and ends each token by writing a zero byte over
 * its delimiter, so the tokens stay readable as long as the tokenizer lives.
 */
#include "StringTokenizer.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

bool In(const char* set, char c) {
    // strchr finds the set's own terminator too, so a zero byte is ruled out first.
    return c != 0 && std::strchr(set, c) != nullptr;
}

} // namespace

StringTokenizer::StringTokenizer(const char* text) {
    if (!text)
        return;
    fLength = std::strlen(text);
    fText.assign(text, text + fLength + 1);
}

char* StringTokenizer::NextToken(const char* delimiters, const char* skip, bool skipOpener) {
    if (!delimiters || fText.empty())
        return fToken;
    const bool separate = skip && skip != delimiters;
    const char* skipSet = separate ? skip : delimiters;
    char* text = fText.data();
    while (fPosition < fLength && In(skipSet, text[fPosition]))
        ++fPosition;
    if (fPosition >= fLength) {
        fToken = nullptr;
        return nullptr;
    }
    // With a quotation mark as delimiter and a blank to skip, the opening mark is passed over here
    // and the token runs to the closing one.
    if (separate && (skipOpener || In(delimiters, text[fPosition])))
        ++fPosition;
    size_t start = fPosition;
    size_t end = start;
    while (end < fLength && !In(delimiters, text[end]))
        ++end;
    if (end < fLength) {
        text[end] = 0;
        fPosition = end + 1;
    } else {
        fPosition = fLength;
    }
    fToken = text + start;
    return fToken;
}

ZKT_END_NAMESPACE
