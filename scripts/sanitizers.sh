#!/usr/bin/env bash
# The checks that follow the Release tests in ./scripts/test.sh:
#   1. ASan + UBSan: the unit, editor, host and stress tests, with the VST3, the
#      LV2 and the render tool built under the same sanitizers (the host test binary is
#      instrumented, so the ASan runtime is in the process before the plug-in
#      is loaded);
#   2. TSan: the concurrency stress tests;
#   3. the libFuzzer targets (scripts/fuzz.sh).
# Each sanitizer stops the run at its first report. Arguments go to the ASan
# run's ctest, as with test.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

asan_dir="${CORVANE_ASAN_BUILD_DIR:-$repo_root/build-asan}"
tsan_dir="${CORVANE_TSAN_BUILD_DIR:-$repo_root/build-tsan}"

stage() { echo; echo "=== $* ($(date +%T))"; }

# The sanitizer's signal handlers stay as they are. The plug-in's crash
# handler (installed while any instance exists) chains to the handlers it
# found, the sanitizer's among them: a crash in a test writes the plug-in's
# crash log and then ends in the sanitizer's report. The crash-log tests put
# stand-in "host" handlers in place for a while, crash forked children, then
# put the sanitizer's back.
# intercept_tls_get_addr=0: GCC 12's runtime mistakes an ordinary dynamic TLS
# block of a loaded-then-unloaded library (the VST3 under test) for an old
# glibc layout and reads a bogus range from it, so LeakSanitizer's tracer
# crashes at exit of every test that hosted the plug-in, reporting no leak.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$repo_root/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

sanitizer_flags="-O2 -g1 -DNDEBUG"

sanitized_build() {
    local dir="$1" sanitizer="$2"; shift 2
    # Line tables are all a sanitizer's report needs for its stacks; full
    # debug information costs the instrumented JUCE sources about a fifth
    # more compile time (and larger objects to link) for nothing it shows.
    cmake -S "$repo_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$sanitizer_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$sanitizer_flags" \
        -DCORVANE_SANITIZE="$sanitizer" -DCORVANE_BUILD_BENCHMARKS=OFF >/dev/null
    # The build runs the LV2 manifest helper, which loads the instrumented
    # plug-in; what it leaves at exit is no finding of the plug-in's.
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" cmake --build "$dir" -j "$jobs" --target "$@"
}

stage "ASan + UBSan: unit, editor and host tests"
sanitized_build "$asan_dir" address corvane_unit_tests corvane_editor_tests corvane_host_tests corvane_stress_tests
(cd "$asan_dir" && xvfb-run -a ctest --output-on-failure --timeout 1800 -j 1 "$@")

stage "TSan: concurrency stress tests"
sanitized_build "$tsan_dir" thread corvane_stress_tests
(cd "$tsan_dir" && xvfb-run -a ctest --output-on-failure --timeout 1800 -j 1 --no-tests=error -L stress)

stage "Fuzzing"
"$repo_root/scripts/fuzz.sh"
