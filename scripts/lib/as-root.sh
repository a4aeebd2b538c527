# Sourced by the scripts that install packages or act for other users; needs bash.
#   as_root CMD...     runs CMD as root: itself when this is root, else through sudo
#   apt_get ARGS...    apt-get as root, without questions, waiting for another apt run's lock rather than failing

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "${0##*/}: needs root for '$*', and this machine has no sudo: run it as root" >&2
        return 1
    fi
}

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}
