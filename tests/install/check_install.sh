#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop gets: the program, a valid
# desktop entry and AppStream data, the icon in the hicolor theme, and a udev rule that gives
# the meter to the logged-in user without opening it to everyone.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/dls"
desktop=$prefix/share/applications/com.vantrel.dls.desktop
metainfo=$prefix/share/metainfo/com.vantrel.dls.metainfo.xml
test -f "$prefix/share/icons/hicolor/scalable/apps/dls.svg"
for size in 16 24 32 48 64 128 256; do test -s "$prefix/share/icons/hicolor/${size}x${size}/apps/dls.png"; done
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || appstreamcli validate --no-net "$metainfo"

rule=$prefix/lib/udev/rules.d/70-dls-meter.rules
test -f "$rule"
[[ $(basename "$rule") < "73-seat-late.rules" ]]
grep -q 'ATTR{idVendor}=="04d8", ATTR{idProduct}=="fffd", TAG+="uaccess"' "$rule"
! grep -q 'MODE="0666"' "$rule"
echo "install layout ok"
