#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, as a player gets it: build it as the README says (./run.sh, then cpack), have lintian check it and its debug symbol
# package, check its dependencies and that the program is stripped with its symbols in -dbgsym, install
# both, validate the desktop entry and the metainfo, start the installed game five times (four from its
# desktop entry, once as /usr/games/suzuboshi; timing the start-up), check that it plays with sound and
# no error box and that its windows carry the desktop entry's StartupWMClass, check that it speaks
# English and Japanese (its translations, the desktop entry's and the metainfo's names), and remove it again,
# leaving no file behind. Needs root, since it installs into the machine.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "package test skipped: it installs into the machine and needs root"; exit 77; }

id=invalid.suzuboshi.Suzuboshi
work=$(mktemp -d)
pids=()
installed=0
# Removes whichever of the two packages is installed: apt refuses a name it knows nothing of.
purge() {
    local present=()
    for p in suzuboshi-dbgsym suzuboshi; do dpkg -s "$p" > /dev/null 2>&1 && present+=("$p"); done
    [ ${#present[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge "${present[@]}" > "$work/remove.log" 2>&1
}
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # A failed run leaves no package behind either.
    [ "$installed" -eq 0 ] || purge || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The README's steps, in its order, in a copy of the sources without any build: ./run.sh sets up and
# builds (without a display it then says it needs one), and cpack makes the package in its build folder.
source=$(cd "$(dirname "$0")/../.." && pwd)
clone=$work/clone
mkdir "$clone"
tar -C "$source" --exclude='./build*' -cf - . | tar -C "$clone" -xf -
ran=0
(cd "$clone" && env -u DISPLAY -u WAYLAND_DISPLAY ./run.sh) > "$work/run.log" 2>&1 || ran=$?
[ -x "$clone/build/suzuboshi" ] || { tail -n 30 "$work/run.log"; fail "./run.sh did not build the program"; }
[ "$ran" -eq 1 ] && grep -q 'desktop session' "$work/run.log" || { tail -n 5 "$work/run.log"; fail "./run.sh without a display (status $ran)"; }
(cd "$clone/build" && cpack -G DEB > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack, as the README says it"; }
mkdir "$work/pkg"
mv "$clone"/build/suzuboshi_*.deb "$clone"/build/suzuboshi-dbgsym_*.ddeb "$work/pkg/" || fail "the packages are not where the README says"
deb=$(ls "$work"/pkg/*.deb)
dbgsym=$(ls "$work"/pkg/suzuboshi-dbgsym_*.ddeb) || fail "no debug symbol package beside $deb"

# Debian's own checker: no error and no warning. An override shipped in the package must say why.
# lintian ends with 2 when it finds such a tag and with another status when it cannot check at all.
checked=0
lintian --fail-on error,warning --display-level '>=info' "$deb" "$dbgsym" > "$work/lintian.log" 2>&1 || checked=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
if [ "$checked" -ne 0 ] || grep -q '^[EW]: ' "$work/lintian.log"; then fail "lintian: errors or warnings (status $checked)"; fi
echo "lintian: no errors and no warnings"
mkdir "$work/deb" "$work/dbgsym"
dpkg-deb -x "$deb" "$work/deb"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
overrides=$work/deb/usr/share/lintian/overrides/suzuboshi
if [ -e "$overrides" ]; then
    awk '/^#/ {why = 1; next} /^[[:space:]]*$/ {why = 0; next} !why {print "override without a reason: " $0; bad = 1}
         END {exit bad}' "$overrides" || fail "lintian overrides without a comment"
fi

# The programs (the command and the game's windows) are stripped; their symbols are in the -dbgsym
# package under their build IDs.
build_ids=$(dpkg-deb -f "$dbgsym" Build-Ids)
for program in "$work"/deb/usr/libexec/suzuboshi/suzuboshi "$work"/deb/usr/libexec/suzuboshi/suzuboshi-game; do
    kind=$(file -b "$program")
    [[ $kind == *", stripped"* ]] || fail "$(basename "$program") in the package is not stripped: $kind"
    build_id=$(readelf -n "$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
    [ -n "$build_id" ] || fail "$(basename "$program") has no build ID"
    [[ " $build_ids " == *" $build_id "* ]] || fail "the debug symbol package is for another build of $(basename "$program")"
    symbols=$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
    [ -f "$symbols" ] || fail "no debug symbols at ${symbols#"$work"/dbgsym}"
    [[ $(readelf -S "$symbols" 2>/dev/null) == *.debug_info* ]] || fail "the debug symbol file holds no debug information"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libsndfile1 qt6-qpa-plugins fonts-ipafont-gothic libpulse0; do
    grep -q "$need" <<<"$depends" || fail "the package does not depend on $need"
done

# A package left from an earlier build of the same version would not be replaced.
purge || fail "removing an earlier package"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
# apt takes only .deb files; the debug symbols go in with dpkg, which also checks the dependency.
dpkg -i "$dbgsym" >> "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "installing the debug symbols"; }
dpkg --verify suzuboshi suzuboshi-dbgsym || fail "the installed files differ from the packages' md5sums"
dpkg -L suzuboshi suzuboshi-dbgsym > "$work/files"
desktop=/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
for f in /usr/games/suzuboshi /usr/share/suzuboshi/set.wav /usr/share/suzuboshi/lost.wav /usr/share/suzuboshi/cong.wav \
         /usr/share/icons/hicolor/32x32/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png \
         /usr/share/doc/suzuboshi/copyright /usr/share/doc/suzuboshi/changelog.gz /usr/share/man/man6/suzuboshi.6.gz \
         "${symbols#"$work"/dbgsym}"; do
    [ -e "$f" ] || fail "$f is not installed"
done
[ ! -e /usr/bin/suzuboshi ] || fail "the command is in /usr/bin; a game's belongs in /usr/games"
# The manual page is the game's and names the installed folders.
manual=$(MANWIDTH=80 man -P cat 6 suzuboshi 2>&1) || fail "man 6 suzuboshi: $manual"
for text in /usr/games/suzuboshi /usr/share/suzuboshi/set.wav LANGUAGE; do
    [[ $manual == *"$text"* ]] || fail "the manual page does not name $text"
done
# The desktop menu names the game in the desktop's language: English, and Japanese for Japanese.
for pair in 'Name=Suzuboshi' 'Name[ja]=鈴星鉱' 'Name=Watch the last game again' 'Name[ja]=前回の争奪を再生' \
            'Name=Host a network game' 'Name[ja]=ネット争奪を開く' 'Name=Join a network game' 'Name[ja]=ネット争奪に加わる'; do
    grep -qxF "$pair" "$desktop" || fail "the desktop entry has no line $pair"
done
for key in Comment GenericName Keywords; do
    grep -q "^$key=" "$desktop" && grep -q "^$key\[ja\]=" "$desktop" || fail "the desktop entry's $key is not in both languages"
done
grep -qF '<name>Suzuboshi</name>' "/usr/share/metainfo/$id.metainfo.xml" &&
    grep -qF '<name xml:lang="ja">鈴星鉱</name>' "/usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo's names"
# The translations travel inside the installed program: its help in each language.
[ "$(LANGUAGE=en /usr/games/suzuboshi --help | head -n 1)" = 'Usage: suzuboshi [OPTION]' ] || fail "the help in English"
[ "$(LANGUAGE=ja /usr/games/suzuboshi --help | head -n 1)" = '使い方: suzuboshi [オプション]' ] || fail "the help in Japanese"
[ "$(env -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 LANGUAGE= /usr/games/suzuboshi --help | head -n 1)" = 'Usage: suzuboshi [OPTION]' ] || fail "the help for another language"

# A desktop of our own: an X server and a sound server with a silent sink. Xvfb picks a free display
# itself and writes its number once it accepts clients. It must not reset when its last client goes:
# between two starts of the game none is left, and a start that connected during the reset would be
# dropped ("could not connect to display").
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
pids+=($!)
mkdir -p "$work/pulse"
XDG_RUNTIME_DIR="$work/pulse" HOME="$work/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes "--load=module-null-sink sink_name=pkg" \
    "--load=module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" > "$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$work/pulse/native
for _ in $(seq 100); do [ -s "$work/display" ] && [ -e "$work/pulse/native" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

# Visible windows whose whole title matches: an extended regular expression, brackets escaped.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
# The entry's own command (its actions have their own below it).
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
folder=$(sed -n 's/^Path=//p' "$desktop")
[ -n "$exec_line" ] && [ -n "$folder" ] || fail "the desktop entry names no command or folder"
[ "$exec_line" = /usr/games/suzuboshi ] || fail "the desktop entry starts $exec_line, not /usr/games/suzuboshi"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"

times=()
# The game speaks the designed Japanese here (LANGUAGE=ja), whatever language this machine speaks; the
# tools the test reads keep their own.
for run in 1 2 3 4 5; do
    cd /tmp   # another current folder: the desktop entry's working folder is what counts
    start=$(date +%s%N)
    if [ "$run" -eq 5 ]; then
        LANGUAGE=ja /usr/games/suzuboshi > "$work/game.log" 2>&1 &   # the command, from a terminal
    else
        (cd "$folder" && LANGUAGE=ja exec $exec_line) > "$work/game.log" 2>&1 &
    fi
    game=$!
    up=""
    for _ in $(seq 1000); do
        [ -n "$(windows '鈴星鉱おぷしょん')" ] && { up=$(date +%s%N); break; }
        sleep 0.01
    done
    [ -n "$up" ] || { cat "$work/game.log"; fail "run $run: the options window did not come up"; }
    times+=($(((up - start) / 1000000)))
    if [ "$run" -eq 1 ]; then
        # Docks match a window to its launcher by the class in WM_CLASS (its second string).
        for window in $(windows '鈴星鉱おぷしょん') $(windows '鈴星鉱\(休戦中\)'); do
            class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS([A-Z_]*) = "[^"]*", "\([^"]*\)"$/\1/p')
            [ "$class" = "$wm_class" ] || fail "a window of class '$class', the desktop entry says '$wm_class'"
        done
    fi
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
        [ -z "$(windows '鈴星鉱\(休戦中\)')" ] || fail "run $run: the game stands in truce (an error box?)"
        # The silent sink carries data only while something plays: any sample not zero is a cue.
        [ "$(tail -c +45 "$work/opening.wav" | tr -d '\0' | wc -c)" -gt 100 ] || fail "run $run: no sound in the opening"
    fi
    kill "$game"
    wait "$game" 2>/dev/null || true
done
# Once more in English: the installed windows take their English titles.
LANGUAGE=en /usr/games/suzuboshi > "$work/game.log" 2>&1 &
game=$!
english=""
for _ in $(seq 1000); do
    [ -n "$(windows 'Suzuboshi options')" ] && [ -n "$(windows 'Suzuboshi \(truce\)')" ] && { english=1; break; }
    sleep 0.01
done
kill "$game"
wait "$game" 2>/dev/null || true
[ -n "$english" ] || { cat "$work/game.log"; fail "the windows in English"; }
mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
echo "start-up to the options window, five runs (ms): ${times[*]}; median ${sorted[2]}"

purge || { cat "$work/remove.log"; fail "remove"; }
installed=0
left=0
while read -r f; do
    [ -f "$f" ] || [ -L "$f" ] || continue
    echo "left behind: $f"
    left=1
done < "$work/files"
for d in /usr/share/suzuboshi /usr/libexec/suzuboshi /usr/share/doc/suzuboshi; do [ ! -e "$d" ] || { echo "left behind: $d"; left=1; }; done
[ "$left" -eq 0 ] || fail "files left after removal"
echo "package installs, starts with sound, and removes cleanly"
