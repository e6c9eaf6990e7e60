#!/usr/bin/env bash
# Removes what ./scripts/install.sh installed: the VST3 and LV2 bundles, the
# Standalone app, the render tool, the desktop entry and the icon. The user's
# presets (the factory ones included, which may have been edited), the
# preferences and the crash log stay, unless --purge is given.
#
#   --system   removes a system-wide install (install.sh --system)
#   --purge    also removes the presets folder, the preferences file and the
#              crash log
#
# Takes the same CORVANE_PREFIX, CORVANE_VST3_DIR and CORVANE_LV2_DIR
# overrides as install.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$repo_root/scripts/install-paths.sh" "$@"

removed=0
remove() {
    local path="$1"
    if [ -e "$path" ] || [ -L "$path" ]; then
        rm -rf "$path"
        echo "Removed $path"
        removed=1
    fi
}

# Folders the install created are removed only when nothing else is in them.
remove_if_empty() {
    local dir
    for dir in "$@"; do
        if [ -d "$dir" ]; then
            rmdir --ignore-fail-on-non-empty "$dir"
        fi
    done
}

remove "$vst3_target"
remove "$vst3_target.installing"
remove "$lv2_target"
remove "$lv2_target.installing"
remove "$app_target"
remove "$render_target"
remove "$desktop_target"
remove "$icon_target"

if command -v update-desktop-database >/dev/null && [ -d "$(dirname "$desktop_target")" ]; then
    update-desktop-database -q "$(dirname "$desktop_target")" 2>/dev/null || true
fi
if command -v gtk-update-icon-cache >/dev/null && [ -f "$icon_theme_dir/index.theme" ]; then
    gtk-update-icon-cache -q -t "$icon_theme_dir" 2>/dev/null || true
fi

if [ "$purge" = 1 ]; then
    remove "$presets_dir"
    remove "$preferences_file"
    remove "$crash_log"
    remove_if_empty "$presets_root/Presets" "$presets_root" "$(dirname "$preferences_file")"
elif [ -d "$presets_dir" ] || [ -e "$preferences_file" ] || [ -e "$crash_log" ]; then
    echo "Kept your presets ($presets_dir), preferences and crash log; --purge removes them too."
fi

if [ "$removed" = 0 ]; then
    echo "Corvane was not installed here; nothing removed."
fi
