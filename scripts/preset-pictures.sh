#!/usr/bin/env bash
# Draws the pictures the preset guide shows (docs/presets/*.png): the render
# tool's --plot of its demo signal through each preset the guide names a
# picture for, rendered by the built tool through the built VST3, then made
# smaller for the repository. Build corvane-render first; run
# corvane-make-presets before this when the bank has changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

render="$build_dir/tools/corvane-render"
plugin="$build_dir/Corvane_artefacts/Release/VST3/Corvane.vst3"
guide="$repo_root/docs/presets.md"
out="$repo_root/docs/presets"

for needed in "$render" "$plugin" "$guide"; do
    if [ ! -e "$needed" ]; then
        echo "preset-pictures.sh: $needed is missing" >&2
        exit 1
    fi
done

# The plug-in writes its preferences and presets folder into the home: a
# scratch one keeps the user's untouched.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"

# A picture named Folder-Name.png shows the preset Folder/Name; one without a
# dash a preset at the top level.
grep -o '](presets/[^)]*\.png)' "$guide" | sed 's|^](presets/||; s|)$||' | while read -r picture; do
    base="${picture%.png}"
    case "$base" in
        *-*) preset="${base%%-*}/${base#*-}" ;;
        *) preset="$base" ;;
    esac
    HOME="$scratch" "$render" --quiet --plugin "$plugin" --preset "$repo_root/presets/factory/$preset.cvp" \
        --output "$scratch/render.wav" --plot "$scratch/plot.png"
    convert "$scratch/plot.png" -resize 50% -strip -colors 96 "PNG8:$out/$picture"
    echo "Drew $out/$picture"
done
