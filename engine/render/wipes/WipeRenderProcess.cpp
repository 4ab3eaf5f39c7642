#include "WipeRenderProcess.h"

#include "WipeRenderer.h"
#include "jobs/Host.h"

ZKT_BEGIN_NAMESPACE

WipeRenderProcess::WipeRenderProcess(Host* host, WipeRenderer* renderer, SInt32 lines)
    : LineGroup(host), fRenderer(renderer), fLines(lines) {}

void WipeRenderProcess::Process() {
    Host* host = GetHost();
    BankQueue* queue = host != nullptr ? host->GetBankQueue() : nullptr;
    LineGroupSetup(fLines, queue != nullptr ? BandsPerProcessor(2) : 1, 0);
    // Jobs never poll for the abort: the renderer asks between its steps.
    RunBands(queue, kNoAbortPolling, [this](SInt32, SInt32 first, SInt32 last) {
        for (SInt32 line = first; line <= last; ++line)
            fRenderer->RenderLine(line);
    });
}

ZKT_END_NAMESPACE
