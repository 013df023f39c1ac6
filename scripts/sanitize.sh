#!/usr/bin/env bash
# Runs the tests under the sanitizers, in build folders of their own (run by hand; CI does not run it):
#   - every model test (label "model") with AddressSanitizer and UndefinedBehaviorSanitizer;
#   - the GUI tests (label "gui") with ThreadSanitizer, under Xvfb.
# Reports from system libraries are left out through scripts/sanitize/*.supp. At the end it prints, for
# each build, how many test programs ran and how many failed or reported.
# Usage: scripts/sanitize.sh [asan|tsan|all] [ctest arguments...]   (default: all)
# Environment: JOBS (default 2) - build and test jobs; the builds are heavy, keep this low on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
[ $# -gt 0 ] && shift
jobs="${JOBS:-2}"
root="$(pwd)"

configure() { # folder, flags
    if [ ! -f "$1/build.ninja" ]; then
        cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSOREL_BUILD_BENCH=OFF \
            -DCMAKE_CXX_FLAGS="$2 -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="$2 -fno-omit-frame-pointer" \
            -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2"
    fi
    cmake --build "$1" -j "$jobs"
}

summary=()
run() { # name, folder, label, extra ctest arguments...
    local name="$1" folder="$2" label="$3"
    shift 3
    local log="$folder/sanitize.log"
    set +e
    (cd "$folder" && xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure -j "$jobs" -L "$label" "$@") >"$log" 2>&1
    set -e
    local total failed reports
    total=$(grep -cE "^ *[0-9]+/[0-9]+ Test +#" "$log" || true)
    failed=$(grep -cE "^ *[0-9]+/[0-9]+ Test +#.*(Failed|Exception|Timeout)" "$log" || true)
    reports=$(grep -cE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: ThreadSanitizer" "$log" || true)
    summary+=("$name: $total test programs, $failed failed, $reports sanitizer reports (log: $log)")
}

if [ "$which" = asan ] || [ "$which" = all ]; then
    configure build-asan "-fsanitize=address,undefined"
    ASAN_OPTIONS="detect_leaks=1:suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0" \
    LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0" \
        run "ASan+UBSan (model tests)" build-asan model "$@"
fi
if [ "$which" = tsan ] || [ "$which" = all ]; then
    configure build-tsan "-fsanitize=thread"
    TSAN_OPTIONS="suppressions=$root/scripts/sanitize/tsan.supp:halt_on_error=0:second_deadlock_stack=1" \
        run "TSan (GUI tests)" build-tsan gui "$@"
fi
printf '%s\n' "${summary[@]}"
