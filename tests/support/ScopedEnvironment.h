// Sets (or, for a null value, removes) one environment variable for a scope
// and restores it after.
#pragma once

#include <cstdlib>
#include <string>

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : fName(name) {
        const char* old = std::getenv(name);
        fHadValue = old != nullptr;
        if (fHadValue)
            fOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (fHadValue)
            setenv(fName.c_str(), fOld.c_str(), 1);
        else
            unsetenv(fName.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string fName;
    bool fHadValue = false;
    std::string fOld;
};
