// Test hooks that hold a process at one moment of its work, so that a test
// shows what meets a file there without a race.
#pragma once

#include <string>

namespace zktport {

// variable="NAME:FIFO" holds the process the first time it comes here for
// a file named NAME, until FIFO (opened for reading, which waits for a
// writer) reads to its end. Nothing where the variable is not set.
void HoldForTest(const char* variable, const std::string& file);

} // namespace zktport
