// What the fuzz targets of file readers share: a settings folder of the
// process's own (set before anything reads the environment) and a file
// written with each input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzz {

// The process's scratch folder, made and set as $ZKT_HOME on first use.
inline const std::string& Home() {
    static const std::string home = [] {
        const char* base = std::getenv("TMPDIR");
        std::string path =
            std::string(base && *base ? base : "/tmp") + "/zkt-fuzz-" + std::to_string(getpid());
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        setenv("ZKT_HOME", path.c_str(), 1);
        return path;
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored);
        }
    } cleanup;
    return home;
}

// Writes the input as the file at path (its folder made as needed).
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace fuzz
