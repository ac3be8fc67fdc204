#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of the real program in a virtual X server: the options window's start button is
# clicked, a game with four human seats runs for a few seconds while some keys are typed, and the
# program's high-water mark of resident memory (VmHWM) is read before it is ended.
#
#   bench/peak_memory.sh [path/to/suzuboshi]     (default: ../build/suzuboshi next to this folder)
#
# Environment: SUZUBOSHI_BENCH_SECONDS (default 5). The virtual X server picks a free display itself.
# Exit status: 0 under the 80 MiB target, 1 over it, 2 when nothing could be measured.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
binary="${1:-$here/../build/suzuboshi}"
assets="$here/../assets"
seconds="${SUZUBOSHI_BENCH_SECONDS:-5}"
limit_mib=80
# The options window: 492 x 255 client pixels, centred on the 1024 x 768 screen; its start button
# at (16, 152), 89 x 49.
screen_w=1024 screen_h=768 option_w=492 option_h=255
start_x=16 start_y=152 start_w=89 start_h=49

if [ ! -x "$binary" ]; then
    echo "no program at $binary: build it first (cmake --build build --target suzuboshi)" >&2
    exit 2
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
for tool in Xvfb xdotool xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (packages xvfb, xdotool, x11-utils)" >&2; exit 2; }
done

xvfb_pid="" game_pid="" pulse_pid=""
log="$(mktemp -d)"
cleanup() {
    local rc=$?
    set +e
    # Only what this script started, by process id.
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$log"
    exit "$rc"
}
trap cleanup EXIT

# Xvfb chooses a free display and writes its number once it accepts clients; -noreset keeps it from
# resetting, and dropping a client that connects meanwhile, whenever its last client has gone.
Xvfb -displayfd 3 -noreset -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp 3>"$log/display" >"$log/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$log/display" ] && break
    sleep 0.1
done
[ -s "$log/display" ] || { echo "Xvfb did not start" >&2; cat "$log/xvfb.log" >&2; exit 2; }
display=":$(cat "$log/display")"
xdpyinfo -display "$display" >/dev/null 2>&1 || { echo "Xvfb does not answer on $display" >&2; exit 2; }

# A sound server, if none answers: without one the program reports the sound error in a box, which
# changes little in memory but is not how the program is used.
if command -v pactl >/dev/null && ! pactl info >/dev/null 2>&1 && command -v pulseaudio >/dev/null; then
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --load=module-null-sink \
        --load=module-native-protocol-unix >"$log/pulse.log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
fi

# The sound files are opened by their bare names from the current folder.
(cd "$assets" && DISPLAY="$display" exec "$binary") >"$log/game.log" 2>&1 &
game_pid=$!
export DISPLAY="$display"

# Waits for the options window and clicks its start button.
option=""
for _ in $(seq 100); do
    option="$(xdotool search --onlyvisible --name 'おぷしょん' 2>/dev/null | head -n1 || true)"
    [ -n "$option" ] && break
    kill -0 "$game_pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$log/game.log" >&2; exit 2; }
    sleep 0.1
done
if [ -n "$option" ]; then
    eval "$(xdotool getwindowgeometry --shell "$option")"
    left=$X top=$Y
else
    echo "options window not found by name; using the centred position" >&2
    left=$(((screen_w - option_w) / 2)) top=$(((screen_h - option_h) / 2))
fi
sleep 0.5
xdotool mousemove --sync $((left + start_x + start_w / 2)) $((top + start_y + start_h / 2)) click 1
sleep 0.5
if [ -n "$(xdotool search --onlyvisible --name 'おぷしょん' 2>/dev/null || true)" ]; then
    echo "note: the options window is still shown; the game may not have started" >&2
    started=no
else
    started=yes
fi

# Some keys for the four seats, typed into the main window.
main_window="$(xdotool search --onlyvisible --name '^鈴星鉱' 2>/dev/null | head -n1 || true)"
[ -n "$main_window" ] && xdotool windowfocus --sync "$main_window" 2>/dev/null || true
sleep 1
xdotool type --delay 40 'dddsxxxshhhjjnl;;//8844562wasd' || true
sleep "$seconds"

status="/proc/$game_pid/status"
if [ ! -r "$status" ]; then
    echo "the program ended before its memory was read:" >&2
    cat "$log/game.log" >&2
    exit 2
fi
hwm_kb="$(awk '/^VmHWM:/ {print $2}' "$status")"
rss_kb="$(awk '/^VmRSS:/ {print $2}' "$status")"
boxes="$(xdotool search --onlyvisible --name '^鈴星鉱$' 2>/dev/null | wc -l || true)"

mib="$(awk -v k="$hwm_kb" 'BEGIN {printf "%.1f", k / 1024}')"
echo "peak memory: $mib MiB (VmHWM $hwm_kb kB; resident now $((rss_kb / 1024)) MiB)"
echo "game started: $started; windows titled like the main window: $boxes; sound server started here: $([ -n "$pulse_pid" ] && echo yes || echo no)"
if awk -v k="$hwm_kb" -v l="$limit_mib" 'BEGIN {exit !(k / 1024 < l)}'; then
    echo "target < $limit_mib MiB: met"
    exit 0
else
    echo "target < $limit_mib MiB: MISSED by $(awk -v k="$hwm_kb" -v l="$limit_mib" 'BEGIN {printf "%.1f", k / 1024 - l}') MiB"
    exit 1
fi
