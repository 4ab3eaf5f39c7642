#!/usr/bin/env bash
# ZKT build driver.
#   ./build.sh demo   install what is missing, build, show what was made
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh asan   the same tests built with ASan and UBSan
#   ./build.sh tsan   the job-queue, banding and renderer tests under TSan
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libpng-dev libfreetype-dev libosmesa6-dev libfftw3-dev fonts-dejavu-core)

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

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

jobs=$(nproc)
case "${1:-demo}" in
demo)
    install_missing
    build build -DCMAKE_BUILD_TYPE=Release
    echo "engines and plug-ins in build/zkt:"
    (cd build/zkt && find . -name '*.so' -o -name '*.aex' -o -name '*.ab8' | sort)
    if [ -x build/bin/zkt-host ]; then build/bin/zkt-host list build/zkt; fi
    ;;
test)
    install_missing
    build build -DCMAKE_BUILD_TYPE=Release
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
asan)
    install_missing
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DZKT_SANITIZE=ON -DZKT_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
tsan)
    # Several workers whatever the machine: ZKT_CPUS sets the count.
    install_missing
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZKT_TSAN=ON \
        -DZKT_BUILD_BENCH=OFF >/dev/null
    cmake --build build-tsan --parallel "$(nproc)" --target zkt_tests8 zkt_tests16
    suites="BankQueue|MessageQueue|LineGroup|Host|HostDependent|ProgressReporter"
    suites+="|AspectResample|ProcessMapBlur|ChannelBuffer|ChannelTriangleBlur|PolygonDistorter"
    suites+="|BaseRenderer|BaseShapeRenderer|CFixedPathBuilder|DrawTextMessage|Matrix4"
    suites+="|Matrix4Camera|PolygonBlur|RectangleMapper|ResizePixMap|WeightedPixel"
    ZKT_CPUS=4 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
        -R "^zkt_tests(8|16)\.($suites)\."
    ;;
*)
    echo "usage: $0 demo|test|asan|tsan" >&2
    exit 2
    ;;
esac
