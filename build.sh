#!/usr/bin/env bash
# ZKT build driver.
#   ./build.sh demo   install what is missing, build, show what was made and
#                     render a generated frame through "ZKT Brightness-Contrast"
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh asan   the same tests built with ASan and UBSan
#   ./build.sh tsan   the job-queue, banding and renderer tests under TSan
# A test mode is a build folder, its configure options and the environment
# its tests run in (see run_tests).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libpng-dev libspng-dev libfreetype-dev libosmesa6-dev libfftw3-dev fonts-dejavu-core
          fonts-urw-base35)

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

# run_tests DIR CMAKE-OPTION...: builds DIR and runs every test in it.
run_tests() {
    local dir=$1
    install_missing
    build "$@"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# A frame through "ZKT Brightness-Contrast" at 16 bits and at 8 (which the
# 16-bit build hands to its 8-bit twin), with settings of the demo's own.
demo_render() {
    local out=build/demo
    mkdir -p "$out/home"
    build/bin/zkt-pictures frame "$out/sample.png"
    local host="build/bin/zkt-host --plugins build/zkt"
    local settings=(--set Brightness=25 --set Contrast=40 --set "Channels=RGB")
    local bpc
    for bpc in 16 8; do
        ZKT_HOME="$out/home" $host render "ZKT Brightness-Contrast" -i "$out/sample.png" \
            -o "$out/brightness-contrast-$bpc.png" --bpc "$bpc" "${settings[@]}"
    done
    echo "demo frames:"
    echo "  input:      $out/sample.png"
    echo "  16 bits:    $out/brightness-contrast-16.png"
    echo "  8 bits:     $out/brightness-contrast-8.png (through the 8-bit twin)"
}

jobs=$(nproc)
case "${1:-demo}" in
demo)
    install_missing
    build build --target zkt_demo -DCMAKE_BUILD_TYPE=Release
    echo "engines and plug-ins in build/zkt:"
    (cd build/zkt && find . -name '*.so' -o -name '*.aex' -o -name '*.ab8' | sort)
    if [ -x build/bin/zkt-host ]; then build/bin/zkt-host list build/zkt; fi
    echo "test plug-ins in build/test-plugins:"
    if [ -x build/bin/zkt-host ]; then build/bin/zkt-host list build/test-plugins; fi
    demo_render
    ;;
test)
    run_tests build -DCMAKE_BUILD_TYPE=Release
    ;;
asan)
    # Every test program and the zkt-host processes the tests start share
    # the suppressions of what Mesa keeps until exit.
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        run_tests build-asan -DCMAKE_BUILD_TYPE=Debug -DZKT_SANITIZE=ON -DZKT_BUILD_BENCH=OFF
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
    suites+="|NewSphereSupport|SphereLayer|SphereRenderer|SphereGeometryProcess"
    suites+="|TwirlRenderer|PageTurnEffect|PageTurnRenderer|FixedBulge|DisplacementMap|FixedRipple"
    suites+="|CylinderPasses|CylinderDriverTest"
    suites+="|HSL|Invert|ColourFilters|UnSharpMask|UnSharpMaskUnderChoosers|PolygonLightBlur"
    suites+="|ZSpaceBands|ZSpaceBase|SoftShadows"
    suites+="|SimpleShadow|SteppedConvolution|RoughGlowRenderer|BlurSomePixels|MisalignmentRenderer"
    suites+="|MarbleTextureRenderer|Clouds"
    suites+="|ColourBands|SmearBands|MotionBlurBands|PaintBlend"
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
