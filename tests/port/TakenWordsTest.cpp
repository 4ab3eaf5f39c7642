// Words taken from a call that checks the files again at each look: an
// install being changed gives other words, longer or shorter, at the next.
#include "zktport/TakenWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A look that copies the words as the C interface does: their whole
// length answered, at most size - 1 bytes copied and terminated.
size_t CopyOut(const std::string& words, char* out, size_t size) {
    if (out && size > 0) {
        const size_t n = std::min(words.size(), size - 1);
        std::memcpy(out, words.data(), n);
        out[n] = 0;
    }
    return words.size();
}

TEST(TakenWords, EachLookGivesItsOwnWordsWholeAndNoOthers) {
    const std::string longWords(10000, 'w');
    const struct {
        const char* name;
        std::vector<std::string> looks; // what each look in turn finds
        std::string taken;
    } cases[] = {
        {"the same at every look", {"libzkt3engine8.so is missing"}, "libzkt3engine8.so is missing"},
        {"nothing", {""}, ""},
        // Longer than the first room: looked at again, whole.
        {"long", {longWords, longWords}, longWords},
        // Shorter at the second look: those words, with no NUL bytes after.
        {"long, then short", {longWords, "is being written"}, "is being written"},
        // Longer again at each look: what the last look it takes fits.
        {"ever longer",
         {longWords, longWords + longWords, longWords + longWords + longWords,
          longWords + longWords + longWords + longWords},
         std::string(30000, 'w')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t look = 0;
        const std::string taken = zktport::TakenWords([&](char* out, size_t size) {
            const std::string& words = c.looks[std::min(look++, c.looks.size() - 1)];
            return CopyOut(words, out, size);
        });
        EXPECT_EQ(c.taken, taken);
        EXPECT_EQ(std::string::npos, taken.find('\0'));
    }
}

} // namespace
