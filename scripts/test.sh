#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds, and runs every test
# of the Release build. With CORVANE_SANITIZERS=1 it then runs
# scripts/sanitizers.sh: the tests under ASan + UBSan, the concurrency stress
# tests under TSan and a bounded run of every fuzz target.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$repo_root/scripts/install-deps.sh"
configure_and_build "$build_dir"

# The host tests load the plug-in exactly as a DAW does; a virtual display
# keeps anything that wants one happy on a headless machine.
(cd "$build_dir" && xvfb-run -a ctest --output-on-failure --timeout 900 -j 1 "$@")

# The sanitizer and fuzzing stages build JUCE three more times; they run on
# request until their cold run time has been measured against CI's budget.
if [ "${CORVANE_SANITIZERS:-0}" = 1 ]; then
    "$repo_root/scripts/sanitizers.sh" "$@"
fi
