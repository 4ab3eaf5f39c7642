// libavfilter's xfade between two frames, for the wipe benches' peers.
#pragma once

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace peerbench {

// Two RGBA sources through one of xfade's transitions, frames stepping by
// a microsecond so the transition lasts the whole run.
class XfadePeer {
public:
    // Each failure returns early and leaves fReady false. The constructor doesn't throw for these,
    // so the destructor still runs and releases whatever was made up to that point.
    XfadePeer(int w, int h, int threads, const char* transition) {
        fGraph = avfilter_graph_alloc();
        if (!fGraph)
            return;
        // Has to be set before filters are added to the graph, which the parse below does.
        fGraph->nb_threads = threads;
        char buffer[160];
        std::snprintf(buffer, sizeof buffer,
                      "buffer=video_size=%dx%d:pix_fmt=%d:time_base=1/1000000", w, h,
                      int(AV_PIX_FMT_RGBA));
        // Two identical sources feed xfade, whose result goes to the sink. With a time base of one
        // microsecond, the 60 seconds span 60,000,000 ticks, and Run spends one tick per call.
        const std::string chain = std::string(buffer) + "[a];" + buffer +
                                  "[b];[a][b]xfade=transition=" + transition +
                                  ":duration=60:offset=0[out];[out]buffersink";
        AVFilterInOut *inputs = nullptr, *outputs = nullptr;
        if (avfilter_graph_parse2(fGraph, chain.c_str(), &inputs, &outputs) < 0)
            return;
        // The lists of unlinked ends belong to the caller after a successful parse.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (avfilter_graph_config(fGraph, nullptr) < 0)
            return;
        // The contexts are found by filter type, as the chain gives them no instance names. The
        // first "buffer" fills slot 0 and the next slot 1; other filters are passed over.
        for (unsigned i = 0; i < fGraph->nb_filters; ++i) {
            const std::string name = fGraph->filters[i]->filter->name;
            if (name == "buffer")
                (fSources[0] ? fSources[1] : fSources[0]) = fGraph->filters[i];
            else if (name == "buffersink")
                fSink = fGraph->filters[i];
        }
        for (int k = 0; k < 2; ++k) {
            fIn[k] = av_frame_alloc();
            if (!fIn[k])
                return;
            // Size and format must be set before av_frame_get_buffer, which works out the
            // allocation from them.
            fIn[k]->width = w;
            fIn[k]->height = h;
            fIn[k]->format = AV_PIX_FMT_RGBA;
            if (av_frame_get_buffer(fIn[k], 0) < 0)
                return;
            // linesize is in bytes and can exceed 4 * w, so row padding is filled too. Values wrap
            // at 256: x = 30, y = 10, k = 1 gives 210 + 130 + 90 = 430, stored as 174.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < fIn[k]->linesize[0]; ++x)
                    fIn[k]->data[0][ptrdiff_t(y) * fIn[k]->linesize[0] + x] =
                        uint8_t(x * 7 + y * 13 + k * 90);
        }
        fOut = av_frame_alloc();
        fReady = fSources[0] && fSources[1] && fSink && fOut;
    }
    // The free calls accept null, so a half-built object is fine here. Freeing the graph also
    // frees its filter contexts, so fSources and fSink need no release of their own.
    ~XfadePeer() {
        av_frame_free(&fIn[0]);
        av_frame_free(&fIn[1]);
        av_frame_free(&fOut);
        avfilter_graph_free(&fGraph);
    }
    // The raw pointers are owned, so a copy would free them twice.
    XfadePeer(const XfadePeer&) = delete;
    XfadePeer& operator=(const XfadePeer&) = delete;

    bool Ready() const { return fReady; }
    // Needs Ready() to be true, as it uses the contexts and frames without checking them.
    void Run() {
        for (int k = 0; k < 2; ++k) {
            // Both inputs carry the same timestamp, which lets xfade pair them.
            fIn[k]->pts = fPts;
            // KEEP_REF makes the source take a new reference and leaves fIn filled, so the same
            // two pictures serve each call.
            av_buffersrc_add_frame_flags(fSources[k], fIn[k], AV_BUFFERSRC_FLAG_KEEP_REF);
        }
        ++fPts;
        // Drains the frames that are ready until the sink returns a negative code. The unref drops
        // each picture so that fOut can take the next.
        while (av_buffersink_get_frame(fSink, fOut) >= 0)
            av_frame_unref(fOut);
    }

private:
    AVFilterGraph* fGraph = nullptr;
    AVFilterContext* fSources[2] = {};
    AVFilterContext* fSink = nullptr;
    AVFrame* fIn[2] = {};
    AVFrame* fOut = nullptr;
    // In microseconds, and never reset, so timestamps keep rising across calls.
    int64_t fPts = 0;
    bool fReady = false;
};

} // namespace peerbench
