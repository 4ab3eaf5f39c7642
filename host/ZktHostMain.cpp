// zkt-host: a headless host that loads ZKT plug-ins and drives them.
#include "EffectFiles.h"
#include "HostCommandLine.h"
#include "StopSignals.h"

#include "zktport/Modules.h"

#include <sys/prctl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

// The files of the plug-in folder its install holds for the effects, each
// name ended by a NUL (written by the build: host/CMakeLists.txt).
extern "C" const char zkt_plugin_folder_files[];
extern "C" const unsigned long zkt_plugin_folder_files_size;

namespace {

std::vector<std::string> BuildFiles() {
    std::vector<std::string> files;
    const char* end = zkt_plugin_folder_files + zkt_plugin_folder_files_size;
    for (const char* name = zkt_plugin_folder_files; name < end && *name;
         name += std::strlen(name) + 1)
        files.emplace_back(name);
    return files;
}

// Passes what std::cout writes on to its own buffer (stdio's, which the
// plug-ins share) and keeps the reason of the first write that failed: by
// the end of the command errno says something else.
class NotedWrites : public std::streambuf {
public:
    explicit NotedWrites(std::streambuf* to) : fTo(to) {}
    std::streambuf* To() const { return fTo; }
    int Error() const { return fError; }
    void Note(int error) {
        if (!fError)
            fError = error ? error : EIO;
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        errno = 0;
        const int_type put = fTo->sputc(traits_type::to_char_type(c));
        if (traits_type::eq_int_type(put, traits_type::eof()))
            Note(errno);
        return put;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        errno = 0;
        const std::streamsize put = fTo->sputn(s, n);
        if (put < n)
            Note(errno);
        return put;
    }
    int sync() override {
        errno = 0;
        const int result = fTo->pubsync();
        if (result != 0)
            Note(errno);
        return result;
    }

private:
    std::streambuf* fTo;
    int fError = 0;
};

// What the command wrote to stdout must reach it: a full disk or a
// file-size limit fails the command, keeping a failure it had already.
int CheckedOutput(int code, NotedWrites& writes) {
    std::cout.flush();
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        writes.Note(errno);
    if (!std::cout.good())
        writes.Note(0);
    if (!writes.Error())
        return code;
    std::cerr << "zkt-host: cannot write the output: " << std::strerror(writes.Error()) << "\n";
    return code == 0 ? 1 : code;
}

// A shell waiting for zkt-host takes an ordinary exit, 130 too, as a signal
// the child handled, and runs on; ending by the signal itself stops a
// script where zkt-host stopped.
void EndByCaughtSignal() {
    const int signal = zkthost::CaughtStopSignal();
    if (!signal)
        return;
    std::cerr.flush();
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}

// Before the libraries' own start-up (the OpenGL ones take tens of
// milliseconds), so that a stop signal is lost at no moment of the command,
// even to a job started ignoring SIGINT.
void CatchEarly(int, char**, char**) {
    zkthost::CatchStopSignals();
    // Run by bin/zkt-host from its file zkt-host.bin, the process keeps the
    // name it is known by (ps, top, killall).
    prctl(PR_SET_NAME, "zkt-host");
}
[[gnu::used, gnu::section(".preinit_array")]] void (*kCatchEarly)(int, char**, char**) = CatchEarly;

} // namespace

int main(int argc, char** argv) {
    zkt_adopt_handed_on_loads(argv, ZKT_HOST_AUDIT_LIBRARY);
    // Past a file-size limit a write fails with its reason instead of
    // ending the process with a frame half written.
    std::signal(SIGXFSZ, SIG_IGN);
    zkthost::WatchCleanUp();
    NotedWrites writes(std::cout.rdbuf());
    std::cout.rdbuf(&writes);
    int code = 1;
    try {
        zkthost::SetBuildFiles(BuildFiles());
        std::vector<std::string> args(argv + 1, argv + argc);
        code = zkthost::RunHostCommandLine(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "\nzkt-host: out of memory\n";
    } catch (const std::exception& error) {
        // Said in one line, never by the runtime's abort.
        std::cerr << "\nzkt-host: the command failed: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "\nzkt-host: the command failed\n";
    }
    code = CheckedOutput(code, writes);
    std::cout.rdbuf(writes.To());
    EndByCaughtSignal();
    return code;
}
