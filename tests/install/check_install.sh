#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop gets: the program, a valid
# desktop entry and AppStream data, the icon in the hicolor theme, a udev rule that gives
# the meter to the logged-in user without opening it to everyone, the workspace MIME type, the
# manual page, the user guide and the package's copyright and changelog.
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
# The release the software centre shows is the program's own version.
version=$("$prefix/bin/dls" --version | awk '{print $2}')
grep -q "<release version=\"$version\"" "$metainfo"

rule=$prefix/lib/udev/rules.d/70-dls-meter.rules
test -f "$rule"
[[ $(basename "$rule") < "73-seat-late.rules" ]]
grep -q 'ATTR{idVendor}=="04d8", ATTR{idProduct}=="fffd", TAG+="uaccess"' "$rule"
! grep -q 'MODE="0666"' "$rule"

# Workspaces are recognised by name, and by their first line when the name does not say.
grep -qx 'MimeType=application/x-dls-workspace;' "$desktop"
grep -q '^Exec=dls %f$' "$desktop"
XDG_DATA_DIRS=$prefix/share:/usr/share update-mime-database "$prefix/share/mime"
files=$(mktemp -d)
trap 'rm -rf "$prefix" "$files"' EXIT
printf '430000\r\n0\r\n' >"$files/job.kvo"
printf '430000\r\n0\r\n' >"$files/job"
printf '410000\n0\n' >"$files/older"
printf '2\r\nFirst\r\n' >"$files/oldest.kvo"
printf '4300001\r\n' >"$files/number"
filetype() { XDG_DATA_HOME=$files XDG_DATA_DIRS=$prefix/share:/usr/share xdg-mime query filetype "$1"; }
for f in job.kvo job older oldest.kvo; do
    [ "$(filetype "$files/$f")" = application/x-dls-workspace ] || { echo "$f: $(filetype "$files/$f")" >&2; exit 1; }
done
[ "$(filetype "$files/number")" != application/x-dls-workspace ]

# The manual page formats without a warning; the guide and the package's documents are there.
page=$prefix/share/man/man1/dls.1.gz
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
test -s "$prefix/share/dls/guide/guide.html"
test -s "$prefix/share/dls/guide/workspace-format.html"
test -s "$prefix/share/doc/dls/copyright"
zcat "$prefix/share/doc/dls/changelog.gz" | head -n 1 | grep -q '^dls ([0-9.]*) unstable; urgency=medium$'
echo "install layout ok"
