// Reads the includes of a source tree against its layer table and names each
// one that reaches into a higher layer, or into a build the including file
// is not compiled into.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zkt::layout {

struct LayerRow {
    std::string layer;
    std::string build; // "8", "16" or "both"
    std::string path;  // a folder or file, from the tree's root
};

struct LayerTable {
    std::vector<std::string> order;             // layer names, lowest first
    std::vector<std::vector<std::string>> sees; // per layer; empty: every earlier one
    std::vector<LayerRow> rows;

    // Throws std::runtime_error naming the line of a malformed table.
    static LayerTable Parse(const std::string& text);
    // The row whose path is the longest prefix of path; null when none is.
    const LayerRow* Find(const std::string& path) const;
    bool MaySee(const std::string& from, const std::string& to) const;
};

struct Violation {
    std::string file; // from the root
    int line = 0;
    std::string include; // as written
    std::string target;  // the file it resolves to, from the root
    std::string message;
};

// Every quoted include of the .h, .cpp, .c and .inc files under the table's
// paths, resolved as the build resolves it: beside the file, then from the
// include roots (engine/, port/include/, host/include/, host/, frontend/,
// tests/support/). Includes that resolve to nothing in the tree (system and
// generated headers) are not checked. A source file under no row is a
// violation of its own.
std::vector<Violation> CheckTree(const std::filesystem::path& root, const LayerTable& table);

std::string Describe(const Violation& v);

} // namespace zkt::layout
