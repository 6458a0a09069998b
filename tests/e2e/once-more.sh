#!/usr/bin/env bash
# Runs an end-to-end run, and once more when it fails: real X input on a fresh display can lose
# a race with the window appearing. The first failure's output stays in the log, so a run that
# fails now and then is seen, while a real fault fails both times.
#   once-more.sh COMMAND [ARGS...]
"$@" && exit 0
echo "--- the run failed; once more, on a fresh display ---" >&2
exec "$@"
