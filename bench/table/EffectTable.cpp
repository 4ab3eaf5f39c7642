// The effect table: each effect of the deliverables' folder at its defaults
// and at the setting that takes its heaviest path, rendered through its real
// files as a host renders a frame (the set-up and the settings once, then the
// RENDER calls timed), at HD and UHD, at 8 and 16 bits, on one worker, on
// four and on every CPU the process may run on. After the runs a table gives
// per row the time per frame, its ratio to a plain copy of the frame, its
// ratio to the best open peer for the same work where one exists (with
// -DZKT_BENCH_PEERS=ON and OpenCV; the peer on one thread, on the frame at
// its defaults), the speed-up on four workers and the time on all CPUs; then
// the rows over 50 ms on one worker, slowest first, with their speed-ups,
// and per depth how many effects render an HD frame at their defaults in a
// 24th of a second on four workers.
//
//   zkt_effect_table [--table_json=FILE] [benchmark flags]
//
// --benchmark_filter picks rows by name (Effect/FILE/SETTING/WxH/BITS/CPUS,
// CPUS 1, 4 or "all");
// --benchmark_out=FILE --benchmark_out_format=json keeps every run.
#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#ifdef ZKT_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

using namespace zkthost;

// The setting of each effect that takes its heaviest path, by file name; an
// effect without a row is timed at its defaults only. Each effect that lands
// adds its row here.
const std::map<std::string, std::vector<std::string>> kHeavy = {
    {"ZKT Unsharp Mask", {"Radius=50"}},
    // The luma of a YIQ conversion inverted, in floating point per pixel.
    {"ZKT Invert-Sol", {"Channels=Luminance"}},
    {"ZKT Glow Matte", {"Blur Amount=50"}},
    {"ZKT Matte Choker", {"Blur 1=50", "Blur 2=50"}},
    {"ZKT Spotlight", {"Edge Post Blur=40"}},
    {"ZKT Zorov Evazu", {"Edge Post Blur=40"}},
    {"ZKT Linear Wipe", {"Pattern=3 Sines w Noise", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT Wooden Planks", {"Use Bump Map=1", "Overall Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Wood", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Granite", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Fractal Knots", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Veined Marble", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Weave", {"Use Bump Map=1", "Background Transparent=1", "Apply Mode=Multiply"}},
    {"ZKT Reptilian", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Mixed Colors", {"Opacity=50", "Apply Mode=Multiply", "Brightness=20"}},
    {"ZKT Cloth", {"Opacity=50", "Color Alpha=128", "Apply Mode=Multiply"}},
    {"ZKT Noise Map", {"Turbulence Level=10", "Noise Type=Bubbly"}},
    {"ZKT Zorevudoz", {"Width=Pixel Chooser", "Post Blur Quality=Pyramid Smoother"}},
    {"ZKT Cartoon Light", {"Light over Edges=1", "Smooth Details=100"}},
    {"ZKT Radiant Edges", {"Smooth Details=100", "Bloom=100"}},
    {"ZKT Ripply Light", {"Waveform=Circle", "Ripple Intensity=300"}},
    {"ZKT Duzizoz Light", {"Light From=Luma Edges", "Texture=Shimmer and Strings"}},
    {"ZKT Ring Light", {"Ring=Inverse", "Texture=Shimmer and Strings"}},
    {"ZKT Wedge Light", {"Pixel Chooser=On", "Texture=Shimmer and Strings"}},
    {"ZKT RGB Edges", {"Pre Blur=10", "Post Blur Quality=Gaussian Highest"}},
    {"ZKT Rough Glow", {"Blur Amount=50", "Softness=10", "Scale Opacity From Luma=1"}},
    {"ZKT Misalignment", {"Red Intensity=30", "Apply Mode=Boost Expo 1"}},
    // Edges cast the shadows, noised, in the grown frame.
    {"ZKT MultiShadow", {"Shadows From Channel=Luma Edges", "Shadow Noise=1"}},
    {"ZKT Emboss", {"Pre Blur=20", "Apply Mode=Multiply"}},
    {"ZKT Film Damage", {"Flicker On=1", "Shake On=1"}},
    {"ZKT Radial Wipe", {"Pattern=3 Sines w Noise", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT MultiStretch Wipe",
     {"Taffy Stretch 3=40", "Pattern=3 Sines w Noise", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT Rectangular Wipe",
     {"Distortion=Semi-Elliptical", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT Temporal Blur", {"Amount (Frames)=15"}},
    // 21 frames fetched, nearly every pixel blended from two of them.
    {"ZKT Time Displace", {"Displacement Amount (Frames)=20"}},
    {"ZKT CrissCross Wipe", {"Combine=Union", "Randomize=Position and Width", "Border On=On"}},
    {"ZKT MultiStripe Wipe", {"Stripe Count=30", "Randomize=Position and Width", "Border On=On"}},
    {"ZKT Textured Wipe", {"Texture=Fractal and White Noise", "Border On=On"}},
    {"ZKT DeNoise", {"Value Range=100", "Mix with Original=50"}},
    {"ZKT Film Grain",
     {"Monochromatic=0", "Green Amount=20", "Blue Amount=20", "Red Grain Size=4",
      "Green Grain Size=4", "Blue Grain Size=4", "Tint Amount=50"}},
    {"ZKT DustNScratches", {"Radius=4", "Threshold=2", "Mix with Original=20"}},
    // One comb mask and one interpolated field per frame.
    {"ZKT Deinterlace", {"Operation=Only Deinterlace"}},
    {"ZKT WireRemover", {"Method=Clone", "Width=50", "Clone Time Offset=1"}},
    // Defaults: the colour glow; the row: the one-channel glow and its table.
    {"ZKT Glow", {"Glow Channels=Luminance", "Glow Radius=200"}},
    {"ZKT Light Wrap", {"Width=50", "Softness=30", "Lightness=0.5"}},
    // The tent's two tables, five times the default reach.
    {"ZKT ZBlur", {"Max Blur=100", "Blur Type=Smoother"}},
    // 64 x 64 lattice points per grid cell.
    {"ZKT Caustics", {"Sampling Density=64"}},
    {"ZKT VedarurIzerava", {"Amount/Brightness=100", "Mix with Original=30", "Region Radius=100"}},
    {"ZKT Match Grain", {"Grain=RGB", "Mix with Original=20"}},
    {"ZKT DeGrain", {"Filter Strength=60", "Mix with Original=20"}},
    {"ZKT FilmProcess",
     {"Quality=Smoother", "Contrast=30", "Highlight Mist=40", "Highlight Spread=5",
      "Shadow Mist=30", "Shadow Spread=5", "Overall Tint=30", "Warm/Cool Balance=40",
      "Output Gamma=1.2"}},
    {"ZKT Cube", {"Shadows On=1", "Shadow Intensity=60", "Shadow Distance=5", "Front Opacity=60"}},
    {"ZKT DVE",
     {"Tumble=20", "Crop Top-Left=40,20", "Blend Left=20", "Lock Blend=1", "Drop Shadow On=1",
      "Light 1 On=1"}},
    {"ZKT DVE Basic", {"Tumble=20", "Spin=15", "Crop Top-Left=40,20", "Blend=20"}},
    {"ZKT Cylinder",
     {"Tumble=30", "Spin=20", "Diffuse Light=60", "Specular Light=30", "Front Opacity=70"}},
    // Two planes and two spheres (the input on each), the light casting
    // shadows and the scene's best shadows.
    {"ZKT ZSpaceIII",
     {"Shadows#1=Better", "Light On#5=1", "Light Type=Spotlight", "Light Casts Shadows=1",
      "Scale Plane 2=50", "Tumble Plane 2=30", "Scale Sphere 1=40", "Position XY Sphere 1=600,400",
      "Position Z Sphere 1=-0.3", "Scale Sphere 2=40", "Position XY Sphere 2=1300,600"}},
    // Three planes and the background (the input on each), both spotlights,
    // the scene's best shadows, the first plane moving under "Smoothest".
    {"ZKT ZSpaceI",
     {"Shadows#1=Better", "Spotlight 1 On=1", "Source XY Spotlight 1=600,300",
      "Target XY Spotlight 1=850,600", "Width Spotlight 1=40", "Spotlight 2 On=1",
      "Source XY Spotlight 2=1300,300", "Target XY Spotlight 2=1150,650", "Width Spotlight 2=40",
      "Scale X Plane 1=60", "Scale X Plane 2=50", "Tumble Plane 2=30",
      "Position XY Plane 2=600,650", "Position Z Plane 2=-0.2", "Scale X Plane 3=40",
      "Position XY Plane 3=1300,550", "Position Z Plane 3=-0.3", "Position Z Background=1",
      "Motion Blur=Smoothest", "Position XY Plane 1=960,540@0,1056,540@1"}},
    // Turned and lit, on a frame of 3/2 pixels: drawn 1.5 times as wide and
    // resampled there and back.
    {"ZKT SphereTran",
     {"Tumble=30", "Spin=20", "Diffuse Light=60", "Specular Light=30", "Front Opacity=70"}},
    {"ZKT BumpBrick", {"Resolution=1024", "Stain Amout=50", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Rock", {"Resolution=1024", "Stain Amout=50", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT BumpMap", {"Bump Smoothness=60", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT SteelPlate", {"Resolution=1024", "Stain Amout=50", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Lens Flare", {"Lens Type=105mm Prime"}},
    {"ZKT Glint", {"Glint Threshhold=20", "Glint Shape=Taper", "Glint Counts=12"}},
    {"ZKT Glare", {"Glare Threshhold=20", "Glare Ray Counts=24"}},
    {"ZKT Lens Flare Advance",
     {"Fog On=1", "Stripe On=1", "ChromaHoop On=1", "Polygon Counts=100", "Glow Counts=100"}},
    {"ZKT Glitter", {"Glitter Frequency=100", "Glitter Ray Shape=Taper", "Glitter Speed X=20"}},
    {"ZKT Jitter",
     {"Motion Blur On=1", "Motion Blur=Smoothest", "Adaptive Motion Blur=0", "Rotate=0@0,90@1",
      "Effect Insert 1=Bright-Contrast", "Amount Insert 1=20", "Effect Insert 2=Hue-Sat",
      "Amount Insert 2=30", "Effect Insert 3=Blur", "Amount Insert 3=5"}},
    // The mix layer placed in 3D with a soft border, through the lookup
    // tables, mixed back by the choosers.
    {"ZKT RGB Blend",
     {"Apply Geometrics to Mix Layer=1", "Spin=30", "Blend=20", "Apply Mode=Soft Light",
      "Apply Mix=50", "Mix From=Screen", "Red Brightness=20", "Mix Back=PixelChooser",
      "Mix Back Max=50"}},
    {"ZKT Composite",
     {"Apply Geometrics to Mix Layer=1", "Spin=30", "Blend=20", "Apply Mix=50", "Mix From=Screen",
      "Brightness=20", "Enable Levels/Gamma=1", "Mix Behind=50", "Mix Back=PixelChooser",
      "Mix Back Max=50"}},
    {"ZKT Jitter Short",
     {"Motion Blur On=1", "Motion Blur Smoothness=Smoothest", "Adaptive Motion Blur=0",
      "Rotate=0@0,90@1"}},
    // Half way between two source frames: the field kept after the first frame.
    {"ZKT OpticalFlow", {"Input Frame Rate=30", "Start/Offset Frame=0.5"}},
    // A long life and a force that changes over it: the stepwise flight.
    {"ZKT Sparks", {"Spark Lifespan=30", "Gravity=0@-30,200@0"}},
    // Every slot of the lifespan live, a force that changes over it, the
    // blur at 1.
    {"ZKT Comet", {"Start on Frame=-40", "Gravity=0@-30,50@0", "Blur=1"}},
    // Every star layer: the two further layers in flight, galaxies and
    // shining stars.
    {"ZKT Stars",
     {"Multiple Layer=1", "Move Type=Forward *Multiple Layer only*", "Add Galaxies=1",
      "Add Shining Stars=1"}},
    // The table's frames hold still, so its defaults row is the estimate;
    // the heavy row adds the threshold limit and an apply mode over it (the
    // smear itself is timed apart in MotionBlurSmearBench).
    {"ZKT MotionBlur", {"Blur Threshold=10", "Apply Mode=Screen", "Apply Mix=50"}},
    // A long life at a high birth rate: 50,000 particles re-simulated.
    {"ZKT ParticleSys", {"Life Span=100", "Birth Rate=500"}},
    // Nine steps laid out again from frame 0, the current one frame-blended.
    {"ZKT Sequencer",
     {"Composite Curve=Off", "Steps Used=9", "Frame Blending Step 1=1", "Velocity Step 1=300"}},
    // Ten perspective copies, each checked out at its own frame and read
    // again there.
    {"ZKT Trails", {"Trail Count=10", "Frame Separation=1", "Tumble Feedback=10"}},
    // Ten copies, each blurred more than the one before.
    {"ZKT Trails Basic", {"Trail Count=10", "Frame Separation=1", "Blur=20"}},
    // Half way between two frames: the two-frame blend after the integral
    // over every frame before (the defaults row is the temporal blur).
    {"ZKT Velocity Remap", {"Frame Blending Mode=Fast", "Velocity=50"}},
    // The smallest separation the slider takes, unlocked, walked from frame
    // 0; the held frame dissolved toward the next.
    {"ZKT Posterize Time",
     {"Frame Separation=1", "Lock to Whole Numbers=0", "Time Mix Mode=Dissolve", "Time Width=0"}},
    // A two-frame loop walked from frame 0, its seam cross-faded: two frames
    // read and composited.
    {"ZKT Looper", {"Loop Length=2", "Overlap=1", "Composite Curve=Off"}},
    // Twenty turned pages, each of its own frame (rendered late enough).
    {"ZKT PageTurn", {"Trails=20"}},
    // The two-way twist with a soft edge, through the pins' falloff map.
    {"ZKT Twirl", {"Twirl Style=Two Way", "Outside Soften=50", "Pin=Pin Edges"}},
    // The lit sphere turning, from 8 motion-blur snapshots, both faces drawn.
    {"ZKT Sphere",
     {"Motion Blur On=1", "Motion Blur=Smooth", "Spin=0@0,30@1", "Tumble=20", "Front Opacity=60"}},
    // Five planes and the background (the input on each), turned, at their
    // own depths, casting the scene's best shadows.
    {"ZKT ZSpaceII",
     {"Shadows#1=Better", "Scale X Plane 1=60", "Tumble Plane 1=20", "Scale X Plane 2=40",
      "Position XY Plane 2=600,300", "Position Z Plane 2=-0.3", "Scale Plane 3=35",
      "Position XY Plane 3=1300,300", "Position Z Plane 3=-0.2", "Scale Plane 4=35",
      "Spin Plane 4=15", "Position XY Plane 4=600,750", "Scale Plane 5=30",
      "Position XY Plane 5=1300,750", "Position Z Plane 5=-0.4"}},
};

// Effects whose work grows with the time rendered: their rows render this
// frame instead of frame 0.
const std::map<std::string, int32_t> kLateFrame = {
    {"ZKT Sequencer", 10000},
    {"ZKT Trails", 30},
    {"ZKT Trails Basic", 30},
    // The system starts on frame 1: frame 0 has no particle.
    {"ZKT ParticleSys", 100},
    {"ZKT Velocity Remap", 10000},
    {"ZKT Posterize Time", 10000},
    {"ZKT Looper", 100000},
    {"ZKT PageTurn", 19},
};

// The user options an effect draws with, by file name: the OpenGL effects
// render only with OpenGL switched on in the options file.
const std::map<std::string, std::string> kUserOptions = {
    {"ZKT Lens Flare", "3 1\n4 268435456\n5 3\n"},
    {"ZKT Glint", "3 1\n4 268435456\n5 3\n"},
    {"ZKT Glare", "3 1\n4 268435456\n5 3\n"},
    {"ZKT Lens Flare Advance", "3 1\n4 268435456\n5 3\n"},
    {"ZKT Glitter", "3 1\n4 268435456\n5 3\n"},
};

// A settings folder of the run's own holding the effect's options, for the
// run's lifetime; nothing for an effect without options.
class OptionsHome {
public:
    explicit OptionsHome(const std::string& path) {
        const auto options = kUserOptions.find(std::filesystem::path(path).stem().string());
        if (options == kUserOptions.end())
            return;
        if (const char* old = std::getenv("ZKT_HOME"))
            fOld = old;
        fHadOld = std::getenv("ZKT_HOME") != nullptr;
        fPath = (std::filesystem::temp_directory_path() /
                 ("zkt-table-home-" + std::to_string(getpid())))
                    .string();
        std::filesystem::create_directories(fPath);
        std::ofstream(fPath + "/VornakFX ZKT.ini") << options->second;
        setenv("ZKT_HOME", fPath.c_str(), 1);
    }
    ~OptionsHome() {
        if (fPath.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
        if (fHadOld)
            setenv("ZKT_HOME", fOld.c_str(), 1);
        else
            unsetenv("ZKT_HOME");
    }
    OptionsHome(const OptionsHome&) = delete;
    OptionsHome& operator=(const OptionsHome&) = delete;

private:
    std::string fPath, fOld;
    bool fHadOld = false;
};

// Effects that keep work in their sequence data between frames: their heavy
// row again on a fresh sequence at every frame, which does that work each time.
// Layer parameters that show the input frame too, by file name: without a
// layer these effects would render a copy.
const std::map<std::string, std::vector<std::string>> kInputLayers = {
    {"ZKT ZBlur", {"Z Layer"}},
    {"ZKT ZSpaceIII", {"Plane 2", "Sphere 1", "Sphere 2"}},
    {"ZKT ZSpaceII", {"Plane 2", "Plane 3", "Plane 4", "Plane 5", "Background"}},
    {"ZKT ZSpaceI", {"Plane 2", "Plane 3", "Background"}},
};

const std::map<std::string, std::string> kFreshSequence = {
    {"ZKT OpticalFlow", "estimate"},
};

// Effects whose heavy row renders a frame of non-square pixels, which they
// draw on square working images.
const std::map<std::string, PF_RationalScale> kHeavyAspect = {
    {"ZKT SphereTran", {3, 2}},
};

struct Size {
    int32_t width, height;
};
const Size kSizes[] = {{1920, 1080}, {3840, 2160}};

// A frame's pixels: every channel changes across it.
void Paint(PF_LayerDef& world, bool deep) {
    for (int32_t y = 0; y < world.height; ++y) {
        auto* row = static_cast<uint8_t*>(world.data) + ptrdiff_t(y) * world.rowbytes;
        for (int32_t x = 0; x < world.width; ++x) {
            const uint8_t v[4] = {255, uint8_t(x * 7 + y * 3), uint8_t(x * 3 + 40),
                                  uint8_t(255 - y * 5)};
            for (int c = 0; c < 4; ++c) {
                if (deep) {
                    const uint16_t s = uint16_t(v[c] * 32768 / 255);
                    std::memcpy(row + (size_t(x) * 4 + size_t(c)) * 2, &s, 2);
                } else {
                    row[size_t(x) * 4 + size_t(c)] = v[c];
                }
            }
        }
    }
}

class World {
public:
    World(int32_t width, int32_t height, bool deep) {
        HostUtilities().new_world(nullptr, width, height, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                  &fWorld);
    }
    ~World() {
        if (fWorld.data)
            HostUtilities().dispose_world(nullptr, &fWorld);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    PF_LayerDef& Get() { return fWorld; }

private:
    PF_LayerDef fWorld = {};
};

// A copy of the frame's bytes, the floor every point effect is held to.
void CopyFrame(benchmark::State& state, Size size, bool deep) {
    World from(size.width, size.height, deep), to(size.width, size.height, deep);
    Paint(from.Get(), deep);
    const size_t bytes = size_t(from.Get().rowbytes) * size_t(size.height);
    for (auto _ : state) {
        std::memcpy(to.Get().data, from.Get().data, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The CPUs this process may run on (a taskset narrows them), at least 1.
int AllCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

void RenderFrame(benchmark::State& state, const std::string& path,
                 const std::vector<std::string>& settings, Size size, bool deep, int workers,
                 bool freshSequence = false, PF_RationalScale aspect = {1, 1}) {
    ScopedProcessorCount count(workers);
    OptionsHome home(path);
    PluginModule module(path);
    if (!module.Loaded()) {
        state.SkipWithError(module.Error().c_str());
        return;
    }
    HostOptions options;
    options.width = size.width;
    options.height = size.height;
    options.deep = deep;
    options.pixelAspect = aspect;
    const auto late = kLateFrame.find(std::filesystem::path(path).stem().string());
    const int32_t frame = late == kLateFrame.end() ? 0 : late->second;
    if (frame > 0)
        options.duration = std::max(options.duration, (frame + 1) * options.timeStep);
    World input(size.width, size.height, deep);
    Paint(input.Get(), deep);
    EffectInstance instance(module.Entry(), options);
    instance.SetLayerSource(0, [&input](int32_t, bool) { return &input.Get(); });
    bool ready = instance.Send(PF_Cmd_GLOBAL_SETUP) == 0 &&
                 instance.Send(PF_Cmd_PARAMS_SETUP) == 0 &&
                 instance.Send(PF_Cmd_SEQUENCE_SETUP) == 0;
    std::string why = ready ? "" : "set-up failed: " + instance.ReturnMessage();
    const auto layers = kInputLayers.find(std::filesystem::path(path).stem().string());
    for (const std::string& name :
         layers == kInputLayers.end() ? std::vector<std::string>() : layers->second) {
        const int32_t index = FindParam(instance.Params(), name, true);
        if (index > 0)
            instance.SetLayerSource(index, [&input](int32_t, bool) { return &input.Get(); });
    }
    for (const std::string& s : settings) {
        std::ostringstream err;
        int32_t changed = -1;
        if (ready && !(ApplyParamSetting(instance, s, err, changed) &&
                       instance.Send(PF_Cmd_USER_CHANGED_PARAM) == 0)) {
            ready = false;
            why = "setting " + s + ": " + err.str();
        }
    }
    if (frame > 0)
        instance.SetCurrentTime(frame * options.timeStep);
    if (ready && instance.Send(PF_Cmd_FRAME_SETUP) != 0) {
        ready = false;
        why = "frame set-up failed: " + instance.ReturnMessage();
    }
    if (ready) {
        const PF_OutData& out = instance.LastOutData();
        World output(out.width, out.height, deep);
        for (auto _ : state) {
            if (freshSequence) {
                state.PauseTiming();
                instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
                instance.Send(PF_Cmd_SEQUENCE_SETUP);
                state.ResumeTiming();
            }
            if (instance.Send(PF_Cmd_RENDER, nullptr, &output.Get()) != 0) {
                state.SkipWithError(("render failed: " + instance.ReturnMessage()).c_str());
                break;
            }
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * size.width * size.height);
        instance.Send(PF_Cmd_FRAME_SETDOWN);
    } else {
        state.SkipWithError(why.c_str());
    }
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

#ifdef ZKT_BENCH_OPENCV
// The peers: the same work at each effect's defaults, on a frame of the same
// size and depth (channel order does not matter to them). An 8-bit-only
// peer has no 16-bit row.
using Peer = void (*)(const cv::Mat& in, cv::Mat& out, double full);
struct PeerRow {
    Peer peer;
    bool eightBitOnly;
};
const std::map<std::string, PeerRow> kPeers = {
    {"ZKT Invert-Sol",
     {[](const cv::Mat& in, cv::Mat& out, double full) {
          cv::subtract(cv::Scalar::all(full), in, out);
      },
      false}},
    {"ZKT Bright-Contr",
     {[](const cv::Mat& in, cv::Mat& out, double) { in.convertTo(out, -1, 1.2, 10); }, false}},
    {"ZKT Unsharp Mask",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          cv::Mat blurred;
          cv::GaussianBlur(in, blurred, cv::Size(0, 0), 1.0);
          cv::addWeighted(in, 1.5, blurred, -0.5, 0, out);
      },
      false}},
    {"ZKT Levels-Gamma",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          static const cv::Mat table = [] {
              cv::Mat t(1, 256, CV_8U);
              for (int i = 0; i < 256; ++i)
                  t.at<uint8_t>(i) = cv::saturate_cast<uint8_t>(std::pow(i / 255.0, 0.8) * 255);
              return t;
          }();
          cv::LUT(in, table, out);
      },
      true}},
    {"ZKT Hue-Sat-Light",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          cv::Mat rgb, hls;
          cv::cvtColor(in, rgb, cv::COLOR_BGRA2BGR);
          cv::cvtColor(rgb, hls, cv::COLOR_BGR2HLS);
          cv::cvtColor(hls, out, cv::COLOR_HLS2BGR);
      },
      true}},
    // The two-frame blend of the fast mode.
    {"ZKT Velocity Remap",
     {[](const cv::Mat& in, cv::Mat& out, double) { cv::addWeighted(in, 0.5, in, 0.5, 0, out); },
      false}},
    // At its defaults the layer (here the source) is mixed half into itself.
    {"ZKT RGB Blend",
     {[](const cv::Mat& in, cv::Mat& out, double) { cv::addWeighted(in, 0.5, in, 0.5, 0, out); },
      false}},
    {"ZKT Glow Matte",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          cv::GaussianBlur(in, out, cv::Size(0, 0), 10.0);
      },
      false}},
    {"ZKT Matte Choker",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          cv::Mat eroded;
          cv::erode(in, eroded, cv::Mat(), cv::Point(-1, -1), 2);
          cv::GaussianBlur(eroded, out, cv::Size(0, 0), 2.0);
      },
      false}},
    {"ZKT Linear Wipe",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          static cv::Mat weights;
          if (weights.size() != in.size()) {
              weights.create(in.size(), CV_32F);
              for (int y = 0; y < in.rows; ++y)
                  for (int x = 0; x < in.cols; ++x)
                      weights.at<float>(y, x) = float(x) / float(in.cols);
          }
          cv::Mat back = cv::Mat::zeros(in.size(), in.type());
          cv::Mat inverse = 1.0f - weights;
          cv::blendLinear(in, back, weights, inverse, out);
      },
      false}},
    // The default radius 2: a 5 x 5 window.
    {"ZKT DustNScratches",
     {[](const cv::Mat& in, cv::Mat& out, double) { cv::medianBlur(in, out, 5); }, true}},
    // The box's table and windows at the default reach of 20.
    {"ZKT ZBlur",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          cv::Mat sums;
          cv::integral(in, sums, CV_64F);
          cv::boxFilter(in, out, -1, cv::Size(41, 41), cv::Point(-1, -1), true,
                        cv::BORDER_REPLICATE);
      },
      true}},
    // The same twist through a swirl map built once: the resampling alone.
    {"ZKT Twirl",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          static cv::Mat mapX, mapY;
          if (mapX.size() != in.size()) {
              mapX.create(in.size(), CV_32F);
              mapY.create(in.size(), CV_32F);
              const double cx = 0.6 * in.cols, cy = 0.4 * in.rows;
              const double radius = 0.3 * std::hypot(in.cols, in.rows) / 2.0;
              for (int y = 0; y < in.rows; ++y)
                  for (int x = 0; x < in.cols; ++x) {
                      const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
                      const double a =
                          r < radius ? 300.0 * CV_PI / 180.0 * (1.0 - r / radius) : 0.0;
                      mapX.at<float>(y, x) = float(cx + dx * std::cos(a) - dy * std::sin(a));
                      mapY.at<float>(y, x) = float(cy + dx * std::sin(a) + dy * std::cos(a));
                  }
          }
          cv::remap(in, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
      },
      true}},
    // The input wrapped on a sphere: one lookup per pixel through a map of
    // the sphere's texture positions (bilinear), as the default sphere
    // fills the frame's height.
    {"ZKT SphereTran",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          static cv::Mat mapX, mapY;
          if (mapX.size() != in.size()) {
              mapX.create(in.size(), CV_32F);
              mapY.create(in.size(), CV_32F);
              const double r = in.rows / 2.0, cx = in.cols / 2.0, cy = in.rows / 2.0;
              const double pi = 3.14159265358979;
              for (int y = 0; y < in.rows; ++y)
                  for (int x = 0; x < in.cols; ++x) {
                      const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
                      const double d2 = dx * dx + dy * dy;
                      float u = -1, v = -1;
                      if (d2 < 1) {
                          const double dz = std::sqrt(1 - d2);
                          u = float((std::atan2(dx, dz) / pi + 0.5) * (in.cols - 1));
                          v = float((std::asin(dy) / pi + 0.5) * (in.rows - 1));
                      }
                      mapX.at<float>(y, x) = u;
                      mapY.at<float>(y, x) = v;
                  }
          }
          cv::remap(in, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
      },
      false}},
    // Line doubling of one field as the floor.
    {"ZKT Deinterlace",
     {[](const cv::Mat& in, cv::Mat& out, double) {
          cv::Mat field(in.rows / 2, in.cols, in.type());
          for (int y = 0; y < field.rows; ++y)
              in.row(2 * y).copyTo(field.row(y));
          cv::resize(field, out, in.size(), 0, 0, cv::INTER_LINEAR);
      },
      false}},
};

