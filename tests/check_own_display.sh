#!/usr/bin/env bash
# Every test that opens a window (the GUI suite, the end-to-end runs) is started through
# own-display.sh, so that ctest run from a desktop session never draws on the user's screen.
#   check_own_display.sh BUILD_DIR
set -euo pipefail
cd "$1"
bad=$(ctest -N -V | awk '
    /Test command:/ { split($0, a, ": "); number = a[1]; command = $0; next }
    /Test +#[0-9]+: / { name = $NF
        if (name ~ /^(gui_tests|e2e_)/ && command !~ /own-display\.sh/) print name }')
if [ -n "$bad" ]; then
    echo "tests that would run on the caller's display: $bad" >&2
    exit 1
fi
