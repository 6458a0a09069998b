#!/usr/bin/env bash
# Fails when the model library defines a function that nothing built here calls: not the
# program, the simulated meter, the tools, the tests nor the benchmarks. Uses are read from the
# relocations of every object file, so a call from the same file counts too.
#   check-unused.sh BUILD_DIR
set -euo pipefail
build=$1
model=$(find "$build/CMakeFiles/dlsmodel.dir" -name '*.o')
all=$(find "$build" -name '*.o' -not -path '*/CMakeFiles/CMakeScratch/*')
# Functions with external linkage, leaving out the standard library's instantiations and the
# constructor and destructor variants the compiler emits whether or not each one is called.
defined=$(nm --defined-only $model | awk '$2 ~ /^[TW]$/ {print $3}' |
          grep -Ev '^_Z(N|NK)?St|^_ZSt|^_ZN.*(C[123]|D[012])E' | sort -u)
used=$(for o in $all; do readelf -rW "$o"; done |
       awk 'NF >= 5 && $5 !~ /^\./ {sub(/@.*/, "", $5); print $5}' | sort -u)
unused=$(comm -23 <(echo "$defined") <(echo "$used"))
if [ -n "$unused" ]; then
    echo "Functions of the model library that nothing calls (delete them):" >&2
    echo "$unused" | c++filt >&2
    exit 1
fi
echo "check-unused: every function of the model library is called"
