// zkt-host run as a user runs it, for the effects' end-to-end cases: its
// output, and the rows of its JSON answer to "params".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

// What zkt-host prints for options and command, on the deliverables'
// folder; the run must succeed.
inline std::string HostProgramOutput(const std::string& options, const std::string& command) {
    // Tests run side by side: each call writes a file of its own.
    static int calls = 0;
    const std::string log = ::testing::TempDir() + "/host_program_" + std::to_string(getpid()) +
                            "_" + std::to_string(++calls) + ".txt";
    const std::string line = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " +
                             options + " " + command + " > '" + log + "' 2>&1";
    EXPECT_EQ(0, std::system(line.c_str())) << line;
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The JSON object of one row of params' answer; empty when there is none.
inline std::string JsonRow(const std::string& json, int index) {
    const std::string key = "{\"index\": " + std::to_string(index) + ",";
    const size_t at = json.find(key);
    if (at == std::string::npos)
        return "";
    return json.substr(at, json.find('}', at) - at);
}

// A number field of one row; 1e30 when the row has none.
inline double JsonNumber(const std::string& row, const std::string& key) {
    const size_t at = row.find("\"" + key + "\": ");
    return at == std::string::npos ? 1e30 : std::strtod(row.c_str() + at + key.size() + 4, nullptr);
}

// The names of a popup row's choices, in order.
inline std::vector<std::string> JsonChoices(const std::string& row) {
    std::vector<std::string> names;
    size_t at = row.find("\"choices\": [");
    if (at == std::string::npos)
        return names;
    const size_t end = row.find(']', at);
    for (at = row.find('"', at + 12); at < end; at = row.find('"', at + 1)) {
        const size_t close = row.find('"', at + 1);
        names.push_back(row.substr(at + 1, close - at - 1));
        at = close;
    }
    return names;
}
