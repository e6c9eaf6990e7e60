# Where ./scripts/install.sh puts things and ./scripts/uninstall.sh removes
# them from; sourced by both, with their arguments, after env.sh.
system_install=0
purge=0
for argument in "$@"; do
    case "$argument" in
        --system) system_install=1 ;;
        --purge) purge=1 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "$(basename "$0"): unknown option $argument (try --help)" >&2; exit 2 ;;
    esac
done

if [ "$system_install" = 1 ]; then
    prefix="${CORVANE_PREFIX:-/usr/local}"
    vst3_dir="${CORVANE_VST3_DIR:-/usr/lib/vst3}"
    lv2_dir="${CORVANE_LV2_DIR:-/usr/lib/lv2}"
else
    prefix="${CORVANE_PREFIX:-$HOME/.local}"
    vst3_dir="${CORVANE_VST3_DIR:-$HOME/.vst3}"
    lv2_dir="${CORVANE_LV2_DIR:-$HOME/.lv2}"
fi

vst3_target="$vst3_dir/Corvane.vst3"
lv2_target="$lv2_dir/Corvane.lv2"
app_target="$prefix/bin/Corvane"
render_target="$prefix/bin/corvane-render"
desktop_target="$prefix/share/applications/com.velmora.Corvane.desktop"
icon_theme_dir="$prefix/share/icons/hicolor"
icon_target="$icon_theme_dir/scalable/apps/com.velmora.Corvane.svg"

# The user's own files: the plug-in finds them in the user's configuration
# folder (XDG_CONFIG_HOME, ~/.config by default) and, for the preferences,
# in ~/Velmora. Under sudo they belong to the user who called it.
user_home="$HOME"
presets_owner=""
if [ "$(id -u)" = 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user_home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
    presets_owner="$SUDO_USER"
    config_home="$user_home/.config"
else
    config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
fi
presets_root="$config_home/Velmora"
presets_dir="$presets_root/Presets/Corvane"
preferences_file="$user_home/Velmora/Corvane.prefs"
crash_log="$config_home/Velmora/CorvaneLog.txt"
