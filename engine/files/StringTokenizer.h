// Cuts a text into tokens by a set of delimiters and a set of characters
// to pass over before each token, writing zero bytes into its own copy.
#pragma once

#include "ZktConfig.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

class StringTokenizer {
public:
    // A null text keeps no copy and has no token.
    explicit StringTokenizer(const char* text);
    StringTokenizer(const StringTokenizer&) = delete;
    StringTokenizer& operator=(const StringTokenizer&) = delete;

    // The next token, pointing into the tokenizer's copy, or null when only
    // skip characters are left. Without delimiters the current token comes
    // again. The skip set defaults to the delimiters; with a separate skip
    // set the first other character is passed over when skipOpener is set
    // (an opening quotation mark) or when it is itself a delimiter.
    char* NextToken(const char* delimiters, const char* skip = nullptr, bool skipOpener = false);

private:
    std::vector<char> fText; // empty for a null text, else the text and its zero byte
    char* fToken = nullptr;
    size_t fPosition = 0;
    size_t fLength = 0;
};

ZKT_END_NAMESPACE
