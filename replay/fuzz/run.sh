#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the recording reader with libFuzzer for a while (not part of CI): ./replay/fuzz/run.sh [seconds]
# Builds in build-replay-fuzz/ with clang; findings land in build-replay-fuzz/replay-findings/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-300}
if ! command -v clang++ >/dev/null; then
    echo "needs clang++ with libFuzzer: apt-get install clang (SUZUBOSHI_FUZZ_PACKAGES in setup.sh)" >&2
    exit 1
fi
build="$root/build-replay-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSUZUBOSHI_FUZZ=ON -DSUZUBOSHI_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target replay_fuzz -j2
work="$build/replay-corpus"
mkdir -p "$work" "$build/replay-findings"
start=$(date +%s)
"$build/replay/replay_fuzz" "$work" "$here/corpus" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$build/replay-findings/" -print_final_stats=1
echo "ran $(( $(date +%s) - start )) s without a finding"
