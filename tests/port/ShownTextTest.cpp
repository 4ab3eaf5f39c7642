// A file's text as words show it: UTF-8 as it is, every byte that is no
// UTF-8 or that steers a terminal or the reading order as \xNN.
#include "zktport/ShownText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ShownText, WhatCouldSteerATerminalOrTheReadingOrderIsEscaped) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"ZKT Glow \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0\xE2\x80\xA9\xE2\x81\xA5",
         "ZKT Glow \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0\xE2\x80\xA9\xE2\x81\xA5"},
        {"Lightn\x9Ass", "Lightn\\x9Ass"},
        {"cut \xE2\x82", "cut \\xE2\\x82"},                      // a sequence the text ends in
        {"\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"}, // overlong forms
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                     // a surrogate
        {"\xF4\x90\x80\x80 \xFF", "\\xF4\\x90\\x80\\x80 \\xFF"}, // past U+10FFFF
        {std::string("a\nb\x7F\0c", 6), "a\\x0Ab\\x7F\\x00c"},   // C0 controls, DEL, NUL
        // C1 controls: U+0080, U+009B (CSI) and U+009F.
        {"Tri\xC2\x80\xC2\x9Btone\xC2\x9F", "Tri\\xC2\\x80\\xC2\\x9Btone\\xC2\\x9F"},
        // The bidi embeddings and overrides (U+202A-U+202E) and isolates
        // (U+2066-U+2069), at both ends of each run.
        {"\xE2\x80\xAA"
         "a\xE2\x80\xAE"
         "b\xE2\x81\xA6"
         "c\xE2\x81\xA9",
         "\\xE2\\x80\\xAAa\\xE2\\x80\\xAEb\\xE2\\x81\\xA6c\\xE2\\x81\\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, zktport::ShownText(c.text)) << c.shown;
        // The form that takes no memory gives the same, NUL and what
        // follows it aside (a C string ends there).
        const std::string text = c.text.substr(0, c.text.find('\0'));
        const std::string shown = c.shown.substr(0, c.shown.find("\\x00"));
        char out[128];
        EXPECT_EQ(shown.size(), zktport::ShownTextInto(text.c_str(), out, sizeof out));
        EXPECT_EQ(shown, out);
    }
}

// Into a block too small it puts what it holds of whole shown sequences,
// NUL-terminated, and never writes past it.
TEST(ShownText, IntoABlockCutsAtAWholeShownSequence) {
    const std::string text = "ab\xE2\x82\xAC\x1B[";
    const struct {
        size_t size;
        std::string shown;
    } cases[] = {
        {1, ""},
        {3, "ab"},
        {5, "ab"},
        {6, "ab\xE2\x82\xAC"},
        {9, "ab\xE2\x82\xAC"},
        {10, "ab\xE2\x82\xAC\\x1B"},
        {12, "ab\xE2\x82\xAC\\x1B["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char block[16];
        std::memset(block, '#', sizeof block);
        EXPECT_EQ(c.shown.size(), zktport::ShownTextInto(text.c_str(), block, c.size));
        EXPECT_EQ(c.shown, block);
        EXPECT_EQ(std::string(sizeof block - c.size, '#'),
                  std::string(block + c.size, sizeof block - c.size));
    }
    EXPECT_EQ(0u, zktport::ShownTextInto(text.c_str(), nullptr, 0));
}

} // namespace
