#!/usr/bin/env bash
# The checks that follow the Release tests in ./scripts/test.sh:
#   1. ASan + UBSan: the unit, editor, host and stress tests, with the VST3, the
#      LV2 and the render tool built under the same sanitizers (the host test binary is
#      instrumented, so the ASan runtime is in the process before the plug-in
#      is loaded);
#   2. TSan: the concurrency stress tests and the torture session through the
#      hosted VST3;
#   3. the libFuzzer targets (scripts/fuzz.sh).
# Each sanitizer stops the run at its first report. Arguments go to the ASan
# run's ctest, as with test.sh.
# The three builds run one after the other in the background
# (scripts/sanitizer-builds.sh; test.sh starts them before its own tests), so
# each stage's tests run while the next stages build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$repo_root/scripts/sanitizer-builds.sh"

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
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$repo_root/scripts/tsan-suppressions.txt"

start_sanitizer_builds

stage "ASan + UBSan: build"
wait_for_sanitizer_build asan
stage "ASan + UBSan: unit, editor and host tests"
(cd "$asan_dir" && xvfb-run -a ctest --output-on-failure --timeout 1800 -j 1 "$@")

stage "TSan: build"
wait_for_sanitizer_build tsan
stage "TSan: concurrency stress tests"
(cd "$tsan_dir" && xvfb-run -a ctest --output-on-failure --timeout 1800 -j 1 --no-tests=error -L stress)
stage "TSan: torture session"
(cd "$tsan_dir" && xvfb-run -a ctest --output-on-failure --timeout 1800 -j 1 --no-tests=error -R '^HostTortureTest\.')

stage "Fuzzing: build"
wait_for_sanitizer_build fuzz
stage "Fuzzing"
"$repo_root/scripts/fuzz.sh"
stage "Done"