void PeerFrame(benchmark::State& state, Peer peer, Size size, bool deep) {
    const int previous = cv::getNumThreads();
    cv::setNumThreads(1);
    World from(size.width, size.height, deep);
    Paint(from.Get(), deep);
    const cv::Mat in(size.height, size.width, deep ? CV_16UC4 : CV_8UC4, from.Get().data,
                     size_t(from.Get().rowbytes));
    cv::Mat out;
    for (auto _ : state) {
        peer(in, out, deep ? 32768.0 : 255.0);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(previous);
}
#endif

std::string SizeName(Size s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

void RegisterRows() {
    for (Size size : kSizes)
        for (bool deep : {false, true})
            benchmark::RegisterBenchmark(
                ("Copy/" + SizeName(size) + "/" + (deep ? "16" : "8")).c_str(),
                [size, deep](benchmark::State& s) { CopyFrame(s, size, deep); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    for (const std::string& path : ListPluginFiles(ZKT_BENCH_EFFECT_DIR)) {
        const std::string stem = std::filesystem::path(path).stem().string();
#ifdef ZKT_BENCH_OPENCV
        const auto peer = kPeers.find(stem);
        if (peer != kPeers.end())
            for (Size size : kSizes)
                for (bool deep : {false, true}) {
                    if (deep && peer->second.eightBitOnly)
                        continue;
                    const Peer work = peer->second.peer;
                    benchmark::RegisterBenchmark(
                        ("Peer/" + stem + "/" + SizeName(size) + "/" + (deep ? "16" : "8")).c_str(),
                        [work, size, deep](benchmark::State& s) { PeerFrame(s, work, size, deep); })
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->MinTime(0.2);
                }
#endif
        std::vector<std::pair<std::string, std::vector<std::string>>> rows = {{"defaults", {}}};
        const auto heavy = kHeavy.find(stem);
        if (heavy != kHeavy.end())
            rows.emplace_back("heavy", heavy->second);
        const auto fresh = kFreshSequence.find(stem);
        if (fresh != kFreshSequence.end() && heavy != kHeavy.end())
            rows.emplace_back(fresh->second, heavy->second);
        const auto wide = kHeavyAspect.find(stem);
        for (const auto& [label, settings] : rows) {
            const PF_RationalScale aspect = label == "heavy" && wide != kHeavyAspect.end()
                                                ? wide->second
                                                : PF_RationalScale{1, 1};
            for (Size size : kSizes)
                for (bool deep : {false, true})
                    for (int workers : {1, 4, 0}) {
                        const std::string name = "Effect/" + stem + "/" + label + "/" +
                                                 SizeName(size) + "/" + (deep ? "16" : "8") + "/" +
                                                 (workers ? std::to_string(workers) : "all");
                        if (workers == 0)
                            workers = AllCpus();
                        benchmark::RegisterBenchmark(
                            name.c_str(),
                            [path, settings, size, deep, workers, aspect,
                             fresh = fresh != kFreshSequence.end() &&
                                     label == fresh->second](benchmark::State& s) {
                                RenderFrame(s, path, settings, size, deep, workers, fresh, aspect);
                            })
                            ->Unit(benchmark::kMillisecond)
                            ->UseRealTime()
                            ->MinTime(0.2);
                    }
        }
    }
}

// Prints as the console does and keeps each row's time for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    explicit TableReporter(std::string json) : fJson(std::move(json)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                fTimes[r.run_name.function_name] = r.GetAdjustedRealTime();
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        struct Row {
            std::string effect, setting, size, bits;
            double one = 0, four = 0, all = 0, copy = 0, peer = 0;
        };
        std::map<std::string, Row> rows;
        for (const auto& [name, ms] : fTimes) {
            std::vector<std::string> part;
            std::stringstream s(name);
            for (std::string p; std::getline(s, p, '/');)
                part.push_back(p);
            if (part.size() != 6 || part[0] != "Effect")
                continue;
            Row& row = rows[part[1] + "/" + part[2] + "/" + part[3] + "/" + part[4]];
            row.effect = part[1];
            row.setting = part[2];
            row.size = part[3];
            row.bits = part[4];
            (part[5] == "1" ? row.one : part[5] == "4" ? row.four : row.all) = ms;
            const auto copy = fTimes.find("Copy/" + part[3] + "/" + part[4]);
            row.copy = copy == fTimes.end() ? 0 : copy->second;
            const auto peer = fTimes.find("Peer/" + part[1] + "/" + part[3] + "/" + part[4]);
            row.peer = peer == fTimes.end() || part[2] != "defaults" ? 0 : peer->second;
        }
        auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
        const int all = AllCpus();
        const std::string allHeader = std::to_string(all) + " cpus (ms)";
        // "x peer" is left blank where no peer does the same work.
        std::printf("\n%-22s %-9s %-10s %4s %11s %9s %8s %11s %8s %13s %8s\n", "effect", "setting",
                    "frame", "bits", "1 cpu (ms)", "x copy", "x peer", "4 cpus (ms)", "speed-up",
                    allHeader.c_str(), "speed-up");
        for (const auto& [key, r] : rows) {
            char peer[16] = "-";
            if (r.peer > 0)
                std::snprintf(peer, sizeof peer, "%.2f", r.one / r.peer);
            std::printf("%-22s %-9s %-10s %4s %11.2f %9.1f %8s %11.2f %8.2f %13.2f %8.2f\n",
                        r.effect.c_str(), r.setting.c_str(), r.size.c_str(), r.bits.c_str(), r.one,
                        ratio(r.one, r.copy), peer, r.four, ratio(r.one, r.four), r.all,
                        ratio(r.one, r.all));
        }
        // The rows worth banding: over 50 ms on one worker, slowest first.
        constexpr double kSlow = 50.0;
        std::vector<const Row*> slow;
        for (const auto& [key, r] : rows)
            if (r.one > kSlow)
                slow.push_back(&r);
        std::stable_sort(slow.begin(), slow.end(),
                         [](const Row* a, const Row* b) { return a->one > b->one; });
        if (!slow.empty()) {
            std::printf("\nRows over %.0f ms on one worker, slowest first\n", kSlow);
            std::printf("%-22s %-9s %-10s %4s %11s %11s %8s %8s\n", "effect", "setting", "frame",
                        "bits", "1 cpu (ms)", "4 cpus (ms)", "x4",
                        ("x" + std::to_string(all)).c_str());
            for (const Row* r : slow)
                std::printf("%-22s %-9s %-10s %4s %11.2f %11.2f %8.2f %8.2f\n", r->effect.c_str(),
                            r->setting.c_str(), r->size.c_str(), r->bits.c_str(), r->one, r->four,
                            ratio(r->one, r->four), ratio(r->one, r->all));
        }
        // 24 frames a second: an HD frame at the defaults in 1/24 s on four
        // workers, counted per depth over the effects timed there.
        constexpr double kFrameMs = 1000.0 / 24.0;
        for (const char* bits : {"8", "16"}) {
            int timed = 0, within = 0;
            for (const auto& [key, r] : rows)
                if (r.setting == "defaults" && r.size == "1920x1080" && r.bits == bits &&
                    r.four > 0) {
                    ++timed;
                    within += r.four <= kFrameMs;
                }
            if (timed > 0)
                std::printf("%s bits: %d of %d effects render a 1920x1080 frame at their defaults "
                            "within %.1f ms (24 frames a second) on 4 workers\n",
                            bits, within, timed, kFrameMs);
        }
        if (fJson.empty())
            return;
        std::ofstream out(fJson);
        out << "[";
        bool first = true;
        for (const auto& [key, r] : rows) {
            out << (first ? "\n" : ",\n") << "  {\"effect\": \"" << r.effect
                << "\", \"setting\": \"" << r.setting << "\", \"frame\": \"" << r.size
                << "\", \"bits\": " << r.bits << ", \"ms_1_cpu\": " << r.one
                << ", \"copy_ms\": " << r.copy << ", \"peer_ms\": " << r.peer
                << ", \"ms_4_cpus\": " << r.four
                << ", \"speed_up_4_cpus\": " << ratio(r.one, r.four) << ", \"all_cpus\": " << all
                << ", \"ms_all_cpus\": " << r.all
                << ", \"speed_up_all_cpus\": " << ratio(r.one, r.all)
                << ", \"over_50_ms_1_cpu\": " << (r.one > kSlow ? "true" : "false")
                << ", \"within_24_fps_4_cpus\": "
                << (r.four > 0 && r.four <= kFrameMs ? "true" : "false") << "}";
            first = false;
        }
        out << "\n]\n";
    }

private:
    std::string fJson;
    std::map<std::string, double> fTimes;
};

} // namespace

int main(int argc, char** argv) {
    std::string json;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--table_json=", 0) == 0)
            json = a.substr(13);
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RegisterRows();
    TableReporter reporter(json);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
