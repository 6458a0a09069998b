#!/usr/bin/env bash
# The program's commands as a script runs them: no display at all, exit status, what goes to
# standard output and error, and which files exist afterwards.
set -u
dls=$1
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# A workspace of two short records, a damaged one, and a folder nothing may be written into.
{
    printf '430000\r\n2\r\n'
    for title in 'Pump A' 'Pump B'; do
        printf '%s\r\n12/05/2009 9:03:41\r\nnotes\r\n4711\r\n1000\r\n98\r\n1\r\n0\r\n3\r\n' "$title"
        printf '1.000000 10.000000 1.000000 0.166667\r\n'
        printf '2.000000 20.000000 1.500000 0.500000\r\n'
        printf '3.000000 5.000000 0.500000 0.583333\r\n'
    done
} > job.kvo
printf '430000\r\n2\r\nPump A\r\n' > damaged.kvo
# A title that would drive the terminal, in a record of 1,000,000 s (two samples 500,000 s apart).
{
    printf '430000\r\n1\r\nRed \033[31mtitle\033]0;owned\007\r\n1/1/2020 0:00:00\r\n\r\n0\r\n'
    printf '500000000\r\n98\r\n1\r\n0\r\n2\r\n'
    printf '0.000000 1.000000 1.000000 0.000000\r\n500000.000000 1.000000 1.000000 1.000000\r\n'
} > long.kvo
ln -s job.kvo link.kvo
# A pipe stands in for a device node: the same refusal, and nothing real is at stake.
mkfifo pipe
# Two flow tests on the supply curve P = 4.2 - 0.0009 Q^1.85 bar (psi in the second).
{
    printf '430000\r\n2\r\n'
    for unit in 98 112; do
        printf 'Hydrant\r\n12/05/2009 9:03:41\r\n\r\n4711\r\n1000\r\n%s\r\n1\r\n0\r\n13\r\n' $unit
        awk -v psi=$((unit == 112)) 'BEGIN { for (i = 0; i <= 12; i++) { q = 5 * i
            p = 4.2 - 0.0009 * q ^ 1.85; if (psi) p *= 14.504
            printf "%d.000000 %d.000000 %f 0.000000\r\n", i + 1, q, p } }'
    done
} > flow.kvo
printf '[end-use-rules]\r\nversion=1\r\n[rule]\r\ncategory=bath\r\n' > rules.ini
printf '[end-use-rules]\r\nversion=1\r\n[rule]\r\ncategory=sink\r\n' > badrules.ini
# Rules whose unknown category would drive the terminal.
printf '[end-use-rules]\r\nversion=1\r\n[rule]\r\ncategory=\033]0;owned\007\r\n' > evilrules.ini
mkdir locked
chmod 555 locked
locked=locked
# Permissions do not stop root: a folder of the kernel's own stands in.
[ "$(id -u)" -eq 0 ] && locked=/proc
unreadable=unreadable.kvo
cp job.kvo "$unreadable"
chmod 000 "$unreadable"
[ "$(id -u)" -eq 0 ] && unreadable=$dir # a folder, which reads as no workspace

failures=0
# check STATUS STDOUT-PATTERN STDERR-PATTERN FILE-THAT-MUST-EXIST FILE-THAT-MUST-NOT -- ARGS...
check() {
    local status=$1 out=$2 err=$3 exists=$4 absent=$5
    shift 6
    env -u DISPLAY -u WAYLAND_DISPLAY "$dls" "$@" > stdout 2> stderr
    local got=$?
    local why=""
    [ "$got" -eq "$status" ] || why="status $got, expected $status"
    [ -z "$out" ] || grep -q -- "$out" stdout || why="$why; stdout lacks '$out'"
    [ -z "$err" ] || grep -q -- "$err" stderr || why="$why; stderr lacks '$err'"
    [ "$status" -eq 0 ] || [ ! -s stdout ] || why="$why; stdout not empty on failure"
    [ -z "$exists" ] || [ -s "$exists" ] || why="$why; $exists missing"
    [ -z "$absent" ] || [ ! -e "$absent" ] || why="$why; $absent written"
    if [ -n "$why" ]; then
        echo "FAIL dls $*: $why"
        sed 's/^/  stderr: /' stderr
        failures=$((failures + 1))
    else
        echo "ok   dls $*"
    fi
}

