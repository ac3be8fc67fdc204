#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the network message reader with libFuzzer for a while (not part of CI): ./net/fuzz/run.sh [seconds]
# Builds in build-net-fuzz/ with clang; findings land in build-net-fuzz/net-findings/. The committed seeds
# in net/fuzz/corpus stay as they are: new inputs go to build-net-fuzz/net-corpus/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-300}
if ! command -v clang++ >/dev/null; then
    echo "needs clang++ with libFuzzer: apt-get install clang (SUZUBOSHI_FUZZ_PACKAGES in setup.sh)" >&2
    exit 1
fi
build="$root/build-net-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSUZUBOSHI_FUZZ=ON -DSUZUBOSHI_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target net_fuzz -j2
work="$build/net-corpus"
mkdir -p "$work" "$build/net-findings"
start=$(date +%s)
status=0
"$build/net/net_fuzz" "$work" "$here/corpus" -max_total_time="$seconds" -max_len=600 \
    -artifact_prefix="$build/net-findings/" -print_final_stats=1 || status=$?
ran=$(( $(date +%s) - start ))
if [ "$status" -eq 0 ]; then
    echo "ran $ran s without a finding"
else
    echo "a finding after $ran s: see $build/net-findings/" >&2
    exit "$status"
fi
