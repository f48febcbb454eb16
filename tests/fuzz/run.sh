#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) in build-fuzz/ and
# runs one target, or all of them one after the other, for some seconds
# each. The seed corpus of each target is in tests/fuzz/corpus/<target>;
# what a run adds goes to build-fuzz/corpus/<target>, and inputs that fail
# to build-fuzz/findings/<target>. Exits non-zero on any finding.
#   tests/fuzz/run.sh TARGET SECONDS     e.g. tests/fuzz/run.sh line_reader 60
#   tests/fuzz/run.sh all SECONDS
# TOLLOG_WERROR=ON builds them with warnings as errors.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${TOLLOG_FUZZ_BUILD:-$source_dir/build-fuzz}
target=${1:?usage: run.sh TARGET|all SECONDS}
seconds=${2:?usage: run.sh TARGET|all SECONDS}

# Several runs may start at once: one builds, the others wait for it.
mkdir -p "$build_dir"
(
    flock 9
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLOG_FUZZ=ON -DBUILD_TESTING=OFF \
        ${TOLLOG_WERROR:+-DTOLLOG_WERROR=$TOLLOG_WERROR} >/dev/null
    cmake --build "$build_dir" >/dev/null
) 9>"$build_dir/.build-lock"

run_one() {
    local name=$1 binary="$build_dir/fuzz/${1}_fuzz"
    [ -x "$binary" ] || { echo "no fuzz target $name"; return 2; }
    local corpus="$build_dir/corpus/$name" findings="$build_dir/findings/$name"
    mkdir -p "$corpus" "$findings"
    echo "== $name: $seconds s"
    # Sanitizer reports end the run; leaks are findings too.
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "$binary" -max_total_time="$seconds" -print_final_stats=1 -max_len=8192 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" "$source_dir/tests/fuzz/corpus/$name"
}

if [ "$target" = all ]; then
    status=0
    for binary in "$build_dir"/fuzz/*_fuzz; do
        name=$(basename "$binary" _fuzz)
        run_one "$name" || status=1
    done
    exit $status
fi
run_one "$target"
