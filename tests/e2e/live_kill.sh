#!/usr/bin/env bash
# The real program, killed with SIGKILL in the middle of a live capture, started again: it offers
# the capture back, and the restored record holds every sample that was on the screen.
#   live_kill.sh PROGRAM SIM_LIBRARY LAYOUT_TOOL [PRELOAD_PREFIX]
# Needs a display (make test runs it under Xvfb) and xdotool.
set -euo pipefail
program=$(realpath "$1") sim=$(realpath "$2") layout=$(realpath "$3") prefix=${4:-}
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp "$program" "$work/dls"
printf '1\n98\n0\n0\n' >"$work/dlsv43.ini" # no startup tips
export HOME=$work XDG_DATA_HOME=$work/data
journal=$work/data/dls/live-capture.journal

# Polls until a condition holds, at most 30 s.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 300); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for $what" >&2
    return 1
}
start() {
    (cd "$work" && DLS_SIM_SCENARIO=demo LD_PRELOAD="$prefix$sim" exec ./dls >>"$work/log" 2>&1) &
    pid=$!
    timeout 30 xdotool search --sync --onlyvisible --name '^Untitled$' >/dev/null
}
click() { # command id
    local x y
    read -r _ x y < <("$layout" 2>/dev/null | grep "^$1 ")
    xdotool mousemove "$x" "$y" click 1
}
samples_in_journal() { [ -f "$journal" ] && echo $(($(wc -l <"$journal") - 4)) || echo 0; }
journal_has() { [ "$(samples_in_journal)" -ge "$1" ]; }

start
click 17 # Record live data
wait_for "samples in the journal" journal_has 5
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
shown=$(samples_in_journal)
echo "killed with $shown samples journaled"

start
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Live recording$' | head -n 1)
xdotool windowfocus --sync "$dialog"
xdotool key Return # Yes: restore

# Save the workspace (Save As the first time) and read the restored record back.
click 4
save=$(timeout 30 xdotool search --sync --onlyvisible --name '^Save Workspace dialog$' | head -n 1)
xdotool windowfocus --sync "$save"
xdotool type --delay 20 "$work/restored.kvo"
# The first Return may only close the name completion the typing opened.
saved() {
    [ -s "$work/restored.kvo" ] && return 0
    xdotool key Return
    sleep 0.4
    [ -s "$work/restored.kvo" ]
}
wait_for "the saved workspace" saved
count=$(sed -n '11p' "$work/restored.kvo" | tr -d '\r')
title=$(sed -n '3p' "$work/restored.kvo" | tr -d '\r')
echo "restored record '$title' with $count samples"
[ "$title" = "Live" ]
[ "$count" -eq "$shown" ]
wait_for "the journal to go once saved" test ! -e "$journal"
