// A job over one band of lines.
#pragma once

#include "Job.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Band jobs derive from this class alone (it already is a Job); a band is
// its first and last line, both included.
class LineSequence : public Job {
public:
    LineSequence() = default;
    LineSequence(SInt32 firstLine, SInt32 lastLine) : fFirstLine(firstLine), fLastLine(lastLine) {}

    void SetLines(SInt32 firstLine, SInt32 lastLine) {
        fFirstLine = firstLine;
        fLastLine = lastLine;
    }
    SInt32 GetFirstLine() const { return fFirstLine; }
    SInt32 GetLastLine() const { return fLastLine; }

protected:
    SInt32 fFirstLine = 0;
    SInt32 fLastLine = -1;
};

ZKT_END_NAMESPACE
