// zkt-host run as a process of its own, for what only a process shows: its
// exit, its environment, its stdout into a given file.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct HostProcessEnd {
    int code = -1; // -1: it did not exit (a signal ended it)
    std::string err;
};

// host ARGS with the environment env only, stdout into out and stderr into
// errPath (read back). limit: a file-size limit, SIGXFSZ ignored as a
// calling program may leave it; 0 for none.
inline HostProcessEnd RunHostProcess(const std::string& host, std::vector<std::string> args,
                                     std::vector<std::string> env, const std::string& out,
                                     const std::string& errPath, rlim_t limit = 0) {
    args.insert(args.begin(), host);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    HostProcessEnd end;
    const pid_t child = fork();
    if (child == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0)
            _exit(126);
        dup2(o, 1);
        dup2(e, 2);
        if (limit) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return end;
    if (WIFEXITED(status))
        end.code = WEXITSTATUS(status);
    FILE* said = std::fopen(errPath.c_str(), "rb");
    if (said) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, said)) > 0;)
            end.err.append(buffer, n);
        std::fclose(said);
    }
    return end;
}
