#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang under ASan and UBSan and runs
# each for CORVANE_FUZZ_SECONDS seconds (default 60). Every run starts by
# replaying the target's seeds (fuzz/corpus/<target>) and the inputs of past
# findings (fuzz/regressions/<target>); what it discovers goes to a scratch
# folder, so the checked-in corpora only grow by hand. A crashing input is
# saved under the build folder's fuzz-artifacts/ and stops the script.
#
# To fuzz one target for longer by hand, or spread a total over all of them:
#   CORVANE_FUZZ_SECONDS=600 CORVANE_FUZZ_TARGETS=preset_file ./scripts/fuzz.sh
#   CORVANE_FUZZ_TOTAL_SECONDS=7200 ./scripts/fuzz.sh
# One input in 32 runs twice, the second time after a full restore of
# the shared processor, and the run stops where the two differ;
# CORVANE_FUZZ_CHECK_RESET=1 does that for every input.
#
# The targets run CORVANE_JOBS at a time, each on a core of its own, so each
# still gets its seconds of fuzzing; --build-only builds them and stops.
#
# CORVANE_FUZZ_SEED fixes libFuzzer's random seed. Under CI it defaults to 1,
# so a commit's CI minute explores the same inputs every time it runs and a
# finding there can be replayed from the log; runs by hand pick a new seed
# each time (printed at the start), which is what finds new inputs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

build_only=false
if [ "${1:-}" = --build-only ]; then build_only=true; fi

fuzz_dir="${CORVANE_FUZZ_BUILD_DIR:-$repo_root/build-fuzz}"
read -r -a targets <<< "${CORVANE_FUZZ_TARGETS:-session_state preset_file midi_map preferences render_input}"
# CORVANE_FUZZ_TOTAL_SECONDS spreads one budget over the targets instead.
if [ -n "${CORVANE_FUZZ_TOTAL_SECONDS:-}" ]; then
    seconds=$(( CORVANE_FUZZ_TOTAL_SECONDS / ${#targets[@]} ))
    [ "$seconds" -ge 1 ] || seconds=1
else
    seconds="${CORVANE_FUZZ_SECONDS:-60}"
fi

cmake -S "$repo_root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCORVANE_SANITIZE=fuzzer -DCORVANE_BUILD_FUZZERS=ON \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$fuzz_dir" -j "$jobs" --target "${targets[@]/#/corvane_fuzz_}"
if $build_only; then exit 0; fi

# The sanitizer handles faults and aborts (the checks' failures) itself and
# reports them with a stack; the fuzzer turns the report into an artifact.
# The targets put their own handlers back after building a processor, so the
# plug-in's crash handler (which would write its log and pass the signal on)
# stays out of the way.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allow_user_segv_handler=0:handle_abort=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

seed="${CORVANE_FUZZ_SEED:-}"
if [ -z "$seed" ] && [ "${CI:-}" = true ]; then seed=1; fi
seed_option=()
if [ -n "$seed" ]; then seed_option=("-seed=$seed"); fi

artifacts="$fuzz_dir/fuzz-artifacts"
mkdir -p "$artifacts"

# Each run gets a scratch folder of its own, its TMPDIR too: the targets
# make their scratch home there, and two at once must not share one.
fuzz_one() {
    local target="$1" scratch="$2" status=0
    local inputs=("$scratch/corpus") dir
    mkdir -p "$scratch/corpus" "$scratch/tmp"
    for dir in "$repo_root/fuzz/corpus/$target" "$repo_root/fuzz/regressions/$target"; do
        if [ -d "$dir" ]; then inputs+=("$dir"); fi
    done
    # A target with a dictionary of its own (fuzz/<target>.dict) uses that
    # one; the rest read the plug-in's XML tokens.
    local dict="$repo_root/fuzz/$target.dict"
    [ -f "$dict" ] || dict="$repo_root/fuzz/corvane.dict"
    TMPDIR="$scratch/tmp" "$fuzz_dir/fuzz/corvane_fuzz_$target" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 "${seed_option[@]}" \
        -dict="$dict" -use_value_profile=1 \
        -artifact_prefix="$artifacts/$target-" -print_final_stats=1 \
        "${inputs[@]}" 2>"$scratch/log" || status=$?
    echo "$status" >"$scratch/status"
}

# Reports in the targets' order, stopping at the first that failed.
report() {
    local target="$1" scratch="$2" status
    status="$(cat "$scratch/status")"
    echo "--- fuzzing $target for ${seconds}s"
    grep -E "^(INFO: Seed:|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|#[0-9]+[[:space:]]+DONE)" "$scratch/log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 80 "$scratch/log"
        echo "fuzzing $target failed; the input is in $artifacts (keep it in fuzz/regressions/$target once fixed)"
        exit "$status"
    fi
    rm -rf "$scratch"
}

batch=()
scratches=()
for target in "${targets[@]}"; do
    scratch="$(mktemp -d)"
    fuzz_one "$target" "$scratch" &
    batch+=("$target"); scratches+=("$scratch")
    if [ "${#batch[@]}" -ge "$jobs" ] || [ "$target" = "${targets[-1]}" ]; then
        wait
        for i in "${!batch[@]}"; do report "${batch[$i]}" "${scratches[$i]}"; done
        batch=(); scratches=()
    fi
done
