// Pins the processor count (ZKT_CPUS) for one scope and restores it after.
// Set it before the host or queue under test is made: both count once.
#pragma once

#include <cstdlib>
#include <string>

class ScopedProcessorCount {
public:
    explicit ScopedProcessorCount(int count) {
        const char* old = std::getenv("ZKT_CPUS");
        fHadValue = old != nullptr;
        if (fHadValue)
            fOld = old;
        setenv("ZKT_CPUS", std::to_string(count).c_str(), 1);
    }
    ~ScopedProcessorCount() {
        if (fHadValue)
            setenv("ZKT_CPUS", fOld.c_str(), 1);
        else
            unsetenv("ZKT_CPUS");
    }
    ScopedProcessorCount(const ScopedProcessorCount&) = delete;
    ScopedProcessorCount& operator=(const ScopedProcessorCount&) = delete;

private:
    bool fHadValue = false;
    std::string fOld;
};
