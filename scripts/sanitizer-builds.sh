# The builds of scripts/sanitizers.sh (ASan + UBSan, TSan, the fuzz targets),
# run one after the other in the background while the tests of the build
# before run in the foreground: the tests use one core at a time, and the
# builds take the rest instead of waiting for them. Sourced, not run; needs
# env.sh first.
#
#   start_sanitizer_builds          starts them (once; the folder it reports to
#                                   is passed on in CORVANE_SANITIZER_BUILDS)
#   wait_for_sanitizer_build NAME   asan, tsan or fuzz: waits for that build,
#                                   prints its output, stops the script if it
#                                   failed

asan_dir="${CORVANE_ASAN_BUILD_DIR:-$repo_root/build-asan}"
tsan_dir="${CORVANE_TSAN_BUILD_DIR:-$repo_root/build-tsan}"
asan_targets=(corvane_unit_tests corvane_editor_tests corvane_host_tests corvane_stress_tests)
tsan_targets=(corvane_stress_tests corvane_host_tests)

sanitized_build() {
    local dir="$1" sanitizer="$2"; shift 2
    # A Release build, so that what stays uninstrumented (cmake/Sanitizers.cmake)
    # compiles exactly as in the Release build and comes from the compiler
    # cache; the instrumented code gets -O2 -g1 after the Release flags.
    # Line tables are all a sanitizer's report needs for its stacks; full
    # debug information costs the instrumented JUCE sources about a fifth
    # more compile time (and larger objects to link) for nothing it shows.
    cmake -S "$repo_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "-DCORVANE_SANITIZED_CODE_FLAGS=-O2 -g1" \
        -DCORVANE_SANITIZE="$sanitizer" -DCORVANE_BUILD_BENCHMARKS=OFF >/dev/null || return
    # The build runs the LV2 manifest helper, which loads the instrumented
    # plug-in; what it leaves at exit is no finding of the plug-in's.
    # intercept_tls_get_addr=0 as in sanitizers.sh.
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:intercept_tls_get_addr=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        cmake --build "$dir" -j "$jobs" --target "$@"
}

# Each build's output goes to NAME.log and its exit status to NAME.rc; after
# a failure the later builds are not started, and their .rc says so.
run_sanitizer_builds() {
    local status_dir="$1" name rc=0
    for name in asan tsan fuzz; do
        if [ "$rc" -ne 0 ]; then
            echo "not built: the $failed build failed" >"$status_dir/$name.log"
            echo skipped >"$status_dir/$name.rc"
            continue
        fi
        {
            echo "--- $name build started $(date +%T)"
            case "$name" in
                asan) sanitized_build "$asan_dir" address "${asan_targets[@]}" ;;
                tsan) sanitized_build "$tsan_dir" thread "${tsan_targets[@]}" ;;
                fuzz) "$repo_root/scripts/fuzz.sh" --build-only ;;
            esac
        } >"$status_dir/$name.log" 2>&1 || rc=$?
        echo "--- $name build ended $(date +%T)" >>"$status_dir/$name.log"
        [ "$rc" -eq 0 ] || failed="$name"
        echo "$rc" >"$status_dir/$name.rc"
    done
}

start_sanitizer_builds() {
    if [ -n "${CORVANE_SANITIZER_BUILDS:-}" ]; then return; fi
    CORVANE_SANITIZER_BUILDS="$(mktemp -d)"
    export CORVANE_SANITIZER_BUILDS
    # Niced, so that the tests in the foreground keep their core (in the
    # same session: the scheduler weighs each session's processes as one
    # group, so a session of its own would take half the cores whatever its
    # niceness); a process group of its own (set -m), so that the whole build
    # can be stopped when the script ends early.
    set -m
    nice -n 10 bash -c \
        'set -uo pipefail; source "$1/scripts/env.sh"; source "$1/scripts/sanitizer-builds.sh"; run_sanitizer_builds "$2"' \
        _ "$repo_root" "$CORVANE_SANITIZER_BUILDS" </dev/null >/dev/null 2>&1 &
    sanitizer_builds_pid=$!
    set +m
    trap 'kill -- -"$sanitizer_builds_pid" 2>/dev/null || true; rm -rf "$CORVANE_SANITIZER_BUILDS"' EXIT
}

wait_for_sanitizer_build() {
    local name="$1" rc
    local rc_file="$CORVANE_SANITIZER_BUILDS/$name.rc"
    while [ ! -s "$rc_file" ]; do sleep 1; done
    cat "$CORVANE_SANITIZER_BUILDS/$name.log"
    rc="$(cat "$rc_file")"
    if [ "$rc" != 0 ]; then
        echo "the $name build failed"
        exit 1
    fi
}
