#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when missing.
set -euo pipefail
pkgs=(cmake make g++ pkg-config
      libwxgtk3.2-dev libusb-1.0-0-dev libcairo2-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      xvfb xauth fonts-dejavu-core xdotool
      umockdev libumockdev-dev
      clang clang-format clang-tidy libclang-rt-14-dev locales
      desktop-file-utils appstream dpkg-dev openbox tzdata ccache
      lintian shared-mime-info xdg-utils libfile-mimeinfo-perl man-db groff-base cmark
      librsvg2-bin poppler-utils)
missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A locale with a decimal comma, for the tests that check numbers in files stay locale-independent.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || true
fi
