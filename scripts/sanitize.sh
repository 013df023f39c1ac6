#!/usr/bin/env bash
# Runs the tests under the sanitizers, in build folders of their own (run by hand; CI does not run it):
#   - every model test (label "model") with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan);
#   - the GUI tests (label "gui") with ThreadSanitizer, under Xvfb (build-tsan).
# Reports from system libraries are left out through scripts/sanitize/*.supp. Every report is written to
# <build>/sanitizer-reports/ (one file per reporting process, passing tests included); at the end the
# script prints, for each build, how many tests ran, how many failed, and how many reports were written.
# Usage: scripts/sanitize.sh [asan|tsan|all] [ctest arguments...]   (default: all)
# Environment: JOBS (default 2) - build and test jobs; the builds are heavy, keep this low on a shared machine.
#              TARGETS (default: everything) - the targets to build, e.g. only the test programs of a label.
# ThreadSanitizer needs the kernel's mmap randomisation at 28 bits or less; if its programs stop with
# "unexpected memory mapping", run (as root) `sysctl vm.mmap_rnd_bits=28`.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
[ $# -gt 0 ] && shift
jobs="${JOBS:-2}"
root="$(pwd)"

launcher=()
if command -v ccache >/dev/null; then # a rebuild after a mend then costs only the changed files
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

configure() { # folder, flags, time-limit factor
    # -O1 keeps the sanitized programs fast enough with exact stack traces; -g1 gives file and line.
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSOREL_BUILD_BENCH=OFF "${launcher[@]}" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS="$2 -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="$2 -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" -DTESSOREL_TEST_TIMEOUT_FACTOR="$3" \
        >/dev/null
    # shellcheck disable=SC2086 # TARGETS is a list
    cmake --build "$1" -j "$jobs" ${TARGETS:+--target $TARGETS}
}

# ctest in <folder> on label <label>, split over <shards> runs, each under an Xvfb server of its own (the
# GUI tests take turns on one display).
ctest_shards() { # folder, label, shards, extra ctest arguments...
    local folder="$1" label="$2" shards="$3" k
    shift 3
    for ((k = 1; k <= shards; k++)); do
        (cd "$folder" && xvfb-run -a -s "-screen 0 1280x1024x24" \
            ctest --output-on-failure -j "$jobs" -L "$label" -I "$k,,$shards" "$@") &
        sleep 3 # xvfb-run -a picks the first free display; staggered starts do not pick the same one
    done
    wait
}

summary=()
run() { # name, folder, label, shards, extra ctest arguments...
    local name="$1" folder="$2" label="$3" shards="$4"
    shift 4
    local log="$folder/sanitize.log" reports="$folder/sanitizer-reports"
    rm -rf "$reports"
    mkdir -p "$reports"
    local started=$SECONDS
    set +e
    ctest_shards "$folder" "$label" "$shards" "$@" >"$log" 2>&1
    set -e
    local total failed count distinct
    total=$(grep -cE "^ *[0-9]+/[0-9]+ Test +#" "$log" || true)
    failed=$(grep -cE "^ *[0-9]+/[0-9]+ Test +#.*\*\*\*(Failed|Exception|Timeout|Not Run)" "$log" || true)
    count=$(cat "$reports"/* 2>/dev/null |
        grep -cE "ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer)|runtime error:|WARNING: ThreadSanitizer" || true)
    # The same fault reported by many tests counts once here: by its summary line or its source position.
    distinct=$( (cat "$reports"/* 2>/dev/null || true) | { grep -E "^SUMMARY: |runtime error:" || true; } | sort -u | wc -l)
    summary+=("$name: $total tests, $failed failed, $count sanitizer reports ($distinct distinct), $((SECONDS - started)) s
    (log: $log, reports: $reports)")
}

if [ "$which" = asan ] || [ "$which" = all ]; then
    configure build-asan "-fsanitize=address,undefined" 3
    reports="$root/build-asan/sanitizer-reports"
    ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan" \
    LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0:log_path=$reports/ubsan" \
        run "ASan+UBSan (model tests)" build-asan model 1 "$@"
fi
if [ "$which" = tsan ] || [ "$which" = all ]; then
    configure build-tsan "-fsanitize=thread" 5
    reports="$root/build-tsan/sanitizer-reports"
    TSAN_OPTIONS="suppressions=$root/scripts/sanitize/tsan.supp:halt_on_error=0:second_deadlock_stack=1:log_path=$reports/tsan" \
        run "TSan (GUI tests)" build-tsan gui "$jobs" "$@"
fi
printf '%s\n' "${summary[@]}"
