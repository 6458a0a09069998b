#!/usr/bin/env bash
# The README says how many compiler runs the first `make demo` makes; this keeps that figure
# true when sources or targets change. The count is read from the generated build rules (one
# rule per object file and precompiled header) of the targets make demo builds.
#   check_readme_figures.sh SOURCE_DIR BUILD_DIR TARGET...
set -euo pipefail
source=$1 build=$2
shift 2
runs=0
for target in "$@"; do
    rules=$build/CMakeFiles/$target.dir/build.make
    n=$(grep -cE '^CMakeFiles/[^ ]+\.(o|gch): [^ ]*flags\.make$' "$rules" || true)
    runs=$((runs + n))
done
said=$(grep -oE '[0-9]+ compiler runs' "$source/README.md" | grep -oE '[0-9]+' | head -n 1)
if [ "$said" != "$runs" ]; then
    echo "README.md says make demo makes ${said:-no} compiler runs; the build has $runs" >&2
    exit 1
fi
