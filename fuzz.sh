#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes one of the readers of outside input with libFuzzer for a while (not part of CI):
#   ./fuzz.sh net [seconds]           the network message reader
#   ./fuzz.sh replay [seconds]        the recording reader
#   ./fuzz.sh controllers [seconds]   the test controllers' command line
#   ./fuzz.sh lockstep [seconds]      the lockstep's rules under a stranger's messages (a room on a
#                                     made-up clock; seeded from the message corpus)
# Builds in build-fuzz/ with clang; findings land in build-fuzz/NAME-findings/. The committed seeds
# (in the target's folder, fuzz/corpus or fuzz/lockstep-corpus) stay as they are: new inputs go to
# build-fuzz/NAME-corpus/.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
case "${1:-}" in
    net) target=net_fuzz max_len=600 folder=net corpus=net/fuzz/corpus ;;
    replay) target=replay_fuzz max_len=4096 folder=replay corpus=replay/fuzz/corpus ;;
    controllers) target=pad_script_fuzz max_len=512 folder=controllers corpus=controllers/fuzz/corpus ;;
    lockstep) target=lockstep_fuzz max_len=1024 folder=net corpus=net/fuzz/lockstep-corpus ;;
    *) echo "usage: ./fuzz.sh net|replay|controllers|lockstep [seconds]" >&2; exit 2 ;;
esac
name=$1
seconds=${2:-300}
if ! command -v clang++ >/dev/null; then
    echo "needs clang++ with libFuzzer: apt-get install clang (SUZUBOSHI_FUZZ_PACKAGES in setup.sh)" >&2
    exit 1
fi
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSUZUBOSHI_FUZZ=ON -DSUZUBOSHI_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "$target" -j2
work="$build/$name-corpus"
mkdir -p "$work" "$build/$name-findings"
start=$(date +%s)
status=0
"$build/$folder/$target" "$work" "$root/$corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -artifact_prefix="$build/$name-findings/" -print_final_stats=1 || status=$?
ran=$(( $(date +%s) - start ))
if [ "$status" -eq 0 ]; then
    echo "ran $ran s without a finding"
else
    echo "a finding after $ran s: see $build/$name-findings/" >&2
    exit "$status"
fi
