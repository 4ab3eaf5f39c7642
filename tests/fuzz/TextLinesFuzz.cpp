// Text files line by line, and the tokens of their lines.
#include "FuzzScratch.h"

#include "files/LineFileReader.h"
#include "files/StringTokenizer.h"

#include <string>
#include <vector>

using namespace zkt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Home() + "/input.txt";
    fuzz::WriteFile(path, data, size);
    // The first byte picks the line length asked for.
    const SInt32 maxLength = size > 0 ? 1 + data[0] % 200 : 80;
    LineFileReader reader(path.c_str());
    std::vector<char> line(size_t(maxLength) + 1);
    while (reader.NextLine(line.data(), maxLength) > 0) {
        StringTokenizer words(line.data());
        while (words.NextToken(" \t,", nullptr, false)) {
        }
        StringTokenizer quoted(line.data());
        while (quoted.NextToken("\"", " ", true)) {
        }
    }
    return 0;
}
