/*
 * Checks how text is cut into lines and lines into words. The reader copies one line at a time
 * into a caller's buffer and returns its length, with 0 for the end, so a caller can loop on the
 * result. The tokenizer keeps its place between calls, and the delimiters may change with each
 * call.
 */
#include "files/LineFileReader.h"
#include "files/StringTokenizer.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace zkt;

namespace {

// The buffer has one byte more than maxLength for the terminating zero. Since 0 means the end, an
// empty line cannot be reported: the reader passes over runs of line ends, and "5 3\r\n\n7 1"
// gives two lines.
std::vector<std::string> Lines(const std::string& path, SInt32 maxLength) {
    LineFileReader reader(path.c_str());
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 1);
    while (SInt32 n = reader.NextLine(buffer.data(), maxLength)) {
        EXPECT_EQ(static_cast<size_t>(n), std::string(buffer.data()).size());
        lines.push_back(buffer.data());
    }
    EXPECT_EQ(0, reader.NextLine(buffer.data(), maxLength)); // stays at the end
    return lines;
}

TEST(LineFileReader, LinesEndAtEveryReturnAndFeed) {
    ScratchFolder dir;
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"5 3\r\n\n7 1", {"5 3", "7 1"}},
        {"\n\r\na\rb\n\n", {"a", "b"}},
        {"", {}},
        {std::string("ab\0cd\nef", 8), {"ab", "cd", "ef"}}, // a zero byte ends a line
        {std::string(300, 'x'), {std::string(255, 'x'), std::string(45, 'x')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, Lines(dir.Write("lines.txt", c.bytes), 255));
    EXPECT_TRUE(Lines(dir / "missing.txt", 255).empty());
    EXPECT_TRUE(Lines(dir.path(), 255).empty()); // a folder reads as nothing
    // A FIFO is never waited on, a device never read: both give no lines.
    const std::string fifo = dir / "pipe";
    // Opening a FIFO for reading normally blocks until a writer appears, so a wrong reader would
    // hang here instead of failing.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    EXPECT_TRUE(Lines(fifo, 255).empty());
    const std::string zero = dir / "zero";
    ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
    EXPECT_TRUE(Lines(zero, 255).empty());
}

TEST(StringTokenizer, WordsByDelimiters) {
    StringTokenizer words("  surface  glow");
    const char* set = " ,\t\n";
    EXPECT_STREQ("surface", words.NextToken(set));
    EXPECT_STREQ("surface", words.NextToken(nullptr)); // the current token again
    EXPECT_STREQ("glow", words.NextToken(set));
    EXPECT_EQ(nullptr, words.NextToken(set));
    EXPECT_EQ(nullptr, words.NextToken(nullptr));

    StringTokenizer commas("a,,b");
    EXPECT_STREQ("a", commas.NextToken(set));
    EXPECT_STREQ("b", commas.NextToken(set));
}

TEST(StringTokenizer, QuotedAndBracketedParts) {
    StringTokenizer quoted(" \"a b\" more");
    // The first argument holds the enclosing characters, the second the ordinary delimiters;
    // inside the quotes the space belongs to the token.
    EXPECT_STREQ("a b", quoted.NextToken("'\"", " ,\t\n", true));
    EXPECT_STREQ("more", quoted.NextToken(" ,\t\n"));

    // Without skipOpener a first character that is a delimiter is passed over.
    StringTokenizer bracketed(" [x y] rest\tof line\n");
    EXPECT_STREQ("x y", bracketed.NextToken("[]()", " ,\t\n"));
    EXPECT_STREQ("rest", bracketed.NextToken(" ,\t\n"));
    // A space is not in this set, so the rest of the line comes back as one token.
    EXPECT_STREQ("of line", bracketed.NextToken("\t\r\n"));
    // The token starts at an ordinary first character.
    StringTokenizer plain(" word(1)");
    EXPECT_STREQ("word", plain.NextToken("[]()", " ,\t\n"));

    StringTokenizer none(nullptr);
    EXPECT_EQ(nullptr, none.NextToken(nullptr));
}

} // namespace
