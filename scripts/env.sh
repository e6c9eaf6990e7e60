# Shared settings for the project's scripts; sourced, not run.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${CORVANE_BUILD_DIR:-$repo_root/build}"
jobs="${CORVANE_JOBS:-$(nproc)}"

# One compiler cache for every checkout: paths are taken relative to the
# checkout and the working directory is left out of the hash, so a fresh
# clone elsewhere reuses what an earlier build compiled.
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
# The test binaries use precompiled headers: the compiler cache may take
# those only when told that their macros and times are no part of the result.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

configure_and_build() {
    local dir="$1"; shift
    cmake -S "$repo_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}
