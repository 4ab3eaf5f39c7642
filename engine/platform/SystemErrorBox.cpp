/*
 * Reports a failed system call in an alert box and breaks into a debugger when one is attached.
 * Debugger first asks DebuggerAttached, which reads the tracing process's id from
 * /proc/self/status; a file that cannot be opened counts as no debugger.
 */
#include "SystemErrorBox.h"

#include "zktport/Alerts.h"
#include "zktport/FileKinds.h"
#include "zktport/LastError.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>

ZKT_BEGIN_NAMESPACE

void PostAPIErrorMessage(UInt32 code, const char* file, int line) {
    if (code == 0)
        return;
    size_t length = zkt_format_system_message(code, nullptr, 0);
    std::string message(length, '\0');
    // The first call only measures; length + 1 counts in the string's own terminator.
    zkt_format_system_message(code, &message[0], length + 1);
    // Built to size: a long file name or line cannot overrun the text.
    std::string text = message + "\n" + (file ? file : "") + "\n" + std::to_string(line);
    zkt_alert("VKF API Error", text.c_str(), kZktAlertIconInformation);
}

namespace {

bool DebuggerAttached() {
    std::FILE* status = zkt_fopen_regular_file("/proc/self/status", O_RDONLY | O_CLOEXEC, 0, "r");
    if (!status)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // Skips the ten characters of the label; 0 means no process is tracing.
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

} // namespace

void Debugger() {
    // A trap without a debugger would end the host process.
    if (DebuggerAttached())
        std::raise(SIGTRAP);
}

ZKT_END_NAMESPACE
