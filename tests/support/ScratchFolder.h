// A fresh, empty folder of the running test's own (removed again at the
// end), with helpers to lay out files in it.
#pragma once

#include <gtest/gtest.h>

#include "RemoveTree.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process ID keeps the two engine builds' runs of a test apart.
        fPath = ::testing::TempDir() + "zkt-scratch-" + info->test_suite_name() + "-" +
                info->name() + "-" + std::to_string(getpid());
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
        std::filesystem::create_directories(fPath, ignored);
    }
    ~ScratchFolder() {
        RemoveTree(fPath);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, without a trailing '/'.
    const std::string& path() const { return fPath; }
    std::string operator/(const std::string& relative) const { return fPath + "/" + relative; }

    // Writes a file (its folders are made as needed) and answers its path.
    std::string Write(const std::string& relative, const std::string& bytes) const {
        const std::string full = *this / relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out << bytes;
        return full;
    }
    std::string MakeFolder(const std::string& relative) const {
        const std::string full = *this / relative;
        std::filesystem::create_directories(full);
        return full;
    }
    static std::string Read(const std::string& full) {
        std::ifstream in(full, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string fPath;
};
