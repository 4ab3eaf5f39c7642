#!/usr/bin/env bash
# ZKT build driver.
#   ./build.sh demo   install what is missing, build what a user gets, show
#                     it and render a handful of effects into build/demo/
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh asan   the same tests built with ASan and UBSan
#   ./build.sh tsan   the job-queue, banding and renderer tests under TSan
# A test mode is a build folder, its configure options and the environment
# its tests run in (see run_tests).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libpng-dev libspng-dev libfreetype-dev libosmesa6-dev libfftw3-dev fonts-dejavu-core
          fonts-urw-base35 libxxhash-dev patchelf chrpath gdb valgrind)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Configures quietly; when configuring fails, its output is what explains it.
configure() {
    local dir=$1
    shift
    local log
    log=$(mktemp)
    # A compiler cache the machine has is reused across builds and modes.
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    if ! cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        echo "configuring $dir failed" >&2
        return 1
    fi
    rm -f "$log"
}

# build DIR [--target T] CMAKE-OPTION...: configures DIR and builds it (all
# of it unless a target is named).
build() {
    local dir=$1
    shift
    local targets=()
    if [ "${1:-}" = "--target" ]; then
        targets=(--target "$2")
        shift 2
    fi
    configure "$dir" "$@"
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

# run_tests DIR CMAKE-OPTION...: builds DIR and runs every test in it. In a
# build of the sanitizers nothing is built that the tests do not run.
run_tests() {
    local dir=$1
    install_missing
    shift
    build "$dir" --target zkt_test_programs "$@"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# run_whole DIR: every test program of DIR whole, in one process, its tests
# in an order of its own (--gtest_shuffle), the programs side by side. CTest
# runs each test in a process of its own; here a test that leaves the
# process changed fails a later one. A failing program's log names the
# seed that repeats its order (--gtest_random_seed).
run_whole() {
    local dir=$1 logs=$1/whole-runs
    # One order a run, the same on every machine unless ZKT_SHUFFLE_SEED
    # asks for another, so that a failure repeats.
    local seed=${ZKT_SHUFFLE_SEED:-61407}
    rm -rf "$logs"
    mkdir -p "$logs"
    local programs=() pids=() program
    while read -r program; do
        [ -n "$program" ] || continue
        programs+=("$program")
        ZKT_PLUGIN_DIR="$PWD/$dir/test-plugins" "$program" --gtest_shuffle \
            --gtest_random_seed="$seed" >"$logs/$(basename "$program").log" 2>&1 &
        pids+=($!)
    done <"$dir/test-programs.txt"
    local failed=() i
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || failed+=("${programs[$i]}")
    done
    if [ ${#failed[@]} -gt 0 ]; then
        for program in "${failed[@]}"; do
            echo "$(basename "$program") failed when run whole:" >&2
            grep -E "random seed|seed of|^\[  FAILED  \]" "$logs/$(basename "$program").log" >&2 ||
                tail -n 20 "$logs/$(basename "$program").log" >&2
        done
        return 1
    fi
    echo "every test program passed whole, in a shuffled order (logs in $logs)"
}

# A handful of effects from different families over one generated frame,
# each with settings of the demo's own, and a contact sheet of them all.
# zkt-host makes the settings folder itself, with the OpenGL options a fresh
# folder gets.
demo_render() {
    local out=build/demo
    rm -rf "$out"
    mkdir -p "$out"
    local pictures=build/bin/zkt-pictures
    $pictures frame "$out/sample.png" 320 180
    local frames=()
    render() {
        local name=$1
        shift
        ZKT_HOME="$out/home" build/bin/zkt-host --plugins build/zkt render "$@" \
            -i "$out/sample.png" -o "$out/$name.png"
        frames+=("$out/$name.png")
    }
    render brightness-contrast-16 "ZKT Brightness-Contrast" --bpc 16 \
        --set Brightness=25 --set Contrast=40 --set "Channels=RGB"
    render brightness-contrast-8 "ZKT Brightness-Contrast" --bpc 8 \
        --set Brightness=25 --set Contrast=40 --set "Channels=RGB"
    render lens-flare "ZKT Lens Flare" --bpc 8 --set "Light Source=90,50"
    render particles "ZKT Particle System" --frames 30 \
        --layer "Composite with Layer=$out/sample.png"
    render cube "ZKT Cube" --bpc 8 --set "Tumble=30" --set "Spin=35"
    render radial-wipe "ZKT Radial Wipe" --bpc 8 --set "Animation=Pct. Done" \
        --set "Percent Done=50"
    render wood-grain "ZKT Wood Grain" --bpc 8
    $pictures sheet "$out/sheet.png" 4 "$out/sample.png" "${frames[@]}"
    echo "demo frames in $out/ (input: sample.png):"
    local frame
    for frame in "${frames[@]}"; do
        echo "  $frame"
    done
    echo "  brightness-contrast-8 goes through the 8-bit twin"
    echo "contact sheet: $out/sheet.png"
}

jobs=$(nproc)
case "${1:-demo}" in
demo)
    install_missing
    build build --target zkt_demo -DCMAKE_BUILD_TYPE=Release
    echo "engines and plug-ins in build/zkt:"
    (cd build/zkt && find . -name '*.so' -o -name '*.aex' -o -name '*.ab8' | sort)
    build/bin/zkt-host list build/zkt
    demo_render
    ;;
test)
    # Everything is built, the benchmarks too, so that they keep building.
    install_missing
    build build -DCMAKE_BUILD_TYPE=Release
    ctest --test-dir build --output-on-failure -j "$jobs"
    run_whole build
    ;;
asan)
    # Every test program and the zkt-host processes the tests start share
    # the suppressions of what Mesa keeps until exit.
    # Assertions on, optimised a little (the renders under the sanitizers
    # cost several times less than unoptimised), line tables for the reports.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        run_tests build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
        "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" -DZKT_SANITIZE=ON -DZKT_BUILD_BENCH=OFF
    ;;
tsan)
    # Several workers whatever the machine: ZKT_CPUS sets the count.
    install_missing
    configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZKT_TSAN=ON -DZKT_BUILD_BENCH=OFF
    cmake --build build-tsan --parallel "$(nproc)" --target zkt_tests8 zkt_tests16
    suites="BankQueue|MessageQueue|LineGroup|LineRuns|Host|HostDependent|ProgressReporter|FilterProcess"
    suites+="|AspectResample|ProcessMapBlur|ChannelBuffer|ChannelTriangleBlur|PolygonDistorter"
    suites+="|BaseRenderer|BaseShapeRenderer|CFixedPathBuilder|DrawTextMessage|Matrix4"
    suites+="|Matrix4Camera|PolygonBlur|PolygonPaths|RectangleMapper|ResizePixMap|ResampleProcess"
    suites+="|WeightedPixel"
    suites+="|ScaledResample|RotateResample|RandomThreads|GlyphSourceCache"
    suites+="|CompositePixMaps|CompositeSourceUnderDest|FrameBlend|PixWorldCompositor"
    suites+="|TwoDConvolution|ConvolutionLab|SpreadBlur"
    suites+="|GradientNoiseThreads|ProcNoiseRenderer"
    suites+="|CartesianLightRayMap|PolarRayPropagation|LightMapColoring|LightRaysRenderer|LightZoomRenderer"
    suites+="|RadialWipeRenderer|GaussianBlur|MultiPlane"
    suites+="|FFT2D|VariablePWBlur"
    suites+="|NewSphereSupport|SphereLayer|SphereRenderer|SphereGeometryProcess"
    suites+="|TwirlRenderer|PageTurnEffect|PageTurnRenderer|FixedBulge|DisplacementMap|FixedRipple"
    suites+="|DistortionProcess"
    suites+="|CylinderPasses|CylinderDriverTest"
    suites+="|HSL|Invert|ColourFilters|UnSharpMask|UnSharpMaskUnderChoosers|PolygonLightBlur"
    suites+="|ZSpaceBands|ZSpaceBase|SoftShadows"
    suites+="|SimpleShadow|SteppedConvolution|RoughGlowRenderer|BlurSomePixels|MisalignmentRenderer"
    suites+="|MarbleTextureRenderer|Clouds"
    suites+="|ColourBands|SmearBands|MotionBlurBands|PaintBlend|StoppableBands|Float32MapFilters"
    suites+="|SphereFilterKeyFrame"
    ZKT_CPUS=4 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
        -R "^zkt_tests(8|16)\.($suites)\."
    ;;
*)
    echo "usage: $0 demo|test|asan|tsan" >&2
    exit 2
    ;;
esac
