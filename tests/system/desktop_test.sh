#!/usr/bin/env bash
# Plays the demo in a real window under Xvfb, with real key presses.
# Usage: desktop_test.sh BIN_FOLDER [EMULATOR...]
set -euo pipefail

bin=$1
shift
folder=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$folder"' EXIT
cp "$bin/molvane-desktop" "$bin/demo.bin" "$folder"

# Waits for a command to succeed.
await() {
    for _ in $(seq 1200); do
        "$@" && return
        sleep 0.1
    done
    echo "gave up waiting for: $*" >&2
    exit 1
}

mkdir "$folder/x.dir"
Xvfb -noreset -br -displayfd 3 -screen 0 960x720x24 -fbdir "$folder/x.dir" 3>"$folder/display.txt" 2>/dev/null &
await test -s "$folder/display.txt"
export DISPLAY=:$(<"$folder/display.txt") SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export SDL_VIDEO_WINDOW_POS=0,0
echo leak:libX11.so >"$folder/leaks.txt" # Xlib keeps a few strings for good.
export LSAN_OPTIONS=suppressions=$folder/leaks.txt

start() {
    "$@" "$folder/molvane-desktop" &
    program=$!
}

# SDL turns this signal into the event that closing the window sends.
close_window() {
    kill -TERM $program
    wait $program
}

# The colour, as rrggbb, of the middle of a pixel of the handheld's screen. Xvfb's file ends with
# the pixels.
colour() {
    local file=$folder/x.dir/Xvfb_screen0 blue green red
    local at=$(($(stat -c %s "$file") - 4 * (960 * (720 - 3 * $2 - 1) - 3 * $1 - 1)))
    read -r blue green red < <(od -An -tx1 -j $at -N 3 "$file")
    echo "$red$green$blue"
}
white() { [[ $(colour "$1" "$2") == f?f?f? ]]; }
not() { ! "$@"; }
sky() { [[ $(colour 0 239) == [01]?[34]?[89]? ]]; }
arrow_at() { white 11 $((44 + 10 * $1)); }

# One tap, with no time between down and up; then waits for its effect.
tap() {
    xdotool key --delay 0 "$1"
    shift
    await "$@"
}

start "$@"
await white 20 111 # The P of PRESS START.
close_window
echo "left from the start screen"
await not white 20 111 # The root window, black, shows again.

start "$@"
await white 20 111
xdotool mousemove 480 360
tap Return arrow_at 0
tap Down arrow_at 1
tap Down arrow_at 2
tap x arrow_at 0 # FILE OPTIONS
for row in 1 2 3; do tap Down arrow_at $row; done
tap x white 80 101 # LOAD A GAME WITHOUT BIOS: the requester's DIR label.
tap Down white 81 114
tap x white 10 141 # demo.bin: PRESS START FOR YES.
tap Return sky
tap z test -s "$folder/mcd001.mcr"
tap Escape arrow_at 0

close_window
echo "played and left from the menu"
