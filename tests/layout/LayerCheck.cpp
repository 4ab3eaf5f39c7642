/*
 * Parses a text table of layers into rows and holds a source tree's quoted includes to it.
 * CheckTree walks the folders the rows name, finds each file's row, tracks its preprocessor
 * conditions line by line, resolves each include to a path in the tree, then asks the table about
 * the layers first and the builds second. Paths are compared as text from the root with forward
 * slashes, so the table has to write them that way too.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace zkt::layout {

namespace fs = std::filesystem;

namespace {

const char* const kIncludeRoots[] = {"engine",   "port/include", "host/include",  "host",
                                     "frontend", "standalone",   "tests/support", "effects"};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".inc";
}

// Matches whole path components: engine/low covers engine/low/Low.h but not engine/lower/A.h,
// since a slash has to follow the prefix. The prefix itself must therefore not end in one.
bool Under(const std::string& path, const std::string& prefix) {
    if (path.size() < prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

// The build a preprocessor condition selects: "8", "16", or "" for any other
// condition.
std::string SelectedBuild(const std::string& condition) {
    static const std::regex is16(R"(^\s*\(?\s*(ZKT_IS_16BIT|ZKT_BPC\s*==\s*16)\s*\)?\s*$)");
    static const std::regex is8(R"(^\s*\(?\s*(!\s*ZKT_IS_16BIT|ZKT_BPC\s*==\s*8)\s*\)?\s*$)");
    if (std::regex_match(condition, is16))
        return "16";
    if (std::regex_match(condition, is8))
        return "8";
    return "";
}

std::string Flip(const std::string& build) {
    return build == "16" ? "8" : build == "8" ? "16" : "";
}

// Works on the path's text alone: ../low/Low.h beside a file in engine/high comes out as
// engine/low/Low.h. The root has to be absolute and normalized already, which CheckTree sees to.
std::string Relative(const fs::path& p, const fs::path& root) {
    return p.lexically_normal().lexically_relative(root).generic_string();
}

// The file an include names, from the root; empty when it is not in the tree.
std::string Resolve(const fs::path& root, const fs::path& file, const std::string& include) {
    const fs::path beside = file.parent_path() / include;
    if (fs::is_regular_file(beside))
        return Relative(beside, root);
    // The first root that holds the file wins, so the order of kIncludeRoots matters. For
    // engine/high/High.h, low/Low.h is not beside the file, and engine then gives
    // engine/low/Low.h.
    for (const char* dir : kIncludeRoots) {
        const fs::path candidate = root / dir / include;
        if (fs::is_regular_file(candidate))
            return Relative(candidate, root);
    }
    return "";
}

} // namespace

LayerTable LayerTable::Parse(const std::string& text) {
    LayerTable table;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        const bool buildOk = w.size() >= 3 && (w[1] == "8" || w[1] == "16" || w[1] == "both");
        // Three words make a plain row; with more, the fourth must be sees and a name must follow,
        // so "b both y sees" is refused.
        const bool seesOk = w.size() == 3 || (w.size() > 4 && w[3] == "sees");
        if (!buildOk || !seesOk)
            throw std::runtime_error("layer table line " + std::to_string(number) +
                                     ": expected LAYER BUILD PATH [sees LAYER...]");
        auto at = std::find(table.order.begin(), table.order.end(), w[0]);
        if (at == table.order.end()) {
            table.order.push_back(w[0]);
            table.sees.emplace_back();
            // push_back may have moved the names, so the iterator is taken afresh. Its offset also
            // indexes sees, which grows in step with order.
            at = table.order.end() - 1;
        }
        auto& sees = table.sees[size_t(at - table.order.begin())];
        for (size_t i = 4; i < w.size(); ++i) {
            // Looks only among the layers read so far, the row's own included. A layer with
            // several rows gathers the lists of them all.
            if (std::find(table.order.begin(), table.order.end(), w[i]) == table.order.end())
                throw std::runtime_error("layer table line " + std::to_string(number) +
                                         ": sees the unknown or later layer " + w[i]);
            sees.push_back(w[i]);
        }
        table.rows.push_back({w[0], w[1], w[2]});
    }
    return table;
}

const LayerRow* LayerTable::Find(const std::string& path) const {
    const LayerRow* best = nullptr;
    // The longest match wins, and the earlier row on a tie. The result points into rows, so it
    // holds only while the table stays unchanged.
    for (const LayerRow& row : rows)
        if (Under(path, row.path) && (best == nullptr || row.path.size() > best->path.size()))
            best = &row;
    return best;
}

bool LayerTable::MaySee(const std::string& from, const std::string& to) const {
    if (from == to)
        return true;
    const auto f = std::find(order.begin(), order.end(), from);
    const auto t = std::find(order.begin(), order.end(), to);
    // from must be a layer of the table, as its position indexes sees. A non-empty list replaces
    // the order rule altogether; without one, a layer at position 3 may see one at position 1, not
    // the reverse.
    const auto& fromSees = sees[size_t(f - order.begin())];
    if (!fromSees.empty())
        return std::find(fromSees.begin(), fromSees.end(), to) != fromSees.end();
    return t < f;
}

std::vector<Violation> CheckTree(const fs::path& rootIn, const LayerTable& table) {
    const fs::path root = fs::absolute(rootIn).lexically_normal();
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    static const std::regex ifLine(R"(^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)$)");

    std::set<std::string> tops;
    // Top folders are walked whole: engine/low and engine/high both give engine, so a file in
    // engine that no row covers is still visited.
    for (const LayerRow& row : table.rows)
        tops.insert(row.path.substr(0, row.path.find('/')));

    std::vector<fs::path> files;
    for (const std::string& top : tops) {
        const fs::path dir = root / top;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && IsSource(entry.path()))
                files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the report the same between runs.
    std::sort(files.begin(), files.end());

    std::vector<Violation> found;
    for (const fs::path& file : files) {
        const std::string rel = Relative(file, root);
        const LayerRow* from = table.Find(rel);
        if (from == nullptr) {
            found.push_back({rel, 0, "", "", "is in no layer of the table"});
            continue;
        }
        std::ifstream in(file);
        std::vector<std::string> selected; // one entry per open #if
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (std::regex_search(line, m, ifLine)) {
                const std::string kind = m[1];
                if (kind == "if")
                    selected.push_back(SelectedBuild(m[2]));
                else if (kind == "ifdef" || kind == "ifndef")
                    selected.push_back("");
                else if (kind == "endif") {
                    if (!selected.empty())
                        selected.pop_back();
                } else if (!selected.empty())
                    selected.back() = Flip(selected.back());
                continue;
            }
            if (!std::regex_search(line, m, includeLine))
                continue;
            const std::string include = m[1];
            const std::string target = Resolve(root, file, include);
            if (target.empty())
                continue;
            const LayerRow* to = table.Find(target);
            if (to == nullptr)
                continue; // reported as a file of its own
            if (!table.MaySee(from->layer, to->layer)) {
                found.push_back({rel, number, include, target,
                                 "layer " + from->layer + " includes from layer " + to->layer});
                // Skipping the build check here keeps it to one violation per include.
                continue;
            }
            // Starts from the file's own row, then lets the innermost condition with a known build
            // decide. A "both" file outside such a block stays "both", which differs from "8", so
            // it may not include a header built for 8 alone.
            std::string build = from->build;
            for (const std::string& s : selected)
                if (!s.empty())
                    build = s;
            if (to->build != "both" && to->build != build)
                found.push_back({rel, number, include, target,
                                 "a file built for " + build + " includes from " + to->path +
                                     ", built for " + to->build + " only"});
        }
    }
    return found;
}

std::string Describe(const Violation& v) {
    std::string out = v.file;
    if (v.line > 0)
        out += ":" + std::to_string(v.line) + ": \"" + v.include + "\" (" + v.target + "): ";
    else
        out += ": ";
    return out + v.message;
}

} // namespace zkt::layout
