# Sourced by scripts/setup, scripts/test and scripts/fuzz: the clang of this Debian release, the one its own
# `clang` package depends on (14 on Debian 12, 19 on Debian 13), so that no list of versions is kept here.
#   clang_version      prints its major version N; the packages are clang-N, libclang-rt-N-dev, clang-format-N

clang_version() {
    local version
    version=$(clang_dependency)
    if [ -z "$version" ]; then
        # A machine whose package lists were never fetched knows no clang yet.
        . "$(dirname "${BASH_SOURCE[0]}")/as-root.sh"
        apt_get update -qq
        version=$(clang_dependency)
    fi
    [ -n "$version" ] || {
        echo "${0##*/}: this release's package lists name no clang-<version> behind its clang package" >&2
        return 1
    }
    echo "$version"
}

clang_dependency() {
    apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1
}
