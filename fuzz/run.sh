#!/bin/sh
# Builds every libFuzzer target with clang (address and undefined sanitizers, warnings as errors) and
# runs each for the given number of seconds. A target fuzz_<area>_<name> starts from the seeds in
# fuzz/corpus/<area>/; what it finds goes to the build directory, never into the seeds. Exits non-zero
# on any finding.
#
#   fuzz/run.sh <seconds> [build-dir]      (build-dir defaults to ./build-fuzz)
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <seconds> [build-dir]" >&2
    exit 2
fi
seconds=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}

targets=$(for f in "$source_dir"/fuzz/*.cpp; do basename "$f" .cpp; done)

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DKAVO_BUILD_FUZZERS=ON -DKAVO_BUILD_TESTS=OFF \
    -DKAVO_BUILD_EXAMPLES=OFF -DKAVO_SANITIZE=ON -DKAVO_WERROR=ON
# shellcheck disable=SC2086
cmake --build "$build_dir" -j "$(nproc)" --target $targets

status=0
for target in $targets; do
    area=$(echo "$target" | cut -d_ -f2)
    work="$build_dir/fuzz-corpus/$target"
    artifacts="$build_dir/fuzz-artifacts/$target"
    mkdir -p "$work" "$artifacts"
    set -- "$work"
    [ -d "$source_dir/fuzz/corpus/$area" ] && set -- "$work" "$source_dir/fuzz/corpus/$area"
    echo "== $target: $seconds s"
    if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$@"; then
        echo "== $target found a fault; see $artifacts" >&2
        status=1
    fi
done
exit $status
