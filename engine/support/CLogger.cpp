/*
 * Writes log lines to one current stream and times intervals in milliseconds. Log goes to fOut and
 * does nothing while that is null; the console and redirect calls only change where fOut points.
 * The timer keeps a start count and its last reading in statics, which every read updates.
 */
#include "CLogger.h"

#include "zktport/FileKinds.h"

#include <chrono>

#include <fcntl.h>

ZKT_BEGIN_NAMESPACE

bool CLogger::fConsole = false;
bool CLogger::fOwnsConsole = false;
int CLogger::fLogLevel = 1;
FILE* CLogger::fOut = nullptr;
// Kept apart from fOut so that closing can never hit stderr or stdout.
FILE* CLogger::fOwnedFile = nullptr;

void CLogger::InitGlobal() {
    if (!fConsole || fOwnsConsole)
        return;
    fOwnsConsole = true;
    fOut = stderr;
    std::fputs("Hello Computer\n", fOut);
    std::fflush(fOut);
}

void CLogger::DeinitGlobal() {
    // Only the flag is cleared: fOut stays as it is, and InitGlobal may run again.
    fOwnsConsole = false;
}

void CLogger::FileRedirect(const char* path) {
    // Lines are flushed as they are written; an earlier file is only closed.
    if (fOwnedFile) {
        std::fclose(fOwnedFile);
        fOwnedFile = nullptr;
    }
    // Only a regular file: a FIFO would wait for a reader.
    fOut = path ? zkt_fopen_regular_file(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666, "w")
                : nullptr;
    fOwnedFile = fOut;
}

void CLogger::EndFileRedirect() {
    // The standard streams stay open whatever fOut was.
    if (fOwnedFile) {
        std::fclose(fOwnedFile);
        fOwnedFile = nullptr;
    }
    fOut = stdout;
}

void CLogger::Log(const char* text) {
    if (!fOut)
        return;
    std::fprintf(fOut, "%s\n", text ? text : "");
    std::fflush(fOut);
}

void CLogger::Log(float milliseconds, const char* text) {
    if (!fOut)
        return;
    // Padded with zeros to six characters: 12.34 prints as "0012.3 ms".
    std::fprintf(fOut, "%06.1f ms %s\n", static_cast<double>(milliseconds), text ? text : "");
    std::fflush(fOut);
}

namespace {

int64_t Counter() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

int64_t Timer::fFreq = 1000000000;
int64_t Timer::fStartSupertime = 0;
int64_t Timer::fSupertime = 0;
float Timer::fLastTime = 0.0f;

long double Timer::Read() {
    fSupertime = Counter();
    // Ticks times 1000 over ticks per second: 2500000 ticks give 2.5 ms.
    const long double ms = static_cast<long double>(fSupertime - fStartSupertime) * 1000.0L /
                           static_cast<long double>(fFreq);
    fLastTime = static_cast<float>(ms);
    return ms;
}

void Timer::Init() {
    fFreq = 1000000000;
    fStartSupertime = Counter();
    Read();
}

float Timer::GetTime() {
    Read();
    return fLastTime;
}

float Timer::GetDeltaTime() {
    // Saved first, because Read overwrites fLastTime.
    const float previous = fLastTime;
    return static_cast<float>(Read() - previous);
}

void Timer::ResetTime() {
    fStartSupertime = Counter();
    Read();
}

ZKT_END_NAMESPACE
