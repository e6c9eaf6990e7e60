#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds the plug-in,
# installs it for the current user and renders the demo.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$repo_root/scripts/install-deps.sh"
configure_and_build "$build_dir"

artefacts="$build_dir/Corvane_artefacts/Release"
vst3_dir="$HOME/.vst3"
mkdir -p "$vst3_dir" "$HOME/.local/bin"
rm -rf "$vst3_dir/Corvane.vst3"
cp -R "$artefacts/VST3/Corvane.vst3" "$vst3_dir/"
install -m 755 "$artefacts/Standalone/Corvane" "$HOME/.local/bin/Corvane"
echo "Installed $vst3_dir/Corvane.vst3 and $HOME/.local/bin/Corvane"

# The factory presets go where the plug-in looks for them; a file the user
# already has is never overwritten.
presets_dir="$HOME/.config/Velmora/Presets/Corvane"
mkdir -p "$presets_dir/MIDI"
cp -n "$repo_root"/presets/factory/*.cvp "$presets_dir/"
cp -n "$repo_root"/presets/factory/MIDI/*.cvp "$presets_dir/MIDI/"
echo "Factory presets are in $presets_dir"

demo="${CORVANE_DEMO_OUTPUT:-$repo_root/corvane-demo.wav}"
"$build_dir/tools/corvane-render" --plugin "$vst3_dir/Corvane.vst3" --output "$demo"
