#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds what a user needs
# (the VST3 and LV2 plug-ins, the Standalone app and the render tool; the
# tests and benchmarks are left to ./scripts/test.sh), installs it for the
# current user and renders the demo through the installed plug-in.
# Arguments go to ./scripts/install.sh (--system installs for every user).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$repo_root/scripts/install-paths.sh" "$@"

"$repo_root/scripts/install-deps.sh"
cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "$jobs" --target Corvane_VST3 Corvane_LV2 Corvane_Standalone corvane-render

"$repo_root/scripts/install.sh" "$@"

demo="${CORVANE_DEMO_OUTPUT:-$repo_root/corvane-demo.wav}"
"$build_dir/tools/corvane-render" --plugin "$vst3_target" --output "$demo"
