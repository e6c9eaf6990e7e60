#!/usr/bin/env bash
# Installs an already built Corvane (it builds nothing; ./scripts/main.sh
# builds and then runs this):
#   the VST3 bundle     -> ~/.vst3/Corvane.vst3
#   the LV2 bundle      -> ~/.lv2/Corvane.lv2
#   the Standalone app  -> ~/.local/bin/Corvane, with a desktop entry and an
#                          icon under ~/.local/share, so it is in the menu
#   the render tool     -> ~/.local/bin/corvane-render
#   the factory presets -> ~/.config/Velmora/Presets/Corvane (and its
#                          folders); a file already there is never replaced.
#
#   --system   the bundles go to /usr/lib/vst3 and /usr/lib/lv2 and the
#              programs under /usr/local (run as root, e.g. with sudo); the
#              factory presets still go to the invoking user's folder.
#
# Overrides: CORVANE_BUILD_DIR (the build folder, default build/),
# CORVANE_ARTEFACTS_DIR (the plug-in's artefacts inside it, default
# Corvane_artefacts/Release), CORVANE_PREFIX (for bin/ and share/),
# CORVANE_VST3_DIR, CORVANE_LV2_DIR.
# ./scripts/uninstall.sh removes what this puts in place.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$repo_root/scripts/install-paths.sh" "$@"
if [ "$purge" = 1 ]; then
    echo "install.sh: --purge is an option of uninstall.sh" >&2
    exit 2
fi

artefacts="${CORVANE_ARTEFACTS_DIR:-$build_dir/Corvane_artefacts/Release}"
render_tool="$build_dir/tools/corvane-render"

for built in "$artefacts/VST3/Corvane.vst3" "$artefacts/LV2/Corvane.lv2/manifest.ttl" \
             "$artefacts/Standalone/Corvane" "$render_tool"; do
    if [ ! -e "$built" ]; then
        echo "install.sh: $built is missing: build first (./scripts/main.sh builds and installs)" >&2
        exit 1
    fi
done

# A bundle is replaced whole, through a copy beside it, so a host never
# finds half of one.
install_bundle() {
    local source="$1" target="$2"
    mkdir -p "$(dirname "$target")"
    rm -rf "$target.installing"
    cp -R "$source" "$target.installing"
    rm -rf "$target"
    mv "$target.installing" "$target"
}

install_bundle "$artefacts/VST3/Corvane.vst3" "$vst3_target"
install_bundle "$artefacts/LV2/Corvane.lv2" "$lv2_target"
install -D -m 755 "$artefacts/Standalone/Corvane" "$app_target"
install -D -m 755 "$render_tool" "$render_target"
install -D -m 644 "$repo_root/scripts/desktop/corvane.svg" "$icon_target"
mkdir -p "$(dirname "$desktop_target")"
sed "s|@APP@|$app_target|" "$repo_root/scripts/desktop/corvane.desktop.in" > "$desktop_target"
chmod 644 "$desktop_target"

# Menus pick the entry up by themselves; refreshing the caches where the
# tools exist makes it immediate.
if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$(dirname "$desktop_target")" 2>/dev/null || true
fi
if command -v gtk-update-icon-cache >/dev/null && [ -f "$icon_theme_dir/index.theme" ]; then
    gtk-update-icon-cache -q -t "$icon_theme_dir" 2>/dev/null || true
fi

echo "Installed $vst3_target"
echo "Installed $lv2_target"
echo "Installed $app_target (menu entry $desktop_target)"
echo "Installed $render_target"

# A login adds ~/.local/bin to PATH only when it existed at that login: on a
# first install the programs cannot be found by name until the next one.
bin_dir="$(dirname "$render_target")"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *)
        echo "Note: $bin_dir is not on your PATH (a fresh login adds ~/.local/bin once it exists)."
        echo "      Until then, run the render tool as $render_target"
        echo "      or add it for this shell: export PATH=\"$bin_dir:\$PATH\""
        ;;
esac

# The factory presets go where the plug-in looks for them, folders and all; a
# file the user already has is never overwritten. Earlier versions put every
# preset but the MIDI ones at the top level: a preset that has since moved
# into a folder is not installed a second time where the user still has it.
factory="$repo_root/presets/factory"
mkdir -p "$presets_dir/MIDI"
while IFS= read -r -d '' source; do
    relative="${source#"$factory"/}"
    [ -e "$presets_dir/$relative" ] && continue
    case "$relative" in
        MIDI/*) ;;
        */*) [ -e "$presets_dir/$(basename "$relative")" ] && continue ;;
    esac
    install -D -m 644 "$source" "$presets_dir/$relative"
done < <(find "$factory" -name '*.cvp' -print0 | sort -z)
if [ -n "$presets_owner" ]; then
    chown -R "$presets_owner" "$presets_root"
fi
echo "Factory presets are in $presets_dir"
