// Progress and user-abort reporting of long renders over a share of the
// host's progress bar.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;

// What a reporter asks of the effect it reports for: the host of the command
// running now, null outside one. The effect shell answers it, so reporters
// can be made far below the shell.
class ReportingShell {
public:
    virtual Host* GetReportingHost() const = 0;
    // Whether the user aborted, as the host's abort callback answers.
    virtual bool IsAbortRequested() const = 0;

protected:
    ~ReportingShell() = default;
};

// Only every interval-th call of progress reaches the host. A reporter
// without a shell reports nothing and never throws.
class ProgressReporter {
public:
    ProgressReporter(ReportingShell* shell, float start, float end, int interval)
        : fStart(start), fEnd(end), fInterval(interval), fCountdown(interval), fShell(shell) {}

    // The countdown goes on where it was.
    void setLimits(float start, float end) {
        fStart = start;
        fEnd = end;
    }
    // done of total of a step that covers from..to of this reporter's share;
    // throws 517 when the user aborted.
    void progress(int done, int total, float from, float to);
    // Throws 517 when the user aborted.
    void checkAbort() const;

private:
    float fStart;
    float fEnd;
    SInt32 fInterval;
    SInt32 fCountdown;
    ReportingShell* fShell; // not owned
};

ZKT_END_NAMESPACE
