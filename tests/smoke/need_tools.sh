# Sourced by the tests that drive real desktop tools. `need TOOL PACKAGE` checks that the tool is there (a
# command name or a path). A missing tool fails the test, naming the Debian package that brings it
# (scripts/setup installs them all), so that a run without it cannot pass unseen; a developer who knows what
# is missing can ask for the test to be skipped instead with MURKHOLLOW_SKIP_MISSING_TOOLS=1 (exit 77, which
# CTest counts as skipped).
need() {
    if [ -x "$1" ] || command -v "$1" >/dev/null 2>&1; then
        return 0
    fi
    echo "$1 is missing: install the Debian package $2 (scripts/setup tests does)" >&2
    if [ "${MURKHOLLOW_SKIP_MISSING_TOOLS:-}" = 1 ]; then
        echo "skipped, as MURKHOLLOW_SKIP_MISSING_TOOLS=1 asks" >&2
        exit 77
    fi
    exit 1
}