check 0 '^dls [0-9]'         ''                            ''       ''  -- --version
check 0 'Usage: dls'         ''                            ''       ''  -- --help
check 0 'Pump B'             ''                            ''       ''  -- --summary job.kvo
check 0 ''                   ''                            all.csv  ''  -- --export-csv job.kvo all.csv
check 0 ''                   ''                            r.pdf    ''  -- --export-report job.kvo r.pdf
check 1 ''                   'Cannot open File for Reading' ''      ''  -- --summary missing.kvo
check 1 ''                   'Cannot open File for Reading' ''      m.csv -- --export-csv missing.kvo m.csv
check 1 ''                   'damaged.kvo'                 ''       d.csv -- --export-csv damaged.kvo d.csv
check 1 ''                   'damaged.kvo'                 ''       d.pdf -- --export-report damaged.kvo d.pdf
check 1 ''                   "$unreadable"                 ''       u.csv -- --export-csv "$unreadable" u.csv
check 1 ''                   'Cannot write'                ''       "$locked/all.csv" -- --export-csv job.kvo "$locked/all.csv"
check 1 ''                   'Cannot write'                ''       "$locked/r.pdf" -- --export-report job.kvo "$locked/r.pdf"
check 2 ''                   'Usage'                       ''       ''  -- --export-csv job.kvo
check 0 '277:46:40'          ''                            ''       ''  -- --summary long.kvo
# An output that is the input, also through a link, or that is no regular file, is refused.
sum=$(cksum < job.kvo)
for option in --export-csv --export-report; do
    for output in job.kvo link.kvo pipe; do
        check 1 ''           "$output"                     ''       ''  -- $option job.kvo $output
    done
done
[ "$(cksum < job.kvo)" = "$sum" ] || { echo "FAIL job.kvo changed"; failures=$((failures + 1)); }
[ -p pipe ] || { echo "FAIL the pipe was replaced"; failures=$((failures + 1)); }
check 2 ''                   'unknown option'              ''       ''  -- --bogus

# Titles reach the terminal with their control characters escaped.
env -u DISPLAY "$dls" --summary long.kvo > stdout
if grep -q $'\033' stdout || ! grep -qF 'Red \x1B[31mtitle\x1B]0;owned\x07' stdout; then
    echo "FAIL control characters of a title reach the terminal"; failures=$((failures + 1))
fi
# So do the texts of a rules file.
env -u DISPLAY "$dls" --end-uses job.kvo --rules evilrules.ini > stdout 2> stderr
if grep -q $'\033' stderr || ! grep -qF '\x1B]0;owned\x07' stderr; then
    echo "FAIL control characters of a rules file reach the terminal"
    failures=$((failures + 1))
fi
# Output that cannot be written is a failure with a message.
if [ -w /dev/full ]; then
    for args in "--summary job.kvo" --version --help; do
        env -u DISPLAY "$dls" $args > /dev/full 2> stderr
        status=$?
        if [ "$status" -ne 1 ] || ! grep -q 'standard output' stderr; then
            echo "FAIL dls $args > /dev/full: status $status"; failures=$((failures + 1))
        else
            echo "ok   dls $args > /dev/full"
        fi
    done
fi

# What the files hold: every sample in the CSV, one page per record in the report.
check 0 '^record,event,start,duration_s,volume,peak_flow,mean_flow,category' '' '' '' -- --end-uses job.kvo
check 0 '^2,1,0.0,3.0,0.58,20.00,11.67,other' ''          ''       ''  -- --end-uses job.kvo
check 0 '^1,1,.*,bath'       ''                            ''       ''  -- --end-uses job.kvo --rules rules.ini
check 1 ''                   'damaged.kvo'                 ''       ''  -- --end-uses damaged.kvo
check 1 ''                   'missing.ini'                 ''       ''  -- --end-uses job.kvo --rules missing.ini
check 1 ''                   'badrules.ini: line 4'        ''       ''  -- --end-uses job.kvo --rules badrules.ini
check 2 ''                   'Usage'                       ''       ''  -- --end-uses
check 2 ''                   'does not go with'            ''       ''  -- --end-uses job.kvo --record 1
check 0 '^flow_at_residual=77\.' ''                        ''       ''  -- --supply-curve flow.kvo
check 0 '^unit=Bar'          ''                            ''       ''  -- --supply-curve flow.kvo
check 0 '^static_pressure=60\.9' ''                        ''       ''  -- --supply-curve flow.kvo --record 2
check 0 '^flow_at_residual=83\.' ''                        ''       ''  -- --supply-curve flow.kvo --record 2 --residual 14.504
check 1 ''                   'no record 3'                 ''       ''  -- --supply-curve flow.kvo --record 3
check 1 ''                   'record number'               ''       ''  -- --supply-curve flow.kvo --record x
check 1 ''                   'residual'                    ''       ''  -- --supply-curve flow.kvo --residual -1
check 1 ''                   'residual'                    ''       ''  -- --supply-curve flow.kvo --residual 1e308
check 1 ''                   'does not fall'               ''       ''  -- --supply-curve job.kvo
check 1 ''                   'Cannot open File'            ''       ''  -- --supply-curve missing.kvo
check 2 ''                   'needs a value'               ''       ''  -- --supply-curve flow.kvo --residual

# What the files hold: every sample in the CSV, one page per record in the report and one of
# the end uses of their events.
[ "$(grep -c $'\r$' all.csv)" -eq 7 ] || { echo "FAIL all.csv rows"; failures=$((failures + 1)); }
if command -v pdfinfo > /dev/null; then
    pdfinfo r.pdf | grep -q '^Pages: *3$' || { echo "FAIL r.pdf pages"; failures=$((failures + 1)); }
    pdftotext r.pdf - | grep -q 'Pump B' || { echo "FAIL r.pdf text"; failures=$((failures + 1)); }
fi
exit $((failures > 0))
