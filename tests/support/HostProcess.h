// zkt-host run as a process of its own, for what only a process shows: its
// exit, its environment, its stdout into a given file.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

struct HostProcessEnd {
    int code = -1;  // -1: it did not exit (a signal ended it)
    int signal = 0; // the signal that ended it; 0 when it exited
    std::string err;
};

// host ARGS started with the environment env only, every signal at its
// default, stdout into out and stderr into errPath; its process ID (-1
// when it cannot start). limit: a file-size limit, SIGXFSZ ignored as a
// calling program may leave it; 0 for none.
inline pid_t StartHostProcess(const std::string& host, std::vector<std::string> args,
                              std::vector<std::string> env, const std::string& out,
                              const std::string& errPath, rlim_t limit = 0) {
    args.insert(args.begin(), host);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Files a test settled (SettledFiles.h) are settled for it too.
    const char* settled = std::getenv("ZKT_TEST_SETTLED_AT");
    if (settled && std::none_of(env.begin(), env.end(), [](const std::string& e) {
            return e.rfind("ZKT_TEST_SETTLED_AT=", 0) == 0;
        }))
        env.push_back(std::string("ZKT_TEST_SETTLED_AT=") + settled);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0)
            _exit(126);
        dup2(o, 1);
        dup2(e, 2);
        // Every signal as a terminal's command has it, whatever this test
        // program inherited (a background job's SIGINT and SIGQUIT ignored,
        // nohup's SIGHUP).
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP)
                sigaction(s, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (limit) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// How a process StartHostProcess started ends, its stderr read back from
// errPath.
inline HostProcessEnd FinishHostProcess(pid_t child, const std::string& errPath) {
    HostProcessEnd end;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return end;
    if (WIFEXITED(status))
        end.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    FILE* said = std::fopen(errPath.c_str(), "rb");
    if (said) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, said)) > 0;)
            end.err.append(buffer, n);
        std::fclose(said);
    }
    return end;
}

// StartHostProcess, waited for.
inline HostProcessEnd RunHostProcess(const std::string& host, std::vector<std::string> args,
                                     std::vector<std::string> env, const std::string& out,
                                     const std::string& errPath, rlim_t limit = 0) {
    return FinishHostProcess(
        StartHostProcess(host, std::move(args), std::move(env), out, errPath, limit), errPath);
}

// A settings or preset write held once its temporary is written, before it
// takes the file's place (the writer's test hook ZKT_TEST_HOLD_WRITE,
// "NAME:FIFO"): the process given Env() holds its first write of a file named
// name there until Release(), so that a test sees what a second writer or
// a signal meets at that moment.
class HeldWrite {
public:
    // hook: ZKT_TEST_HOLD_RESERVED holds a new name once it is made, before
    // its bytes are written there, where the file system has no hard links.
    HeldWrite(const std::string& name, const std::string& fifo,
              const std::string& hook = "ZKT_TEST_HOLD_WRITE")
        : fName(name), fFifo(fifo), fHook(hook) {
        fMade = mkfifo(fifo.c_str(), 0600) == 0;
    }
    ~HeldWrite() {
        Release();
        unlink(fFifo.c_str());
    }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    std::string Env() const { return fHook + "=" + fName + ":" + fFifo; }
    // Waits until the child holds its write (it opens the FIFO then); false
    // when it ends first.
    bool WaitHeld(pid_t child) {
        while (fMade && fHolder < 0) {
            fHolder = open(fFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            siginfo_t ended = {};
            if (fHolder < 0 &&
                (waitid(P_PID, id_t(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                 ended.si_pid != 0))
                return false;
            if (fHolder < 0)
                usleep(1000);
        }
        return fHolder >= 0;
    }
    // The write goes on.
    void Release() {
        if (fHolder >= 0)
            close(fHolder);
        fHolder = -1;
    }

private:
    std::string fName, fFifo, fHook;
    bool fMade = false;
    int fHolder = -1;
};
