#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
source ./setup.sh
suzuboshi_install "${SUZUBOSHI_RUN_PACKAGES[@]}"
suzuboshi_build build -- suzuboshi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: start ./run.sh from a desktop session." >&2
    exit 1
fi
# The sound files are opened by their bare names from the current folder.
cd assets
exec ../build/suzuboshi
