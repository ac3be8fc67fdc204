#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, as a player gets it: build it, check its dependencies, install it, validate its
# desktop entry and metainfo, start the installed game five times from its desktop entry's working
# folder (timing the start-up), check that it plays with sound and no error box, and remove it again,
# leaving no file behind. Needs root, since it installs into the machine.
set -euo pipefail
build=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "package test skipped: it installs into the machine and needs root"; exit 77; }

id=org.suzuboshi.Suzuboshi
work=$(mktemp -d)
pids=()
installed=0
purge() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge suzuboshi > "$work/remove.log" 2>&1; }
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # A failed run leaves no package behind either.
    [ "$installed" -eq 0 ] || purge || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libsndfile1 qt6-qpa-plugins fonts-ipafont-gothic libpulse0; do
    grep -q "$need" <<<"$depends" || fail "the package does not depend on $need"
done

# A package left from an earlier build of the same version would not be replaced.
if dpkg -s suzuboshi > /dev/null 2>&1; then purge || fail "removing an earlier package"; fi
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
dpkg -L suzuboshi > "$work/files"
desktop=/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
for f in /usr/bin/suzuboshi /usr/share/suzuboshi/set.wav /usr/share/suzuboshi/lost.wav /usr/share/suzuboshi/cong.wav \
         /usr/share/icons/hicolor/32x32/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png; do
    [ -e "$f" ] || fail "$f is not installed"
done

# A desktop of our own: an X server and a sound server with a silent sink.
n=71
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
mkdir -p "$work/pulse"
XDG_RUNTIME_DIR="$work/pulse" HOME="$work/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes "--load=module-null-sink sink_name=pkg" \
    "--load=module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" > "$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$work/pulse/native
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && [ -e "$work/pulse/native" ] && break; sleep 0.05; done

windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
folder=$(sed -n 's/^Path=//p' "$desktop")
[ -n "$exec_line" ] && [ -n "$folder" ] || fail "the desktop entry names no command or folder"

times=()
for run in 1 2 3 4 5; do
    cd /tmp   # another current folder: the desktop entry's working folder is what counts
    start=$(date +%s%N)
    if [ "$run" -eq 5 ]; then
        suzuboshi > "$work/game.log" 2>&1 &   # the command on the path, from a terminal
    else
        (cd "$folder" && exec $exec_line) > "$work/game.log" 2>&1 &
    fi
    game=$!
    up=""
    for _ in $(seq 1000); do
        [ -n "$(windows '鈴星鉱おぷしょん')" ] && { up=$(date +%s%N); break; }
        sleep 0.01
    done
    [ -n "$up" ] || { cat "$work/game.log"; fail "run $run: the options window did not come up"; }
    times+=($(((up - start) / 1000000)))
    if [ "$run" -eq 1 ] || [ "$run" -eq 5 ]; then
        # Start a game: the opening plays its cues; a sound error would show a box and a truce.
        sleep 0.3
        read -r x y < <(xdotool search --onlyvisible --name '^鈴星鉱おぷしょん$' getwindowgeometry --shell | \
            awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
        parecord --latency-msec=20 --device=pkg.monitor --file-format=wav "$work/opening.wav" &
        recorder=$!
        sleep 0.5
        xdotool mousemove $((x + 60)) $((y + 176)) click 1
        # The deal ends the truce: the main window takes its plain title.
        for _ in $(seq 250); do [ -n "$(windows '鈴星鉱')" ] && break; sleep 0.02; done
        sleep 1.5
        kill "$recorder"
        wait "$recorder" 2>/dev/null || true
        main=$(windows '鈴星鉱')
        [ -n "$main" ] || fail "run $run: the game did not start"
        [ "$(wc -w <<<"$main")" -eq 1 ] || fail "run $run: a box besides the main window"
        [ -z "$(windows '鈴星鉱(休戦中)')" ] || fail "run $run: the game stands in truce (an error box?)"
        # The silent sink carries data only while something plays: any sample not zero is a cue.
        [ "$(tail -c +45 "$work/opening.wav" | tr -d '\0' | wc -c)" -gt 100 ] || fail "run $run: no sound in the opening"
    fi
    kill "$game"
    wait "$game" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to the options window, five runs (ms): ${times[*]}; median ${sorted[2]}"

purge || { cat "$work/remove.log"; fail "remove"; }
installed=0
left=0
while read -r f; do
    [ -f "$f" ] || [ -L "$f" ] || continue
    echo "left behind: $f"
    left=1
done < "$work/files"
for d in /usr/share/suzuboshi /usr/libexec/suzuboshi; do [ ! -e "$d" ] || { echo "left behind: $d"; left=1; }; done
[ "$left" -eq 0 ] || fail "files left after removal"
echo "package installs, starts with sound, and removes cleanly"
