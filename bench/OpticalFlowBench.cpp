// The optical-flow estimator: its speed on a textured pair at HD and UHD
// for the start levels of "Best", "High" and "Medium" (frame maps built in
// this build's depth, one thread), its pyramid and per-level tensor maps,
// and its average endpoint error on synthetic pairs with an exact ground
// truth. With the peers, OpenCV's dense flow (Farneback, DIS at three
// presets, pyramidal Lucas-Kanade on a grid) runs on the same frames and
// each gets its time, its ratio (ours / peer) and its error beside ours.
// ZKT_FLOW_DATA names a folder of frame pairs with ".flo" ground truth
// (<pair>/frame10.png, frame11.png, flow10.flo), measured the same way.
#include "FloFile.h"
#include "render/flow/FlowFixed.h"
#include "render/flow/OpticalFlowEstimator.h"
#include "render/flow/OpticalFlowWarper.h"
#include "TestHost.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#if !ZKT_IS_16BIT
#include "PngImage.h"
#endif

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV_VIDEO)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video.hpp>
// Set only when both the peers and OpenCV's video module are switched on; the peer code below
// tests this one name.
#define ZKT_FLOW_PEERS 1
#endif

using namespace zkt;

namespace {

using Clock = std::chrono::steady_clock;

// Reads the steady clock, so a change of the system time during a run cannot distort or negate the
// result.
double Millis(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Smooth value noise, three octaves, on 0..255.
double Hash(int64_t x, int64_t y) {
    // Unsigned arithmetic wraps, so overflow and negative lattice coordinates are well defined.
    // The same point gives the same value on every run, which keeps the synthetic frames
    // repeatable.
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    // The low 24 bits are scaled to 0..1, both ends included.
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double Noise(double x, double y) {
    // Floor, not truncation, keeps the fraction in 0..1 for negative positions, which a moving
    // scene reaches at the frame's edges.
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = int64_t(fx), iy = int64_t(fy);
    // The slope is zero at 0 and 1, so the texture has no crease where two cells meet.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1),
                 d = Hash(ix + 1, iy + 1);
    // The upper and lower pairs of corners are blended in x, then the two results in y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// The weights add up to 1, so v lies in 0..1. The range 0.1..0.9 is stretched over 0..255 and the
// rest clamped; v = 0.5 gives 127.5. A seed moves the lookup by 1000 lattice cells in x, which
// yields an unrelated pattern for the moving square.
double Texture(double x, double y, int seed = 0) {
    const double o = 1000.0 * seed;
    const double v = 0.5 * Noise(x / 16 + o, y / 16) + 0.3 * Noise(x / 6 + o, y / 6 + 50) +
                     0.2 * Noise(x / 2.5 + o, y / 2.5 + 90);
    return std::clamp(255.0 * (v - 0.1) / 0.8, 0.0, 255.0);
}

// A frame pair on the 0..255 scale with the motion of every pixel of A.
struct FlowPair {
    // All four arrays are row-major with width * height entries; u and v are the x and y
    // displacement in pixels.
    int width = 0, height = 0;
    std::vector<float> a, b, u, v;
};

// The order must match kSceneNames, which is indexed by these values, and kSceneCount must stay
// last because QualityCases loops up to it.
enum Scene { kWholeShift, kSubPixelShift, kRotateZoom, kSmoothField, kMovingSquare, kSceneCount };
const char* const kSceneNames[] = {"whole_shift", "subpixel_shift", "rotate_zoom", "smooth_field",
                                   "moving_square"};

// A(x) = T(x + F(x)) and B = T, so F carries A onto B exactly; the square
// moves over a still background and hides part of it.
FlowPair MakePair(Scene scene, int width, int height) {
    FlowPair p;
    p.width = width;
    p.height = height;
    const size_t n = size_t(width) * size_t(height);
    p.a.resize(n);
    p.b.resize(n);
    p.u.resize(n);
    p.v.resize(n);
    const double cx = width / 2.0, cy = height / 2.0;
    // Two degrees, in radians, and three percent of enlargement about the frame's centre.
    const double angle = 2.0 * 3.14159265358979 / 180.0, zoom = 1.03;
    // At 640 x 480 the square is 120 pixels wide with its corner at (260, 180) in A, and at (266,
    // 183) in B.
    const int side = height / 4, sx = width / 2 - side / 2, sy = height / 2 - side / 2;
    const double sdx = 6, sdy = 3;
    // Half-open on both axes, so the square covers exactly side x side pixels. The offset (ox, oy)
    // gives its place in either frame.
    auto inSquare = [&](double x, double y, double ox, double oy) {
        return x >= sx + ox && x < sx + ox + side && y >= sy + oy && y < sy + oy + side;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double fu = 0, fv = 0;
            switch (scene) {
            case kWholeShift:
                fu = 3, fv = -2;
                break;
            case kSubPixelShift:
                fu = 1.25, fv = 0.75;
                break;
            // The motion is the rotated and zoomed offset from the centre minus the offset itself.
            // The centre stays put, while a pixel 320 to its right moves by about (9.4, 11.5).
            case kRotateZoom: {
                const double dx = x - cx, dy = y - cy;
                fu = zoom * (std::cos(angle) * dx - std::sin(angle) * dy) - dx;
                fv = zoom * (std::sin(angle) * dx + std::cos(angle) * dy) - dy;
                break;
            }
            // The motion varies slowly over the frame and stays within 3 pixels in x and 2.5 in y.
            case kSmoothField:
                fu = 3.0 * std::sin(x / 97.0 + 0.5) * std::cos(y / 71.0);
                fv = 2.5 * std::cos(x / 83.0) * std::sin(y / 113.0 + 1.0);
                break;
            default:
                break;
            }
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            // A reads the square's texture at x + 6, y + 3 and B reads it at x, y, so a point of
            // the square keeps its grey value as it moves. Background pixels that the square
            // covers in B keep zero as their true motion and count in the error.
            if (scene == kMovingSquare) {
                const bool fg = inSquare(x, y, 0, 0);
                fu = fg ? sdx : 0;
                fv = fg ? sdy : 0;
                p.a[i] = float(std::lround(fg ? Texture(x + sdx, y + sdy, 1) : Texture(x, y)));
                p.b[i] =
                    float(std::lround(inSquare(x, y, sdx, sdy) ? Texture(x, y, 1) : Texture(x, y)));
            } else {
                // Both frames are rounded to whole grey levels, as 8-bit images would be, so a
                // sub-pixel motion is exact in u and v but the greys carry up to half a level of
                // rounding.
                p.a[i] = float(std::lround(Texture(x + fu, y + fv)));
                p.b[i] = float(std::lround(Texture(x, y)));
            }
            p.u[i] = float(fu);
            p.v[i] = float(fv);
        }
    return p;
}

// A grey frame of this build's depth, as the effects get it.
std::unique_ptr<PixWorld> Frame(const std::vector<float>& grey, int width, int height) {
    auto w = std::make_unique<PixWorld>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            EnginePixel* p = w->PixelPtr(y, x);
            // The greys are whole numbers in 0..255, so this cast loses nothing.
            const auto g = SInt32(grey[size_t(y) * size_t(width) + size_t(x)]);
            // Multiplying before the integer division keeps the precision and maps 255 exactly to
            // the channel maximum.
            const auto level = decltype(p->red)(g * kEngineChannelMax / 255);
            p->alpha = decltype(p->alpha)(kEngineChannelMax);
            p->red = p->green = p->blue = level;
        }
    return w;
}

// Used by the speed benchmark, where turning a frame into a map is part of the measured time.
std::unique_ptr<Float32Map> FrameMap(const PixWorld& w) {
    return std::make_unique<Float32Map>(w, kFloat32MapLumaTimesAlpha, 0, nullptr,
                                        OpticalFlowWarper::kEightBitScale);
}

// Bypasses the pixel frames, so the error measurements see the same grey values whatever the
// build's channel depth.
std::unique_ptr<Float32Map> GreyMap(const std::vector<float>& grey, int width, int height) {
    auto m = std::make_unique<Float32Map>(height, width, 0, 0, false, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m->SetMapValue(y, x, grey[size_t(y) * size_t(width) + size_t(x)]);
    return m;
}

// The field of the Optical Flow effect's defaults at a start level.
void Estimate(TestHost& host, Float32Map& a, Float32Map& b, SInt16 startLevel,
              std::vector<float>* u = nullptr, std::vector<float>* v = nullptr) {
    // The settings go in before Estimate runs, and the flow maps are read only afterwards.
    OpticalFlowEstimator e(&host, &a, &b, 5, 5, nullptr, 0);
    e.SetNoiseTerm(0);
    e.SetStartLevel(startLevel);
    e.SetStepLimit(2.0f);
    e.SetContrastScale(0.99f);
    e.Estimate();
    // The speed benchmark passes no vectors and so does not pay for the copy below.
    if (u == nullptr || v == nullptr)
        return;
    // The field is copied out because the estimator, and access to its maps through it, ends with
    // this function.
    const SInt32 H = a.Height(), W = a.Width();
    u->resize(size_t(H) * size_t(W));
    v->resize(u->size());
    for (SInt32 r = 0; r < H; ++r)
        for (SInt32 c = 0; c < W; ++c) {
            (*u)[size_t(r) * size_t(W) + size_t(c)] = e.GetFlowX()->MapValue(r, c);
            (*v)[size_t(r) * size_t(W) + size_t(c)] = e.GetFlowY()->MapValue(r, c);
        }
}

// Mean endpoint error over the pixels whose target lies inside the frame,
// 8 pixels in from the edges.
double EndpointError(const FlowPair& p, const std::vector<float>& u, const std::vector<float>& v) {
    double sum = 0;
    size_t count = 0;
    // A frame of 16 pixels or fewer on either axis leaves nothing to visit.
    for (int y = 8; y < p.height - 8; ++y)
        for (int x = 8; x < p.width - 8; ++x) {
            const size_t i = size_t(y) * size_t(p.width) + size_t(x);
            const double tx = x + p.u[i], ty = y + p.v[i];
            // Unknown motion in the ground truth is skipped, whether not finite or huge. The
            // finiteness test is needed because NaN fails every comparison and would otherwise
            // enter the sum. Targets outside B are skipped as well: in a 640-pixel row, x = 630
            // with a motion of 12 lands at 642, beyond 639.
            if (!std::isfinite(p.u[i]) || !std::isfinite(p.v[i]) || std::fabs(p.u[i]) > 1e6 ||
                tx < 0 || ty < 0 || tx > p.width - 1 || ty > p.height - 1)
                continue;
            sum += std::hypot(u[i] - p.u[i], v[i] - p.v[i]);
            ++count;
        }
    // Zero also comes back when no pixel qualified, so it does not by itself mean a perfect field.
    return count > 0 ? sum / double(count) : 0;
}

#ifdef ZKT_FLOW_PEERS
// The cast to 8 bits is lossless, since both MakePair and GreyOfPng deliver whole grey levels in
// 0..255.
cv::Mat GreyMat(const std::vector<float>& grey, int width, int height) {
    cv::Mat m(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.at<uint8_t>(y, x) = uint8_t(grey[size_t(y) * size_t(width) + size_t(x)]);
    return m;
}

struct Peer {
    const char* name;
    // Takes the two 8-bit frames in order and fills flow with one two-channel float displacement
    // per pixel, the layout FieldOf reads.
    std::function<void(const cv::Mat&, const cv::Mat&, cv::Mat& flow)> run;
};

// Pyramidal Lucas-Kanade at every fourth pixel, spread to its 4 x 4 block.
void GridLucasKanade(const cv::Mat& a, const cv::Mat& b, cv::Mat& flow) {
    constexpr int kStep = 4;
    std::vector<cv::Point2f> from, to;
    // Points are listed row by row; the loop that spreads the results must visit them in the same
    // order, because k is their only link. A 640 x 480 frame gives 160 x 120 = 19200 points.
    for (int y = 0; y < a.rows; y += kStep)
        for (int x = 0; x < a.cols; x += kStep)
            from.emplace_back(float(x), float(y));
    std::vector<uint8_t> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(a, b, from, to, status, error, cv::Size(15, 15), 3);
    flow.create(a.rows, a.cols, CV_32FC2);
    size_t k = 0;
    for (int y = 0; y < a.rows; y += kStep)
        for (int x = 0; x < a.cols; x += kStep, ++k) {
            // A point that could not be tracked gets zero motion, so it still counts in the error.
            const cv::Point2f d = status[k] ? to[k] - from[k] : cv::Point2f(0, 0);
            // The limits cut the last blocks short when the frame's size is not a multiple of 4.
            for (int yy = y; yy < std::min(y + kStep, a.rows); ++yy)
                for (int xx = x; xx < std::min(x + kStep, a.cols); ++xx)
                    flow.at<cv::Point2f>(yy, xx) = d;
        }
}

const std::vector<Peer>& Peers() {
    static const std::vector<Peer> peers = {
        {"farneback",
         [](const cv::Mat& a, const cv::Mat& b, cv::Mat& f) {
             // The final 0 sets no flags, so the contents of f are not taken as a starting flow.
             cv::calcOpticalFlowFarneback(a, b, f, 0.5, 5, 15, 3, 5, 1.2, 0);
         }},
        {"dis_ultrafast",
         [](const cv::Mat& a, const cv::Mat& b, cv::Mat& f) {
             // The algorithm object is created inside the run, so its creation is part of the
             // measured time.
             cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_ULTRAFAST)->calc(a, b, f);
         }},
        {"dis_fast",
         [](const cv::Mat& a, const cv::Mat& b, cv::Mat& f) {
             cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_FAST)->calc(a, b, f);
         }},
        {"dis_medium",
         [](const cv::Mat& a, const cv::Mat& b, cv::Mat& f) {
             cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM)->calc(a, b, f);
         }},
        {"pyrlk_grid4", GridLucasKanade},
    };
    // Every user goes through this function, so OpenCV is held to one thread before any peer runs.
    cv::setNumThreads(1);
    return peers;
}

// Splits the interleaved flow into the two arrays EndpointError expects, resized to the flow's own
// dimensions.
void FieldOf(const cv::Mat& flow, std::vector<float>& u, std::vector<float>& v) {
    u.resize(size_t(flow.rows) * size_t(flow.cols));
    v.resize(u.size());
    for (int y = 0; y < flow.rows; ++y)
        for (int x = 0; x < flow.cols; ++x) {
            const cv::Point2f d = flow.at<cv::Point2f>(y, x);
            u[size_t(y) * size_t(flow.cols) + size_t(x)] = d.x;
            v[size_t(y) * size_t(flow.cols) + size_t(x)] = d.y;
        }
}
#endif

// Each peer's mean endpoint error on the pair, beside ours.
void PeerErrors(benchmark::State& state, const FlowPair& pair) {
#ifdef ZKT_FLOW_PEERS
    // Called after the timed loops, so the peers' work here does not enter the benchmark's own
    // time.
    const cv::Mat a = GreyMat(pair.a, pair.width, pair.height);
    const cv::Mat b = GreyMat(pair.b, pair.width, pair.height);
    std::vector<float> u, v;
    for (const Peer& peer : Peers()) {
        cv::Mat flow;
        peer.run(a, b, flow);
        FieldOf(flow, u, v);
        state.counters[std::string("epe_") + peer.name] = EndpointError(pair, u, v);
    }
#else
    (void)state;
    (void)pair;
#endif
}

// Speed: frame maps from this build's frames, then the estimate.
void BM_OpticalFlowEstimate(benchmark::State& state) {
    // The pair and its pixel frames are made before the loop; building the two maps happens inside
    // it and counts as ours.
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto startLevel = SInt16(state.range(2));
    const FlowPair pair = MakePair(kSubPixelShift, width, height);
    auto first = Frame(pair.a, width, height);
    auto second = Frame(pair.b, width, height);
    TestHost host;
    double ours = 0;
#ifdef ZKT_FLOW_PEERS
    // The peers' input is converted ahead of the loop, so their times cover the flow call alone.
    const cv::Mat a = GreyMat(pair.a, width, height), b = GreyMat(pair.b, width, height);
    std::vector<double> peerTimes(Peers().size(), 0.0);
#endif
    for (auto _ : state) {
        auto t = Clock::now();
        auto mapA = FrameMap(*first);
        auto mapB = FrameMap(*second);
        Estimate(host, *mapA, *mapB, startLevel);
        // Timed by hand because the loop also runs the peers, which makes the benchmark's own
        // figure a total of all of them.
        ours += Millis(t);
#ifdef ZKT_FLOW_PEERS
        for (size_t i = 0; i < Peers().size(); ++i) {
            // A fresh result each time, so allocating the output belongs to every peer's time.
            cv::Mat flow;
            t = Clock::now();
            Peers()[i].run(a, b, flow);
            peerTimes[i] += Millis(t);
        }
#endif
    }
    const double n = double(state.iterations());
    state.counters["zkt_ms"] = ours / n;
#ifdef ZKT_FLOW_PEERS
    for (size_t i = 0; i < Peers().size(); ++i) {
        state.counters[std::string(Peers()[i].name) + "_ms"] = peerTimes[i] / n;
        // Below 1 means ours was faster: 40 ms against 80 ms gives 0.5. A peer time of zero gives
        // 0 in place of a division by zero.
        state.counters[std::string("ratio_") + Peers()[i].name] =
            peerTimes[i] > 0 ? ours / peerTimes[i] : 0;
    }
#endif
}

void SpeedCases(benchmark::internal::Benchmark* b) {
    for (int64_t level : {1, 2, 3}) {
        b->Args({1920, 1080, level});
        b->Args({3840, 2160, level});
    }
    // One iteration per case, so each reported time is a single run and not an average.
    b->ArgNames({"w", "h", "start"})->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_OpticalFlowEstimate)->Apply(SpeedCases);

// Quality: mean endpoint error against the exact field, start level 1.
void BM_OpticalFlowEndpointError(benchmark::State& state) {
    const auto scene = Scene(state.range(0));
    const int width = int(state.range(1)), height = int(state.range(2));
    const FlowPair pair = MakePair(scene, width, height);
    auto a = GreyMap(pair.a, width, height);
    auto b = GreyMap(pair.b, width, height);
    TestHost host;
    std::vector<float> u, v;
    // Each pass overwrites u and v, so the error below is that of the last one. The timed part
    // includes copying the field out.
    for (auto _ : state)
        Estimate(host, *a, *b, 1, &u, &v);
    state.SetLabel(kSceneNames[scene]);
    state.counters["epe_zkt"] = EndpointError(pair, u, v);
    PeerErrors(state, pair);
}

void QualityCases(benchmark::internal::Benchmark* b) {
    // Five scenes at two sizes make ten cases.
    for (int64_t scene = 0; scene < kSceneCount; ++scene) {
        b->Args({scene, 640, 480});
        b->Args({scene, 1920, 1080});
    }
    b->ArgNames({"scene", "w", "h"})->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_OpticalFlowEndpointError)->Apply(QualityCases);

// The folder of ZKT_FLOW_DATA: each pair's error, ours and the peers'.
#if !ZKT_IS_16BIT
bool GreyOfPng(const std::string& path, std::vector<float>& grey, int& width, int& height) {
    zkthost::PngFrame frame;
    std::string error;
    // Every failure returns false before the outputs are touched.
    if (!frame.Read(path, error))
        return false;
    const PF_LayerDef* world = frame.World(false);
    if (world == nullptr || world->data == nullptr)
        return false;
    width = world->width;
    height = world->height;
    grey.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Rows are stepped in bytes by rowbytes, since a row may be longer than its visible
        // pixels.
        const auto* row = reinterpret_cast<const PF_Pixel*>(
            static_cast<const uint8_t*>(world->data) + ptrdiff_t(y) * world->rowbytes);
        // The weights add up to 256, so white stays at 255. The integer division drops the
        // fraction: pure red gives 77 * 255 / 256 = 76.
        for (int x = 0; x < width; ++x)
            grey[size_t(y) * size_t(width) + size_t(x)] =
                float((77 * row[x].red + 150 * row[x].green + 29 * row[x].blue) / 256);
    }
    return true;
}

void BM_OpticalFlowDataSet(benchmark::State& state, const std::string& folder) {
    FlowPair pair;
    flofile::Field truth;
    int w2 = 0, h2 = 0;
    // The order matters: the first read sets the size that the second frame and the ground truth
    // are then checked against. A mismatch would make later indexing run past the shorter array.
    if (!GreyOfPng(folder + "/frame10.png", pair.a, pair.width, pair.height) ||
        !GreyOfPng(folder + "/frame11.png", pair.b, w2, h2) || w2 != pair.width ||
        h2 != pair.height || !flofile::Read(folder + "/flow10.flo", truth) ||
        truth.width != pair.width || truth.height != pair.height) {
        // The case is reported as an error and left before its timed loop; other pairs still run.
        state.SkipWithError("unreadable pair");
        return;
    }
    pair.u = truth.u;
    pair.v = truth.v;
    auto a = GreyMap(pair.a, pair.width, pair.height);
    auto b = GreyMap(pair.b, pair.width, pair.height);
    TestHost host;
    std::vector<float> u, v;
    for (auto _ : state)
        Estimate(host, *a, *b, 1, &u, &v);
    state.counters["epe_zkt"] = EndpointError(pair, u, v);
    PeerErrors(state, pair);
}

// Runs while the program's globals are initialised, because the cases must be registered before
// the benchmarks start. Without the variable or a readable folder it registers nothing.
const int kDataSetRegistered = [] {
    const char* root = std::getenv("ZKT_FLOW_DATA");
    if (root == nullptr)
        return 0;
    DIR* dir = opendir(root);
    if (dir == nullptr)
        return 0;
    while (dirent* entry = readdir(dir)) {
        // Copied at once, since the next readdir call may overwrite the entry.
        const std::string name = entry->d_name;
        // Skips the folder itself, its parent and hidden entries. Anything else is registered
        // unchecked; a stray file ends up as an unreadable pair when its case runs.
        if (name.empty() || name[0] == '.')
            continue;
        const std::string folder = std::string(root) + "/" + name;
        benchmark::RegisterBenchmark(
            ("BM_OpticalFlowDataSet/" + name).c_str(),
            [folder](benchmark::State& s) { BM_OpticalFlowDataSet(s, folder); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    closedir(dir);
    return 1;
}();
#endif

// The pyramid of one frame (the 5-tap reduce of every level).
void BM_FlowPyramid(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const FlowPair pair = MakePair(kWholeShift, width, height);
    auto a = GreyMap(pair.a, width, height);
    // The pyramid is built and destroyed in every iteration, so both are timed.
    for (auto _ : state) {
        Pyramid<Float32Map> p(nullptr, 2, a.get());
        benchmark::DoNotOptimize(p.GetLevel(1));
    }
#ifdef ZKT_FLOW_PEERS
    const cv::Mat m = GreyMat(pair.a, width, height);
    cv::Mat f;
    // The conversion to float comes before the peer's clock starts.
    m.convertTo(f, CV_32F);
    const auto t = Clock::now();
    std::vector<cv::Mat> levels;
    // OpenCV takes the index of the last level, not a count, hence the - 1: five levels are 0 to
    // 4. This runs once, after the timed loop.
    cv::buildPyramid(f, levels, PyramidLevelCount(float(width), float(height), 2) - 1);
    state.counters["pyrdown_ms"] = Millis(t);
#endif
}
BENCHMARK(BM_FlowPyramid)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond);

// One level's derivatives, tensor maps and zero-motion error: the set-up
// every estimated level pays before its passes.
class LevelSetUp : public OpticalFlowEstimator {
public:
    using OpticalFlowEstimator::OpticalFlowEstimator;
    // The level and its two maps must be set before the buffers are allocated and prepared.
    // Releasing at the end lets the benchmark call this repeatedly without buffers piling up, and
    // means allocation is part of the measured cost.
    void Run(SInt16 l) {
        level = l;
        levelA = pyramidA->GetLevel(l);
        levelB = pyramidB->GetLevel(l);
        AllocateLevelBuffers();
        PrepareLevel();
        ReleaseLevelBuffers();
    }
};

void BM_FlowTensorMaps(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto l = SInt16(state.range(2));
    const FlowPair pair = MakePair(kSubPixelShift, width, height);
    auto a = GreyMap(pair.a, width, height);
    auto b = GreyMap(pair.b, width, height);
    TestHost host;
    // Constructed outside the loop, and Run reads its pyramids directly, so only the work of one
    // level is timed.
    LevelSetUp e(&host, a.get(), b.get(), 5, 5, nullptr, 0);
    for (auto _ : state)
        e.Run(l);
}
BENCHMARK(BM_FlowTensorMaps)
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 0})
    ->ArgNames({"w", "h", "level"})
    ->Unit(benchmark::kMillisecond);

} // namespace
