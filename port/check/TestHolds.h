// Test hooks that hold a process at one moment of its work, so that a test
// shows what meets a file there without a race, or let it see files as an
// hour after they were written.
#pragma once

#include <ctime>
#include <string>

namespace zktport {

// variable="NAME:FIFO" holds the process the first time it comes here for
// a file named NAME, until FIFO (opened for reading, which waits for a
// writer) reads to its end. Nothing where the variable is not set.
void HoldForTest(const char* variable, const std::string& file);

// Whether a file's time t lies at or before the moment ZKT_TEST_SETTLED_AT
// ("SECONDS.NANOSECONDS") gives, which a test takes for an hour ago: a test
// can set a file's modification time back, never its change time. False
// where the variable is not set.
bool SettledForTest(const timespec& t);

} // namespace zktport
