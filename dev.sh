#!/usr/bin/env bash
# Set-up, build and run: ./dev.sh test | demo | bench | sanitize | fuzz [seconds] | setup
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(build-essential cmake pkg-config libtinyxml-dev libvorbisidec-dev libogg-dev libsdl2-dev libpng-dev
          libjpeg62-turbo-dev libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth vorbis-tools
          libx11-dev libxtst-dev)

setup() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure <build dir> [cmake options...]
configure() {
    local dir=$1
    shift
    cmake -S "$here" -B "$dir" -DKAVO_WERROR=ON "$@"
}

# configure_and_build <build dir> [cmake options...]
configure_and_build() {
    configure "$@"
    cmake --build "$1" -j "$jobs"
}

# run_tests <build dir> [ctest options...]: fails when no test is found as when one fails.
run_tests() {
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure --no-tests=error --timeout 300 "$@"
}

# run_example <executable> <frames dir>: a short headless run from the example's own directory.
run_example() {
    (cd "$here/examples" && KAVO_PLATFORM_VIDEO=headless KAVO_PLATFORM_AUDIO=pulled "$1" --seconds 0.5 --frames "$2" >/dev/null)
}

# The example refuses a bad argument with its usage line and exit status 2.
check_example_arguments() {
    local status=0
    "$1" --seconds abc 2>"$2" || status=$?
    if [ "$status" -ne 2 ] || ! grep -q '^usage: ' "$2"; then
        echo "example: --seconds abc gave status $status without the usage line" >&2
        return 1
    fi
}

# Installs the build, moves the install tree elsewhere, and builds the example against it as a host
# would, once through find_package(kavo) and once through pkg-config, and builds the minimal host of the
# README with find_package; every build must run.
check_install() {
    echo "install check: installing the build, moving the install tree, and building the example and the minimal host against it..."
    local work=$1/install-check
    local prefix=$work/moved/kavo
    rm -rf "$work"
    mkdir -p "$work/moved"
    cmake --install "$1" --prefix "$work/installed" >/dev/null
    mv "$work/installed" "$prefix"

    cmake -S "$here/examples" -B "$work/cmake-consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work/cmake-consumer" -j "$jobs" >/dev/null
    run_example "$work/cmake-consumer/kavo_demo" "$work/cmake-frames"
    check_example_arguments "$work/cmake-consumer/kavo_demo" "$work/arguments.log"

    # The README's minimal host, warnings as errors.
    cmake -S "$here/examples/minimal" -B "$work/minimal" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
    cmake --build "$work/minimal" -j "$jobs" >/dev/null
    (cd "$here/examples" && KAVO_PLATFORM_VIDEO=headless "$work/minimal/kavo_minimal")

    local pc_path libdir
    pc_path=$(dirname "$(find "$prefix" -name kavo.pc)")
    libdir=$(PKG_CONFIG_PATH=$pc_path pkg-config --variable=libdir kavo)
    # shellcheck disable=SC2046
    c++ -std=c++17 "$here"/examples/*.cpp -o "$work/pkg-config-demo" \
        $(PKG_CONFIG_PATH=$pc_path pkg-config --cflags --libs kavo) -Wl,-rpath,"$libdir"
    run_example "$work/pkg-config-demo" "$work/pkg-config-frames"
    # The minimal host with the README's pkg-config line.
    (export PKG_CONFIG_PATH=$pc_path
     # shellcheck disable=SC2046
     c++ -std=c++17 "$here/examples/minimal/main.cpp" -o "$work/pkg-config-minimal" \
         $(pkg-config --cflags --libs kavo) -Wl,-rpath,"$(pkg-config --variable=libdir kavo)")
    (cd "$here/examples" && KAVO_PLATFORM_VIDEO=headless "$work/pkg-config-minimal")
    echo "install check: the example and the minimal host build against the moved install tree (find_package and pkg-config), and run"
}

# The suite without the tests that need a display (label sdl), then those one at a time (windows of
# parallel tests would take each other's focus); without a display they run under Xvfb.
run_tests_with_sdl() {
    run_tests "$1" -j "$jobs" -LE sdl
    local display=()
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
    fi
    KAVO_PLATFORM_TEST_SDL=1 "${display[@]}" ctest --test-dir "$1" --output-on-failure --no-tests=error -L sdl \
        --timeout 300
}

case "${1:-}" in
    setup)
        setup
        ;;
    test)
        setup
        # Whatever an earlier command left in the cache, the suite and the example are built.
        configure_and_build "$here/build" -DKAVO_BUILD_TESTS=ON -DKAVO_BUILD_EXAMPLES=ON
        run_tests_with_sdl "$here/build"
        check_install "$here/build"
        ;;
    sanitize)
        setup
        configure_and_build "$here/build-sanitize" -DKAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKAVO_BUILD_EXAMPLES=ON
        # SDL's own libraries leak at exit, so the sanitized run stays headless: without the display tests.
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests "$here/build-sanitize" -j "$jobs" -LE sdl
        ;;
    demo)
        setup
        # Only the example is built; the tests' setting in the cache is left as it is.
        configure "$here/build" -DKAVO_BUILD_EXAMPLES=ON
        cmake --build "$here/build" -j "$jobs" --target kavo_demo
        cd "$here/examples"
        if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
            "$here/build/examples/kavo_demo" "${@:2}"
        else
            KAVO_PLATFORM_VIDEO=headless KAVO_PLATFORM_AUDIO=pulled "$here/build/examples/kavo_demo" "${@:2}"
        fi
        ;;
    bench)
        setup
        configure_and_build "$here/build-bench" -DCMAKE_BUILD_TYPE=Release -DKAVO_BUILD_BENCHMARKS=ON \
            -DKAVO_BUILD_TESTS=OFF -DKAVO_BUILD_EXAMPLES=OFF
        for b in "$here"/build-bench/bench/bench_*; do
            [ -x "$b" ] && "$b"
        done
        ;;
    fuzz)
        setup
        "$here/fuzz/run.sh" "${2:-30}" "$here/build-fuzz"
        ;;
    *)
        echo "usage: $0 test | demo | bench | sanitize | fuzz [seconds] | setup" >&2
        exit 2
        ;;
esac
