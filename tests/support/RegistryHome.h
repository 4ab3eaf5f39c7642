// Points the settings folder at a fresh folder of the test's own for its
// lifetime, so tests never share or keep a settings store.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class RegistryHome {
public:
    RegistryHome() {
        const char* old = std::getenv("ZKT_HOME");
        fHadOld = old != nullptr;
        if (old)
            fOld = old;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process ID keeps the two engine builds' runs of a test apart.
        fPath = ::testing::TempDir() + "zkt-home-" + info->test_suite_name() + "-" + info->name() +
                "-" + std::to_string(getpid());
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
        std::filesystem::create_directories(fPath, ignored);
        setenv("ZKT_HOME", fPath.c_str(), 1);
    }
    ~RegistryHome() {
        std::error_code ignored;
        std::filesystem::permissions(fPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(fPath, ignored);
        if (fHadOld)
            setenv("ZKT_HOME", fOld.c_str(), 1);
        else
            unsetenv("ZKT_HOME");
    }
    RegistryHome(const RegistryHome&) = delete;
    RegistryHome& operator=(const RegistryHome&) = delete;

    const std::string& path() const { return fPath; }

private:
    std::string fPath;
    std::string fOld;
    bool fHadOld = false;
};
