// The keys through their real files beside libavfilter's colorkey, lumakey
// and chromakey on the same frame size and thread count, when the peers run
// and the machine has libavfilter. The peers key a frame of their own
// format (RGBA for colorkey, YUVA 4:4:4 for the others) through a filter
// graph built once.
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_AVFILTER)
#include "BenchFrames.h"
#include "EffectRender.h"
#include "PeerBeside.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstdio>
#include <string>
#include <vector>

namespace {

// buffer -> filter -> buffersink over frames of one size and format.
class PeerGraph {
public:
    // Each failing step returns early and leaves fReady false, with whatever was allocated so far
    // still held for the destructor. Callers have to check Ready before Run, since fSource and
    // fSink may be null.
    PeerGraph(int32_t w, int32_t h, AVPixelFormat format, const char* filter, int threads) {
        fGraph = avfilter_graph_alloc();
        fIn = av_frame_alloc();
        fOut = av_frame_alloc();
        if (!fGraph || !fIn || !fOut)
            return;
        // Set before the parse adds any filters, because the filters take their threading from the
        // graph as they are created.
        fGraph->nb_threads = threads;
        char args[128];
        // The time base of 1/25 makes one pts step one frame at 25 frames a second, which fits the
        // counter in Run.
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25", w, h,
                      int(format));
        AVFilterInOut* outputs = nullptr;
        AVFilterInOut* inputs = nullptr;
        const std::string chain =
            std::string("buffer=") + args + "[in];[in]" + filter + "[out];[out]buffersink";
        if (avfilter_graph_parse2(fGraph, chain.c_str(), &inputs, &outputs) < 0)
            return;
        // The chain links all its own pads, so no open ends are expected, but the lists belong to
        // the caller and are released either way.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (avfilter_graph_config(fGraph, nullptr) < 0)
            return;
        // The ends are found by filter type, since the instances carry generated names and
        // configuration may insert conversion filters of its own.
        for (unsigned i = 0; i < fGraph->nb_filters; ++i) {
            const std::string name = fGraph->filters[i]->filter->name;
            if (name == "buffer")
                fSource = fGraph->filters[i];
            else if (name == "buffersink")
                fSink = fGraph->filters[i];
        }
        // Size and format have to be set before av_frame_get_buffer, which works out the planes
        // from them. Its rows may be padded, so the fill below runs over linesize and not over the
        // width.
        fIn->width = w;
        fIn->height = h;
        fIn->format = format;
        if (av_frame_get_buffer(fIn, 0) < 0)
            return;
        // Values that run through their ranges, as our frames do.
        for (int p = 0; p < 4 && fIn->data[p]; ++p)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < fIn->linesize[p]; ++x)
                    fIn->data[p][ptrdiff_t(y) * fIn->linesize[p] + x] =
                        uint8_t(x * 7 + y * 13 + p * 50);
        fReady = fSource && fSink;
    }
    // These calls accept null pointers, so a constructor that stopped early is cleaned up here
    // too. Freeing the graph also frees the contexts behind fSource and fSink.
    ~PeerGraph() {
        av_frame_free(&fIn);
        av_frame_free(&fOut);
        avfilter_graph_free(&fGraph);
    }
    PeerGraph(const PeerGraph&) = delete;
    PeerGraph& operator=(const PeerGraph&) = delete;

    bool Ready() const { return fReady; }
    void Run() {
        // Each pass gets the next timestamp, so the graph sees an advancing stream although the
        // picture is the same.
        fIn->pts = fPts++;
        // KEEP_REF leaves fIn with its own reference. Without it the graph would take the frame
        // over and the next Run would have no picture to send.
        if (av_buffersrc_add_frame_flags(fSource, fIn, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
            return;
        // One frame is pulled for each one pushed, so none queue up, and the unref gives its
        // buffers back before fOut is used again.
        if (av_buffersink_get_frame(fSink, fOut) >= 0)
            av_frame_unref(fOut);
    }

private:
    AVFilterGraph* fGraph = nullptr;
    AVFilterContext* fSource = nullptr;
    AVFilterContext* fSink = nullptr;
    AVFrame* fIn = nullptr;
    AVFrame* fOut = nullptr;
    int64_t fPts = 0;
    bool fReady = false;
};

void BM_KeyBesideAvfilter(benchmark::State& state, const char* file,
                          std::vector<std::string> settings, AVPixelFormat format,
                          const char* filter) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int cpus = int(state.range(2));
    // In force before the effect is created and until the function ends; the peer gets the same
    // count as its thread limit.
    ScopedProcessorCount pin(cpus);
    benchframes::EffectRender effect(file, w, h, settings);
    if (!effect.Ready(state))
        return;
    PeerGraph peer(w, h, format, filter, cpus);
    if (!peer.Ready()) {
        state.SkipWithError("libavfilter could not build the peer's graph");
        return;
    }
    peerbench::Beside(
        state, [&] { effect.Render(); }, [&] { peer.Run(); });
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// 0x28C83C is 40,200,60 in hexadecimal, the effect's key colour. On a scale of 0 to 1, 30 / 255 is
// about 0.12 and 10 / 255 about 0.04.
BENCHMARK_CAPTURE(BM_KeyBesideAvfilter, LinearColorKeyRGB, "ZKT LinearColorKey",
                  {"Color Matching=RGB", "Key Color=40,200,60", "Similarity=30", "Softness=10"},
                  AV_PIX_FMT_RGBA, "colorkey=color=0x28C83C:similarity=0.12:blend=0.04")
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_KeyBesideAvfilter, LinearLumaKey, "ZKT LinearLumaKey", {"Softness=10"},
                  AV_PIX_FMT_YUVA444P, "lumakey=threshold=0.4:tolerance=0.1:softness=0.04")
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_KeyBesideAvfilter, ChromaKey, "ZKT Chroma Key", {"Color=40,200,60"},
                  AV_PIX_FMT_YUVA444P, "chromakey=color=0x28C83C:similarity=0.12:blend=0.04")
    ->Apply(benchframes::FramesAndProcessors);
// The peer keys on one colour only; the keep colour and its similarity have no counterpart in its
// settings.
BENCHMARK_CAPTURE(BM_KeyBesideAvfilter, TwoWayKey, "ZKT Two Way Key",
                  {"Key Color=40,200,60", "Keep Color=60,180,80", "Keep Similarity=15"},
                  AV_PIX_FMT_RGBA, "colorkey=color=0x28C83C:similarity=0.12:blend=0.04")
    ->Apply(benchframes::FramesAndProcessors);

} // namespace
#endif
