#!/usr/bin/env bash
# The installed program as a new user meets it: started under a window manager on the display
# given, its window opens, and it closes cleanly when the window is closed. The desktop knows
# its workspace files and its manual page.
#   run_installed.sh [PROGRAM]   (default: dls from the PATH)
set -euo pipefail
program=${1:-dls}
home=$(mktemp -d)
trap 'kill "${wm:-}" "${pid:-}" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share

openbox >/dev/null 2>&1 &
wm=$!
"$program" >"$home/log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Untitled$' | head -n 1)
echo "window $window open"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not close" >&2
    exit 1
fi
wait "$pid"
status=$?
pid=""
echo "closed with status $status"
# Settings went to the user's configuration folder, not beside the installed program.
test -f "$XDG_CONFIG_HOME/dlsv43.ini"
test ! -e "$(dirname "$(command -v "$program")")/dlsv43.ini"

printf '430000\r\n0\r\n' >"$home/job.kvo"
type=$(xdg-mime query filetype "$home/job.kvo")
echo "job.kvo is $type"
[ "$type" = application/x-dls-workspace ]
man -w dls >/dev/null
exit "$status"
