// The wipe's line pass: two bands per processor on the host's job queue
// (inline without one), the bands and the calling thread taking the lines
// in short runs and calling the renderer's RenderLine for each.
#pragma once

#include "ZktConfig.h"
#include "jobs/LineGroup.h"

ZKT_BEGIN_NAMESPACE

class WipeRenderer;

class WipeRenderProcess : public LineGroup {
public:
    WipeRenderProcess(Host* host, WipeRenderer* renderer, SInt32 lines);
    ~WipeRenderProcess() override = default;
    WipeRenderProcess(const WipeRenderProcess&) = delete;
    WipeRenderProcess& operator=(const WipeRenderProcess&) = delete;

    // Every line once; anything a band throws arrives here after all bands
    // have ended.
    void Process();

private:
    WipeRenderer* fRenderer;
    SInt32 fLines;
};

ZKT_END_NAMESPACE
