#!/usr/bin/env bash
# Set-up, build and run: ./dev.sh test | demo | bench | sanitize | fuzz [seconds] | setup
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(build-essential cmake pkg-config libtinyxml-dev libvorbisidec-dev libogg-dev libsdl2-dev libpng-dev
          libjpeg62-turbo-dev libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth vorbis-tools)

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

# configure_and_build <build dir> [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$here" -B "$dir" -DKAVO_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
}

run_tests() {
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300
}

# Installs the build and builds the example against the installed package, as a host would.
check_install() {
    local prefix=$1/install-check
    rm -rf "$prefix" "$1/consumer"
    cmake --install "$1" --prefix "$prefix" >/dev/null
    cmake -S "$here/examples" -B "$1/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$1/consumer" -j "$jobs" >/dev/null
    (cd "$here/examples" && KAVO_PLATFORM_VIDEO=headless "$1/consumer/kavo_demo" --seconds 0.5 --frames "$1/consumer/frames")
    echo "install check: the example builds and runs against the installed package"
}

# The suite, then the SDL backend's tests one at a time (windows of parallel tests would take each
# other's focus); without a display they run under Xvfb.
run_tests_with_sdl() {
    run_tests "$1"
    local display=()
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        display=(xvfb-run -a -s "-screen 0 1920x1080x24")
    fi
    KAVO_PLATFORM_TEST_SDL=1 "${display[@]}" ctest --test-dir "$1" --output-on-failure -R Sdl --timeout 300
}

case "${1:-}" in
    setup)
        setup
        ;;
    test)
        setup
        configure_and_build "$here/build"
        run_tests_with_sdl "$here/build"
        check_install "$here/build"
        ;;
    sanitize)
        setup
        configure_and_build "$here/build-sanitize" -DKAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKAVO_BUILD_EXAMPLES=OFF
        # SDL's own libraries leak at exit, so the sanitized run stays headless.
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests "$here/build-sanitize"
        ;;
    demo)
        setup
        configure_and_build "$here/build" -DKAVO_BUILD_TESTS=OFF
        cd "$here/examples"
        if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
            "$here/build/examples/kavo_demo" "${@:2}"
        else
            KAVO_PLATFORM_VIDEO=headless "$here/build/examples/kavo_demo" "${@:2}"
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
