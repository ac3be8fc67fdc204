#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: unit tests, end-to-end tests in a virtual X
# server with a sound server, a short benchmark pass, and the unit tests again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source ./setup.sh
suzuboshi_install "${SUZUBOSHI_RUN_PACKAGES[@]}" "${SUZUBOSHI_TEST_PACKAGES[@]}"

jobs=$(nproc)
suzuboshi_build build
(cd build && ctest --output-on-failure -j1)

suzuboshi_build build-asan -DSUZUBOSHI_SANITIZE=ON -DSUZUBOSHI_BENCH=OFF -- unit_tests artwork_test controller_tests net_tests net_game_tests net_game_peer
(cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -L unit -j"$jobs")
