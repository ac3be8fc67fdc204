# SPDX-License-Identifier: GPL-3.0-or-later
# Shared set-up of ./run.sh and ./test.sh: installs the Debian packages that are missing (as root),
# then configures and builds. Sourced, not run.

# Packages to build and run the game.
SUZUBOSHI_RUN_PACKAGES=(g++ make cmake ninja-build pkg-config qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools
    libsndfile1-dev libxcb1-dev libsdl2-dev libenet-dev fonts-ipafont-gothic)
# Packages the tests add: test frameworks, a virtual X server with a window manager, a key typist, a
# sound server and its client library, and network namespaces for a local network of the tests' own.
SUZUBOSHI_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils x11-xkb-utils openbox pulseaudio
    pulseaudio-utils libpulse-dev desktop-file-utils appstream dpkg-dev file lintian iproute2)
# Packages of the fuzz targets, run outside the tests (./fuzz.sh): clang with libFuzzer.
SUZUBOSHI_FUZZ_PACKAGES=(clang)

suzuboshi_missing_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]}"
}

suzuboshi_install() {
    local missing
    missing=$(suzuboshi_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        # shellcheck disable=SC2086
        apt-get install -y -qq $missing
    else
        echo "Some packages are missing. Install them with:"
        echo "  sudo apt-get install $missing"
        exit 1
    fi
}

# suzuboshi_build DIR [cmake options...] -- [targets...]
suzuboshi_build() {
    local dir=$1
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ "${1:-}" = "--" ] && shift
    targets=("$@")
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
    fi
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" --target "${targets[@]}"
    else
        cmake --build "$dir"
    fi
}
