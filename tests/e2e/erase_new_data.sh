#!/usr/bin/env bash
# The real program against a meter that logs a fourth recording while the user saves the
# download of its three: OK in the erase warning erases nothing, and a second download brings
# all four. Return in the erase warning is Cancel.
#   erase_new_data.sh PROGRAM SIM_LIBRARY LAYOUT_TOOL [PRELOAD_PREFIX]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
wire=$work/wire.log
not_erased() {
    if grep -q '^40 0d ' "$wire"; then
        echo "the meter was erased" >&2
        return 1
    fi
}
cat >"$work/meter.scenario" <<'SCENARIO'
scenario demo
log-after-reads 1 2024-06-14 09:00:00 tap 60
SCENARIO
SCENARIO=$work/meter.scenario

start
click 22 # Upload all data from device
dialog "Save new data\\?"
xdotool key Return # Yes
answer_file "Save Workspace dialog" "$work/job.kvo"
dialog "Warning: Erase Data"
xdotool key alt+o # OK
# What changed on the meter, in a message box: GTK leaves the default caption off, so it is
# the one untitled window of the program big enough to hold a text.
message_box() {
    local w
    for w in $(xdotool search --onlyvisible --class Dls 2>/dev/null); do
        [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ] || continue
        xdotool getwindowgeometry "$w" 2>/dev/null | grep -Eq 'Geometry: [0-9]{3,}x' || continue
        echo "$w"
        return 0
    done
    return 1
}
has_message_box() { message_box >/dev/null; }
wait_for "the message of what changed" has_message_box
box=$(message_box)
xdotool windowfocus --sync "$box" key Return
wait_for "the message to close" eval '! has_message_box'
[ "$(sed -n '2p' "$work/job.kvo" | tr -d '\r')" = "3" ]
not_erased

click 22 # again: everything the meter holds now
dialog "Save new data\\?"
xdotool key Return
answer_file "Save Workspace dialog" "$work/all.kvo"
dialog "Warning: Erase Data"
xdotool key Return # the default: Cancel
gone "Warning: Erase Data"
[ "$(sed -n '2p' "$work/all.kvo" | tr -d '\r')" = "4" ]
not_erased
echo "a recording logged after the download: not erased, downloaded the next time"
