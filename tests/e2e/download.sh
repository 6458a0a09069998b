#!/usr/bin/env bash
# The real program against the simulated meter, as a technician works: the startup tips, the
# first status poll, a download saved to a workspace and the meter erased after it, the
# workspace opened again, a record selected and plotted, a CSV export and an image of the plot.
# Checks the files written and the traffic on the bus.
#   download.sh PROGRAM SIM_LIBRARY LAYOUT_TOOL [PRELOAD_PREFIX]
set -euo pipefail
TIPS=1 source "$(dirname "$0")/lib.sh"
wire=$work/wire.log
requests() { [ -f "$wire" ] && awk '{print $2}' "$wire" | tr '\n' ' ' || true; }
polled() { requests | grep -q '\b22\b'; } # 0x22: the status block

start
# The tips come up in front; Return is their OK.
dialog "Help Tips"
xdotool key Return
gone "Help Tips"
wait_for "the first status poll" polled

click 22 # Upload all data from device
dialog "Save new data\\?"
xdotool key Return # Yes
answer_file "Save Workspace dialog" "$work/job.kvo"
dialog "Warning: Erase Data"
xdotool key alt+o # OK (Cancel is the default)
erased() { requests | grep -q '\b0d\b'; }
wait_for "the erase" erased
# The whole memory came in reads of at most 128 bytes, and the erase followed the save.
awk '$2 == "17" && $5 > "0080" { bad = 1 } END { exit bad }' "$wire" # wLength, 4 hex digits
[ "$(sed -n '2p' "$work/job.kvo" | tr -d '\r')" = "3" ] # the demo meter's three flow events
last_read=$(grep -n ' 17 ' "$wire" | tail -n 1 | cut -d: -f1)
erase=$(grep -n ' 0d ' "$wire" | head -n 1 | cut -d: -f1)
[ "$erase" -gt "$last_read" ]

click 29 # Open: the workspace just saved
answer_file "Open KVO DLS workspace" "$work/job.kvo"
opened() { xdotool search --onlyvisible --name '^job.kvo$' >/dev/null; }
wait_for "the workspace to open" opened

click 1028 # the first record: selected and plotted
sleep 0.5
click 31 # Capture
answer_file "Save Image as.." "$work/plot.bmp"
wait_for "the image" test -s "$work/plot.bmp"
[ "$(head -c 2 "$work/plot.bmp")" = "BM" ]

# Data > Export to Excel, through the keyboard: F10 opens the menu bar.
xdotool key F10 Right Right Down Return
answer_file "Excel Export" "$work/first.csv"
wait_for "the CSV file" test -s "$work/first.csv"
printf '\xEF\xBB\xBFFile Name,' | cmp -n 13 - "$work/first.csv"
lines=$(wc -l <"$work/first.csv")
[ "$lines" -gt 6 ]
echo "download, reopen, plot, image and CSV: ok ($((lines - 6)) samples exported)"
