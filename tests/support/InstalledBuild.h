// The build installed into a scratch prefix, as a user installs it
// (`cmake --install`). For the programs that know the build's folder and
// CMake (ZKT_BUILD_DIR, ZKT_CMAKE_COMMAND).
#pragma once

#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

inline void Install(const ScratchFolder& scratch, const std::string& prefix) {
    const HostProcessEnd end =
        RunHostProcess(ZKT_CMAKE_COMMAND, {"--install", ZKT_BUILD_DIR, "--prefix", prefix}, {},
                       scratch / "install.txt", scratch / "install-err.txt");
    ASSERT_EQ(0, end.code) << end.err;
}
