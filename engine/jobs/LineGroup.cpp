#include "LineGroup.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

void LineGroup::LineGroupSetup(SInt32 lineCount) {
    Cut(lineCount, std::min<SInt32>(lineCount, kMaxSequences), 0);
}

void LineGroup::LineGroupSetup(SInt32 lineCount, SInt32 maxGroups, SInt32 firstLine) {
    // The tables bound every request, whatever the caller asked for.
    SInt32 groups = std::clamp<SInt32>(std::min(maxGroups, lineCount), 1, kMaxSequences);
    Cut(lineCount, groups, firstLine);
}

void LineGroup::Cut(SInt32 lineCount, SInt32 groups, SInt32 firstLine) {
    fValid = 1;
    fLineCount = std::max<SInt32>(lineCount, 0);
    fNumSequences = 0;
    if (fLineCount == 0)
        return;

    // 64 bits keep the sums of large counts and offsets from wrapping.
    const int64_t lines = fLineCount;
    int64_t count = groups;
    int64_t perGroup = (count + lines - 1) / count;
    if (perGroup < kMinSequenceLines) {
        perGroup = std::min<int64_t>(lines, kMinSequenceLines);
        count = std::max<int64_t>((lines + perGroup - 1) / perGroup, 1);
    }
    const int64_t limit = std::min<int64_t>(int64_t(firstLine) + lines, int64_t(INT32_MAX) + 1);
    int64_t start = firstLine;
    for (SInt32 i = 0; i < count && start < limit; ++i) {
        int64_t end = std::min(start + perGroup, limit);
        fFirstLines[i] = static_cast<SInt32>(start);
        fLastLines[i] = static_cast<SInt32>(end - 1);
        fNumSequences = i + 1;
        start = end;
    }
}

ZKT_END_NAMESPACE
