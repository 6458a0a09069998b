# Shared pieces of the end-to-end runs: the real program in a scratch folder of its own, with the
# simulated meter preloaded, driven by real X input (xdotool) on the display of the run.
#   source lib.sh PROGRAM SIM_LIBRARY LAYOUT_TOOL [PRELOAD_PREFIX]
program=$(realpath "$1") sim=$(realpath "$2") layout=$(realpath "$3") prefix=${4:-}
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp "$program" "$work/dls"
# Startup tips as configured (TIPS=1 shows them, as for a new user).
printf '1\n98\n0\n%s\n' "${TIPS:-0}" >"$work/dlsv43.ini"
export HOME=$work XDG_DATA_HOME=$work/data DLS_SIM_LOG=$work/wire.log

# Polls until a command succeeds, at most 30 s.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 300); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for $what; the scratch folder holds:" >&2
    ls -la "$work" >&2
    return 1
}
start() {
    (cd "$work" && DLS_SIM_SCENARIO=${SCENARIO:-demo} LD_PRELOAD="$prefix$sim" exec ./dls >>"$work/log" 2>&1) &
    pid=$!
    timeout 30 xdotool search --sync --onlyvisible --name '^Untitled$' >/dev/null || return 1
    # Started once, under its own name: ps, top, pgrep and killall find it as dls.
    local name
    name=$(cat "/proc/$pid/comm")
    [ "$name" = dls ] || { echo "the program runs as \"$name\", not dls" >&2; return 1; }
}
stop() {
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
}
click() { # command id (1028: the first row of the record list)
    local x y
    read -r _ x y < <("$layout" 2>/dev/null | grep "^$1 ")
    xdotool mousemove "$x" "$y" click 1
}
# Waits for a dialog by its title (a regular expression) and gives it the keyboard.
# Searched again after a failed search: xdotool gives up when a window it looks at goes away
# meanwhile (a progress window closing as the dialog opens).
dialog() {
    dialog_window=""
    find_dialog() {
        dialog_window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$dialog_window" ]
    }
    wait_for "the dialog \"$1\"" find_dialog "$1"
    xdotool windowfocus --sync "$dialog_window"
}
# Waits until no window of this title (a regular expression) is shown: clicks meant for the main
# window must not land on a dialog that is still closing.
gone() {
    no_window() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null; }
    wait_for "\"$1\" to close" no_window "$1"
}
# Answers the file dialog of this title with a path: types it and presses Return until the
# dialog has gone (the first Return may only close the completion that typing opened). Return
# is pressed only while the dialog is there, never on the main window's focused button.
answer_file() {
    local title=$1 path=$2
    dialog "$title"
    xdotool key ctrl+a # replace a proposed name whole
    xdotool type --delay 20 "$path"
    answered() {
        xdotool search --onlyvisible --name "^$title\$" >/dev/null || return 0
        xdotool key Return
        sleep 0.4
        return 1
    }
    wait_for "$title to take $path" answered
}
