#!/usr/bin/env bash
# The real program, killed with SIGKILL in the middle of a live capture, started again: it offers
# the capture back, and the restored record holds every sample that was on the screen.
#   live_kill.sh PROGRAM SIM_LIBRARY LAYOUT_TOOL [PRELOAD_PREFIX]
# Needs a display (make test runs it under Xvfb) and xdotool.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
journals=$work/data/dls
# The capture's own journal file (one per capture, unique names).
journal_file() { ls "$journals"/capture-*.journal 2>/dev/null | head -n 1; }
samples_in_journal() {
    local f
    f=$(journal_file)
    [ -n "$f" ] && echo $(($(wc -l <"$f") - 4)) || echo 0
}
journal_has() { [ "$(samples_in_journal)" -ge "$1" ]; }

start
click 17 # Record live data
wait_for "samples in the journal" journal_has 5
stop
shown=$(samples_in_journal)
echo "killed with $shown samples journaled"

start
dialog "Live recording"
xdotool key Return # Yes: restore
gone "Live recording"

# Save the workspace (Save As the first time) and read the restored record back.
click 4
answer_file "Save Workspace dialog" "$work/restored.kvo"
wait_for "the saved workspace" test -s "$work/restored.kvo"
count=$(sed -n '11p' "$work/restored.kvo" | tr -d '\r')
title=$(sed -n '3p' "$work/restored.kvo" | tr -d '\r')
echo "restored record '$title' with $count samples"
[ "$title" = "Live" ]
[ "$count" -eq "$shown" ]
no_journal() { [ -z "$(journal_file)" ]; }
wait_for "the journal to go once saved" no_journal
