#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each with its seeds from fuzz/corpus/<Name>, printing
# each target's runs, edges covered, speed and findings. What a run finds is kept in
# build-fuzz/fuzz-findings/<Name>/ (the inputs to mend the reader with, then to add to its seeds); the
# inputs it learned stay in build-fuzz/fuzz-corpus/<Name>/ for the next run. Exits 1 when anything was found.
# Usage: scripts/fuzz.sh [--seconds N] [--jobs N] [Name...]   every target for 600 s, half the cores at once
#        scripts/fuzz.sh --build-only                          only compiles the targets (what CI checks)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
jobs=$(( ($(nproc) + 1) / 2 ))
build_only=0
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --build-only) build_only=1; shift ;;
        -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done

scripts/setup.sh --packages-only
scripts/install-packages.sh clang libclang-rt-14-dev

if [ "$build_only" -eq 1 ]; then
    # A compile check needs neither optimisation nor debug information: it catches what clang refuses and
    # what the sanitizers' link misses in a fraction of the fuzzing build's time.
    build_dir=build-fuzz-check
    build_type=None
else
    build_dir=build-fuzz
    build_type=RelWithDebInfo
fi
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DTESSOREL_BUILD_FUZZ=ON -DCMAKE_BUILD_TYPE="$build_type" \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$build_dir"
if [ "$build_only" -eq 1 ]; then
    echo "Fuzz targets built in $build_dir/fuzz."
    exit 0
fi

if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/Fuzz*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

# Runs one target; its log goes to build-fuzz/fuzz-logs/<Name>.log.
run_target() {
    local name="$1" work="$build_dir/fuzz-corpus/$1" findings="$build_dir/fuzz-findings/$1"
    local options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
    mkdir -p "$work" "$findings"
    [ -f "fuzz/dict/$name.dict" ] && options+=(-dict="fuzz/dict/$name.dict")
    local seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    # Undefined behaviour ends the run as a crash does, so that it is kept and counted as a finding.
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build_dir/fuzz/$name" "${options[@]}" "$work" "${seeds[@]}" >"$build_dir/fuzz-logs/$name.log" 2>&1 || true
}

mkdir -p "$build_dir/fuzz-logs"
echo "Running ${#targets[@]} targets for $seconds s each, $jobs at a time..."
running=0
for name in "${targets[@]}"; do
    if [ ! -x "$build_dir/fuzz/$name" ]; then
        echo "No fuzz target $name" >&2
        exit 2
    fi
    run_target "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

found=0
printf '%-22s %12s %8s %10s %9s\n' target runs edges "runs/s" findings
for name in "${targets[@]}"; do
    log="$build_dir/fuzz-logs/$name.log"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$')
    hits=$(find "$build_dir/fuzz-findings/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
           -o -name 'oom-*' \) | wc -l)
    # A target that ended before its time without leaving an input behind failed in another way.
    if [ -z "$runs" ]; then
        hits=$((hits + 1))
        runs="(no stats: see $log)"
    fi
    found=$((found + hits))
    printf '%-22s %12s %8s %10s %9s\n' "$name" "$runs" "${edges:--}" "${speed:--}" "$hits"
done
if [ "$found" -gt 0 ]; then
    echo "Findings are in $build_dir/fuzz-findings/ and the logs in $build_dir/fuzz-logs/."
    exit 1
fi
