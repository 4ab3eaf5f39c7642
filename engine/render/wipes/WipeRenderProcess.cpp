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
    // Lines inside and outside the wipe's shape cost unevenly: every band
    // and the calling thread take short runs until none is left. Jobs never
    // poll for the abort: the renderer asks between its steps.
    RunBandsInRuns(queue, kNoAbortPolling, kRunLines, [this](SInt32, SInt32 first, SInt32 last) {
        for (SInt32 line = first; line <= last; ++line)
            fRenderer->RenderLine(line);
    });
}

ZKT_END_NAMESPACE
