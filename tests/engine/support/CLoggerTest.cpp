/*
 * Tests for the logger, the timer and the lock base. The logger keeps its output stream and
 * console flag in static fields, so the fixture gives each test a log path of its own and puts the
 * shared state back afterwards. A test redirects output to that file or captures a standard
 * stream, logs, then compares the exact text. The timer and lock tests run without the fixture.
 */
#include "support/CLockBase.h"
#include "support/CLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>

using zkt::CLockBase;
using zkt::CLogger;
using zkt::Timer;

namespace {

class CLoggerTest : public ::testing::Test {
protected:
    // Each test runs in its own process under ctest: one file per test and process.
    void SetUp() override {
        fPath = ::testing::TempDir() + "zkt_clogger_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid()) + ".log";
    }
    // The redirect ends first, while fOut still refers to the open file. That leaves fOut on
    // standard output, so it is cleared to null afterwards; clearing it first would lose the
    // handle.
    void TearDown() override {
        CLogger::EndFileRedirect();
        CLogger::fOut = nullptr;
        CLogger::fConsole = false;
        CLogger::DeinitGlobal();
        std::remove(fPath.c_str());
    }
    // Opens the path afresh, so it sees just what the logger has already flushed. A missing file
    // reads as an empty string.
    std::string Contents() const {
        std::ifstream in(fPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string fPath;
};

// The count includes the dot entries and the descriptor opendir itself holds. That surplus is the
// same at each call, so compare two counts and do not read one as a true total.
int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

} // namespace

TEST_F(CLoggerTest, SilentByDefault) {
    EXPECT_EQ(1, CLogger::Level());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    CLogger::InitGlobal();
    CLogger::Log("nothing");
    CLogger::Log(1.0f, "nothing");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, CLogger::fOut);
    EXPECT_FALSE(CLogger::fOwnsConsole);
}

TEST_F(CLoggerTest, PlainAndTimedLinesInAFile) {
    CLogger::FileRedirect(fPath.c_str());
    ASSERT_NE(nullptr, CLogger::fOut);
    // No argument goes with the %d: the text has to be written as it stands, not used as a format.
    CLogger::Log("plain %d");
    CLogger::Log(12.345f, "x");
    CLogger::Log(1234.56f, "x");
    CLogger::Log(0.04f, "x");
    // The sign takes one of the six places, so -1.5 becomes -001.5.
    CLogger::Log(-1.5f, "x");
    // Lines are flushed one by one: the file is complete before it is closed.
    EXPECT_EQ("plain %d\n"
              "0012.3 ms x\n"
              "1234.6 ms x\n"
              "0000.0 ms x\n"
              "-001.5 ms x\n",
              Contents());
}

TEST_F(CLoggerTest, UnopenableFileSilencesTheLogger) {
    // A directory cannot be opened for writing, which forces the failure.
    CLogger::FileRedirect(::testing::TempDir().c_str());
    EXPECT_EQ(nullptr, CLogger::fOut);
    CLogger::Log("dropped");
}

TEST_F(CLoggerTest, EndingARedirectGoesToStandardOutput) {
    CLogger::FileRedirect(fPath.c_str());
    CLogger::EndFileRedirect();
    EXPECT_EQ(stdout, CLogger::fOut);
    ::testing::internal::CaptureStdout();
    CLogger::Log("to stdout");
    EXPECT_EQ("to stdout\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(CLoggerTest, StandardStreamsAndEarlierFilesAreNotLeftOpenOrClosed) {
    const int before = OpenDescriptors();
    CLogger::FileRedirect(fPath.c_str());
    CLogger::FileRedirect((fPath + "2").c_str());
    CLogger::EndFileRedirect();
    // TearDown removes fPath alone, so the second file is deleted here.
    std::remove((fPath + "2").c_str());
    EXPECT_EQ(before, OpenDescriptors());
    // fOut is standard output now: ending again must not close it.
    CLogger::EndFileRedirect();
    EXPECT_NE(EOF, std::fflush(stdout));
    ::testing::internal::CaptureStdout();
    CLogger::Log("still open");
    EXPECT_EQ("still open\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(CLoggerTest, ConsoleIsStandardError) {
    CLogger::fConsole = true;
    ::testing::internal::CaptureStderr();
    CLogger::InitGlobal();
    // The second call must not greet again: one greeting is expected below.
    CLogger::InitGlobal();
    CLogger::Log("line");
    EXPECT_EQ("Hello Computer\nline\n", ::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(CLogger::fOwnsConsole);
    CLogger::DeinitGlobal();
    EXPECT_FALSE(CLogger::fOwnsConsole);
    EXPECT_EQ(stderr, CLogger::fOut);
    CLogger::EndFileRedirect();
    EXPECT_NE(EOF, std::fflush(stderr));
}

TEST(Timer, DeltasAddUpToTheElapsedTime) {
    Timer::Init();
    const float start = Timer::GetTime();
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float delta = Timer::GetDeltaTime();
        EXPECT_GE(delta, 0.0f);
        sum += delta;
    }
    // Read from the field, because a new GetTime call would add time that no delta has counted.
    const float end = Timer::fLastTime;
    EXPECT_NEAR(end - start, sum, 1e-3f * (1.0f + end));
    Timer::ResetTime();
    const float restarted = Timer::GetTime();
    EXPECT_GE(restarted, 0.0f);
    EXPECT_LT(restarted, 100.0f);
}

TEST(CLockBase, NeverLocksAndEveryObjectOwnsItsSemaphore) {
    CLockBase a;
    for (int i = 0; i < 30; ++i)
        a.IncLock();
    EXPECT_FALSE(a.IsLocked());
    a.DecLock();
    EXPECT_FALSE(a.IsLocked());
    ASSERT_NE(nullptr, a.GetSemaphore());
    CLockBase b(a);
    EXPECT_NE(nullptr, b.GetSemaphore());
    EXPECT_NE(a.GetSemaphore(), b.GetSemaphore());
    void* const own = b.GetSemaphore();
    // Assignment must leave b its own semaphore; taking over a's handle would give one semaphore
    // two owners.
    b = a;
    EXPECT_EQ(own, b.GetSemaphore());
}
