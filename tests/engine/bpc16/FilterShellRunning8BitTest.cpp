/*
 * Checks that a FilterShell answers false from IsRunning8Bit straight after construction, using a
 * small subclass whose overrides return fixed values and never touch the flag.
 */
#include "shell/FilterShell.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

class Probe : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Probe"; }
    SInt16 GetNumberOfParams() const override { return 0; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 0; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
};

TEST(FilterShell, NothingSetsTheRunning8BitFlag) {
    Probe shell;
    EXPECT_FALSE(shell.IsRunning8Bit());
}

} // namespace
