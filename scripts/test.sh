#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds, and runs every test
# of the Release build, then scripts/sanitizers.sh: the tests under
# ASan + UBSan, the stress tests and the torture session under TSan and a bounded run of
# every fuzz target. CORVANE_SANITIZERS=0 stops after the Release tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$repo_root/scripts/install-deps.sh"
configure_and_build "$build_dir"

# The sanitizer stages' builds start now and take the cores the Release
# tests leave (scripts/sanitizer-builds.sh).
if [ "${CORVANE_SANITIZERS:-1}" != 0 ]; then
    source "$repo_root/scripts/sanitizer-builds.sh"
    start_sanitizer_builds
fi
echo; echo "=== Release tests ($(date +%T))"

# The host tests load the plug-in exactly as a DAW does; a virtual display
# keeps anything that wants one happy on a headless machine.
(cd "$build_dir" && xvfb-run -a ctest --output-on-failure --timeout 900 -j 1 "$@")

if [ "${CORVANE_SANITIZERS:-1}" != 0 ]; then
    "$repo_root/scripts/sanitizers.sh" "$@"
fi
